/*
 * Turns query terms that hold CJK letters into the overlapping pairs of a CjkBigrams index.
 * ReadCjkTerms splits such a term at its spaces, collects its letter runs in cjkRuns and passes
 * each word to ExpandCjkWord. The resulting words become one phrase term when phrases are allowed,
 * and separate terms otherwise. The new list is gathered in local strings, and the term array of
 * engine.query.qt is exchanged only once its replacement is complete.
 */
#include "text/query_cjk.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "text/cjk_chars.h"

namespace kerv {
namespace {

bool HoldsCjk(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Trying every byte offset cannot match inside a character, because CjkCharLength returns 0 on
    // a continuation byte.
    if (CjkCharLength(text.data() + i, text.size() - i) > 0) return true;
  }
  return false;
}

std::vector<std::string_view> SplitSpaces(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != ' ') ++pos;
    if (pos > start) words.push_back(text.substr(start, pos - start));
  }
  return words;
}

// The word's letters, digits and other bytes from 0x80 make a part a word;
// a part of punctuation alone is passed over.
bool HasLetters(std::string_view part) {
  for (const char c : part) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) {
      return true;
    }
  }
  return false;
}

// Adds the runs of CJK letters of `word` to `runs`.
void CollectRuns(std::string_view word, std::vector<std::string>* runs) {
  std::size_t pos = 0;
  while (pos < word.size()) {
    const std::size_t start = pos;
    std::size_t len;
    while (pos < word.size() && (len = CjkCharLength(word.data() + pos, word.size() - pos)) > 0) {
      pos += len;
    }
    if (pos > start) {
      runs->emplace_back(word.substr(start, pos - start));
    } else {
      ++pos;
    }
  }
}

}  // namespace

// Works in two passes: the word is cut into alternating CJK and other parts, then each part gives
// its words in order. 東京大学tower yields 東京, 京大, 大学 and tower.
bool ExpandCjkWord(std::string_view word, std::vector<std::string>* out) {
  // The parts: runs of CJK letters and the text between them.
  struct Part {
    bool cjk;
    std::vector<std::string_view> chars;  // the letters of a CJK run
    std::string_view text;
  };
  std::vector<Part> parts;
  std::size_t pos = 0;
  bool any = false;
  while (pos < word.size()) {
    std::size_t len = CjkCharLength(word.data() + pos, word.size() - pos);
    if (len > 0) {
      any = true;
      if (parts.empty() || !parts.back().cjk) parts.push_back({true, {}, {}});
      parts.back().chars.push_back(word.substr(pos, len));
      pos += len;
      continue;
    }
    if (parts.empty() || parts.back().cjk) parts.push_back({false, {}, word.substr(pos, 0)});
    Part& p = parts.back();
    // Grows the view by one byte of `word`. The bytes are adjacent, since a CJK letter between
    // them would have opened a new part.
    p.text = std::string_view(p.text.data(), p.text.size() + 1);
    ++pos;
  }
  for (const Part& p : parts) {
    if (!p.cjk) {
      if (HasLetters(p.text)) out->emplace_back(p.text);
      continue;
    }
    const std::size_t n = p.chars.size();
    if (n == 1) {
      out->emplace_back(p.chars[0]);
      continue;
    }
    // n letters give n - 1 overlapping pairs; a single letter has none, which is why it is added
    // by itself above.
    for (std::size_t i = 0; i + 1 < n; ++i) {
      std::string pair(p.chars[i]);
      pair += p.chars[i + 1];
      out->push_back(std::move(pair));
    }
  }
  return any;
}

bool ReadCjkTerms(SearchEngine& engine) {
  if (engine.settings.CjkBigrams != 1) return true;
  QueryTerms& qt = engine.query.qt;
  engine.query.cjkRuns.clear();
  const bool phrases = engine.settings.AllowExactPhrase == 1;
  std::vector<std::string> terms;
  bool changed = false;
  for (int32_t i = 0; i < qt.termCount; ++i) {
    const std::string_view term = qt.terms[i];
    const bool excluded = !term.empty() && term[0] == '-';
    const std::string_view body = term.substr(excluded ? 1 : 0);
    if (!HoldsCjk(body) || body.find_first_of("*?") != std::string_view::npos) {
      terms.emplace_back(term);
      continue;
    }
    changed = true;
    std::vector<std::string> words;
    const std::vector<std::string_view> phraseWords = SplitSpaces(body);
    if (!excluded) {
      for (std::string_view w : phraseWords) CollectRuns(w, &engine.query.cjkRuns);
    }
    for (std::string_view w : phraseWords) ExpandCjkWord(w, &words);
    if (words.empty()) continue;
    // The exclusion sign goes on each separate word but only once before a phrase: -東京大学 becomes
    // -東京, -京大 and -大学, or the one term "-東京 京大 大学".
    const std::string mark = excluded ? "-" : "";
    if (!phrases || words.size() == 1) {
      for (const std::string& w : words) {
        if (mark.size() + w.size() < kTermSize) terms.push_back(mark + w);
      }
      continue;
    }
    // The phrase, cut to whole words where it would not fit a term.
    std::string phrase = mark + words[0];
    for (std::size_t k = 1; k < words.size(); ++k) {
      // The 1 counts the joining space. The sum must stay below kTermSize to leave a byte for the
      // terminator.
      if (phrase.size() + 1 + words[k].size() >= kTermSize) break;
      phrase += ' ';
      phrase += words[k];
    }
    if (phrase.size() >= kTermSize) continue;
    terms.push_back(std::move(phrase));
    engine.query.seenQuote = true;
  }
  // Longest run first, by byte size; runs of equal size keep their query order.
  std::stable_sort(engine.query.cjkRuns.begin(), engine.query.cjkRuns.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  if (!changed) return true;

  // The new terms replace the old ones in a term array of their own size.
  const std::size_t slots = terms.empty() ? 1 : terms.size();
  // At least one slot is made even when no term is left; it then holds an empty string while
  // termCount is 0.
  char** array = static_cast<char**>(std::calloc(slots, sizeof(char*)));
  if (array == nullptr) return false;
  for (std::size_t k = 0; k < slots; ++k) {
    array[k] = static_cast<char*>(std::malloc(kTermSize));
    if (array[k] == nullptr) {
      for (std::size_t j = 0; j < k; ++j) std::free(array[j]);
      std::free(array);
      return false;
    }
    const std::string& text = k < terms.size() ? terms[k] : std::string();
    std::memcpy(array[k], text.c_str(), text.size() + 1);
  }
  // The old terms are freed only now, so running out of memory above leaves them in place.
  for (int32_t i = 0; i < qt.termSlots; ++i) std::free(qt.terms[i]);
  std::free(qt.terms);
  qt.terms = array;
  qt.termSlots = static_cast<int32_t>(slots);
  qt.termCount = static_cast<int32_t>(terms.size());
  return true;
}

}  // namespace kerv
