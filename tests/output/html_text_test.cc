/*
 * Checks two text helpers against exact results: one escapes HTML characters into a separate
 * buffer and returns the length written, the other replaces text in place. The cases concentrate
 * on the room given, because both must respect a limit that counts the terminator.
 */
#include "output/html_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kerv {
namespace {

// Five plain characters become five-character entities beside six letters: 6 + 5 * 5 = 31. Text
// that is already escaped is escaped again, so callers must escape once.
TEST(HtmlEscapeTextTest, EscapesTheFiveCharacters) {
  char out[64];
  EXPECT_EQ(HtmlEscapeText("a&b<c>d\"e'f", out, sizeof out), 31u);
  EXPECT_STREQ(out, "a&#38;b&#60;c&#62;d&#34;e&#39;f");
  EXPECT_EQ(HtmlEscapeText("&#38;", out, sizeof out), 9u);  // the whole text, always
  EXPECT_STREQ(out, "&#38;#38;");
  EXPECT_EQ(HtmlEscapeText("", out, sizeof out), 0u);
  EXPECT_STREQ(out, "");
}

TEST(HtmlEscapeTextTest, FiveTimesTheRoomHoldsAnyText) {
  // Quotes are the worst case, since each grows to five characters; the extra byte is for the
  // terminator.
  std::string quotes(2085, '"');
  std::string out(5 * quotes.size() + 1, 'Z');
  EXPECT_EQ(HtmlEscapeText(quotes.c_str(), out.data(), out.size()), 5 * quotes.size());
}

TEST(HtmlEscapeTextTest, LessRoomCutsBeforeAnEntity) {
  char out[8];
  std::memset(out, 'Z', sizeof out);
  EXPECT_EQ(HtmlEscapeText("ab&cd", out, 6), 2u);  // "&#38;" needs 5 + NUL
  EXPECT_STREQ(out, "ab");
  // The byte just past the 6 allowed must keep its filler.
  EXPECT_EQ(out[6], 'Z');
}

TEST(ReplaceTextTest, Modes) {
  struct Case {
    const char* text;
    const char* find;
    const char* replacement;
    int mode;
    std::size_t limit;
    const char* result;
  };
  const Case cases[] = {
      {"aaa", "aa", "b", 0, 100, "ba"},            // left to right, no overlap
      {"red apples", "apples", "pears", 0, 100, "red pears"},
      {"a-b-c", "-", "+-+", 0, 100, "a+-+b+-+c"},
      {"a-b-c", "-", "+-+", 0, 9, "a-b-c"},        // 9 is not shorter than 9
      {"a-b-c", "-", "+-+", 0, 10, "a+-+b+-+c"},
      {"abc", "x", "y", 0, 100, "abc"},
      {"abc", "b", "b", 0, 100, "abc"},            // equal: nothing happens
      {"abc", "", "x", 0, 100, "abc"},
      {"a.b,c", ".,", "  ", 1, 100, "a b c"},      // one character for another
      {"abc", "ab", "ba", 1, 100, "aac"},          // a->b, then b->a
      {"abc", "abc", "x", 1, 100, "xbc"},          // up to the shorter text
  };
  for (const Case& c : cases) {
    char text[64];
    // ReplaceText edits its argument, so each case works on a writable copy; results in the table
    // must fit these 64 bytes.
    std::strcpy(text, c.text);
    ReplaceText(text, c.find, c.replacement, c.mode, c.limit);
    EXPECT_STREQ(text, c.result) << c.text << " " << c.find << " " << c.mode;
  }
}

}  // namespace
}  // namespace kerv
