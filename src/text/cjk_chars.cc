#include "text/cjk_chars.h"

#include <cstring>

namespace kerv {

bool IsCjkCodePoint(int32_t cp) {
  // The table is sorted: a binary search for the last range starting at or
  // before cp.
  std::size_t lo = 0;
  std::size_t hi = kCjkRangeCount;
  if (cp < kCjkRanges[0].first) return false;
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (kCjkRanges[mid].first <= cp) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return cp <= kCjkRanges[lo].last;
}

std::size_t CjkCharLength(const char* s, std::size_t n) {
  if (n == 0) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  // Every letter of the table is at least U+1100: three or four bytes.
  std::size_t len;
  int32_t cp;
  if (b0 >= 0xE0 && b0 < 0xF0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 < 0xF5) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (len > n) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  return IsCjkCodePoint(cp) ? len : 0;
}

bool IsCjkPair(const char* word) {
  const std::size_t n = std::strlen(word);
  const std::size_t first = CjkCharLength(word, n);
  if (first == 0) return false;
  const std::size_t second = CjkCharLength(word + first, n - first);
  return second != 0 && first + second == n;
}

}  // namespace kerv
