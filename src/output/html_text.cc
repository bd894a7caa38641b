/*
 * Escapes text into a separate buffer and replaces text in place. Both functions measure before
 * they write, so output stays within the given size or limit.
 */
#include "output/html_text.h"

#include <cstdlib>
#include <cstring>

namespace kerv {

std::size_t HtmlEscapeText(const char* text, char* out, std::size_t outSize) {
  if (outSize == 0) return 0;
  std::size_t n = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    const char* piece;
    char single[2] = {*p, '\0'};
    switch (*p) {
      case '&': piece = "&#38;"; break;
      case '<': piece = "&#60;"; break;
      case '>': piece = "&#62;"; break;
      case '"': piece = "&#34;"; break;
      case '\'': piece = "&#39;"; break;
      default: piece = single; break;
    }
    std::size_t len = std::strlen(piece);
    // An entity goes in whole or not at all. For "a<b" and outSize 6, "a" leaves 5 bytes, too few
    // for "&#60;" and the NUL, so the result is "a".
    if (len >= outSize - n) break;  // keep room for the NUL
    std::memcpy(out + n, piece, len);
    n += len;
  }
  out[n] = '\0';
  return n;
}

bool ReplaceText(char* text, const char* find, const char* replacement,
                 int mode, std::size_t limit) {
  if (find[0] == '\0' || std::strcmp(find, replacement) == 0) return false;
  if (mode == 1) {
    bool changed = false;
    // Positions run one after another over the changed text: find "ab" with replacement "bc" turns
    // "a" into "b" and then into "c".
    for (std::size_t j = 0; find[j] != '\0' && replacement[j] != '\0'; ++j) {
      for (char* p = text; *p != '\0'; ++p) {
        if (*p == find[j]) {
          *p = replacement[j];
          changed = true;
        }
      }
    }
    return changed;
  }
  const std::size_t findLen = std::strlen(find);
  const std::size_t replLen = std::strlen(replacement);
  // Count first so the result can be sized exactly.
  std::size_t count = 0;
  for (const char* p = std::strstr(text, find); p != nullptr;
       p = std::strstr(p + findLen, find)) {
    ++count;
  }
  if (count == 0) return false;
  const std::size_t textLen = std::strlen(text);
  // Replacing "-" by "--" in "a-b-c" gives 5 - 2 + 4 = 7, which needs a limit of at least 8.
  const std::size_t resultLen = textLen - count * findLen + count * replLen;
  if (resultLen >= limit) return false;
  // Built in a second block, since a longer replacement would overwrite text still to be read. If
  // allocation fails, the text is left as it was.
  char* result = static_cast<char*>(std::malloc(resultLen + 1));
  if (result == nullptr) return false;
  char* w = result;
  const char* r = text;
  for (const char* p = std::strstr(r, find); p != nullptr;
       p = std::strstr(r, find)) {
    std::memcpy(w, r, static_cast<std::size_t>(p - r));
    w += p - r;
    std::memcpy(w, replacement, replLen);
    w += replLen;
    r = p + findLen;
  }
  std::size_t rest = std::strlen(r);
  std::memcpy(w, r, rest);
  w[rest] = '\0';
  std::memcpy(text, result, resultLen + 1);
  std::free(result);
  return true;
}

}  // namespace kerv
