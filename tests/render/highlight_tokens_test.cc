/*
 * Checks the text helpers behind highlighting: the tokenizer, the pair that encodes and decodes
 * join characters, and the trimming of spaces. Each test walks a table of literal inputs and
 * compares the exact bytes that come back. The tokenizer keeps its place in a cursor between
 * calls, so its tests go through one helper that drains a text into a list. The other functions
 * write into small local buffers, whose sizes also serve to test truncation.
 */
#include "render/highlight_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kerv {
namespace {

using Tokens = std::vector<std::pair<int, std::string>>;

// Only the first call passes the text; later calls pass nullptr and go on from the cursor. An
// empty token ends the loop, and the type returned with it must be kNoTextToken.
Tokens TokensOf(const std::string& text, const char* joinChars) {
  Tokens out;
  TextTokenCursor cursor;
  char token[kTextTokenSize];
  int type = NextTextToken(&cursor, text.c_str(), token, joinChars);
  while (token[0] != '\0') {
    out.emplace_back(type, token);
    type = NextTextToken(&cursor, nullptr, token, joinChars);
  }
  EXPECT_EQ(type, kNoTextToken);
  return out;
}

TEST(NextTextTokenTest, CutsWordsSpacesPunctuationAndReferences) {
  const int W = kWordToken;
  const int C = kCharToken;
  struct Case {
    const char* text;
    const char* join;
    Tokens tokens;
  } cases[] = {
      {"New York", "", {{W, "New"}, {C, " "}, {W, "York"}}},
      {"e-mail", "", {{W, "e"}, {C, "-"}, {W, "mail"}}},
      {"e-mail", "-", {{W, "e-mail"}}},
      // A join character followed by another, or ending the text, joins.
      {"a--b c-", "-", {{W, "a--b"}, {C, " "}, {W, "c-"}}},
      // ... but not one followed by a space or other punctuation.
      {"a- b", "-", {{W, "a"}, {C, "-"}, {C, " "}, {W, "b"}}},
      {"a&#45;b", "", {{W, "a"}, {C, "&#45;"}, {W, "b"}}},
      {"&#8212;", "", {{C, "&#8212;"}}},
      // "&#" without a ';' close enough is plain punctuation.
      {"&#1234567;", "", {{C, "&"}, {C, "#"}, {W, "1234567"}, {C, ";"}}},
      {"caf\xc3\xa9, ok", "", {{W, "caf\xc3\xa9"}, {C, ","}, {C, " "}, {W, "ok"}}},
      {"  ", "", {{C, " "}, {C, " "}}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TokensOf(c.text, c.join), c.tokens) << c.text << " / " << c.join;
  }
}

// The 20 remaining letters and also " tail" are lost: after the cut no further token comes.
TEST(NextTextTokenTest, DropsTheRestAfterSeventyBytesWithoutBreak) {
  std::string run(90, 'a');
  Tokens tokens = TokensOf(run + " tail", "");
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].second, std::string(70, 'a'));
}

// References are compared by value, so 45, 0045 and hexadecimal 2D all give '-'. Unfinished or
// malformed ones are copied unchanged.
TEST(JoinEntitiesTest, DecodesOnlyReferencesOfJoinCharacters) {
  struct Case {
    const char* text;
    const char* join;
    const char* decoded;
  } cases[] = {
      {"e&#45;mail", "-", "e-mail"},
      {"e&#x2D;mail", "-", "e-mail"},
      {"e&#0045;mail", "-", "e-mail"},
      {"e&#45;mail", "", "e&#45;mail"},
      {"a&#38;b", "-", "a&#38;b"},
      // The low byte of the value counts: 301 = 256 + 45.
      {"a&#301;b", "-", "a-b"},
      {"a&#45b", "-", "a&#45b"},
      {"a&#;b", "-", "a&#;b"},
      {"a&#x2Dz;b", "-", "a&#x2Dz;b"},
      {"&#4", "-", "&#4"},
  };
  for (const Case& c : cases) {
    char out[64];
    DecodeJoinEntities(c.text, out, sizeof out, c.join);
    EXPECT_STREQ(out, c.decoded) << c.text;
  }
}

TEST(JoinEntitiesTest, EncodesJoinCharactersButKeepsReferences) {
  struct Case {
    const char* text;
    const char* join;
    const char* encoded;
  } cases[] = {
      {"e-mail", "-", "e&#45;mail"},
      {"a&b", "&", "a&#38;b"},
      {"x&#38;y", "&#", "x&#38;y"},
      {"c#", "#", "c&#35;"},
      {"plain", "-", "plain"},
  };
  for (const Case& c : cases) {
    char out[64];
    EncodeJoinChars(c.text, out, sizeof out, c.join);
    EXPECT_STREQ(out, c.encoded) << c.text;
  }
  // A piece that does not fit ends the copy; the terminator always fits.
  char small[8];
  // "ab" and the five bytes of "&#45;" make 7, which with the terminator fills all 8. Below, the
  // limit is 6: after "abcd" only one byte is free, so the whole reference is left out rather than
  // split.
  EncodeJoinChars("ab-cd", small, sizeof small, "-");
  EXPECT_STREQ(small, "ab&#45;");
  EncodeJoinChars("abcd-", small, 6, "-");
  EXPECT_STREQ(small, "abcd");
}

TEST(TrimSpacesTest, TrimsBothEndsButLeavesBlankTexts) {
  struct Case {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"  a b \t", "a b"}, {"a", "a"}, {"\t a", "a"}, {" \t ", " \t "}, {"", ""},
  };
  for (const Case& c : cases) {
    char text[16];
    std::snprintf(text, sizeof text, "%s", c.text);
    TrimSpaces(text);
    EXPECT_STREQ(text, c.trimmed) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace kerv
