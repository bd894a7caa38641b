#include "search/wildcard_match.h"

namespace kerv {
namespace {

inline unsigned char FoldAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

}  // namespace

bool WildcardMatch(const char* word, const char* pattern, bool caseSensitive) {
  const unsigned char* w = reinterpret_cast<const unsigned char*>(word);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern);
  // After a mismatch the scan returns to the byte after the most recent '*'
  // and lets that '*' absorb one more byte of the word. Returning to the last
  // '*' only is enough: any earlier '*' could only absorb bytes that the last
  // one can absorb as well.
  const unsigned char* afterStar = nullptr;
  const unsigned char* starWord = nullptr;
  while (*w != '\0') {
    if (*p == '*') {
      afterStar = ++p;
      starWord = w;
      continue;
    }
    if (*p != '\0') {
      bool same = caseSensitive ? (*p == *w) : (FoldAscii(*p) == FoldAscii(*w));
      if (*p == '?' || same) {
        ++p;
        ++w;
        continue;
      }
    }
    if (afterStar == nullptr) return false;
    p = afterStar;
    w = ++starWord;
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

}  // namespace kerv
