/*
 * Turns text of uncertain encoding into quoted JSON strings and prints the JSON headers and error
 * answer. AppendJsonString walks the input bytes, has the decoders turn what stands at the current
 * position into one code point and a consumed length, and hands the code point to AppendCodePoint,
 * which escapes it or writes it as UTF-8. PrintJsonError first strips tags with PlainTextOfHtml
 * and then lets the string writer decode the character references. No state is kept between calls,
 * but the headers must be printed before the body.
 */
#include "output/json_text.h"

#include <cstdint>
#include <cstring>

#include "output/writers.h"

namespace kerv {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80 .. 0x9F; the five it leaves undefined read as
// U+FFFD. Bytes from 0xA0 are their own code points.
constexpr uint32_t kWindows1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// The leading byte carries the length mark and the top bits, the following bytes six bits each:
// 0x20AC becomes E2 82 AC. The caller must pass a scalar value, since surrogates are not checked
// for here.
void AppendUtf8(std::string* out, uint32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// One code point (a Unicode scalar value) inside a JSON string.
void AppendCodePoint(std::string* out, uint32_t c) {
  static const char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"': out->append("\\\""); return;
    case '\\': out->append("\\\\"); return;
    case '\n': out->append("\\n"); return;
    case '\r': out->append("\\r"); return;
    case '\t': out->append("\\t"); return;
    default: break;
  }
  if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x2028 || c == 0x2029) {
    out->append("\\u");
    out->push_back(kHex[(c >> 12) & 0xF]);
    out->push_back(kHex[(c >> 8) & 0xF]);
    out->push_back(kHex[(c >> 4) & 0xF]);
    out->push_back(kHex[c & 0xF]);
    return;
  }
  AppendUtf8(out, c);
}

bool IsScalar(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Decodes one well-formed UTF-8 sequence at text[i]. Returns its length, or 0
// when the bytes there do not begin one.
std::size_t DecodeUtf8(const unsigned char* text, std::size_t n, std::size_t i, uint32_t* c) {
  const unsigned char b = text[i];
  std::size_t length = 0;
  uint32_t value = 0;
  uint32_t minimum = 0;
  // C0 and C1 are left out because they could only begin overlong forms, and 80 to BF are
  // continuation bytes, which cannot start a sequence.
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    value = b & 0x1F;
    minimum = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    value = b & 0x0F;
    minimum = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    value = b & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // The caller keeps i below n, so the subtraction cannot wrap; a sequence cut off by the end of
  // the text is refused before its missing bytes are read.
  if (n - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = text[i + k];
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  // The bit patterns alone still admit bad values: E0 80 80 decodes to 0, under the minimum of
  // 0x800, and ED A0 80 gives the surrogate 0xD800.
  if (value < minimum || !IsScalar(value)) return 0;
  *c = value;
  return length;
}

bool IsDigitOf(unsigned char ch, int base) {
  if (ch >= '0' && ch <= '9') return true;
  return base == 16 && ((ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'));
}

// Decodes an HTML character reference at text[i] ('&'). Returns its length,
// or 0 when none stands there (the '&' is then a character of its own). A
// numeric reference to something that is not a character gives U+FFFD.
std::size_t DecodeReference(const unsigned char* text, std::size_t n, std::size_t i,
                            uint32_t* c) {
  struct Named {
    const char* name;
    uint32_t code;
  };
  static const Named kNamed[] = {{"amp;", '&'},  {"lt;", '<'},    {"gt;", '>'},
                                 {"quot;", '"'}, {"apos;", '\''}, {"nbsp;", 0xA0}};
  const char* rest = reinterpret_cast<const char*>(text + i + 1);
  const std::size_t left = n - i - 1;
  if (left >= 2 && rest[0] == '#') {
    int base = 10;
    std::size_t k = 1;
    if (rest[1] == 'x' || rest[1] == 'X') {
      base = 16;
      k = 2;
    }
    const std::size_t first = k;
    uint32_t value = 0;
    // Seven digits reach past U+10FFFF in either base without overflow.
    while (k < left && k - first < 7 && IsDigitOf(static_cast<unsigned char>(rest[k]), base)) {
      const unsigned char d = static_cast<unsigned char>(rest[k]);
      // Setting bit 0x20 folds upper case to lower, so 'F' and 'f' both give 15.
      const uint32_t digit = d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
      value = value * static_cast<uint32_t>(base) + digit;
      ++k;
    }
    // An eighth digit ends up here too, as it stands where the semicolon must be; the reference is
    // then left as plain text.
    if (k == first || k >= left || rest[k] != ';') return 0;
    *c = value != 0 && IsScalar(value) ? value : kReplacement;
    // k counts from just after the ampersand and stops on the semicolon, so both are added: for a
    // decimal reference to 38, k is 3 and the length 5.
    return k + 2;
  }
  for (const Named& named : kNamed) {
    const std::size_t length = std::strlen(named.name);
    if (left >= length && std::memcmp(rest, named.name, length) == 0) {
      *c = named.code;
      return length + 1;
    }
  }
  return 0;
}

}  // namespace

void AppendJsonString(std::string* out, const char* text, std::size_t n, JsonSource source) {
  out->push_back('"');
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = bytes[i];
    uint32_t c = b;
    std::size_t length = 1;
    if (b == '&' && source.entities) {
      std::size_t used = DecodeReference(bytes, n, i, &c);
      if (used == 0) c = '&';
      length = used > 0 ? used : 1;
    } else if (b >= 0x80) {
      if (source.utf8) {
        length = DecodeUtf8(bytes, n, i, &c);
        // Just the one bad byte is skipped: E2 82 followed by 'A' gives two U+FFFD and then the
        // 'A'.
        if (length == 0) {
          c = kReplacement;
          length = 1;
        }
      } else {
        c = b < 0xA0 ? kWindows1252High[b - 0x80] : b;
      }
    }
    AppendCodePoint(out, c);
    i += length;
  }
  out->push_back('"');
}

void AppendJsonString(std::string* out, const char* text, JsonSource source) {
  if (text == nullptr) text = "";
  AppendJsonString(out, text, std::strlen(text), source);
}

std::string PlainTextOfHtml(const char* html) {
  std::string plain;
  bool space = false;
  for (const char* p = html != nullptr ? html : ""; *p != '\0'; ++p) {
    char ch = *p;
    if (ch == '<') {
      // A less-than sign with no '>' after it is kept as ordinary text.
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        // Leaves p on the '>', which the loop's own step then passes.
        p = end;
        space = true;
        continue;
      }
    }
    if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') {
      space = true;
      continue;
    }
    // The pending space is written just before the next kept character, and not at the start,
    // which trims both ends and joins runs: "one", a tag, two blanks and "two" come out as "one
    // two".
    if (space && !plain.empty()) plain.push_back(' ');
    space = false;
    plain.push_back(ch);
  }
  return plain;
}

JsonSource SiteText(const SearchEngine& engine, bool entities) {
  JsonSource source;
  source.utf8 = engine.settings.UseUTF8 == 1;
  source.entities = entities;
  return source;
}

const char* HttpReason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

void PrintJsonHeaders(SearchEngine& engine, int status) {
  if (status != 200) Print(engine, "Status: %d %s\n", status, HttpReason(status));
  Print(engine, "Content-type: application/json; charset=utf-8\n");
  const char* origin = engine.settings.AccessControlAllowOrigin;
  // A value that would split the header is not sent at all.
  if (origin[0] != '\0' && std::strpbrk(origin, "\r\n") == nullptr) {
    Print(engine, "Access-Control-Allow-Origin: %s\n", origin);
  }
  // The empty line ends the CGI headers, so a further header has to be printed above it.
  Print(engine, "\n");
}

void PrintJsonError(SearchEngine& engine, int status, const char* text) {
  PrintJsonHeaders(engine, status);
  std::string body = "{\"error\":";
  const std::string plain = PlainTextOfHtml(text);
  // Tags were removed while references were still encoded, so an escaped tag in the message
  // survives as visible text; decoding first would have lost it.
  AppendJsonString(&body, plain.data(), plain.size(), SiteText(engine, true));
  body.append(",\"status\":");
  body.append(std::to_string(status));
  body.append("}\n");
  PrintBytes(engine, body.data(), body.size());
}

}  // namespace kerv
