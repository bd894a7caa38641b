#include "text/query_normalise.h"

#include <cstring>
#include <initializer_list>

#include "output/html_text.h"
#include "text/accent_map.h"
#include "text/lower_case.h"

namespace kerv {

namespace {

// Characters removed when they end a word, in the order of their passes.
constexpr char kWordEndChars[] = "_'$.,:&/\\";

bool IsJoinChar(const SearchEngine& engine, char c) {
  return std::strchr(engine.settings.WordJoinChars, c) != nullptr;
}

void ReplaceEverywhere(char* text, std::size_t n, char c) {
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == c) text[i] = ' ';
  }
}

// Step 4: the separators that WordJoinChars may keep.
void ReplaceSeparators(const SearchEngine& engine, char* text, std::size_t n) {
  if (!IsJoinChar(engine, '.')) ReplaceEverywhere(text, n, '.');

  if (!IsJoinChar(engine, '-')) {
    // A '-' at the start or after a space is the exclusion marker.
    for (std::size_t i = 1; i < n; ++i) {
      if (text[i] == '-' && text[i - 1] != ' ') text[i] = ' ';
    }
  }

  if (!IsJoinChar(engine, '#') && n > 0) {
    // A '#' that ends a word stays (c#, j#). Scanned from the end, each
    // position seeing its right neighbour as already rewritten.
    for (std::size_t i = n - 1; i-- > 0;) {
      if (text[i] == '#' && text[i + 1] != ' ') text[i] = ' ';
    }
  }

  if (!IsJoinChar(engine, '+')) {
    // Runs of '+' stay (k++, ++); a lone '+' separates (a+b). Scanned from
    // the end over the text as already rewritten.
    for (std::size_t i = n; i-- > 0;) {
      if (text[i] != '+') continue;
      const bool endsWord = (i + 1 == n) || text[i + 1] == ' ';
      const bool keep = endsWord ? (i > 0 && text[i - 1] == '+') : text[i + 1] == '+';
      if (!keep) text[i] = ' ';
    }
  }

  for (const char* c = kWordEndChars; *c != 0; ++c) {
    if (*c == '.') continue;  // handled first, above
    if (!IsJoinChar(engine, *c)) ReplaceEverywhere(text, n, *c);
  }
}

}  // namespace

void NormaliseQuery(SearchEngine& engine, char* text) {
  const Settings& s = engine.settings;
  if (std::strlen(text) > kMaxQueryLen) text[kMaxQueryLen] = 0;

  if (s.MapAccents == 1) MapAccents(engine, text);
  if (s.ToLowerSearchWords == 1) LowerText(engine, text, kQueryTextSize);

  std::size_t n = std::strlen(text);
  if (s.AllowExactPhrase == 0) ReplaceEverywhere(text, n, '"');
  ReplaceSeparators(engine, text, n);

  for (const char c : {'(', ')', '^', '[', ']', '|', '{', '}', '%', '\xA3'}) {
    ReplaceEverywhere(text, n, c);
  }

  for (const char* pair : {"_ ", "' ", "$ ", ". ", ", ", ": ", "& ", "/ ", "\\ "}) {
    ReplaceText(text, pair, " ", 0, kMaxQueryLen);
  }

  n = std::strlen(text);
  if (n > 0 && std::strchr(kWordEndChars, text[n - 1]) != nullptr) text[--n] = 0;

  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) text[--n] = 0;
  std::size_t start = 0;
  while (start < n && (text[start] == ' ' || text[start] == '\t')) ++start;
  if (start > 0) std::memmove(text, text + start, n - start + 1);
}

}  // namespace kerv
