// Page count, sort toggle and the row of page links.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "navigation/nav_test_engine.h"
#include "navigation/page_links.h"
#include "navigation/query_string.h"

namespace kerv {
namespace {

// Sets the total, page size and page first, because ComputeResultPages derives the page count from
// them, and encodes the query that the links repeat. Other request fields are set by the tests on
// the engine itself.
void Prepare(NavTestEngine& e, uint32_t total, int32_t perPage, int32_t page) {
  e->search.totalMatches = total;
  e->request.perPage = perPage;
  e->request.page = page;
  BuildEncodedQuery(*e, "red");
  ComputeResultPages(*e);
}

// The page row as a short text: "<4" the previous link to page 4, "7" a
// link to page 7, "(5)" the current page, ">6" the next link to page 6.
std::string RowShape(const std::string& row) {
  // The link alternative consumes a whole anchor, so digits inside an address are not taken for
  // the current page. Group 1 is the page in the address, group 2 the link text and group 3 a bare
  // number. Both forms need the space that follows them.
  static const std::regex kItem(
      "<a href=\"[^\"]*kerv_page=(\\d+)[^\"]*\">([^<]*)</a> |(\\d+) ");
  std::string shape;
  for (std::sregex_iterator it(row.begin(), row.end(), kItem), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (!shape.empty()) shape += ' ';
    if (m[3].matched) {
      shape += "(" + m[3].str() + ")";
    } else if (m[2].str().rfind("&lt;&lt; ", 0) == 0) {
      // The arrows are matched in their escaped form, and rfind from position 0 accepts them at
      // the start of the text alone.
      shape += "<" + m[1].str();
    } else if (m[2].str().find(" &gt;&gt;") != std::string::npos) {
      shape += ">" + m[1].str();
    } else {
      // The shape keeps just the page from the address, so a wrong visible number would go unseen
      // without this check.
      EXPECT_EQ(m[1].str(), m[2].str()) << "a number links to its own page";
      shape += m[1].str();
    }
  }
  return shape;
}

// The numbers run from ten pages before the current page to ten after it, cut to the pages that
// may be linked. With 2,000 results at 10 per page the limit is 1000 / 10 = 100, so page 95 shows
// 85 to 100 and not 85 to 105. Page 1 gets no previous link.
TEST(PageLinksTest, WindowAroundThePageWithinTheFirstThousandResults) {
  struct Case {
    uint32_t total;
    int32_t perPage, page;
    const char* shape;  // "" when there is no row at all
  } cases[] = {
      {45, 10, 1, "(1) 2 3 4 5 >2"},
      {45, 10, 5, "<4 1 2 3 4 (5)"},
      {45, 10, 3, "<2 1 2 (3) 4 5 >4"},
      {5000, 10, 50,
       "<49 40 41 42 43 44 45 46 47 48 49 (50) 51 52 53 54 55 56 57 58 59 60 >51"},
      {2000, 10, 95, "<94 85 86 87 88 89 90 91 92 93 94 (95) 96 97 98 99 100 >96"},
      {2000, 10, 100, "<99 90 91 92 93 94 95 96 97 98 99 (100)"},
      {5000, 100, 1, "(1) 2 3 4 5 6 7 8 9 10 >2"},
      // A page size that does not divide 1,000: only whole pages of the
      // first 1,000 results are linked (1000 / 30 = 33, 1000 / 300 = 3).
      {5000, 30, 30, "<29 20 21 22 23 24 25 26 27 28 29 (30) 31 32 33 >31"},
      {5000, 300, 1, "(1) 2 3 >2"},
      // A page past the last one is allowed below 1,000 results; the next
      // link is still offered since the page is not the window's last number.
      {25, 10, 7, "<6 1 2 3 >8"},
      {11, 10, 1, "(1) 2 >2"},
      {10, 10, 1, ""},
      {1, 10, 1, ""},
      {0, 10, 1, ""},
  };
  for (const Case& c : cases) {
    NavTestEngine e;
    Prepare(e, c.total, c.perPage, c.page);
    WritePageLinks(*e);
    std::string row = e.Section(Section::kPageNumbers);
    std::string label = std::to_string(c.total) + " matches, page " + std::to_string(c.page);
    // A single page of results gives an empty section, which the frame checks below would reject,
    // so the case ends here.
    if (c.shape[0] == '\0') {
      EXPECT_EQ(row, "") << label;
      continue;
    }
    // This has to be an ASSERT: a row with this prefix is long enough for the size() - 6 below,
    // which would wrap around on an empty row.
    ASSERT_EQ(row.rfind("<div class=\"result_pages\">[result_pages] ", 0), 0u) << label;
    ASSERT_EQ(row.substr(row.size() - 6), "</div>") << label;
    EXPECT_EQ(RowShape(row), c.shape) << label;
  }
}

// Page 2 of 3 (25 matches, 10 per page) is the smallest row with a previous link, a next link and
// numbers on both sides.
TEST(PageLinksTest, ExactLinkFormat) {
  NavTestEngine e;
  e.SetLinkBackUrl("search.cgi?site=2");
  e.SetCategories({"a", "b"});
  e->request.andMode = 1;
  e->request.sortOrder = 1;
  e->request.useEmbeddedWordMap = 3;
  Prepare(e, 25, 10, 2);
  e.Select({1});
  WritePageLinks(*e);
  const std::string tail =
      "&amp;kerv_per_page=10&amp;kerv_cat%5B%5D=1&amp;kerv_and=1&amp;kerv_sort=1"
      "&amp;kerv_xml=0&amp;UseEmbeddedWordMap=3\">";
  // The link back address already holds a "?", so the query is joined with an escaped ampersand.
  // Between head and tail just the page number differs from link to link.
  const std::string head = "<a href=\"search.cgi?site=2&amp;kerv_query=red&amp;kerv_page=";
  EXPECT_EQ(e.Section(Section::kPageNumbers),
            "<div class=\"result_pages\">[result_pages] " +
                head + "1" + tail + "&lt;&lt; [result_pages_previous]</a> " +
                head + "1" + tail + "1</a> 2 " +
                head + "3" + tail + "3</a> " +
                head + "3" + tail + "[result_pages_next] &gt;&gt;</a> </div>");
}

TEST(PagesCountTest, OnlyWithMoreThanOnePage) {
  NavTestEngine e;
  Prepare(e, 45, 10, 1);
  WritePagesCount(*e);
  EXPECT_EQ(e.Section(Section::kPagesCount),
            "<div class=\"result_pagescount\"><br />5 [pages_of_results]</div>\n");

  NavTestEngine one;
  Prepare(one, 10, 10, 1);
  WritePagesCount(*one);
  EXPECT_EQ(one.Section(Section::kPagesCount), "");

  NavTestEngine xml;
  xml->request.xml = 1;
  Prepare(xml, 45, 10, 1);
  WritePagesCount(*xml);
  WritePageLinks(*xml);
  WriteSortLinks(*xml);
  // The joined text is empty only if all three sections are.
  EXPECT_EQ(xml.Section(Section::kPagesCount) + xml.Section(Section::kSorting) + xml.Section(Section::kPageNumbers), "");
}

TEST(PagesCountTest, NoPagesWithoutAUsablePageSize) {
  NavTestEngine e;
  Prepare(e, 45, 0, 1);
  EXPECT_EQ(e->nav.numResultPages, 0);
  // A window whose first and end are equal holds no results; a page size of 0 must lead here and
  // not to a division.
  ResultWindow w = ResultWindowOf(1, 0);
  EXPECT_EQ(w.first, w.end);
  WritePagesCount(*e);
  WritePageLinks(*e);
  EXPECT_EQ(e.Section(Section::kPagesCount) + e.Section(Section::kPageNumbers), "");
}

// The inactive order is the link and carries the opposite kerv_sort value, while page 2 stays in
// the address. Nothing is written when UseDateTime is 0 or when there is a single match.
TEST(SortLinksTest, ToggleKeepsThePage) {
  struct Case {
    int32_t useDateTime, sortOrder;
    uint32_t total;
    const char* expected;
  } cases[] = {
      {1, 0, 30,
       "<div class=\"sorting\"><b>[sortedby_relevance]</b> / <a href=\"search.cgi?"
       "kerv_query=red&amp;kerv_page=2&amp;kerv_per_page=10&amp;kerv_and=0"
       "&amp;kerv_xml=0&amp;kerv_sort=1&amp;UseEmbeddedWordMap=0\">[sortby_date]"
       "</a></div>\n"},
      {1, 1, 30,
       "<div class=\"sorting\"><a href=\"search.cgi?kerv_query=red&amp;kerv_page=2"
       "&amp;kerv_per_page=10&amp;kerv_and=0&amp;kerv_xml=0&amp;kerv_sort=0"
       "&amp;UseEmbeddedWordMap=0\">[sortby_relevance]</a> / <b>[sortedby_date]"
       "</b></div>\n"},
      {0, 1, 30, ""},
      {1, 0, 1, ""},
  };
  for (const Case& c : cases) {
    NavTestEngine e;
    e->settingsStore.UseDateTime = c.useDateTime;
    e->request.sortOrder = c.sortOrder;
    Prepare(e, c.total, 10, 2);
    WriteSortLinks(*e);
    EXPECT_EQ(e.Section(Section::kSorting), c.expected);
  }
}

}  // namespace
}  // namespace kerv
