/*
 * Splits a stored text into tokens and converts join characters between their plain and their
 * reference form on either side of that step. The highlighter calls it in a fixed order:
 * DecodeJoinEntities fills a working buffer, NextTextToken walks that buffer, and EncodeJoinChars
 * turns the reassembled output back into stored form. Between token calls the only state is the
 * cursor, a pointer into the text, so the buffer must stay alive and unchanged until the last
 * token is taken.
 */
#include "render/highlight_tokens.h"

#include <cstdio>
#include <cstring>

namespace kerv {
namespace {

// Control bytes and bytes from 128 up are not punctuation here, so the letters of a UTF-8 word
// stay in one token.
bool IsAsciiPunct(unsigned char c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
         (c >= 123 && c <= 126);
}

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// strchr also finds the terminating NUL, so without the first test the end of a text would count
// as a join character.
bool IsJoinChar(char c, const char* joinChars) {
  return c != '\0' && std::strchr(joinChars, c) != nullptr;
}

// Length of the character reference at `p` ("&#" ... ";", the ';' at most 6
// bytes after the '&'), or 0 when `p` does not start one.
std::size_t ReferenceLength(const char* p) {
  if (p[0] != '&' || p[1] != '#') return 0;
  // Stops at a NUL, so it never reads past the text. "&#39;" gives 5; "&#12345;" has its ';' at
  // offset 7 and gives 0, which leaves its '&' to be treated as ordinary punctuation.
  for (std::size_t k = 2; k <= 6; ++k) {
    if (p[k] == '\0') return 0;
    if (p[k] == ';') return k + 1;
  }
  return 0;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The join character a reference at `p` stands for, or '\0'. `*length`
// receives the reference's length.
char DecodedJoinChar(const char* p, const char* joinChars, std::size_t* length) {
  if (p[0] != '&' || p[1] != '#') return '\0';
  // At least three bytes after the '&'.
  if (p[2] == '\0' || p[3] == '\0') return '\0';
  std::size_t semi = 0;
  // The bound leaves at most five decimal or four hexadecimal digits, so the value below cannot
  // overflow.
  for (std::size_t k = 2; k <= 7 && p[k] != '\0'; ++k) {
    if (p[k] == ';') {
      semi = k;
      break;
    }
  }
  if (semi == 0) return '\0';
  unsigned long value = 0;
  std::size_t digits = 0;
  if (p[2] == 'x' || p[2] == 'X') {
    for (std::size_t k = 3; k < semi; ++k, ++digits) {
      int h = HexValue(p[k]);
      if (h < 0) return '\0';
      value = value * 16 + static_cast<unsigned long>(h);
    }
  } else {
    for (std::size_t k = 2; k < semi; ++k, ++digits) {
      if (p[k] < '0' || p[k] > '9') return '\0';
      value = value * 10 + static_cast<unsigned long>(p[k] - '0');
    }
  }
  if (digits == 0) return '\0';
  char c = static_cast<char>(value & 0xFF);
  if (!IsJoinChar(c, joinChars)) return '\0';
  *length = semi + 1;
  return c;
}

// True when the '&' or '#' at `p` (inside `text`) is part of a reference and
// must not be encoded.
bool KeepsReferenceChar(const char* text, const char* p) {
  // Counting the bytes left first keeps short tails such as "&#" from being taken for a reference.
  std::size_t after = std::strlen(p + 1);
  bool starts = p[0] == '&' && after >= 3 && p[1] == '#';
  bool inside = p[0] == '#' && after >= 2 && p > text && p[-1] == '&';
  if (!starts && !inside) return false;
  const char* semi = std::strchr(p + 1, ';');
  return semi == nullptr || semi - p < 8;
}

}  // namespace

// Because the whole position is one pointer, a caller can copy the cursor and put it back to retry
// from an earlier token, as TryPhrase does.
int NextTextToken(TextTokenCursor* cursor, const char* text, char* token,
                  const char* joinChars) {
  if (text != nullptr) cursor->pos = text;
  token[0] = '\0';
  const char* p = cursor->pos;
  if (p == nullptr) return kNoTextToken;

  std::size_t n = 0;
  while (true) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\0') {
      token[n] = '\0';
      cursor->pos = nullptr;
      return n > 0 ? kWordToken : kNoTextToken;
    }
    std::size_t ref = c == '&' ? ReferenceLength(p) : 0;
    bool separator = c == ' ' || ref > 0;
    if (!separator && IsAsciiPunct(c)) {
      unsigned char next = static_cast<unsigned char>(p[1]);
      // With '-' as a join character, "a-b" is one word, while "a- b" gives "a", "-", " " and "b".
      bool joins = IsJoinChar(static_cast<char>(c), joinChars) &&
                   (IsAsciiAlnum(next) || IsJoinChar(static_cast<char>(next), joinChars) ||
                    next == '\0');
      separator = !joins;
    }
    if (separator) {
      // The separator is not consumed: the next call starts on it with n at 0 and returns it
      // alone, so "cat, dog" gives "cat", ",", " ", "dog".
      if (n > 0) {
        token[n] = '\0';
        cursor->pos = p;
        return kWordToken;
      }
      std::size_t len = ref > 0 ? ref : 1;
      std::memcpy(token, p, len);
      token[len] = '\0';
      cursor->pos = p + len;
      return kCharToken;
    }
    token[n++] = static_cast<char>(c);
    ++p;
    if (n == kMaxTextTokenLen) {
      token[n] = '\0';
      cursor->pos = nullptr;
      return kWordToken;
    }
  }
}

void DecodeJoinEntities(const char* text, char* out, std::size_t outSize,
                        const char* joinChars) {
  if (outSize == 0) return;
  std::size_t n = 0;
  const char* p = text;
  while (*p != '\0' && n + 1 < outSize) {
    std::size_t length = 0;
    // Decoding is a single pass: the source reference is skipped whole and the character it gave
    // is not examined again.
    char c = *p == '&' ? DecodedJoinChar(p, joinChars, &length) : '\0';
    if (c != '\0') {
      out[n++] = c;
      p += length;
    } else {
      out[n++] = *p++;
    }
  }
  out[n] = '\0';
}

void EncodeJoinChars(const char* text, char* out, std::size_t outSize,
                     const char* joinChars) {
  if (outSize == 0) return;
  std::size_t n = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    char piece[8];
    std::size_t len = 1;
    piece[0] = *p;
    // If '&' is a join character, encoding the one in "&#39;" would give "&#38;#39;", which
    // displays as literal text instead of an apostrophe.
    if (IsJoinChar(*p, joinChars) && !KeepsReferenceChar(text, p)) {
      // The cast keeps bytes above 127 from printing as negative numbers; the longest piece,
      // "&#255;", needs 7 bytes with its NUL.
      len = static_cast<std::size_t>(std::snprintf(piece, sizeof piece, "&#%d;",
                                                   static_cast<unsigned char>(*p)));
    }
    // Stopping before the piece avoids half a reference at the end, and keeps n below outSize so
    // the subtraction cannot wrap.
    if (len >= outSize - n) break;  // keep room for the NUL
    std::memcpy(out + n, piece, len);
    n += len;
  }
  out[n] = '\0';
}

void TrimSpaces(char* text) {
  std::size_t len = std::strlen(text);
  std::size_t first = 0;
  while (first < len && (text[first] == ' ' || text[first] == '\t')) ++first;
  if (first == len) return;  // only spaces and tabs: left as it is
  std::size_t last = len;
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  // Source and target overlap, hence memmove. For "  ab ", first is 2 and last is 4: two bytes
  // move to the front and the NUL goes to index 2.
  std::memmove(text, text + first, last - first);
  text[last - first] = '\0';
}

}  // namespace kerv
