#include "search/compound_check.h"

#include <algorithm>
#include <string>

#include "index/dictionary.h"
#include "index/index_files.h"
#include "index/page_text.h"
#include "index/word_map.h"
#include "search/term_lookup.h"
#include "text/accent_map.h"

namespace kerv {
namespace {

// The first character of a joined form's dictionary entry, which no word
// of a query holds (it separates words in queries).
constexpr char kJoinedFormMark = '[';

// The reserved ranges of the dictionary, as the settings give them.
struct TokenRanges {
  int64_t reservedLimit;
  int64_t prefixes;
  int64_t noSpaces;

  bool Reserved(uint32_t id) const {
    return id > kBlockBreakToken && static_cast<int64_t>(id) <= reservedLimit;
  }
  // A run of punctuation inside a run of text: no space on either side.
  bool Joiner(uint32_t id) const {
    return Reserved(id) && static_cast<int64_t>(id) > prefixes &&
           static_cast<int64_t>(id) <= noSpaces;
  }
};

// The text of a reserved token as a query would have typed it: character
// references of ASCII characters decoded, accents mapped as the query's
// were.
std::string MarkText(const SearchEngine& engine, uint32_t id) {
  const char* word = WordText(engine, id, 0);
  char text[kQueryTextSize];
  std::size_t n = 0;
  for (const char* p = word != nullptr ? word : ""; *p != '\0' && n + 1 < kCompoundMarkSize;) {
    if (p[0] == '&' && p[1] == '#') {
      const char* q = p + 2;
      unsigned value = 0;
      while (*q >= '0' && *q <= '9' && value < 128) value = value * 10 + static_cast<unsigned>(*q++ - '0');
      if (*q == ';' && q > p + 2 && value > 0 && value < 128) {
        text[n++] = static_cast<char>(value);
        p = q + 1;
        continue;
      }
    }
    text[n++] = *p++;
  }
  text[n] = '\0';
  if (engine.settings.MapAccents == 1) MapAccents(engine, text);
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

PhraseFound VerifyCompound(SearchEngine& engine, int32_t term, uint64_t pos, uint64_t* start) {
  const Settings& s = engine.settings;
  const PhraseLists& ph = engine.search.phrase;
  const int32_t* ids =
      engine.query.qt.phraseWordIds != nullptr ? engine.query.qt.phraseWordIds[term] : nullptr;
  const int32_t n = ph.wordCount;
  if (!engine.index.pageText.mapped || ids == nullptr || n <= 0 ||
      ph.joiners.size() + 1 != static_cast<std::size_t>(n)) {
    return PhraseFound::kNo;
  }
  const TokenRanges ranges{s.DictReservedLimit, s.DictReservedPrefixes, s.DictReservedNoSpaces};
  const uint64_t step = static_cast<uint64_t>(s.DictIDLen);

  // The token before the first word is read as well when a mark must stand
  // there; it may belong to the page before (a break then).
  uint32_t previous = kBlockBreakToken;
  uint32_t variant = 0;
  const bool readBefore = !ph.before.empty() && pos >= step;
  if (SeekTextTokens(engine, readBefore ? pos - step : pos) != 0) return PhraseFound::kFailed;
  if (readBefore) ReadTextToken(engine, &previous, &variant);

  // e: the pieces matched so far, words and joiners alternating (0 = none
  // yet); all 2n - 1 pieces and the mark after them make the compound.
  const int32_t pieces = 2 * n - 1;
  int32_t e = 0;
  uint32_t starts = 0;
  uint64_t at = pos;
  uint64_t candidate = 0;
  for (;;) {
    uint32_t id = 0;
    const uint64_t tokenAt = at;
    const int used = ReadTextToken(engine, &id, &variant);
    at += static_cast<uint64_t>(used > 0 ? used : 0);
    // The end of the page, or of the file, which reads as it.
    if (id == kEndOfPageToken) return PhraseFound::kNo;
    for (bool again = true; again;) {
      again = false;
      if (e == 0) {
        if (id == static_cast<uint32_t>(ids[0]) &&
            (ph.before.empty() ||
             (ranges.Reserved(previous) && EndsWith(MarkText(engine, previous), ph.before)))) {
          if (++starts > kMaxCompoundStarts && s.PhraseAllOccurrences == 0) {
            return PhraseFound::kNo;
          }
          candidate = tokenAt;
          e = 1;
        }
      } else if (e < pieces) {
        const bool fits = e % 2 == 1 ? ranges.Joiner(id) && MarkText(engine, id) == ph.joiners[e / 2]
                                     : id == static_cast<uint32_t>(ids[e / 2]);
        if (fits) {
          ++e;
        } else {
          e = 0;
          again = true;  // this token may begin the compound anew
        }
      } else {
        if (ranges.Reserved(id) && MarkText(engine, id).rfind(ph.after, 0) == 0) {
          *start = candidate;
          return PhraseFound::kYes;
        }
        e = 0;
        again = true;
      }
      if (e == pieces && ph.after.empty()) {
        *start = candidate;
        return PhraseFound::kYes;
      }
    }
    previous = id;
  }
}

int ReadJoinedList(SearchEngine& engine, int32_t term) {
  const Settings& s = engine.settings;
  PhraseLists& ph = engine.search.phrase;
  const int32_t* ids =
      engine.query.qt.phraseWordIds != nullptr ? engine.query.qt.phraseWordIds[term] : nullptr;
  const int32_t n = ph.wordCount;
  if (s.CompoundWeights != 1 || ids == nullptr || n < 2 ||
      ph.joiners.size() + 1 != static_cast<std::size_t>(n)) {
    return 0;
  }
  std::string key(1, kJoinedFormMark);
  for (int32_t k = 0; k < n; ++k) {
    const DictionaryEntry e = DictEntry(engine, ids[k]);
    if (e.word == nullptr) return 0;
    key += e.word;
    if (k + 1 < n) key += ph.joiners[static_cast<std::size_t>(k)];
  }
  const int32_t d = FindDictionaryWord(engine, key.c_str());
  // Only a reserved entry is a joined form: no word of the pages is one.
  if (d <= static_cast<int32_t>(kBlockBreakToken) || d > s.DictReservedLimit) return 0;
  const DictionaryEntry e = DictEntry(engine, d);
  if (e.wordMapOffset == kNoWordMapOffset) return 0;
  if (ReadPageList(engine, e.wordMapOffset, &ph.joined) != 0) return 1;
  ph.joinedEntry.reserve(ph.joined.count);
  for (uint32_t k = 0; k < ph.joined.count; ++k) {
    ph.joinedEntry.emplace_back(PageListEntry(ph.joined, k).pageIndex, k);
  }
  std::sort(ph.joinedEntry.begin(), ph.joinedEntry.end());
  ph.weighted = true;
  return 0;
}

bool JoinedFormEntry(const SearchEngine& engine, uint32_t page, WordMapEntry* entry) {
  const PhraseLists& ph = engine.search.phrase;
  if (!ph.weighted) return false;
  const auto it = std::lower_bound(ph.joinedEntry.begin(), ph.joinedEntry.end(),
                                   std::pair<uint32_t, uint32_t>(page, 0));
  if (it == ph.joinedEntry.end() || it->first != page) return false;
  *entry = PageListEntry(ph.joined, it->second);
  return true;
}

}  // namespace kerv
