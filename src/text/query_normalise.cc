#include "text/query_normalise.h"

#include <cstring>
#include <initializer_list>

#include "output/html_text.h"
#include "text/accent_map.h"
#include "text/lower_case.h"
#include "text/query_compounds.h"

namespace kerv {

namespace {

// The join characters that can separate words besides '-', '#' and '+'; the same ones are
// removed where they end a word.
constexpr char kWordEndChars[] = "_'$.,:&/\\";

bool IsJoinChar(const SearchEngine& engine, char c) {
  return std::strchr(engine.settings.WordJoinChars, c) != nullptr;
}

// Replaces every byte marked in `toSpace` by a space, in one pass.
void ReplaceMarked(char* text, std::size_t n, const bool (&toSpace)[256]) {
  for (std::size_t i = 0; i < n; ++i) {
    if (toSpace[static_cast<unsigned char>(text[i])]) text[i] = ' ';
  }
}

// '-' as a separator: a '-' at the start or after a space is the exclusion marker.
// Each position sees its left neighbour as already rewritten.
void ReplaceHyphens(char* text, std::size_t n) {
  for (std::size_t i = 1; i < n; ++i) {
    if (text[i] == '-' && text[i - 1] != ' ') text[i] = ' ';
  }
}

// '#' as a separator: a '#' that ends a word stays (c#, j#). Scanned from the end,
// each position seeing its right neighbour as already rewritten.
void ReplaceHashes(char* text, std::size_t n) {
  for (std::size_t i = n - 1; i-- > 0;) {
    if (text[i] == '#' && text[i + 1] != ' ') text[i] = ' ';
  }
}

// '+' as a separator: runs of '+' stay (k++, ++), a lone '+' separates (a+b).
// Scanned from the end over the text as already rewritten.
void ReplacePluses(char* text, std::size_t n) {
  for (std::size_t i = n; i-- > 0;) {
    if (text[i] != '+') continue;
    const bool endsWord = (i + 1 == n) || text[i + 1] == ' ';
    const bool keep = endsWord ? (i > 0 && text[i - 1] == '+') : text[i + 1] == '+';
    if (!keep) text[i] = ' ';
  }
}

// The pound sign 0xA3 as a separator on a UTF-8 site. It is the pound sign only as the
// character C2 A3 (both bytes become spaces) or as a stray byte. Inside any
// other character it is part of a letter (a-tilde is C3 A3, t-cedilla C5 A3,
// many CJK characters hold it): replacing it there would cut the word and
// leave a broken character that no indexed word can match.
void ReplacePoundSignsUtf8(char* text, std::size_t n) {
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t len = Utf8CharLength(c);
    bool whole = len >= 2 && len <= 4 && len <= n - i;
    for (std::size_t k = 1; whole && k < len; ++k) {
      whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (!whole) {
      if (c == 0xA3) text[i] = ' ';
      ++i;
      continue;
    }
    if (len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) == 0xA3) {
      text[i] = ' ';
      text[i + 1] = ' ';
    }
    i += len;
  }
}

// Every separator that becomes a space (the double quote, the separators not
// in WordJoinChars, brackets and the pound sign). The passes over '-', '#' and '+' look at their neighbours,
// so each runs after the replacements before it and before those after it;
// the others are merged into one pass on each side.
void ReplaceSeparators(const SearchEngine& engine, char* text, std::size_t n) {
  if (n == 0) return;
  bool before[256] = {};
  if (engine.settings.AllowExactPhrase == 0) before[static_cast<unsigned char>('"')] = true;
  if (!IsJoinChar(engine, '.')) before[static_cast<unsigned char>('.')] = true;
  ReplaceMarked(text, n, before);

  if (!IsJoinChar(engine, '-') && std::memchr(text, '-', n) != nullptr) ReplaceHyphens(text, n);
  if (!IsJoinChar(engine, '#') && std::memchr(text, '#', n) != nullptr) ReplaceHashes(text, n);
  if (!IsJoinChar(engine, '+') && std::memchr(text, '+', n) != nullptr) ReplacePluses(text, n);

  bool after[256] = {};
  for (const char* c = kWordEndChars; *c != 0; ++c) {
    if (*c != '.' && !IsJoinChar(engine, *c)) after[static_cast<unsigned char>(*c)] = true;
  }
  for (const char c : {'(', ')', '^', '[', ']', '|', '{', '}', '%'}) {
    after[static_cast<unsigned char>(c)] = true;
  }
  if (engine.settings.UseUTF8 == 1) {
    ReplacePoundSignsUtf8(text, n);
  } else {
    after[0xA3] = true;
  }
  ReplaceMarked(text, n, after);
}

}  // namespace

void NormaliseQuery(SearchEngine& engine, char* text) {
  const Settings& s = engine.settings;
  if (std::strlen(text) > kMaxQueryLen) text[kMaxQueryLen] = 0;

  if (s.MapAccents == 1) MapAccents(engine, text);
  if (s.ToLowerSearchWords == 1) LowerText(engine, text, kQueryTextSize);

  // Compounds keep their joining characters through the steps below.
  const bool compounds = CompoundTermsOn(engine) && ProtectCompounds(engine, text);
  std::size_t n = std::strlen(text);
  ReplaceSeparators(engine, text, n);

  for (const char* pair : {"_ ", "' ", "$ ", ". ", ", ", ": ", "& ", "/ ", "\\ "}) {
    ReplaceText(text, pair, " ", 0, kMaxQueryLen);
  }

  n = std::strlen(text);
  if (n > 0 && std::strchr(kWordEndChars, text[n - 1]) != nullptr) text[--n] = 0;

  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) text[--n] = 0;
  std::size_t start = 0;
  while (start < n && (text[start] == ' ' || text[start] == '\t')) ++start;
  if (start > 0) std::memmove(text, text + start, n - start + 1);
  if (compounds) RestoreCompounds(text);
}

}  // namespace kerv
