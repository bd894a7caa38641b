#include "word_splitter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kerv {
namespace {

// The pieces of `text` as "w:word", "s:suffix", "p:prefix", "j:joiner",
// "x:spaced", joined by spaces.
std::string Pieces(const std::string& text, const std::string& joinChars = "") {
  std::vector<TextPiece> pieces;
  SplitText(text, joinChars, &pieces);
  std::string out;
  for (const TextPiece& p : pieces) {
    if (!out.empty()) out += ' ';
    switch (p.kind) {
      case PieceKind::kWord: out += "w:"; break;
      case PieceKind::kSuffix: out += "s:"; break;
      case PieceKind::kPrefix: out += "p:"; break;
      case PieceKind::kJoiner: out += "j:"; break;
      case PieceKind::kSpaced: out += "x:"; break;
    }
    out += p.text;
  }
  return out;
}

TEST(SplitText, PunctuationIsKeptWithItsPlaceInTheText) {
  struct Case {
    const char* text;
    const char* pieces;
  } cases[] = {
      {"a, b (c) d-e", "w:a s:, w:b p:( w:c s:) w:d j:- w:e"},
      {"Hello world.", "w:Hello w:world s:."},
      {"(see \"Pruning\"), then", "p:( w:see p:\" w:Pruning s:\"), w:then"},
      {"e.g. 3.14", "w:e j:. w:g s:. w:3 j:. w:14"},
      {"don't", "w:don j:' w:t"},
      {"a - b", "w:a x:- w:b"},
      {"pre- and post-war", "w:pre s:- w:and w:post j:- w:war"},
      {"-5 degrees", "p:- w:5 w:degrees"},
      {"10:30, 1,000", "w:10 j:: w:30 s:, w:1 j:, w:000"},
      {"   ", ""},
      {"...", "x:..."},
  };
  for (const Case& c : cases) EXPECT_EQ(Pieces(c.text), c.pieces) << c.text;
}

TEST(SplitText, CharactersAQueryKeepsStayInTheWord) {
  EXPECT_EQ(Pieces("C++ and C# and F#."), "w:C++ w:and w:C# w:and w:F# s:.");
  EXPECT_EQ(Pieces("a+b a++b ++"), "w:a j:+ w:b w:a j:++ w:b w:++");
  EXPECT_EQ(Pieces("#tag x##"), "p:# w:tag w:x s:##");
  EXPECT_EQ(Pieces("user@example.com"), "w:user@example j:. w:com");
  EXPECT_EQ(Pieces("@home"), "p:@ w:home");
}

TEST(SplitText, JoinCharactersJoinOnlyInsideAWord) {
  EXPECT_EQ(Pieces("e-mail", "-"), "w:e-mail");
  EXPECT_EQ(Pieces("-e-mail- x", "-"), "p:- w:e-mail s:- w:x");
  EXPECT_EQ(Pieces("snake_case_ a__b", "_"), "w:snake_case s:_ w:a__b");
  EXPECT_EQ(Pieces("3.14.", "."), "w:3.14 s:.");
}

TEST(SplitText, UnicodeSpacesAndPunctuationSeparateWords) {
  // NBSP, em dash, curly quotes, ellipsis, guillemets.
  EXPECT_EQ(Pieces("a\xc2\xa0" "b"), "w:a w:b");
  EXPECT_EQ(Pieces("word\xe2\x80\x94word"), "w:word j:\xe2\x80\x94 w:word");
  EXPECT_EQ(Pieces("\xe2\x80\x9cQuoted\xe2\x80\x9d\xe2\x80\xa6"),
            "p:\xe2\x80\x9c w:Quoted s:\xe2\x80\x9d\xe2\x80\xa6");
  EXPECT_EQ(Pieces("don\xe2\x80\x99t"), "w:don j:\xe2\x80\x99 w:t");
  EXPECT_EQ(Pieces("\xc2\xab" "bonjour\xc2\xbb"), "p:\xc2\xab w:bonjour s:\xc2\xbb");
  // Letters outside ASCII are letters; a Portuguese word stays whole.
  EXPECT_EQ(Pieces("n\xc3\xa3o S\xc3\xa3o Jo\xc3\xa3o"), "w:n\xc3\xa3o w:S\xc3\xa3o w:Jo\xc3\xa3o");
  EXPECT_EQ(Pieces("\xe6\x97\xa5\xe6\x9c\xac\xe3\x80\x82"), "w:\xe6\x97\xa5\xe6\x9c\xac s:\xe3\x80\x82");
}

TEST(SplitText, MalformedBytesAndLongRunsAreSafe) {
  EXPECT_EQ(Pieces("ab\xff\xfe" "cd \xe2\x80"), "w:ab\xff\xfe" "cd w:\xe2\x80");
  std::vector<TextPiece> pieces;
  const std::string rule(100, '=');
  SplitText(rule, "", &pieces);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].text, std::string(kMaxPunctuationRun, '='));
  // A long run of multi-byte punctuation is cut at a character boundary.
  std::string dashes;
  for (int i = 0; i < 10; ++i) dashes += "\xe2\x80\x94";
  pieces.clear();
  SplitText(dashes, "", &pieces);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].text.size() % 3, 0u);
  EXPECT_LE(pieces[0].text.size(), kMaxPunctuationRun);
}

// A word piece cut where CJK letters begin and end: "c:" runs, "w:" other
// words, "j:" parts without letters.
TEST(SplitCjkRuns, CutsAWordAtTheEdgesOfItsCjkRuns) {
  struct Case {
    const char* word;
    const char* parts;
  } cases[] = {
      {"東京大学", "c:東京大学"},
      {"東京Tower", "c:東京 w:Tower"},
      {"Tower東京2", "w:Tower c:東京 w:2"},
      {"東-京", "c:東 j:- c:京"},
      {"コーヒー", "c:コーヒー"},        // the prolonged sound mark belongs to the run
      {"서울대학교", "c:서울대학교"},
      {"ｶﾀｶﾅ", "c:ｶﾀｶﾅ"},              // half-width katakana
      {"\xf0\xa0\x80\x80字", "c:\xf0\xa0\x80\x80字"},  // an extension B ideograph
      {"caf\xc3\xa9", "w:caf\xc3\xa9"},        // accented Latin is no CJK
      {"\xe6\x9d", "w:\xe6\x9d"},              // a cut-off sequence is no letter
  };
  for (const Case& c : cases) {
    std::vector<WordPart> parts;
    SplitCjkRuns(c.word, &parts);
    std::string out;
    for (const WordPart& p : parts) {
      if (!out.empty()) out += ' ';
      out += p.kind == WordPart::kCjk ? "c:" : p.kind == WordPart::kWord ? "w:" : "j:";
      out += p.text;
    }
    EXPECT_EQ(out, c.parts) << c.word;
  }
  std::vector<std::string_view> chars;
  CjkCharacters("東京\xf0\xa0\x80\x80", &chars);
  EXPECT_EQ(chars, (std::vector<std::string_view>{"東", "京", "\xf0\xa0\x80\x80"}));
  // CJK punctuation ends a word, as before; between two runs it is a joiner
  // (no space on either side).
  EXPECT_EQ(Pieces("東京。「大学」"), "w:東京 j:。「 w:大学 s:」");
}

}  // namespace
}  // namespace kerv
