/*
 * Writes the snippet of one hand-made result and compares it with the exact expected text.
 * Settings and pages have to be in place before Open, which builds the site, writes it and reads
 * the settings back. Query then supplies the terms to mark, and ResultAt turns token numbers into
 * page text offsets, so the test and not a search chooses where the matches lie. Write returns the
 * results buffer, while the XML tests read the printed output instead. Filler words such as t16
 * usually carry their own token number, which lets an expected window be read as a range.
 */
#include "render/context.h"

#include <gtest/gtest.h>

#include <string>

#include "render/context_coordinates.h"
#include "render/context_test_site.h"
#include "render/context_window.h"

namespace kerv {
namespace {

constexpr char kDots[] = " <b>...</b> ";
constexpr char kEnd[] = " <b>...</b>";

std::string Marked(const std::string& text) {
  return "<span class=\"highlight\">" + text + "</span>";
}

// "t<first> t<first+1> ... t<last>".
std::string Words(int first, int last) {
  std::string out;
  for (int i = first; i <= last; ++i) out += (out.empty() ? "t" : " t") + std::to_string(i);
  return out;
}

// The context division around `passages` joined by the separator.
std::string Context(const std::string& passages) {
  // Adds only the closing dots; the separator before the first passage has to be part of the
  // argument.
  return "<div class=\"context\">\n" + passages + kEnd + "</div>\n";
}

class ContextTest : public ::testing::Test {
 protected:
  std::string Write(const SearchResult& result, const char* title = "Title") {
    t.ClearOutput();
    WriteContext(*t.e, result, title);
    return t.Main();
  }
  SearchSite t;
};

// A page of 40 words with "apple" at token 15 and "pear" at 30, after a
// first page that keeps the matches away from the start of the file.
int32_t AddWordPage(FixtureSite& site) {
  site.AddPage({.url = "first.html", .title = "First", .body = Words(0, 39)});
  std::string body = Words(0, 14) + " apple " + Words(16, 29) + " pear " + Words(31, 39);
  return site.AddPage({.url = "fruit.html", .title = "Fruit", .body = body});
}

TEST_F(ContextTest, OneMatchGivesOneWindowAroundIt) {
  int32_t page = AddWordPage(t.site);
  t.Open();
  t.Query("apple");
  // 20 tokens, starting 10 before the match.
  EXPECT_EQ(Write(t.ResultAt(page, 1, 15)),
            Context(kDots + Words(5, 14) + " " + Marked("apple") + " " + Words(16, 24)));
}

// Two matches share the 20 tokens, so each window has 10 and starts 5 before its match: 10 to 19
// for apple at 15, 25 to 34 for pear at 30. The second passage keeps the space before its first
// word, hence the extra space after the separator; the first passage is trimmed.
TEST_F(ContextTest, TwoMatchesGiveTwoHalfWindows) {
  int32_t page = AddWordPage(t.site);
  t.Open();
  t.Query("apple pear");
  EXPECT_EQ(Write(t.ResultAt(page, 2, 15, 30)),
            Context(kDots + Words(10, 14) + " " + Marked("apple") + " " + Words(16, 19) + kDots +
                    " " + Words(25, 29) + " " + Marked("pear") + " " + Words(31, 34)));
}

// The match at 15 gives the window 10 to 19, which already shows and marks pear at 18. The window
// for pear would start at 13 and repeat that text, so it covers 21 to 30 instead and does not
// contain its own match.
TEST_F(ContextTest, AnOverlappingWindowGoesOnAfterThePreviousOne) {
  t.site.AddPage({.url = "first.html", .title = "First", .body = Words(0, 39)});
  std::string body = Words(0, 14) + " apple t16 t17 pear " + Words(19, 39);
  int32_t page = t.site.AddPage({.url = "fruit.html", .title = "Fruit", .body = body});
  t.Open();
  t.Query("apple pear");
  // The first window ends after the token it read last (t20); the second
  // starts there instead of five tokens before its match.
  EXPECT_EQ(Write(t.ResultAt(page, 2, 15, 18)),
            Context(kDots + Words(10, 14) + " " + Marked("apple") + " t16 t17 " + Marked("pear") +
                    " t19" + kDots + " " + Words(21, 30)));
}

TEST_F(ContextTest, BreaksEndOrRestartAWindow) {
  // Page 0 starts the file: a match within the first window's back-off
  // starts the window at the match, and the break after it ends it.
  int32_t first = t.site.AddPage(
      {.url = "a.html", .title = "A", .body = "x0 x1 apple x3 x4\n" + Words(0, 30)});
  // A break before the match: the window restarts behind it and has one
  // slot less.
  int32_t second = t.site.AddPage(
      {.url = "b.html", .title = "B", .body = Words(0, 7) + "\n" + Words(9, 14) + " apple " +
                                            Words(16, 39)});
  t.Open();
  t.Query("apple");
  EXPECT_EQ(Write(t.ResultAt(first, 1, 2)), Context(kDots + Marked("apple") + " x3 x4"));
  // The line break is token 8, so the words after it are 9 to 14 and apple is 15. The window
  // begins at 5, restarts at 9 and holds 19 tokens, 9 to 27.
  EXPECT_EQ(Write(t.ResultAt(second, 1, 15)),
            Context(kDots + Words(9, 14) + " " + Marked("apple") + " " + Words(16, 27)));
}

TEST_F(ContextTest, AFirstPassageEqualToTheTitleIsLeftOut) {
  t.site.settings.Highlighting = 0;
  // With two matches each window is 2 tokens and starts 1 before its match, so kiwi at token 3
  // gives "some kiwi".
  t.site.settings.ContextSize = 4;
  t.site.AddPage({.url = "first.html", .title = "First", .body = Words(0, 9)});
  int32_t page =
      t.site.AddPage({.url = "b.html", .title = "Intro", .body = "Intro\nsome kiwi fruit"});
  t.Open();
  t.Query("intro kiwi");
  EXPECT_EQ(Write(t.ResultAt(page, 2, 0, 3), "Intro"), Context(kDots + std::string("some kiwi")));
  // Another title: the first passage is shown, trimmed.
  EXPECT_EQ(Write(t.ResultAt(page, 2, 0, 3), "Other"),
            Context(kDots + std::string("Intro") + kDots + " some kiwi"));
}

TEST_F(ContextTest, ReservedTokensAreSpacedLikeText) {
  t.site.settings.Highlighting = 0;
  int32_t page = t.site.AddPage({.url = "a.html", .title = "A", .body = "a, b (c) d-e [f] g."});
  t.Open();
  t.Query("a");
  // The output equals the body: no space before a comma, full stop or closing bracket, none after
  // an opening bracket and none around the hyphen.
  EXPECT_EQ(Write(t.ResultAt(page, 1, 0)), Context(kDots + std::string("a, b (c) d-e [f] g.")));
}

TEST_F(ContextTest, MarksAPhraseAcrossPunctuation) {
  t.site.settings.AllowExactPhrase = 1;
  t.site.AddPage({.url = "first.html", .title = "First", .body = Words(0, 20)});
  int32_t page = t.site.AddPage(
      {.url = "b.html", .title = "B", .body = Words(0, 9) + " apple, pie " + Words(13, 30)});
  t.Open();
  t.Query("\"apple pie\"");
  // The comma is token 11 and pie is 12. Matching passes over the comma, yet it stays inside the
  // one mark and uses a slot of the window, which runs from 0 to 19.
  EXPECT_EQ(Write(t.ResultAt(page, 1, 10)),
            Context(kDots + Words(0, 9) + " " + Marked("apple, pie") + " " + Words(13, 19)));
}

TEST_F(ContextTest, MarksAPhraseAcrossTheHighestReservedToken) {
  t.site.settings.AllowExactPhrase = 1;
  t.site.MakeHighestReserved('?');
  t.site.AddPage({.url = "first.html", .title = "First", .body = Words(0, 20)});
  int32_t page = t.site.AddPage(
      {.url = "b.html", .title = "B", .body = Words(0, 9) + " apple? pie " + Words(13, 30)});
  t.Open();
  // The test is about the boundary value itself, so it means nothing unless the question mark's ID
  // equals the limit.
  ASSERT_EQ(t.site.PunctuationId('?'), t.e->settings.DictReservedLimit);
  t.Query("\"apple pie\"");
  // The token at the limit is passed over like other punctuation, but is written with a space on
  // both sides.
  EXPECT_EQ(Write(t.ResultAt(page, 1, 10)),
            Context(kDots + Words(0, 9) + " " + Marked("apple ? pie") + " " + Words(13, 19)));
}

// An odd window: half of it (rounded down) stands before the match.
TEST_F(ContextTest, AnOddWindowStartsHalfItsLengthRoundedDownBeforeTheMatch) {
  // 21 / 2 is 10, so the window still starts at 5; the extra token goes to the end, which moves
  // from 24 to 25.
  t.site.settings.ContextSize = 21;
  int32_t page = AddWordPage(t.site);
  t.Open();
  t.Query("apple");
  EXPECT_EQ(Write(t.ResultAt(page, 1, 15)),
            Context(kDots + Words(5, 14) + " " + Marked("apple") + " " + Words(16, 25)));
}

TEST_F(ContextTest, WildcardTermsMarkEveryMatchingWord) {
  t.site.AddPage({.url = "first.html", .title = "First", .body = Words(0, 20)});
  int32_t page = t.site.AddPage(
      {.url = "b.html", .title = "B", .body = "Apples and apps, not maps"});
  t.Open();
  t.Query("app*");
  EXPECT_EQ(Write(t.ResultAt(page, 1, 0)),
            Context(kDots + Marked("Apples") + " and " + Marked("apps") + ", not maps"));
}

TEST_F(ContextTest, PublicationSnippetsLoseTheirCoordinateTokens) {
  // Joining at underscores keeps each run of coordinates a single token, which makes harbour token
  // 2.
  t.site.settings.WordJoinChars = "_";
  t.site.AddPage({.url = "first.html", .title = "First", .body = Words(0, 20)});
  int32_t page = t.site.AddPage(
      {.url = "b_Page_1.pdf", .title = "B",
       .body = "old x_450_300_610_980_520_z harbour x_1_2_3_4_5_z town"});
  t.Open();
  t.e->request.useEmbeddedWordMap = 1;
  t.Query("harbour");
  EXPECT_EQ(Write(t.ResultAt(page, 1, 2)),
            Context(kDots + std::string("old ") + Marked("harbour") + " town"));
}

TEST_F(ContextTest, XmlSnippetsCarryMarksOnlyWithXmlHighlight) {
  int32_t page = AddWordPage(t.site);
  t.Open(/*xml=*/true);
  t.Query("apple");
  // The returned results buffer is of no use here: in XML mode the snippet is printed directly.
  // SearchSite turns Highlighting on, yet apple comes out unmarked.
  Write(t.ResultAt(page, 1, 15));
  EXPECT_EQ(t.Printed(), "<kerv-context> ... " + Words(5, 14) + " apple " + Words(16, 24) +
                             " ...</kerv-context>\n");
  EXPECT_EQ(t.Main(), "");
}

TEST_F(ContextTest, XmlHighlightMarksWithItsOwnElement) {
  t.site.settings.XMLHighlight = 1;
  // Turned off to show that marks in XML output depend on XMLHighlight alone.
  t.site.settings.Highlighting = 0;
  int32_t page = AddWordPage(t.site);
  t.Open(/*xml=*/true);
  t.Query("apple");
  Write(t.ResultAt(page, 1, 15));
  EXPECT_EQ(t.Printed(), "<kerv-context> ... " + Words(5, 14) +
                             " <kerv-highlight>apple</kerv-highlight> " + Words(16, 24) +
                             " ...</kerv-context>\n");
}

TEST_F(ContextTest, ATokenOfAnotherIndexRunIsReportedAndLeftOut) {
  int32_t page = AddWordPage(t.site);
  // Token 20 of the page names the word just past the dictionary.
  t.patch = [page](FixtureSite& site) {
    uint64_t at = site.TokenOffset(page, 20);
    // The patch runs after the build, when the token's offset and the word count are known. It
    // overwrites three bytes, lowest first.
    uint32_t numKeywords = static_cast<uint32_t>(site.settings.NumKeywords);
    for (int b = 0; b < 3; ++b) {
      site.files.pageText[at + b] = static_cast<char>((numKeywords >> (8 * b)) & 0xFF);
    }
  };
  t.Open();
  t.Query("apple");
  // The message stands before the first separator. The bad token still uses up its slot, so the
  // window ends at 24 as it does on an undamaged page.
  EXPECT_EQ(Write(t.ResultAt(page, 1, 15)),
            "<div class=\"context\">\n" + std::string(kCriticalPageTextError) + kDots +
                Words(5, 14) + " " + Marked("apple") + " " + Words(16, 19) + " " +
                Words(21, 24) + kEnd + "</div>\n");
}

TEST_F(ContextTest, TheEndOfThePageTextEndsTheSnippet) {
  // Without the indexer's padding the reader meets the end of the file in
  // its first refill: the tokens in its buffer are not used.
  int32_t page = t.site.AddPage({.url = "a.html", .title = "A", .body = "tiny apple page"});
  t.Open(/*xml=*/false, /*padPageText=*/false);
  t.Query("apple");
  // With no passage collected, the closing dots are left out as well.
  EXPECT_EQ(Write(t.ResultAt(page, 1, 1)), "<div class=\"context\">\n</div>\n");
}

TEST_F(ContextTest, NoWindowWithoutContextSizeOrKeywords) {
  int32_t page = AddWordPage(t.site);
  t.site.settings.MaxContextKeywords = 0;
  t.Open();
  t.Query("apple");
  EXPECT_EQ(Write(t.ResultAt(page, 1, 15)), "<div class=\"context\">\n</div>\n");
  // Open has already read the settings into the engine, so changes to the site's settings would no
  // longer reach it. The keyword count goes back to 3 so that the zero ContextSize alone
  // suppresses the window.
  t.e->settingsStore.MaxContextKeywords = 3;
  t.e->settingsStore.ContextSize = 0;
  EXPECT_EQ(Write(t.ResultAt(page, 1, 15)), "<div class=\"context\">\n</div>\n");
}

TEST_F(ContextTest, CollectsTheWordsOfMarkedPassages) {
  t.site.settings.AllowExactPhrase = 1;
  t.site.AddPage({.url = "first.html", .title = "First", .body = Words(0, 20)});
  int32_t page = t.site.AddPage(
      {.url = "b.html", .title = "B", .body = Words(0, 9) + " Apple, pie " + Words(13, 30)});
  t.Open();
  t.Query("\"apple pie\"");
  // Only words appended after this point are compared, whatever the list held before.
  std::size_t before = t.e->search.matchedWords.size();
  CollectPhraseWords(*t.e, t.ResultAt(page, 1, 10));
  std::vector<std::string> added(t.e->search.matchedWords.begin() + before,
                                 t.e->search.matchedWords.end());
  // The page's own spelling, punctuation inside the phrase included.
  EXPECT_EQ(added, (std::vector<std::string>{"Apple", ",", "pie"}));
  EXPECT_EQ(t.Main(), "");
}

TEST(RemoveCoordinateTokensTest, DropsWholeAndCutTokens) {
  // A whole token goes together with the space after it. A token cut at the front is removed up to
  // its z, and the space after that stays. One with no closing z takes the rest of the text with
  // it, so "tail" is lost.
  struct Case {
    const char* text;
    const char* cleaned;
  } cases[] = {
      {"x_450_300_610_980_520_z word", "word"},
      {"0_520_z more x_1_2_3_4_5_z end", " more end"},
      {"a x_1_2_3_4_5_z", "a "},
      {"a x_1_2 tail", "a "},
      {"plain text", "plain text"},
  };
  for (const Case& c : cases) {
    char text[64];
    // The function edits its argument in place, so each literal is copied to a writable array
    // first.
    std::snprintf(text, sizeof text, "%s", c.text);
    RemoveCoordinateTokens(text);
    EXPECT_STREQ(text, c.cleaned) << c.text;
  }
}

}  // namespace
}  // namespace kerv
