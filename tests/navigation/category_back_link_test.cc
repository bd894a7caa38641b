// The category summary, the back link and the date-filter text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "navigation/back_link.h"
#include "navigation/category_summary.h"
#include "navigation/nav_test_engine.h"
#include "navigation/query_string.h"
#include "navigation/summary.h"

namespace kerv {
namespace {

// Checks the category summary, the back link to a full issue and the text that names the date
// filters. The summary tests hand a match count for each category to the engine through Count()
// and compare either the page section or the printed XML with what WriteCategorySummary produced.
// The back link and filter tests put the filter parameters straight into metaParams with SetMeta,
// then compare the section or the caller's buffer.
class CategorySummaryTest : public ::testing::Test {
 protected:
  // The summary releases the counts, as the search allocated them.
  void Count(uint32_t total, std::vector<uint32_t> counts) {
    e.SetCategories({"Zero", "One", "Two", "Three"});
    e->choices.displayCatSummary = 1;
    e->search.totalMatches = total;
    // The array must come from calloc, since it is given back with free. Its index is the category
    // number.
    auto* owned = static_cast<uint32_t*>(std::calloc(counts.size(), sizeof(uint32_t)));
    std::copy(counts.begin(), counts.end(), owned);
    e->search.categoryCounts = owned;
    e->search.anyCategoryCounted = true;
    // Supplies the kerv_query=red that the links in Entry() expect.
    BuildEncodedQuery(*e, "red");
  }
  // The expected link repeats request.xml, so a test has to set that switch before it calls this.
  std::string Entry(int c, const char* name, int n) {
    return "<li><a href=\"search.cgi?kerv_query=red&amp;kerv_cat=" + std::to_string(c) +
           "&amp;kerv_per_page=10&amp;kerv_xml=" + std::to_string(e->request.xml) +
           "&amp;kerv_and=0&amp;kerv_sort=0&amp;UseEmbeddedWordMap=0\">" + name +
           "</a> (" + std::to_string(n) + ")</li>";
  }

  // Frees counts that a test left behind. After a step that released them the pointer is null, and
  // free does nothing with null.
  void TearDown() override { std::free(e->search.categoryCounts); }

  NavTestEngine e;
};

TEST_F(CategorySummaryTest, EntriesInNumberOrderWithoutEmptyCategories) {
  // No category holds all 10 matches, so a list is worth showing. The zero counts drop out, and
  // "Two" keeps its number 2 in the link.
  Count(10, {6, 0, 4, 0});
  WriteCategorySummary(*e);
  EXPECT_EQ(e.Section(Section::kCatSummary), "<div class=\"cat_summary\"><br />[cat_summary]<ul>" +
                               Entry(0, "Zero", 6) + Entry(2, "Two", 4) + "</ul></div>");
  EXPECT_EQ(e.Printed(), "");
}

TEST_F(CategorySummaryTest, OneCategoryHoldingEveryMatchTellsNothing) {
  // The counts add up to 7 for 5 matches, so categories may overlap. "One" holds all 5, and the
  // whole list goes, "Three" included.
  Count(5, {0, 5, 0, 2});
  WriteCategorySummary(*e);
  EXPECT_EQ(e.Section(Section::kCatSummary), "");
  // The step also switches the summary off for whatever reads this flag later.
  EXPECT_EQ(e->choices.displayCatSummary, 0);
}

TEST_F(CategorySummaryTest, XmlLeavesOutOnlyTheCategoryHoldingEveryMatch) {
  e->request.xml = 1;
  Count(5, {0, 5, 0, 2});
  WriteCategorySummary(*e);
  EXPECT_EQ(e.Printed(),
            "<kerv-categorySummary>\n<kerv-categoryName>Three</kerv-categoryName>\n"
            "<kerv-categoryCount>2</kerv-categoryCount>\n</kerv-categorySummary>\n");
  EXPECT_EQ(e.Section(Section::kCatSummary), "");
}

TEST_F(CategorySummaryTest, OtherXmlSwitchWritesHtmlEntriesWithoutFrame) {
  e->request.xml = 2;
  // Neither 5 nor 2 equals the total of 7, so both entries stay.
  Count(7, {5, 0, 0, 2});
  WriteCategorySummary(*e);
  EXPECT_EQ(e.Printed(), "");
  EXPECT_EQ(e.Section(Section::kCatSummary), Entry(0, "Zero", 5) + Entry(3, "Three", 2));
}

TEST_F(CategorySummaryTest, NothingWithoutCounts) {
  Count(10, {6, 0, 4, 0});
  // The counts are present but flagged as unused: nothing is to be shown, yet the array must still
  // be released.
  e->search.anyCategoryCounted = false;
  WriteCategorySummary(*e);
  EXPECT_EQ(e->search.categoryCounts, nullptr);  // released after the step
  std::free(e->search.categoryCounts);
  Count(10, {6, 0, 4, 0});
  e->choices.displayCatSummary = 0;
  WriteCategorySummary(*e);
  EXPECT_EQ(e.Section(Section::kCatSummary), "");
}

// Back link and filter text read metaParams; fill it directly.
void SetMeta(NavTestEngine& e, const char* meta) {
  // The old buffer goes first, so SetMeta can be called on an engine that already has one. 16 is
  // only the starting size; longer texts are appended whole.
  FreeTextBuffer(&e->nav.metaParams);
  CreateTextBuffer(&e->nav.metaParams, 16);
  AppendToTextBuffer(&e->nav.metaParams, meta, std::strlen(meta));
}

TEST(BackLinkTest, SinglePageResultsLinkBackToTheFullIssue) {
  NavTestEngine e;
  BuildEncodedQuery(*e, "red");
  SetMeta(e, "&amp;PDF_TYPE=Single&amp;MONTH=4&amp;YEAR=2009");
  // The link must carry this month, 5, and not the filter's MONTH=4; PDF_TYPE likewise changes
  // from Single to Full.
  e->request.orgMonth = 5;
  e->request.orgYear = 2009;
  e->request.useEmbeddedWordMap = 1;
  e.SetCategories({"a", "b", "c"});
  e.Select({2});
  WriteBackLink(*e);
  // The second call still writes the surrounding div, but leaves it empty.
  WriteBackLink(*e);  // at most one link per run
  EXPECT_EQ(e.Section(Section::kBack),
            "<div class=\"back\">\n<a href=\"search.cgi?kerv_query=red&amp;kerv_per_page=10"
            "&amp;kerv_cat%5B%5D=2&amp;kerv_and=0&amp;kerv_sort=0&amp;kerv_xml=0"
            "&amp;PDF_TYPE=Full&amp;MONTH=5&amp;YEAR=2009&amp;UseEmbeddedWordMap=1\">"
            "<p>[back_link]</p></a>\n</div> \n<div class=\"back\">\n</div> \n");
}

TEST(BackLinkTest, FullIssueOrNoPublicationFilter) {
  NavTestEngine e;
  SetMeta(e, "&amp;PDF_TYPE=Full");
  WriteBackLink(*e);
  EXPECT_EQ(e.Section(Section::kBack), "<div class=\"back\">\n</div> \n");

  NavTestEngine none;
  // Without a PDF_TYPE parameter not even the empty div is written.
  SetMeta(none, "&amp;colour=2");
  WriteBackLink(*none);
  EXPECT_EQ(none.Section(Section::kBack), "");
}

// Months count from 0, so 2 is March and 11 is December. The output order is year, month, day
// whatever the order of the parameters, and a parameter with an empty value adds nothing.
TEST(FilterSummaryTest, NamesTheDateFilters) {
  struct Case {
    const char* meta;
    const char* expected;
  } cases[] = {
      {"&amp;YEAR=2010&amp;MONTH=2", "(Filters applied: Year: 2010 Month: March )"},
      {"&amp;DAY=5&amp;MONTH=0&amp;YEAR=1999",
       "(Filters applied: Year: 1999 Month: January Day: 5 )"},
      {"&amp;MONTH=11", "(Filters applied: Month: December )"},
      {"&amp;MONTH=12", "(Filters applied: 12 )"},     // no label out of range
      {"&amp;YEAR=2001&amp;YEAR=1900", "(Filters applied: Year: 2001 )"},  // first stays
      {"&amp;YEAR=&amp;colour=3", ""},
      {"&amp;PDF_TYPE=Full", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    NavTestEngine e;
    SetMeta(e, c.meta);
    char out[kFilterSummarySize];
    FilterSummary(*e, out, sizeof(out));
    EXPECT_STREQ(out, c.expected) << c.meta;
  }
}

TEST(FilterSummaryTest, EmptyPublicationSearchShowsTheFilters) {
  NavTestEngine e;
  // This switch makes the empty-result text go on with two spaces and the filters.
  e->request.useEmbeddedWordMap = 1;
  SetMeta(e, "&amp;YEAR=2010&amp;MONTH=2");
  WriteSummary(*e);
  EXPECT_EQ(e.Section(Section::kSummary),
            "<div class=\"summary\">\n[summary_no_results_found]  "
            "(Filters applied: Year: 2010 Month: March )<br />\n</div>\n");
}

}  // namespace
}  // namespace kerv
