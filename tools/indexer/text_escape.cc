/*
 * Rewrites text byte by byte into escaped, collapsed or re-encoded forms, each built in a new
 * string; CutUtf8 instead returns a view into its argument, which has to outlive the result.
 * StoredFieldText builds on the others: it collapses white space first, then escapes and measures
 * one character at a time. IsValidUtf8 lets a caller decide whether bytes need Windows1252ToUtf8
 * first.
 */
#include "text_escape.h"

#include <cstdint>
#include <cstdio>

namespace kerv {

// Text that already holds a reference is escaped again: "&lt;" becomes "&#38;lt;". Call it once,
// on plain text.
std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&#38;"; break;
      case '<': out += "&#60;"; break;
      case '>': out += "&#62;"; break;
      case '"': out += "&#34;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string CollapseSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool space = false;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      // The space is only noted here and written before the next kept character, so leading and
      // trailing white space never reaches the output: " a \n b " gives "a b".
      space = !out.empty();
      continue;
    }
    if (b < 0x20 || b == 0x7F) continue;
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Steps back while the first byte left out is a continuation byte. Cutting the three bytes 61 C3
  // A9 to 2 finds A9, then C3, and keeps only 61.
  std::size_t n = maxBytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

std::string StoredFieldText(std::string_view text, std::size_t maxBytes) {
  const std::string plain = CollapseSpaces(text);
  std::string out;
  out.reserve(plain.size());
  std::size_t i = 0;
  while (i < plain.size()) {
    // One character (or one reference) at a time, so a cut never splits one.
    const auto b0 = static_cast<unsigned char>(plain[i]);
    // The lead byte gives the length; a stray continuation byte counts as one.
    std::size_t len = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
    if (len > plain.size() - i) len = plain.size() - i;
    std::string_view piece = std::string_view(plain).substr(i, len);
    if (len == 1) {
      switch (plain[i]) {
        case '|': piece = "&#124;"; break;
        case '&': piece = "&#38;"; break;
        case '<': piece = "&#60;"; break;
        case '>': piece = "&#62;"; break;
        case '"': piece = "&#34;"; break;
        default: break;
      }
    }
    // A malformed sequence can hold a markup byte after its lead byte.
    std::string escaped;
    if (len > 1 && piece.find_first_of("&<>\"") != std::string_view::npos) {
      escaped = EscapeMarkup(piece);
      piece = escaped;
    }
    // The limit counts escaped bytes: "a&b" with a limit of 5 gives "a", since the reference would
    // make 6. A cut can leave a space at the end, which is trimmed after the loop.
    if (out.size() + piece.size() > maxBytes) break;
    out += piece;
    i += len;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string UrlEncodePath(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    const auto b = static_cast<unsigned char>(c);
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '!' ||
                      c == '$' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' ||
                      c == ',' || c == ';' || c == '=' || c == ':' || c == '@';
    // '%' is not kept, so a path that is already encoded would be encoded twice: "%20" becomes
    // "%2520".
    if (keep) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    uint32_t cp;
    // C0 and C1 could only start overlong forms of ASCII, and lead bytes from F5 up lie beyond
    // U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2;
      cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3;
      cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4;
      cp = b0 & 0x07;
    } else {
      return false;
    }
    if (len > n - i) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, surrogates and values out of range: E0 80 80 gives 0, below 0x800,
    // and ED A0 80 gives 0xD800.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += len;
  }
  return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
  // 0x80-0x9F of Windows-1252; 0 marks the five unused bytes.
  static const uint16_t kHigh[32] = {
      0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    uint32_t cp = b;
    // Bytes from 0xA0 up equal their code points, so only this range needs the table. 0x80 becomes
    // U+20AC, written as E2 82 AC.
    if (b >= 0x80 && b < 0xA0) cp = kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : 0xFFFD;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace kerv
