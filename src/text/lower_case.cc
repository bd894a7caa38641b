#include "text/lower_case.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "text/case_table.h"

namespace kerv {

std::size_t Utf8CharLength(unsigned char first) {
  if (first < 0xC0) return 1;
  if (first < 0xE0) return 2;
  if (first < 0xF0) return 3;
  if (first < 0xF8) return 4;
  if (first < 0xFC) return 5;
  return 6;
}

std::size_t LowerUtf8(char* text, std::size_t capacity) {
  if (capacity == 0) return 0;
  unsigned char* out = reinterpret_cast<unsigned char*>(text);
  const std::size_t limit = capacity - 1;  // bytes of text the buffer holds

  // The rewrite runs in place while no character has grown: the write
  // position then never passes the read position. At the first lengthening
  // mapping the unread rest is moved to a copy and read from there, so that
  // nothing unread is overwritten.
  const unsigned char* in = out;
  unsigned char* tail = nullptr;
  std::size_t r = 0;
  std::size_t w = 0;

  while (in[r] != 0) {
    const unsigned char c = in[r];
    if (c < 0xC0) {
      // ASCII and stray continuation bytes: only 'A'-'Z' have a mapping.
      if (w + 1 > limit) break;
      out[w++] = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
      r += 1;
      continue;
    }

    std::size_t n = Utf8CharLength(c);
    for (std::size_t i = 1; i < n; ++i) {
      if (in[r + i] == 0) {
        n = i;
        break;
      }
    }

    const CaseMapping* m = FindCaseMapping(in + r, n);
    if (m != nullptr && m->toLength > n && tail == nullptr) {
      const std::size_t rest = std::strlen(reinterpret_cast<const char*>(in + r));
      tail = static_cast<unsigned char*>(std::malloc(rest + 1));
      if (tail == nullptr) {
        m = nullptr;  // no room to grow safely: keep the character as it is
      } else {
        std::memcpy(tail, in + r, rest + 1);
        in = tail;
        r = 0;
      }
    }

    if (m != nullptr) {
      if (w + m->toLength > limit) break;
      WriteCaseTarget(*m, out + w);
      w += m->toLength;
    } else {
      if (w + n > limit) break;
      std::memmove(out + w, in + r, n);
      w += n;
    }
    r += n;
  }

  out[w] = 0;
  std::free(tail);
  return w;
}

std::size_t LowerAscii(char* text) {
  std::size_t i = 0;
  for (; text[i] != 0; ++i) {
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] + 32);
  }
  return i;
}

std::size_t LowerText(const SearchEngine& engine, char* text, std::size_t capacity) {
  if (engine.settings.UseUTF8 == 1) return LowerUtf8(text, capacity);
  return LowerAscii(text);
}

void UpperAscii(char* text) {
  for (; *text != 0; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 32);
  }
}

bool EqualsLowered(const SearchEngine& engine, const char* text, std::size_t maxLen,
                   const char* lowered) {
  if (engine.settings.UseUTF8 != 1) {
    for (;; ++text, ++lowered) {
      unsigned char x = static_cast<unsigned char>(*text);
      unsigned char y = static_cast<unsigned char>(*lowered);
      if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
      if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
      if (x != y) return false;
      if (x == '\0') return true;
    }
  }
  // Lower-casing can make a character one byte longer, so the copy has room
  // for twice the text.
  std::size_t n = strnlen(text, maxLen);
  std::string copy(text, n);
  copy.resize(2 * n + 1, '\0');
  copy.resize(LowerUtf8(copy.data(), copy.size()));
  return std::strcmp(copy.c_str(), lowered) == 0;
}

}  // namespace kerv
