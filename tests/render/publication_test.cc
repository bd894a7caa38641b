// Result blocks of scanned publications: the fixed patterns, the document
// addresses, thumbnails, viewer links, PDF searches, the publication title
// with its page coordinates and the issue link.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "navigation/query_string.h"
#include "output/text_buffer.h"
#include "render/context_test_site.h"
#include "render/publication_issue.h"
#include "render/publication_links.h"
#include "render/publication_patterns.h"
#include "render/publication_title.h"
#include "render/result_blocks.h"

namespace kerv {
namespace {

// Copies through "%s" so that percent signs in the text, as in "%22red+apples%22", are not read as
// formats. Text longer than the field is cut and still terminated.
void SetText(char* field, std::size_t size, const std::string& text) {
  std::snprintf(field, size, "%s", text.c_str());
}
// A macro, because sizeof must see the array itself; use it on array members only, since a pointer
// would give the size of the pointer.
#define SET(field, text) SetText(field, sizeof(field), text)

// Replaces the parameters rather than adding to them: the buffer is created on first use, and
// later calls reset both length and terminator before appending. A failed ASSERT leaves only this
// function, not the calling test.
void SetMetaParams(SearchEngine& e, const std::string& params) {
  if (e.nav.metaParams.data == nullptr) {
    ASSERT_TRUE(CreateTextBuffer(&e.nav.metaParams, 64));
  }
  e.nav.metaParams.length = 0;
  e.nav.metaParams.data[0] = '\0';
  ASSERT_TRUE(AppendToTextBuffer(&e.nav.metaParams, params.data(), params.size()));
}

// The groups stay text, so "07" keeps its zero. In "x_x_07_2_3_4_5_zz" the first x is not followed
// by a number, so the match starts at the second; what follows the closing z does not matter.
// Fewer than five numbers, or a letter inside one, is no match.
TEST(PublicationPatternsTest, CoordinateToken) {
  struct Case {
    const char* text;
    bool found;
    std::vector<std::string> groups;
  } cases[] = {
      {"x_450_300_610_980_520_z", true, {"450", "300", "610", "980", "520"}},
      {"word x_1_2_3_4_5_z tail", true, {"1", "2", "3", "4", "5"}},  // anywhere
      {"x_x_07_2_3_4_5_zz", true, {"07", "2", "3", "4", "5"}},       // leftmost that matches
      {"x_1_2_3_4_z", false, {}},
      {"x_1_2_3_4_5_", false, {}},
      {"x_1_2_3a_4_5_z", false, {}},
      {"X_1_2_3_4_5_z", false, {}},  // case-sensitive
  };
  for (const Case& c : cases) {
    CoordinateGroups g;
    ASSERT_EQ(MatchCoordinateToken(c.text, &g), c.found) << c.text;
    if (!c.found) continue;
    std::vector<std::string> groups(g.g, g.g + 5);
    EXPECT_EQ(groups, c.groups) << c.text;
  }
}

// The date is tied to the end of the title, so a fifth digit in the year or a trailing space
// spoils it, while earlier " - " parts do no harm. The month is any word in capitals: SPRING 31
// passes, as neither month nor day is checked against a calendar.
TEST(PublicationPatternsTest, TitleDateAtTheEnd) {
  struct Case {
    const char* title;
    bool found;
    const char* month;
    const char* day;
    const char* year;
  } cases[] = {
      {"Gazette - MARCH 5, 2009", true, "MARCH", "5", "2009"},
      {"A - B - MAY 12, 1999", true, "MAY", "12", "1999"},
      {"- SPRING 31, 0001", true, "SPRING", "31", "0001"},
      {"Gazette - March 5, 2009", false, "", "", ""},
      {"Gazette - MARCH 5, 20091", false, "", "", ""},
      {"Gazette - MARCH 5, 2009 ", false, "", "", ""},
      {"Gazette - MARCH , 2009", false, "", "", ""},
  };
  for (const Case& c : cases) {
    TitleDate d;
    ASSERT_EQ(MatchTitleDate(c.title, &d), c.found) << c.title;
    if (!c.found) continue;
    EXPECT_EQ(d.month, c.month);
    EXPECT_EQ(d.day, c.day);
    EXPECT_EQ(d.year, c.year);
  }
  // Months count from 0, so MARCH is 2. A word that names no month comes back unchanged.
  EXPECT_EQ(MonthNumberText("JANUARY"), "0");
  EXPECT_EQ(MonthNumberText("MARCH"), "2");
  EXPECT_EQ(MonthNumberText("DECEMBER"), "11");
  EXPECT_EQ(MonthNumberText("SPRING"), "SPRING");
}

// Works on decimal text of any length: the 24-digit case exceeds a 64-bit integer, yet must lose
// exactly 200. Leading zeros disappear, as 0450 gives 250, and results below zero become 0.
TEST(PublicationPatternsTest, ViewCornerIs200BackButNotBelowZero) {
  const char* cases[][2] = {{"450", "250"}, {"300", "100"}, {"150", "0"},  {"200", "0"},
                            {"201", "1"},   {"1000", "800"}, {"0450", "250"}, {"0", "0"},
                            {"123456789012345678901234", "123456789012345678901034"}};
  for (const auto& c : cases) EXPECT_EQ(ViewCorner(c[0]), c[1]) << c[0];
}

// A page link is split at "_Page_", and the query after ".pdf" is dropped; a '?' earlier in the
// name stays in the base. Without a page part the page is empty. "ab" is shorter than the
// extension, so its base is empty and the whole link is just ".pdf".
TEST(PublicationLinksTest, DocumentAddressOfAPageLink) {
  struct Case {
    const char* link;
    const char* base;
    const char* page;
    const char* whole;
  } cases[] = {
      {"book12_Page_7.pdf", "book12", "7", "book12.pdf"},
      {"docs/book12_Page_7.pdf?kerv_highlight=x", "docs/book12", "7", "docs/book12.pdf"},
      {"a?b_Page_3.pdf?x=1", "a?b", "3", "a?b.pdf"},
      {"plain.pdf", "plain", "", "plain.pdf"},
      {"ab", "", "", ".pdf"},
  };
  for (const Case& c : cases) {
    DocumentAddress a = SplitDocumentAddress(c.link);
    EXPECT_EQ(a.base, c.base) << c.link;
    EXPECT_EQ(a.page, c.page) << c.link;
    char whole[64];
    WholeDocumentLink(c.link, whole, sizeof whole);
    EXPECT_STREQ(whole, c.whole) << c.link;
  }
  // Five characters and the terminator fit; a longer link is cut, not refused.
  char small[6];
  WholeDocumentLink("book12_Page_7.pdf", small, sizeof small);
  EXPECT_STREQ(small, "book1");
}

// Only the placeholder image.jpg is replaced, and only when the url is a page link. Its directory
// stays and the url's base follows: "./thumbs/" + "docs/book12" + ".jpg". An image of its own, or
// the url of a whole document, leaves the field alone.
TEST(PublicationLinksTest, ThumbnailOfThePublication) {
  auto block = std::make_unique<ResultTexts>();
  SET(block->url, "docs/book12_Page_7.pdf");
  SET(block->image, "./thumbs/image.jpg");
  CorrectThumbnail(block.get());
  EXPECT_STREQ(block->image, "./thumbs/docs/book12.jpg");
  SET(block->image, "./img/cover.png");
  CorrectThumbnail(block.get());
  EXPECT_STREQ(block->image, "./img/cover.png");
  SET(block->url, "docs/book12.pdf");
  SET(block->image, "./thumbs/image.jpg");
  CorrectThumbnail(block.get());
  EXPECT_STREQ(block->image, "./thumbs/image.jpg");
}

class PublicationSiteTest : public ::testing::Test {
 protected:
  // Set before Open; once the engine is open, tests change t.e->settingsStore instead. The '_' as
  // join character keeps a coordinate token such as x_450_300_610_980_520_z in one word.
  PublicationSiteTest() {
    SettingsInput& s = t.site.settings;
    s.LinkBackURL = "search.cgi";
    s.DisplayTitle = 1;
    s.WordJoinChars = "_";
    s.AllowExactPhrase = 1;
  }
  // This is the engine's own block, not a copy: what one call writes into it is still there for
  // the next, so tests set the fields again before each call.
  ResultTexts& Block() { return t.e->render.block; }
  SearchSite t;
};

// The page index is the number after '_' less one: ab_3 gives 2, ab_12 gives 11. The book code is
// what follows the last '=' of the description, or the whole description when it has none, as with
// B9.
TEST_F(PublicationSiteTest, ViewerLinkFromTheUrlAndDescription) {
  t.site.settings.strUrlPath = "http://viewer";
  t.site.AddPage({.url = "docs/ab_3.pdf", .title = "Ab", .body = "red apples"});
  t.Open();
  t.Query("apples");
  SearchResult r = t.ResultAt(0, 1, 1);
  struct Case {
    const char* url;
    const char* description;
    const char* viewer;
  } cases[] = {
      {"docs/ab_3.pdf", "Issue of May, bookcode=X17",
       "http://viewer/Webproject.asp?bookcode=X17&amp;pageindex=2&amp;SearchType=1&amp;"
       "search=APPLES"},
      {"docs/ab_12", "B9", "http://viewer/Webproject.asp?bookcode=B9&amp;pageindex=11&amp;"
                           "SearchType=1&amp;search=APPLES"},
      // Without a '_' the url names no page: the viewer opens the first.
      {"docs/whole.pdf", "a=b=C", "http://viewer/Webproject.asp?bookcode=C&amp;pageindex=0&amp;"
                                  "SearchType=1&amp;search=APPLES"},
  };
  for (const Case& c : cases) {
    SET(Block().url, c.url);
    SET(Block().description, c.description);
    BuildViewerLink(*t.e, r, &Block());
    EXPECT_STREQ(Block().url, c.viewer) << c.url;
  }
}

TEST_F(PublicationSiteTest, ViewerLinkWithoutMatchedWordsSearchesTheQuery) {
  t.site.AddPage({.url = "docs/ab_3.pdf", .title = "Ab", .body = "red apples"});
  t.Open();
  t.Query("\"red apples\"");
  // With no matched words and no phrase, the search text must come from the query itself, without
  // its quotes and with '+' for the space.
  t.e->search.matchedWords.clear();
  t.e->search.currentIsPhrase = false;
  SET(Block().url, "docs/ab_3.pdf");
  SET(Block().description, "bookcode=X17");
  BuildViewerLink(*t.e, t.ResultAt(0, 1, 0), &Block());
  EXPECT_STREQ(Block().url,
               "/Webproject.asp?bookcode=X17&amp;pageindex=2&amp;SearchType=1&amp;"
               "search=red+apples");
}

// For a phrase, the words found in the page's passage are appended to the matched words, spelled
// as on the page. The second link therefore carries the first page's words too, and its text
// depends on the order of the calls.
TEST_F(PublicationSiteTest, ViewerLinkAfterAPhraseAddsTheWordsOfItsPassages) {
  t.site.settings.DisplayContext = 1;
  t.site.settings.Highlighting = 1;
  t.site.AddPage({.url = "docs/ab_1.pdf", .title = "Ab", .body = "some Red Apples here"});
  t.site.AddPage({.url = "docs/ab_2.pdf", .title = "Ab", .body = "red apples again"});
  t.Open();
  t.Query("\"red apples\"");
  ASSERT_TRUE(t.e->search.currentIsPhrase);
  std::string before;
  for (const std::string& w : t.e->search.matchedWords) before += w + " ";
  SET(Block().url, "docs/ab_1.pdf");
  SET(Block().description, "X");
  BuildViewerLink(*t.e, t.ResultAt(0, 1, 1), &Block());
  // The 7 steps over "search=" itself, leaving the rest of the link, since the search text comes
  // last.
  std::string search = std::strstr(Block().url, "search=") + 7;
  EXPECT_EQ(search, before + "Red Apples");
  // The words stay for the later results of the page.
  SET(Block().url, "docs/ab_2.pdf");
  BuildViewerLink(*t.e, t.ResultAt(1, 1, 0), &Block());
  search = std::strstr(Block().url, "search=") + 7;
  EXPECT_EQ(search, before + "Red Apples red apples");
}

// The extension is recognised in capitals and before a query string. The kerv_highlight parameter
// is taken out of the link and the query goes into the fragment instead, with the link's own x=1
// kept.
TEST_F(PublicationSiteTest, PdfLinksSearchTheQuery) {
  t.site.settings.PdfHighlight = 1;
  t.site.settings.GotoHighlight = 1;
  t.site.AddPage({.url = "report.PDF?x=1", .title = "R", .body = "red apples"});
  t.Open();
  t.Query("\"red apples\"");
  SET(Block().url, "report.PDF?x=1");
  SET(Block().link, "report.PDF?x=1&amp;kerv_highlight=%22red+apples%22");
  ApplyPdfHighlight(*t.e, &Block());
  EXPECT_STREQ(Block().link, "report.PDF?x=1#search=&quot;red apples&quot;");
  // Not a PDF file: the link stays.
  SET(Block().url, "page.html");
  SET(Block().link, "page.html?kerv_highlight=x");
  ApplyPdfHighlight(*t.e, &Block());
  EXPECT_STREQ(Block().link, "page.html?kerv_highlight=x");
}

TEST_F(PublicationSiteTest, PdfSearchTextIsEscapedForTheAttribute) {
  t.site.settings.PdfHighlight = 1;
  t.site.AddPage({.url = "r.pdf", .title = "R", .body = "red apples"});
  t.Open();
  // Written straight into the engine after the query has run, so these characters reach the link
  // as they are. The quotes around the search text are added here, whereas the phrase query above,
  // which brings its own, still ends up with a single pair.
  SET(t.e->query.searchQuery, "a<b>'c");
  SET(Block().url, "r.pdf");
  SET(Block().link, "r.pdf");
  ApplyPdfHighlight(*t.e, &Block());
  EXPECT_STREQ(Block().link, "r.pdf#search=&quot;a&#60;b&#62;&#39;c&quot;");
}

class PublicationTitleTest : public PublicationSiteTest {
 protected:
  // Coordinates are read from the page text only while DisplayContext is on. ContextSize bounds
  // how far after the match they are looked for: in the far case below they are the ninth word
  // after "apple" and are not reached.
  PublicationTitleTest() {
    t.site.settings.DisplayContext = 1;
    t.site.settings.ContextSize = 6;
    t.site.settings.MaxContextKeywords = 3;
  }
  // Writes the title of the first result, at body token `token` of `page`.
  std::string Title(int32_t page, uint32_t token, const char* title = "Gazette") {
    // The output is cleared and the fields are filled anew each time, because writing a title may
    // shorten Block().title. The page number 7 in the expected links comes from this link, not
    // from the indexed page's url.
    t.ClearOutput();
    SET(Block().link, "docs/book12_Page_7.pdf");
    SET(Block().url, "docs/book12_Page_7.pdf");
    SET(Block().title, title);
    Block().target[0] = '\0';
    WritePublicationTitle(*t.e, t.ResultAt(page, 1, token), 0);
    return t.Main();
  }
};

// The first two numbers less 200 give the corner of a 500 by 500 view: 450 and 300 give 250,100,
// while 150 and 90 stop at 0,0. The highlight takes the first, fourth, fifth and third numbers, in
// that order. The expected text ends inside the anchor, which is left for the caller to close.
TEST_F(PublicationTitleTest, FramesTheViewAroundTheWordsCoordinates) {
  int32_t page = t.site.AddPage(
      {.url = "p.pdf", .title = "T", .body = "one apple x_450_300_610_980_520_z two three"});
  int32_t near = t.site.AddPage(
      {.url = "q.pdf", .title = "T", .body = "apple x_150_90_1_2_3_z"});
  int32_t far = t.site.AddPage(
      {.url = "r.pdf", .title = "T", .body = "apple a b c d e f g h x_450_300_610_980_520_z"});
  t.Open();
  t.Query("apple");
  EXPECT_EQ(Title(page, 1),
            "<div class=\"result_title\"><a href=\"docs/book12.pdf#page=7&viewrect=250,100,500,"
            "500&highlight=450,980,520,610\" >Gazette");
  EXPECT_EQ(Title(near, 0),
            "<div class=\"result_title\"><a href=\"docs/book12.pdf#page=7&viewrect=0,0,500,500&"
            "highlight=150,2,3,1\" >Gazette");
  // Beyond the W + 1 tokens read from the match: opened at 100 percent.
  EXPECT_EQ(Title(far, 0),
            "<div class=\"result_title\"><a href=\"docs/book12.pdf#page=7&zoom=100\" >Gazette");
  // Without context there is nothing to read the coordinates from.
  t.e->settingsStore.DisplayContext = 0;
  EXPECT_EQ(Title(page, 1),
            "<div class=\"result_title\"><a href=\"docs/book12.pdf#page=7&zoom=100\" >Gazette");
}

// Result index 0 is shown as number 1. With PUB=1 the title is cut at its first " - Page", so both
// page parts go, and the cut is made in the block itself. With titles off, the url takes the
// title's place, uncut and unmarked.
TEST_F(PublicationTitleTest, NumberTitleCutAndUrl) {
  t.site.settings.DisplayNumber = 1;
  t.site.settings.Highlighting = 1;
  int32_t page = t.site.AddPage({.url = "p.pdf", .title = "T", .body = "apple"});
  t.Open();
  t.Query("gazette");
  const std::string start =
      "<div class=\"result_title\"><b>1.</b>&nbsp;<a href=\"docs/book12.pdf#page=7&zoom=100\" >";
  const std::string marked = "<span class=\"highlight\">Gazette</span>";
  EXPECT_EQ(Title(page, 0, "Gazette - Page 7"), start + marked + " - Page 7");
  // Within one publication (PUB=1) the page part of the title goes.
  SetMetaParams(*t.e, "&amp;PUB=1");
  EXPECT_EQ(Title(page, 0, "Gazette - Page 7 - Page 8"), start + marked);
  EXPECT_STREQ(Block().title, "Gazette");
  t.e->settingsStore.DisplayTitle = 0;
  EXPECT_EQ(Title(page, 0, "Gazette - Page 7"), start + "docs/book12_Page_7.pdf");
}

class IssueLinkTest : public PublicationSiteTest {
 protected:
  std::string Link(const std::string& metaParams, const char* title) {
    t.ClearOutput();
    SetMetaParams(*t.e, metaParams);
    SET(Block().title, title);
    WriteIssueLink(*t.e);
    return t.Main();
  }
  void SetUp() override {
    t.site.AddPage({.url = "p.pdf", .title = "T", .body = "apple"});
    t.Open();
    t.Query("apple");
    // This is what puts UseEmbeddedWordMap=1 at the end of the expected links.
    t.e->request.useEmbeddedWordMap = 1;
  }
};

std::string IssueLink(const std::string& params) {
  return "<div class=\"infoline\"><a href=\"search.cgi?kerv_query=apple" + params +
         "&amp;UseEmbeddedWordMap=1\">Click for Issue Specific Single Page Results</a> </div>\n";
}

// PDF_TYPE changes from Full to Single. MARCH 5, 2009 becomes MONTH=2, DAY=5 and YEAR=2009, and
// the ORG fields stay empty because the request had no date filter.
TEST_F(IssueLinkTest, RepeatsTheSearchOnTheIssuesSinglePages) {
  EXPECT_EQ(Link("&amp;PDF_TYPE=Full", "Gazette - MARCH 5, 2009"),
            IssueLink("&amp;PDF_TYPE=Single&amp;kerv_per_page=10&amp;kerv_and=0&amp;kerv_sort=0"
                      "&amp;kerv_xml=0&amp;ORGMONTH=&amp;MONTH=2&amp;ORGDAY=&amp;DAY=5&amp;"
                      "ORGYEAR=&amp;YEAR=2009"));
  // A title without a date in capitals sends the date empty.
  EXPECT_EQ(Link("&amp;PDF_TYPE=Full", "Gazette - March 5, 2009"),
            IssueLink("&amp;PDF_TYPE=Single&amp;kerv_per_page=10&amp;kerv_and=0&amp;kerv_sort=0"
                      "&amp;kerv_xml=0&amp;ORGMONTH=&amp;MONTH=&amp;ORGDAY=&amp;DAY=&amp;"
                      "ORGYEAR=&amp;YEAR="));
}

TEST_F(IssueLinkTest, DateFiltersAlreadyGivenAreSentAsTheOriginals) {
  t.e->request.perPage = 20;
  t.e->request.andMode = 1;
  t.e->request.sortOrder = 1;
  // Category 2 of three selected: the link carries the selection.
  int32_t selected[] = {2};
  t.e->settingsStore.UseCats = 1;
  t.e->settingsStore.NumCats = 3;
  t.e->request.cats = selected;
  t.e->request.numSelectedCats = 1;
  // A filter already given, under either name, goes out as its ORG field and drops the plain one:
  // YEAR=1999 becomes ORGYEAR=1999 with no YEAR after it. The day was not given, so ORGDAY is
  // empty and DAY=1 comes from the title.
  EXPECT_EQ(Link("&amp;PDF_TYPE=Full&amp;ORGMONTH=4&amp;YEAR=1999", "Gazette - MAY 1, 1999"),
            IssueLink("&amp;PDF_TYPE=Single&amp;ORGMONTH=4&amp;YEAR=1999&amp;kerv_per_page=20" +
                      std::string("&amp;kerv_cat%5B%5D=2") +
                      "&amp;kerv_and=1&amp;kerv_sort=1&amp;kerv_xml=0&amp;ORGMONTH=4&amp;"
                      "ORGDAY=&amp;DAY=1&amp;ORGYEAR=1999"));
}

TEST_F(IssueLinkTest, NothingForSinglePagesOrXml) {
  EXPECT_EQ(Link("&amp;PDF_TYPE=Single", "Gazette - MAY 1, 1999"), "");
  t.e->request.xml = 1;
  EXPECT_EQ(Link("&amp;PDF_TYPE=Full", "Gazette - MAY 1, 1999"), "");
  // XML goes out through the printed output rather than the main buffer, so both must be empty.
  EXPECT_EQ(t.Printed(), "");
}

// Runs the steps tested singly above through the real block writer. The "./" comes before the
// image path, the placeholder thumbnail becomes book12.jpg, PUB=1 cuts " - Page 7" from the title,
// and a body without coordinates opens at zoom=100.
TEST_F(PublicationSiteTest, WholeBlockInPublicationMode) {
  SettingsInput& s = t.site.settings;
  s.UseKervImage = 1;
  s.DisplayURL = 1;
  s.UseMetaFields = 1;
  MetaFieldInput type;
  type.type = kMetaText;
  type.name = "PDF_TYPE";
  type.displayName = type.formLabel = "Type";
  s.metaFields = {type};
  MetaValueInput single;
  single.text = "Single";
  t.site.AddPage({.url = "docs/book12_Page_7.pdf",
                  .title = "Gazette - Page 7",
                  .image = "thumbs/image.jpg",
                  .meta = {single},
                  .body = "apple"});
  t.Open();
  t.Query("apple");
  t.e->request.useEmbeddedWordMap = 1;
  SetMetaParams(*t.e, "&amp;PDF_TYPE=Single&amp;PUB=1");
  std::vector<SearchResult> results = {t.ResultAt(0, 1, 0)};
  ASSERT_EQ(WriteResultBlocks(*t.e, results.data(), 1), RunStatus::kContinue);
  // The image opens the whole document, the title its page; the
  // publication filter puts nothing in place of the information line.
  EXPECT_EQ(t.Main(),
            "<div class=\"result_block\">\n"
            "<div class=\"result_image\"><a href=\"docs/book12.pdf\" >"
            "<img src=\"./thumbs/docs/book12.jpg\" alt=\"\" class=\"result_image\" /></a></div>"
            "<div class=\"result_title\"><a href=\"docs/book12.pdf#page=7&zoom=100\" >Gazette</a>"
            "</div>\n"
            "<div class=\"context\">\n <b>...</b> <span class=\"highlight\">apple</span> "
            "<b>...</b></div>\n"
            "</div>\n");
}

}  // namespace
}  // namespace kerv
