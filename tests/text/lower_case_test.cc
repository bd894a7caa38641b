#include "text/lower_case.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace kerv {
namespace {

std::string Lower(std::string text, std::size_t capacity = 4096) {
  std::string buffer = text;
  buffer.resize(capacity > text.size() ? capacity : text.size() + 1, '\0');
  const std::size_t n = LowerUtf8(buffer.data(), capacity);
  EXPECT_EQ(n, std::strlen(buffer.c_str()));
  return buffer.substr(0, n);
}

struct LowerCase {
  const char* name;
  const char* text;
  const char* expected;
};

TEST(LowerUtf8, MapsCharacterByCharacter) {
  const LowerCase cases[] = {
      {"ascii", "Red APPLES 42", "red apples 42"},
      {"latin-1 capital", "\xC3\x89t\xC3\x89", "\xC3\xA9t\xC3\xA9"},          // ÉtÉ
      {"pi stays", "\xCF\x80", "\xCF\x80"},                                    // π
      {"cyrillic er stays", "\xD1\x80", "\xD1\x80"},                           // р
      {"a macron stays", "\xC4\x81", "\xC4\x81"},                              // ā
      {"arrows stay", "\xE2\x86\xB6\xE2\x86\xBF", "\xE2\x86\xB6\xE2\x86\xBF"}, // U+21B6 U+21BF
      {"greek", "\xCE\xA3\xCE\xA9", "\xCF\x83\xCF\x89"},                       // ΣΩ
      {"cyrillic", "\xD0\x96", "\xD0\xB6"},                                    // Ж
      {"kelvin sign shrinks", "\xE2\x84\xAAX", "kx"},
      {"ohm sign", "\xE2\x84\xA6", "\xCF\x89"},
      {"dotted capital i", "\xC4\xB0Z", "iz"},
      {"a stroke grows", "\xC8\xBA" "B", "\xE2\xB1\xA5" "b"},                  // Ⱥ B
      {"deseret", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
      {"lone lead byte at the end", "A\xE2", "a\xE2"},
      {"cut-off sequence", "A\xE2\x84", "a\xE2\x84"},
      {"stray continuation bytes", "\x80Q\xBF", "\x80q\xBF"},
      // A malformed sequence is one character by its first byte; it is not
      // in the table, so it is copied as it is, 'A' included.
      {"malformed pair", "\xC3" "AB", "\xC3" "Ab"},
      {"five-byte lead", "\xF8" "ABCDE", "\xF8" "ABCDe"},
      {"empty", "", ""},
  };
  for (const LowerCase& c : cases) {
    EXPECT_EQ(Lower(c.text), c.expected) << c.name;
  }
}

TEST(LowerUtf8, GrowthStopsAtTheBufferWithoutSplittingACharacter) {
  // 1,042 x U+023A and an 'A': 2,085 bytes, the longest query. Lowered, every
  // character takes three bytes; in a 2,086-byte buffer 695 of them fit.
  std::string query;
  for (int i = 0; i < 1042; ++i) query += "\xC8\xBA";
  query += "A";
  ASSERT_EQ(query.size(), 2085u);

  for (std::size_t capacity : {2086u, 2085u, 2084u}) {
    char* buffer = static_cast<char*>(std::malloc(capacity));  // exact size: ASan sees overruns
    std::memcpy(buffer, query.data(), capacity - 1);
    buffer[capacity - 1] = 0;
    const std::size_t n = LowerUtf8(buffer, capacity);
    EXPECT_EQ(n, (capacity - 1) / 3 * 3) << capacity;
    EXPECT_EQ(std::strlen(buffer), n);
    for (std::size_t i = 0; i < n; i += 3) {
      ASSERT_EQ(std::string(buffer + i, 3), "\xE2\xB1\xA5") << i;
    }
    std::free(buffer);
  }

  // Growth late in the text only drops what no longer fits at the end.
  std::string text(2083, 'x');
  text += "\xC8\xBE";  // U+023E -> U+2C66
  EXPECT_EQ(Lower(text, 2086), std::string(2083, 'x'));
  EXPECT_EQ(Lower(text, 2087), std::string(2083, 'x') + "\xE2\xB1\xA6");
}

TEST(LowerText, FollowsTheSiteCharacterSet) {
  auto engine = std::make_unique<SearchEngine>();
  char latin1[] = "\xC9T\xC9 Caf\xC9";
  LowerText(*engine, latin1, sizeof latin1);
  EXPECT_STREQ(latin1, "\xC9t\xC9 caf\xC9");

  engine->settingsStore.UseUTF8 = 1;
  char utf8[] = "\xC3\x89T\xC3\x89";
  EXPECT_EQ(LowerText(*engine, utf8, sizeof utf8), 5u);
  EXPECT_STREQ(utf8, "\xC3\xA9t\xC3\xA9");
}

TEST(UpperAscii, ChangesOnlyAsciiLetters) {
  char text[] = "stra\xC3\x9F" "e-42 \xC3\xA9";
  UpperAscii(text);
  EXPECT_STREQ(text, "STRA\xC3\x9F" "E-42 \xC3\xA9");
}

TEST(Utf8CharLength, IsDecidedByTheFirstByte) {
  const struct { unsigned char first; std::size_t length; } cases[] = {
      {0x00, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
      {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFF, 6},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8CharLength(c.first), c.length) << int(c.first);
}

}  // namespace
}  // namespace kerv
