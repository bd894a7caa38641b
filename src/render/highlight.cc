#include "render/highlight.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "output/bounded_text.h"
#include "output/html_text.h"
#include "output/writers.h"
#include "render/highlight_tokens.h"
#include "search/wildcard_match.h"
#include "text/accent_map.h"
#include "text/cjk_chars.h"
#include "text/lower_case.h"

namespace kerv {
namespace {

// The markers that stand for the highlight span while the text is being
// worked on; they are replaced once the join characters have been encoded.
constexpr char kOpenMarker[] = "[;!]";
constexpr char kCloseMarker[] = "[!;]";
constexpr char kOpenSpan[] = "<span class=\"highlight\">";
constexpr char kCloseSpan[] = "</span>";

// Appends `piece` between the markers, or nothing when the three do not fit
// whole.
bool AppendMarked(BoundedText* t, const char* piece) {
  std::size_t need = std::strlen(kOpenMarker) + std::strlen(piece) + std::strlen(kCloseMarker);
  if (!FitsWhole(*t, need)) return false;
  AppendBounded(t, kOpenMarker);
  AppendBounded(t, piece);
  AppendBounded(t, kCloseMarker);
  return true;
}

// A text token against a query term: on UTF-8 sites the token is lower-cased
// (the terms already are) and compared byte for byte; otherwise ASCII
// letters compare without case. On an index that folds accents
// (AccentFolding 1) the token is first mapped with the accent pairs, as the
// query and the page words were.
bool TokenEqualsTerm(const SearchEngine& engine, const char* token, const char* term) {
  if (engine.settings.AccentFolding == 1 && engine.settings.MapAccents == 1) {
    char mapped[kQueryTextSize];
    const std::size_t n = strnlen(token, kTextTokenSize - 1);
    std::memcpy(mapped, token, n);
    mapped[n] = '\0';
    MapAccents(engine, mapped);
    return EqualsLowered(engine, mapped, kQueryTextSize - 1, term);
  }
  return EqualsLowered(engine, token, kTextTokenSize - 1, term);
}

// Whether the CJK letter at `at` of `text` stands without CJK neighbours.
bool StandsAlone(const char* text, std::size_t n, std::size_t at, std::size_t len) {
  if (at + len < n && CjkCharLength(text + at + len, n - at - len) > 0) return false;
  // The letter before: step back over continuation bytes.
  if (at == 0) return true;
  std::size_t prev = at - 1;
  while (prev > 0 && (static_cast<unsigned char>(text[prev]) & 0xC0) == 0x80) --prev;
  return CjkCharLength(text + prev, at - prev) == 0;
}

// A word token holding CJK letters, on an index of CJK pairs: the query's
// runs are marked where they stand inside it (a run of one letter only
// where that letter stands alone, as the index finds it). Returns false,
// appending nothing, when the token holds no run of the query.
bool AppendCjkMarked(const SearchEngine& engine, const char* token, BoundedText* out) {
  const std::vector<std::string>& runs = engine.query.cjkRuns;
  const std::size_t n = std::strlen(token);
  bool any = false;
  std::vector<std::pair<std::size_t, std::size_t>> marks;  // offset, length
  for (std::size_t at = 0; at < n;) {
    const std::size_t len = CjkCharLength(token + at, n - at);
    std::size_t found = 0;
    if (len > 0) {
      for (const std::string& run : runs) {
        if (run.size() > n - at || std::memcmp(token + at, run.data(), run.size()) != 0) continue;
        if (run.size() == len && !StandsAlone(token, n, at, len)) continue;
        found = run.size();
        break;
      }
    }
    if (found > 0) {
      marks.emplace_back(at, found);
      any = true;
      at += found;
    } else {
      at += len > 0 ? len : 1;
    }
  }
  if (!any) return false;
  std::size_t done = 0;
  for (const auto& [at, len] : marks) {
    if (at > done) AppendBounded(out, std::string(token + done, at - done).c_str());
    AppendMarked(out, std::string(token + at, len).c_str());
    done = at + len;
  }
  if (done < n) AppendBounded(out, token + done);
  return true;
}

// One token and its type; `type` kNoTextToken with an empty text when the
// text is used up.
struct CurrentToken {
  int type;
  char text[kTextTokenSize];
};

// Tries phrase `words` (NULL-terminated) from the current token on. On
// success the marked phrase has been appended to `out` and `current` is the
// token after the phrase. On failure the tokenizer and `current` are back at
// the token that started the attempt.
void TryPhrase(const SearchEngine& engine, char* const* words, TextTokenCursor* cursor,
               CurrentToken* current, BoundedText* phrase, BoundedText* out) {
  const char* joinChars = engine.settings.WordJoinChars;
  CurrentToken start = *current;
  TextTokenCursor startCursor = *cursor;
  ClearBoundedText(phrase);
  std::size_t m = 0;
  bool complete = false;
  while (current->type != kNoTextToken) {
    if (m == 0 || current->type == kWordToken) {
      if (!TokenEqualsTerm(engine, current->text, words[m])) break;
    }
    // A phrase whose text outgrows its buffer counts as not found.
    if (!AppendBounded(phrase, current->text)) break;
    if (current->type == kWordToken) ++m;
    current->type = NextTextToken(cursor, nullptr, current->text, joinChars);
    if (words[m] == nullptr) {
      complete = true;
      break;
    }
  }
  if (complete && AppendMarked(out, phrase->data)) return;
  *current = start;
  *cursor = startCursor;
}

// Writes `text` in pieces the writers accept: to `section` when it is given,
// else to the results buffer.
void WriteToTarget(SearchEngine& engine, const char* text, const Section* section) {
  std::size_t len = std::strlen(text);
  if (len == 0) {
    if (section == nullptr) {
      AppendResults(engine, "%s", text);
    } else {
      AppendSection(engine, *section, "%s", text);
    }
    return;
  }
  for (std::size_t at = 0; at < len; at += kMaxPieceLen) {
    int n = static_cast<int>(len - at < kMaxPieceLen ? len - at : kMaxPieceLen);
    if (section == nullptr) {
      AppendResults(engine, "%.*s", n, text + at);
    } else {
      AppendSection(engine, *section, "%.*s", n, text + at);
    }
  }
}

void WriteMarked(SearchEngine& engine, const char* text, const Section* target) {
  const Settings& s = engine.settings;
  const QueryTerms& qt = engine.query.qt;
  if (engine.choices.highlighting == 0 || text[0] == '\0') {
    WriteToTarget(engine, text, target);
    return;
  }
  const std::size_t room = kHighlightGrowth * std::strlen(text);
  char* a = static_cast<char*>(std::calloc(room, 1));
  char* b = static_cast<char*>(std::calloc(room, 1));
  char* p = qt.phraseHighlightWords != nullptr
                ? static_cast<char*>(std::calloc(kPhraseMatchSize, 1))
                : nullptr;
  if (a == nullptr || b == nullptr || (qt.phraseHighlightWords != nullptr && p == nullptr)) {
    // Without working room the text is still shown, unmarked.
    std::free(a);
    std::free(b);
    std::free(p);
    WriteToTarget(engine, text, target);
    return;
  }
  // Pieces that do not fit are left out whole.
  BoundedText out = EmptyBoundedText(b, room, Overflow::kDropWhole);
  BoundedText phrase =
      p != nullptr ? EmptyBoundedText(p, kPhraseMatchSize, Overflow::kDropWhole) : BoundedText{};
  const bool caseSensitive = s.ToLowerSearchWords == 0;
  const bool cjk = s.CjkBigrams == 1 && !engine.query.cjkRuns.empty();

  DecodeJoinEntities(text, a, room, s.WordJoinChars);
  TextTokenCursor cursor;
  CurrentToken current;
  current.type = NextTextToken(&cursor, a, current.text, s.WordJoinChars);
  while (current.text[0] != '\0') {
    bool matched = false;
    if (std::strcmp(current.text, " ") != 0 && qt.highlightTerms != nullptr) {
      // A phrase that ends the text leaves no token for the other terms.
      for (int32_t t = 0; t < qt.termCount && !matched && current.text[0] != '\0'; ++t) {
        if (qt.phraseHighlightWords != nullptr && qt.phraseHighlightWords[t] != nullptr) {
          TryPhrase(engine, qt.phraseHighlightWords[t], &cursor, &current, &phrase, &out);
        } else if (qt.isWildcard != nullptr && qt.isWildcard[t] == 1) {
          matched = WildcardMatch(current.text, qt.highlightTerms[t], caseSensitive);
        } else {
          matched = TokenEqualsTerm(engine, current.text, qt.highlightTerms[t]);
        }
      }
    }
    if (current.text[0] == '\0') break;
    if (!matched && cjk && current.type == kWordToken &&
        AppendCjkMarked(engine, current.text, &out)) {
      current.type = NextTextToken(&cursor, nullptr, current.text, s.WordJoinChars);
      continue;
    }
    if (matched) {
      AppendMarked(&out, current.text);
    } else {
      AppendBounded(&out, current.text);
    }
    current.type = NextTextToken(&cursor, nullptr, current.text, s.WordJoinChars);
  }

  EncodeJoinChars(b, a, room, s.WordJoinChars);
  ReplaceText(a, kOpenMarker, kOpenSpan, 0, room);
  ReplaceText(a, kCloseMarker, kCloseSpan, 0, room);
  WriteToTarget(engine, a, target);
  std::free(a);
  std::free(b);
  std::free(p);
}

}  // namespace

void WriteHighlighted(SearchEngine& engine, const char* text) {
  WriteMarked(engine, text, nullptr);
}

void WriteHighlighted(SearchEngine& engine, const char* text, Section section) {
  WriteMarked(engine, text, &section);
}

}  // namespace kerv
