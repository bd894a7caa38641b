#include "text/query_normalise.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kerv {
namespace {

struct NormaliseCase {
  const char* query;
  const char* expected;
  const char* joinChars = "";
  int allowExactPhrase = 0;
  int toLower = 0;
  int useUtf8 = 0;
};

std::string Normalise(const NormaliseCase& c) {
  auto engine = std::make_unique<SearchEngine>();
  std::strcpy(engine->settingsStore.WordJoinChars, c.joinChars);
  engine->settingsStore.AllowExactPhrase = c.allowExactPhrase;
  engine->settingsStore.ToLowerSearchWords = c.toLower;
  engine->settingsStore.UseUTF8 = c.useUtf8;
  std::vector<char> text(kQueryTextSize, '\0');
  std::strncpy(text.data(), c.query, kMaxQueryLen);
  NormaliseQuery(*engine, text.data());
  return text.data();
}

TEST(NormaliseQuery, RewritesSeparatorsAndJoinCharacters) {
  const NormaliseCase cases[] = {
      {"k++ and j# -beta e-mail", "k++ and j# -beta e mail"},
      {"k++ and j# -beta e-mail", "k++ and j# -beta e-mail", "-"},
      // '+': a run stays, a lone one separates.
      {"a+b", "a b"},
      {"++", "++"},
      {"a++b", "a  b"},
      {"+a c+", "a c"},
      {"c+++ x", "c+++ x"},
      {"a+b", "a+b", "+"},
      // '#' stays only where it ends a word.
      {"c# #x a#b", "c#  x a b"},
      {"a##", "a #"},
      // '-' stays at the start and after a space, seeing earlier rewrites.
      {"-a--b x-", "-a -b x"},
      // '.' and the word-final join characters.
      {"3.14.", "3.14", "."},
      {"3.14.", "3 14"},
      {"one_ two", "one  two"},
      {"one_ two", "one two", "_"},
      {"it's o'clock", "it s o clock"},
      {"rock' n' roll' ", "rock n roll", "'"},
      {"a$ b, c: d& e/ f\\ g", "a b c d e f g", "$,:&/\\"},
      {"abc//", "abc/", "/"},
      {"path/to\\file", "path to file"},
      {"$5, 100%", "5  100"},
      // Always replaced, whatever WordJoinChars says.
      {"(x) [y] {z} a|b ^c 50%", "x   y   z  a b  c 50", "()[]{}|^%"},
      {"()", ""},
      {"\t  red apples \t ", "red apples"},
      // Quotes.
      {"\"a b\"", "a b"},
      {"\"a b\"", "\"a b\"", "", 1},
      // 0xA3 is the pound sign of a single-byte site; on a UTF-8 site only
      // the whole character C2 A3 or a stray 0xA3 byte, never a byte inside
      // another character (n\xC3\xA3o keeps its a-tilde).
      {"\xC2\xA3" "5", "5", "", 0, 0, 1},
      {"5\xA3" "5", "5 5", "", 0, 0, 1},
      {"n\xC3\xA3o informa\xC3\xA7\xC3\xA3o", "n\xC3\xA3o informa\xC3\xA7\xC3\xA3o", "", 0, 0, 1},
      {"\xE4\xB8\xA3\xC2\xA3", "\xE4\xB8\xA3", "", 0, 0, 1},
      {"\xA3" "5", "5"},
      {"\xC2\xA3" "5", "\xC2 5"},
      // Lower-casing.
      {"\xC9" "COLE Caf\xC9", "\xC9" "cole caf\xC9", "", 0, 1, 0},
      {"\xC3\x89" "COLE", "\xC3\xA9" "cole", "", 0, 1, 1},
      {"\xC3\x89" "COLE", "\xC3\x89" "COLE", "", 0, 0, 1},
  };
  for (const NormaliseCase& c : cases) {
    EXPECT_EQ(Normalise(c), c.expected) << "query: " << c.query << " join: " << c.joinChars;
  }
}

TEST(NormaliseQuery, MapsAccentsBeforeLowerCasing) {
  auto engine = std::make_unique<SearchEngine>();
  std::string accent = "\xC3\x89";  // É
  std::string normal = "E";
  char* accents[] = {accent.data()};
  char* normals[] = {normal.data()};
  engine->settingsStore.MapAccents = 1;
  engine->settingsStore.accentChars = accents;
  engine->settingsStore.normalChars = normals;
  engine->settingsStore.numAccents = 1;
  engine->settingsStore.ToLowerSearchWords = 1;
  engine->settingsStore.UseUTF8 = 1;
  // Mapped first, É becomes E and then e; lowered first it would have been é.
  char text[kQueryTextSize] = "\xC3\x89T\xC3\x89";
  NormaliseQuery(*engine, text);
  EXPECT_STREQ(text, "ete");
}

TEST(NormaliseQuery, KeepsEveryBoundOnTheLongestQueries) {
  auto engine = std::make_unique<SearchEngine>();
  engine->settingsStore.ToLowerSearchWords = 1;
  engine->settingsStore.UseUTF8 = 1;
  // 1,042 x U+023A + 'A' (2,085 bytes) grows when lowered; the text is cut
  // to whole characters within the query buffer.
  std::string query;
  for (int i = 0; i < 1042; ++i) query += "\xC8\xBA";
  query += "A";
  std::vector<char> text(kQueryTextSize, '\0');
  std::memcpy(text.data(), query.data(), query.size());
  NormaliseQuery(*engine, text.data());
  EXPECT_EQ(std::strlen(text.data()), 2085u);

  // A text longer than a query is first cut to 2,085 bytes.
  std::vector<char> longer(4000, 'a');
  longer.back() = 0;
  NormaliseQuery(*engine, longer.data());
  EXPECT_EQ(std::strlen(longer.data()), kMaxQueryLen);
}

}  // namespace
}  // namespace kerv
