// The result blocks: window, classes, parts and their switches, both modes,
// and unreadable page data.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "navigation/query_string.h"
#include "render/render_test_site.h"
#include "render/result_blocks.h"

namespace kerv {
namespace {

// Only the url and title are filled in. The other fields keep the defaults of IndexPageInput, so a
// test adds just the parts it wants to see: a page left like this has no picture and no date to
// show.
IndexPageInput Page(const std::string& url, const std::string& title) {
  IndexPageInput p;
  p.url = url;
  p.title = title;
  return p;
}

// Turns on the eight switches for parts of a block. GotoHighlight, AccessibleMarkup and
// TruncateShowURL change the form of a part and stay untouched, so a test that needs them sets
// them itself.
void ShowEverything(Settings& s) {
  s.DisplayNumber = 1;
  s.DisplayTitle = 1;
  s.DisplayMetaDesc = 1;
  s.DisplayTerms = 1;
  s.DisplayScore = 1;
  s.DisplayDate = 1;
  s.DisplayFilesize = 1;
  s.DisplayURL = 1;
  s.UseKervImage = 1;
}

// gtest builds a new fixture object for each test, so settings and output of one test never reach
// the next.
class ResultBlocksTest : public ::testing::Test {
 protected:
  RenderTestSite site;
  SearchEngine& engine() { return *site.e; }
};

TEST_F(ResultBlocksTest, WholeHtmlBlockWithEveryPart) {
  IndexPageInput p = Page("docs/apples.html", "Apples");
  p.description = "All about apples";
  p.image = "img/a.png";
  // 1236434709 is 7 March 2009, 14:05:09 UTC. The HTML block shows the day alone, "07 Mar 2009",
  // while the XML test below expects the same value with its time.
  p.modifiedTime = 1236434709;
  p.fileSize = 2048;
  // The numbers are positions in the category list set on the next line: 0 is "Fruit" and 2 is
  // "Recipes". "Veg" at 1 must not appear, which shows that names are looked up and not simply
  // listed.
  p.categories = {0, 2};
  site.e.SetCategories({"Fruit", "Veg", "Recipes"});
  site.Load({p}, 1);
  ShowEverything(engine().settingsStore);
  // The picture's address is expected as this directory, a slash and the page's image field: "."
  // and "img/a.png" give "./img/a.png".
  std::snprintf(engine().request.relDataDir, sizeof(engine().request.relDataDir), ".");
  std::vector<SearchResult> results = ResultsFor({0});
  // Set by hand so that the info line has a count of its own to show. The XML test leaves the
  // field alone and expects 1.
  results[0].termsMatched = 2;
  ASSERT_EQ(WriteResultBlocks(engine(), results.data(), 1), RunStatus::kContinue);
  // The whole block is compared, so the order of the parts, the line ends and the separators all
  // count. In the info line " - " stands between two parts and not after the last one, and 2048
  // bytes read as "2k".
  EXPECT_EQ(site.e.Results(),
            "<div class=\"result_block\">\n"
            "<div class=\"result_image\"><a href=\"docs/apples.html\" >"
            "<img src=\"./img/a.png\" alt=\"\" class=\"result_image\" /></a></div>"
            "<div class=\"result_title\"><b>1.</b>&nbsp;<a href=\"docs/apples.html\" >Apples</a>"
            "<span class=\"category\"> [Fruit] [Recipes]</span></div>\n"
            "<div class=\"description\">All about apples</div>\n"
            "<div class=\"infoline\">[result_terms_matched] 2&nbsp; - &nbsp;[result_score] 100"
            "&nbsp; - &nbsp;07 Mar 2009&nbsp; - &nbsp;2k&nbsp; - &nbsp;[result_url] "
            "docs/apples.html</div>\n"
            "</div>\n");
  // HTML blocks are collected in the results text and nothing is printed directly. XML items take
  // the opposite way, as the XML test checks with the two expectations swapped.
  EXPECT_EQ(site.e.Printed(), "");
  EXPECT_EQ(engine().index.pageData, nullptr);  // closed after the loop
}

TEST_F(ResultBlocksTest, AccessibleMarkupKeepsThePictureLinkOutOfTheTabOrder) {
  IndexPageInput p = Page("docs/apples.html", "Apples");
  p.image = "img/a.png";
  site.Load({p}, 1);
  ShowEverything(engine().settingsStore);
  engine().settingsStore.AccessibleMarkup = 1;
  std::snprintf(engine().request.relDataDir, sizeof(engine().request.relDataDir), ".");
  std::vector<SearchResult> results = ResultsFor({0});
  ASSERT_EQ(WriteResultBlocks(engine(), results.data(), 1), RunStatus::kContinue);
  // Searches for the start of the picture part and leaves the rest of the block free. Both spaces
  // after the href are expected: one also stands there in plain markup, before the empty link
  // target, and the other comes with the added attributes.
  EXPECT_NE(site.e.Results().find("<div class=\"result_image\"><a href=\"docs/apples.html\"  "
                                  "aria-hidden=\"true\" tabindex=\"-1\"><img src=\"./img/a.png\""),
            std::string::npos)
      << site.e.Results();
}

TEST_F(ResultBlocksTest, WholeXmlItemWithEveryPart) {
  // The url already has a query part, so the highlight parameter must be joined with an ampersand,
  // written "&amp;" in the output, and not with a second question mark.
  IndexPageInput p = Page("docs/apples.html?id=3", "Apples");
  p.description = "All about apples";
  p.image = "img/a.png";
  p.modifiedTime = 1236434709;
  // Less than one kilobyte must still show as "1k", not "0k".
  p.fileSize = 500;
  p.categories = {0, 2};
  site.e.SetCategories({"Fruit", "Veg", "Recipes"});
  site.Load({p}, 1);
  ShowEverything(engine().settingsStore);
  engine().settingsStore.GotoHighlight = 1;
  engine().request.xml = 1;
  engine().request.masterNode = 1;
  // Prepares the encoded form "red+apples" that the link carries after "kerv_highlight=". It has
  // to run before the blocks are written, because they take the encoded query from the engine.
  BuildEncodedQuery(engine(), "red apples");
  std::vector<SearchResult> results = ResultsFor({0});
  ASSERT_EQ(WriteResultBlocks(engine(), results.data(), 1), RunStatus::kContinue);
  // The date appears twice, once as readable UTC text and once as the raw seconds. ShowEverything
  // also turned on the number and the shown url, but an XML item has no element for either.
  EXPECT_EQ(site.e.Printed(),
            "<item>\n"
            "<kerv-imageURL>./img/a.png</kerv-imageURL>"
            "<title>Apples</title>\n"
            "<link>docs/apples.html?id=3&amp;kerv_highlight=red+apples</link>\n"
            "<category>Fruit</category>\n<category>Recipes</category>\n"
            "<description>All about apples</description>\n"
            "<kerv-termsMatched>1</kerv-termsMatched>\n"
            "<kerv-score>100</kerv-score>\n"
            "<pubDate>Sat, 07 Mar 2009 14:05:09 UTC</pubDate>\n"
            "<kerv-datetime>1236434709</kerv-datetime>\n"
            "<kerv-fileSize>1k</kerv-fileSize>\n"
            "</item>\n");
  EXPECT_EQ(site.e.Results(), "");
}

TEST_F(ResultBlocksTest, WindowOfTheRequestedPage) {
  std::vector<IndexPageInput> pages;
  for (int i = 0; i < 15; ++i) pages.push_back(Page("p" + std::to_string(i) + ".html", "T"));
  site.Load(pages);
  engine().settingsStore.DisplayNumber = 1;
  // Page 2 at 10 per page covers results 11 to 20. Only 15 are stored, so the window is cut to
  // five blocks.
  engine().request.page = 2;
  engine().request.perPage = 10;
  std::vector<uint32_t> order;
  // The order is reversed so that a result's place and its page number differ. The eleventh
  // result, at index 10, is page 14 - 10 = 4, so mixing up the two would print p10 instead of p4.
  for (uint32_t i = 0; i < 15; ++i) order.push_back(14 - i);
  std::vector<SearchResult> results = ResultsFor(order);
  ASSERT_EQ(WriteResultBlocks(engine(), results.data(), 15), RunStatus::kContinue);
  std::string html = site.e.Results();
  // Captures the block's class, its number and the page name. The title must follow the opening
  // tag directly, so a block with a picture part would not match.
  static const std::regex kBlock(
      "<div class=\"(result_\\w+)\">\n<div class=\"result_title\"><b>(\\d+)\\.</b>"
      "&nbsp;<a href=\"(p\\d+)\\.html\" >");
  std::string shape;
  for (std::sregex_iterator it(html.begin(), html.end(), kBlock), end; it != end; ++it) {
    shape += (*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str() + "\n";
  }
  // Numbers continue from the first page of results, so the window starts at 11 and not at 1, and
  // the two classes take turns beginning with result_block.
  EXPECT_EQ(shape,
            "result_block 11 p4\nresult_altblock 12 p3\nresult_block 13 p2\n"
            "result_altblock 14 p1\nresult_block 15 p0\n");

  // A page past the stored results writes no block.
  RenderTestSite past;
  past.Load({Page("a.html", "A")});
  // With a single stored result, page 3 begins past the end. The run must still return kContinue:
  // an empty window is not an error.
  past.e->request.page = 3;
  results = ResultsFor({0});
  ASSERT_EQ(WriteResultBlocks(*past.e, results.data(), 1), RunStatus::kContinue);
  EXPECT_EQ(past.e.Results(), "");
}

// The parts of one HTML block under different switches and page data.
TEST_F(ResultBlocksTest, PartsFollowTheirSwitches) {
  // The configure member is a plain function pointer, so the lambdas in the table cannot capture
  // anything and work only on the engine they are given.
  struct Case {
    const char* what;
    IndexPageInput page;
    void (*configure)(SearchEngine&);
    const char* expected;
  } cases[] = {
      {"everything off: the info line is still there, empty",
       Page("a.html", "A"), [](SearchEngine&) {},
       "<div class=\"result_block\">\n<div class=\"result_title\"><a href=\"a.html\" >"
       "a.html</a></div>\n<div class=\"infoline\"></div>\n</div>\n"},
      {"no image part without an image field",
       Page("a.html", "A"), [](SearchEngine& e) { e.settingsStore.UseKervImage = 1; },
       "<div class=\"result_block\">\n<div class=\"result_title\"><a href=\"a.html\" >"
       "a.html</a></div>\n<div class=\"infoline\"></div>\n</div>\n"},
      {"a description of two characters is not shown",
       [] { IndexPageInput p = Page("a.html", "A"); p.description = "ab"; return p; }(),
       [](SearchEngine& e) { e.settingsStore.DisplayMetaDesc = 1; },
       "<div class=\"result_block\">\n<div class=\"result_title\"><a href=\"a.html\" >"
       "a.html</a></div>\n<div class=\"infoline\"></div>\n</div>\n"},
      {"one of three is",
       [] { IndexPageInput p = Page("a.html", "A"); p.description = "abc"; return p; }(),
       [](SearchEngine& e) { e.settingsStore.DisplayMetaDesc = 1; },
       "<div class=\"result_block\">\n<div class=\"result_title\"><a href=\"a.html\" >"
       "a.html</a></div>\n<div class=\"description\">abc</div>\n"
       "<div class=\"infoline\"></div>\n</div>\n"},
      {"no date for an undated page, and no separator for it",
       [] { IndexPageInput p = Page("a.html", "A"); p.modifiedTime = -7; p.fileSize = 4096; return p; }(),
       [](SearchEngine& e) { e.settingsStore.DisplayDate = 1; e.settingsStore.DisplayFilesize = 1; },
       "<div class=\"result_block\">\n<div class=\"result_title\"><a href=\"a.html\" >"
       "a.html</a></div>\n<div class=\"infoline\">4k</div>\n</div>\n"},
      {"shown url cut to TruncateShowURL",
       Page("http://example.com/a/b/c/d/page.htm", "A"),
       [](SearchEngine& e) { e.settingsStore.DisplayURL = 1; e.settingsStore.TruncateShowURL = 20;
                             e.settingsStore.DisplayTitle = 1; },
       "<div class=\"result_block\">\n<div class=\"result_title\"><a href=\""
       "http://example.com/a/b/c/d/page.htm\" >A</a></div>\n<div class=\"infoline\">"
       "[result_url] http://example.com/a...</div>\n</div>\n"},
      {"highlight parameter after a url without a query part",
       Page("a.html", "A"),
       [](SearchEngine& e) { e.settingsStore.GotoHighlight = 1; },
       "<div class=\"result_block\">\n<div class=\"result_title\"><a href=\""
       "a.html?kerv_highlight=at%26t\" >a.html</a></div>\n<div class=\"infoline\"></div>\n"
       "</div>\n"},
      {"substring highlight after a url with a query part",
       Page("page.html?id=3", "A"),
       [](SearchEngine& e) { e.settingsStore.GotoHighlight = 1; e.settingsStore.SearchAsSubstring = 1; },
       "<div class=\"result_block\">\n<div class=\"result_title\"><a href=\""
       "page.html?id=3&amp;kerv_highlightsub=at%26t\" >page.html?id=3</a></div>\n"
       "<div class=\"infoline\"></div>\n</div>\n"},
      {"a page opening a new window",
       [] { IndexPageInput p = Page("a.html", "A"); p.newWindow = 1; return p; }(),
       [](SearchEngine& e) { std::snprintf(e.choices.linkTargetAttr,
                                           sizeof(e.choices.linkTargetAttr), "target=\"main\""); },
       "<div class=\"result_block\">\n<div class=\"result_title\"><a href=\"a.html\" "
       "target=\"_blank\">a.html</a></div>\n<div class=\"infoline\"></div>\n</div>\n"},
      {"the configured link target",
       Page("a.html", "A"),
       [](SearchEngine& e) { std::snprintf(e.choices.linkTargetAttr,
                                           sizeof(e.choices.linkTargetAttr), "target=\"main\""); },
       "<div class=\"result_block\">\n<div class=\"result_title\"><a href=\"a.html\" "
       "target=\"main\">a.html</a></div>\n<div class=\"infoline\"></div>\n</div>\n"},
      {"the issue link's place: no info line with a PDF_TYPE filter",
       Page("a.html", "A"),
       [](SearchEngine& e) {
         CreateTextBuffer(&e.nav.metaParams, 32);
         // The length must agree with the text: "&amp;PDF_TYPE=Single" has 20 characters, with
         // "&amp;" counting as five. With this filter the info line is left out altogether, while
         // other cases still get an empty one.
         AppendToTextBuffer(&e.nav.metaParams, "&amp;PDF_TYPE=Single", 20);
       },
       "<div class=\"result_block\">\n<div class=\"result_title\"><a href=\"a.html\" >"
       "a.html</a></div>\n</div>\n"},
  };
  for (const Case& c : cases) {
    // A new site for every case, so a switch set by one case cannot leak into the next.
    RenderTestSite one;
    one.Load({c.page});
    // Every case gets an encoded query, "at%26t", but it shows only in the links of the cases that
    // turn on GotoHighlight.
    BuildEncodedQuery(*one.e, "at&t");
    c.configure(*one.e);
    std::vector<SearchResult> results = ResultsFor({0});
    // A wrong status stops the whole test here, while a wrong block below is reported and the
    // remaining cases still run. The case's text names the culprit in both messages.
    ASSERT_EQ(WriteResultBlocks(*one.e, results.data(), 1), RunStatus::kContinue) << c.what;
    EXPECT_EQ(one.e.Results(), c.expected) << c.what;
  }
}

TEST_F(ResultBlocksTest, XmlHasNoNumberNoInfoLineAndNoUrlPiece) {
  IndexPageInput p = Page("a.html", "A");
  p.fileSize = 2048;
  site.Load({p});
  Settings& s = engine().settingsStore;
  // The number and the url are switched on so that their absence below is due to XML mode and not
  // to a switch.
  s.DisplayNumber = 1;
  s.DisplayURL = 1;
  s.DisplayFilesize = 1;
  s.DisplayDate = 1;  // undated: no pubDate
  engine().request.xml = 1;
  std::vector<SearchResult> results = ResultsFor({0});
  ASSERT_EQ(WriteResultBlocks(engine(), results.data(), 1), RunStatus::kContinue);
  // DisplayTitle is not set, yet the item carries the page's title. An HTML block in the same
  // state uses the url as its link text.
  EXPECT_EQ(site.e.Printed(),
            "<item>\n<title>A</title>\n<link>a.html</link>\n"
            "<kerv-fileSize>2k</kerv-fileSize>\n</item>\n");
}

// Damaged page data: a cut line, a line without its fields, a missing line,
// an overlong line. The blocks before stay; the failing result gets none.
TEST_F(ResultBlocksTest, UnreadablePageDataEndsTheRunWithTheReport) {
  // The line built from this title has all its separators, so only its length can make it
  // unreadable.
  std::string longTitle(9000, 't');
  struct Case {
    const char* what;
    bool xml;
    std::string secondLine;  // replaces the second page's data line
  } cases[] = {
      {"three fields", false, "b.html|B|desc\n"},
      {"cut line", true, "b.ht"},
      {"missing line", false, ""},
      {"overlong line", false, "b.html|" + longTitle + "|d|i|\n"},
  };
  for (const Case& c : cases) {
    RenderTestSite bad;
    // Three pages, so that one stands before the damaged record and one after it. The third result
    // must leave no trace in the output.
    bad.Load({Page("a.html", "A"), Page("b.html", "B"), Page("c.html", "C")});
    std::string data = bad.pageData();
    // Each record's line begins with its url, so this finds where the second line starts and the
    // first can be kept whole.
    std::size_t second = data.find("b.html");
    ASSERT_NE(second, std::string::npos);
    // Keep the first line; the second record's offset now points at the
    // replacement (or past the end of the file).
    bad.ReplacePageData(data.substr(0, second) + c.secondLine);
    bad.e->request.xml = c.xml ? 1 : 0;
    bad.e->settingsStore.DisplayTitle = 1;
    std::vector<SearchResult> results = ResultsFor({0, 1, 2});
    EXPECT_EQ(WriteResultBlocks(*bad.e, results.data(), 3), RunStatus::kEndAfterTemplate)
        << c.what;
    std::string report = std::string(kCorruptIndexText);
    if (c.xml) {
      // The first item is complete, closing tag included, before the error element follows, and
      // both come out in one printed stream.
      EXPECT_EQ(bad.e.Printed(),
                "<item>\n<title>A</title>\n<link>a.html</link>\n</item>\n<kerv-error>" +
                    report + "</kerv-error>\n")
          << c.what;
    } else {
      // In HTML mode the two are kept apart: the report is printed alone, while the finished first
      // block stays in the results text.
      EXPECT_EQ(bad.e.Printed(), report) << c.what;
      EXPECT_EQ(bad.e.Results(),
                "<div class=\"result_block\">\n<div class=\"result_title\"><a href=\"a.html\" >"
                "A</a></div>\n<div class=\"infoline\"></div>\n</div>\n")
          << c.what;
    }
  }
}

}  // namespace
}  // namespace kerv
