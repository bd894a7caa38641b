#include "render/context_window.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "index/dictionary.h"
#include "index/index_files.h"
#include "index/page_text.h"
#include "index/page_text_format.h"
#include "output/bounded_text.h"
#include "output/writers.h"
#include "render/whole_numbers.h"
#include "search/wildcard_match.h"
#include "text/cjk_chars.h"

namespace kerv {
namespace {

bool IsBreak(const SearchEngine& engine, uint32_t id) {
  return id == kEndOfPageToken || id == kBlockBreakToken ||
         static_cast<int64_t>(id) > static_cast<int64_t>(engine.settings.NumKeywords);
}

// Marks the run of phrase word ids that starts at slot j, if there is one.
void MarkPhraseAt(const SearchEngine& engine, ContextWindow* window, int32_t j,
                  const int32_t* ids, std::size_t words) {
  const int64_t limit = engine.settings.DictReservedLimit;
  std::size_t c = 0;
  int32_t last = j;
  for (int32_t u = j; u < window->length && c < words; ++u) {
    // Punctuation between the words of a phrase does not break it.
    if (u != j && static_cast<int64_t>(window->ids[u]) <= limit) continue;
    if (static_cast<int64_t>(window->ids[u]) != ids[c]) break;
    ++c;
    last = u;
  }
  if (c == 0 || c != words) return;
  if (last == j) {
    // A phrase of one word: a single mark keeps the span whole.
    window->marks[j] = kMarkWord;
    return;
  }
  window->marks[j] = kMarkPhraseFirst;
  window->marks[last] = kMarkPhraseLast;
}

// True when the token `next` continues the run of joined words that ends
// in slot j - 1 of `window`, and that run (within the window) is a number.
bool EndsInsideNumber(const SearchEngine& engine, const ContextWindow& window, int32_t j,
                      uint32_t next) {
  if (j < 1 || !JoinedTokens(engine, window.ids[j - 1], next)) return false;
  int32_t first = j - 1;
  while (first > 0 && JoinedTokens(engine, window.ids[first - 1], window.ids[first])) --first;
  return StartsNumber(engine, window.ids[first]);
}

// True when slot id `id` is a CJK pair: on an index of pairs such a token
// always goes on with the next letter of its run, without a space.
bool IsPairToken(const SearchEngine& engine, int64_t id) {
  return id > engine.settings.DictReservedLimit && IsCjkPair(WordText(engine, id, 0));
}

// On an index of CJK pairs a pair token shows only the first letter of its
// pair: a matched pair, or a phrase of pairs, takes the next slot into its
// mark, so the whole text the query named is highlighted. Marks that come
// to overlap are joined into one; marks that stay apart keep their form.
void ExtendPairMarks(const SearchEngine& engine, ContextWindow* window) {
  struct Span {
    int32_t first;
    int32_t last;
  };
  std::vector<Span> spans;
  bool changed = false;
  for (int32_t j = 0; j < window->length; ++j) {
    const uint8_t mark = window->marks[j];
    if (mark == kMarkWord) {
      spans.push_back({j, j});
    } else if (mark == kMarkPhraseFirst) {
      spans.push_back({j, j});
      continue;
    } else if (mark == kMarkPhraseLast && !spans.empty()) {
      spans.back().last = j;
    } else {
      continue;
    }
    Span& span = spans.back();
    if (span.last + 1 < window->length && window->ids[span.last + 1] != 0 &&
        IsPairToken(engine, window->ids[span.last])) {
      ++span.last;
      changed = true;
    }
  }
  if (!changed) return;
  std::memset(window->marks, 0, static_cast<std::size_t>(window->length));
  for (std::size_t k = 0; k < spans.size();) {
    Span joined = spans[k++];
    while (k < spans.size() && spans[k].first <= joined.last) {
      if (spans[k].last > joined.last) joined.last = spans[k].last;
      ++k;
    }
    if (joined.first == joined.last) {
      window->marks[joined.first] = kMarkWord;
    } else {
      window->marks[joined.first] = kMarkPhraseFirst;
      window->marks[joined.last] = kMarkPhraseLast;
    }
  }
}

std::size_t CountWords(char* const* words) {
  std::size_t n = 0;
  while (words[n] != nullptr) ++n;
  return n;
}

}  // namespace

bool CreateContextWindow(ContextWindow* window, int32_t length, bool withMarks) {
  *window = ContextWindow{};
  if (length < 1) return false;
  std::size_t n = static_cast<std::size_t>(length);
  window->ids = static_cast<uint32_t*>(std::calloc(n, sizeof(uint32_t)));
  window->variants = static_cast<uint32_t*>(std::calloc(n, sizeof(uint32_t)));
  if (withMarks) window->marks = static_cast<uint8_t*>(std::calloc(n, 1));
  if (window->ids == nullptr || window->variants == nullptr ||
      (withMarks && window->marks == nullptr)) {
    FreeContextWindow(window);
    return false;
  }
  window->length = length;
  return true;
}

void ClearContextWindow(ContextWindow* window) {
  std::size_t n = static_cast<std::size_t>(window->length);
  if (n == 0) return;
  std::memset(window->ids, 0, n * sizeof(uint32_t));
  std::memset(window->variants, 0, n * sizeof(uint32_t));
  if (window->marks != nullptr) std::memset(window->marks, 0, n);
}

void FreeContextWindow(ContextWindow* window) {
  std::free(window->ids);
  std::free(window->variants);
  std::free(window->marks);
  *window = ContextWindow{};
}

bool PlanContext(const SearchEngine& engine, const SearchResult& result, ContextPlan* plan) {
  const Settings& s = engine.settings;
  *plan = ContextPlan{};
  int64_t n = result.termsMatched;
  if (s.MaxContextKeywords < n) n = s.MaxContextKeywords;
  if (n < 1 || s.ContextSize < 1 || !IsValidDictIdLen(s.DictIDLen)) return false;
  int64_t w = (static_cast<int64_t>(s.ContextSize) + n - 1) / n;
  if (w > kMaxWindowTokens) w = kMaxWindowTokens;
  plan->count = static_cast<int32_t>(n);
  plan->length = static_cast<int32_t>(w);
  plan->back = static_cast<uint64_t>(s.DictIDLen) * static_cast<uint64_t>(w / 2);
  plan->slots = plan->length + (KeepsNumbersWhole(engine) ? 2 * kMaxNumberTokens : 0);
  return true;
}

bool ReadContextWindow(SearchEngine& engine, const SearchResult& result,
                       const ContextPlan& plan, int32_t k, ContextWalk* walk,
                       ContextWindow* window) {
  const Settings& s = engine.settings;
  if (k > 0 && PageTextAtEnd(engine)) return false;

  const uint64_t match = result.contextPos[k < 2 ? k : 2];
  uint64_t start = match;
  bool atMatch = true;
  if (match > plan.back) {
    start = match - plan.back;
    atMatch = false;
  }
  // A window that would overlap the previous one goes on where it ended.
  if ((start > walk->previousStart || start > walk->firstStart) && start < walk->previousEnd) {
    start = walk->previousEnd;
  }
  // A number is not cut at the window's start (nor moved back into the text
  // the previous window showed).
  const bool wholeNumbers = KeepsNumbersWhole(engine) && window->length >= plan.slots;
  int32_t filled = wholeNumbers ? plan.length : window->length;
  if (wholeNumbers) {
    const uint64_t moved = NumberStart(engine, start, start >= walk->previousEnd ? walk->previousEnd : 0);
    filled += static_cast<int32_t>((start - moved) / static_cast<uint64_t>(s.DictIDLen));
    start = moved;
  }
  // On a failed seek the report is printed and the window is read from
  // wherever the file stands.
  SeekTextTokens(engine, start);
  walk->previousStart = start;
  if (k == 0) walk->firstStart = start;

  ClearContextWindow(window);
  const bool marking = engine.choices.highlighting == 1 && !engine.search.browseByMeta &&
                       window->marks != nullptr;
  uint32_t id = 0;
  uint32_t variant = 0;
  uint64_t offset = 0;
  uint64_t end = static_cast<uint64_t>(ReadTextToken(engine, &id, &variant));
  for (int32_t j = 0; j < window->length;) {
    // The refill that reaches the file's end ends the window, even though
    // tokens may still wait in the buffer.
    if (PageTextAtEnd(engine)) break;
    // A full window goes on only to finish a number it holds the start of.
    if (j >= filled && !(wholeNumbers && EndsInsideNumber(engine, *window, j, id))) break;
    if (IsBreak(engine, id)) {
      if (atMatch || start + end > match) break;
      // A break before the match: the window restarts behind it.
      ClearContextWindow(window);
      j = 0;
      if (wholeNumbers) filled = plan.length;
    } else if (static_cast<int64_t>(id) == s.NumKeywords) {
      AppendResults(engine, "%s", kCriticalPageTextError);
    } else {
      if (marking && start + offset == match) window->marks[j] = kMarkWord;
      window->ids[j] = id;
      window->variants[j] = variant;
    }
    offset = end;
    end += static_cast<uint64_t>(ReadTextToken(engine, &id, &variant));
    ++j;
  }
  if (id != 0) walk->previousEnd = start + end;
  if (engine.choices.highlighting == 1 && window->marks != nullptr) MarkContextHighlights(engine, window);
  return true;
}

void MarkContextHighlights(const SearchEngine& engine, ContextWindow* window) {
  if (window->marks == nullptr) return;
  const QueryTerms& qt = engine.query.qt;
  const bool caseSensitive = engine.settings.ToLowerSearchWords == 0;
  for (int32_t j = 0; j < window->length; ++j) {
    for (int32_t t = 0; t < qt.termCount; ++t) {
      if (qt.phraseWords != nullptr && qt.phraseWords[t] != nullptr) {
        if (qt.phraseWordIds != nullptr && qt.phraseWordIds[t] != nullptr) {
          MarkPhraseAt(engine, window, j, qt.phraseWordIds[t], CountWords(qt.phraseWords[t]));
        }
      } else if (qt.isWildcard != nullptr && qt.isWildcard[t] == 1) {
        if (window->marks[j] == kMarkNone &&
            WildcardMatch(WordText(engine, window->ids[j], 0), qt.terms[t], caseSensitive)) {
          window->marks[j] = kMarkWord;
        }
      } else if (qt.lastMatchedWord != nullptr && window->ids[j] == qt.lastMatchedWord[t] &&
                 window->marks[j] == kMarkNone) {
        window->marks[j] = kMarkWord;
      }
    }
  }
  if (engine.settings.CjkBigrams == 1) ExtendPairMarks(engine, window);
}

namespace {

// The spacing rules of the reserved tokens, slot by slot: a suffix takes no
// space before it, a prefix none after it, a joiner none on either side.
class TokenSpacing {
 public:
  explicit TokenSpacing(const Settings& s)
      : suffixes_(s.DictReservedSuffixes),
        prefixes_(s.DictReservedPrefixes),
        noSpaces_(s.DictReservedNoSpaces) {}

  // Whether slot `id` (0: empty) stands after a space.
  bool SpaceBefore(int64_t id) {
    bool space = false;
    if (noSpaceNext_) {
      noSpaceNext_ = false;
    } else if (id > noSpaces_) {
      space = previousId_ <= prefixes_ || previousId_ > noSpaces_;
    } else if (id > suffixes_ && id > prefixes_) {
      noSpaceNext_ = true;  // a joiner: no space on either side
    } else if (id > suffixes_) {
      space = true;  // an opening mark: space before, none after
      noSpaceNext_ = true;
    } else if (id > prefixes_) {
      noSpaceNext_ = true;
    }
    previousId_ = id;
    return space;
  }

 private:
  int64_t suffixes_;
  int64_t prefixes_;
  int64_t noSpaces_;
  bool noSpaceNext_ = false;
  int64_t previousId_ = 0;
};

}  // namespace

void BuildWindowPieces(const SearchEngine& engine, const ContextWindow& window,
                       std::size_t maxBytes, std::vector<SnippetPiece>* pieces) {
  const bool highlighting = engine.settings.Highlighting == 1 && window.marks != nullptr;
  TokenSpacing spacing(engine.settings);
  std::size_t used = 0;
  bool inMatch = false;
  auto append = [&](const char* text, std::size_t n, bool match) {
    if (pieces->empty() || pieces->back().match != match) pieces->push_back(SnippetPiece{"", match});
    pieces->back().text.append(text, n);
    used += n;
  };
  const bool pairs = engine.settings.CjkBigrams == 1;
  for (int32_t m = 0; m < window.length; ++m) {
    const int64_t id = window.ids[m];
    const bool space =
        spacing.SpaceBefore(id) && !(pairs && m > 0 && IsPairToken(engine, window.ids[m - 1]));
    if (id == 0) {
      if (space) {
        if (used + 1 > maxBytes) return;
        append(" ", 1, inMatch);
      }
      continue;
    }
    const uint8_t mark = highlighting ? window.marks[m] : uint8_t{kMarkNone};
    const char* word = WordText(engine, id, window.variants[m]);
    const std::size_t length = std::strlen(word);
    if (used + (space ? 1 : 0) + length > maxBytes) return;  // the text ends here
    const bool opens = mark == kMarkWord || mark == kMarkPhraseFirst;
    if (space) append(" ", 1, inMatch && !opens);
    if (opens) inMatch = true;
    append(word, length, inMatch);
    if (mark == kMarkWord || mark == kMarkPhraseLast) inMatch = false;
  }
}

void BuildWindowText(const SearchEngine& engine, const ContextWindow& window, char* out,
                     std::size_t outSize) {
  if (outSize == 0) return;
  out[0] = '\0';
  const Settings& s = engine.settings;
  const bool xml = engine.request.xml != 0;
  const bool highlighting = engine.choices.highlighting == 1 && window.marks != nullptr;
  const char* open = xml ? (s.XMLHighlight == 1 ? "<kerv-highlight>" : "")
                         : "<span class=\"highlight\">";
  const char* close = xml ? (s.XMLHighlight == 1 ? "</kerv-highlight>" : "") : "</span>";

  BoundedText text = EmptyBoundedText(out, outSize, Overflow::kDropWhole);
  TokenSpacing spacing(s);
  const bool pairs = s.CjkBigrams == 1;
  for (int32_t m = 0; m < window.length; ++m) {
    const int64_t id = window.ids[m];
    const bool space =
        spacing.SpaceBefore(id) && !(pairs && m > 0 && IsPairToken(engine, window.ids[m - 1]));
    if (id != 0) {
      const uint8_t mark = highlighting ? window.marks[m] : uint8_t{kMarkNone};
      const char* word = WordText(engine, id, window.variants[m]);
      const char* before = (mark == kMarkWord || mark == kMarkPhraseFirst) ? open : "";
      const char* after = (mark == kMarkWord || mark == kMarkPhraseLast) ? close : "";
      std::size_t need = (space ? 1 : 0) + std::strlen(before) + std::strlen(word) +
                         std::strlen(after);
      if (!FitsWhole(text, need)) return;  // the slot does not fit: the text ends here
      if (space) AppendBounded(&text, " ");
      AppendBounded(&text, before);
      AppendBounded(&text, word);
      AppendBounded(&text, after);
    } else if (space) {
      // An empty slot still takes the space its place asks for.
      if (!AppendBounded(&text, " ")) return;
    }
  }
}

}  // namespace kerv
