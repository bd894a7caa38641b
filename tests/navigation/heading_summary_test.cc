// The search heading, the OpenSearch totals, the results summary and the
// two widening suggestions. Language texts read as "[name]" markers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "navigation/heading.h"
#include "navigation/nav_test_engine.h"
#include "navigation/query_string.h"
#include "navigation/summary.h"

namespace kerv {
namespace {

// Compares the heading, the OpenSearch totals, the results summary and the widening suggestions
// with exact expected text. Each case sets up a new engine by hand, calls one writer or the
// heading followed by the suggestions, and reads back a page section, the results buffer or the
// printed output. HTML collects in sections, while XML is printed directly. SetQuery fills both
// forms of the query: the display text shown to the reader and the encoded one that goes into
// links.
void SetQuery(NavTestEngine& e, const char* display, const char* working) {
  std::snprintf(e->output.displayQuery, sizeof(e->output.displayQuery), "%s",
                display);
  BuildEncodedQuery(*e, working);
}

TEST(HeadingTest, HtmlHeadingNamesTheSelectedCategories) {
  struct Case {
    int useCats;
    std::vector<int32_t> cats;
    const char* heading;
    const char* catParams;
  } cases[] = {
      {0, {}, "<div class=\"searchheading\">[results_for] red<br /><br /></div>\n", ""},
      {1, {-1},
       "<div class=\"searchheading\">[results_for] red [results_in_all_categories]"
       "<br /><br /></div>\n",
       ""},
      {1, {2, 5},
       "<div class=\"searchheading\">[results_for] red [results_in_category] "
       "\"Cat2\", \"Cat5\"<br /><br /></div>\n",
       "&amp;kerv_cat%5B%5D=2&amp;kerv_cat%5B%5D=5"},
      // Entries that are no category number are neither named nor linked,
      // and leave no stray comma.
      {1, {-3, 1, 6, 4},
       "<div class=\"searchheading\">[results_for] red [results_in_category] "
       "\"Cat1\", \"Cat4\"<br /><br /></div>\n",
       "&amp;kerv_cat%5B%5D=1&amp;kerv_cat%5B%5D=4"},
  };
  for (const Case& c : cases) {
    NavTestEngine e;
    e.SetCategories({"Cat0", "Cat1", "Cat2", "Cat3", "Cat4", "Cat5"});
    // SetCategories turns categories on, so the case's own value has to be set after it.
    e->settingsStore.UseCats = c.useCats;
    e.Select(c.cats);
    SetQuery(e, "red", "red");
    WriteHeading(*e);
    EXPECT_EQ(e.Section(Section::kHeading), c.heading);
    // Names in the heading and parameters in links must skip the same entries: from -3, 1, 6, 4
    // both keep 1 and 4.
    EXPECT_EQ(e.CategoryParams(), c.catParams);
    // The heading also opens the results div, so this is expected even though no result has been
    // written.
    EXPECT_EQ(e.Results(), "<div class=\"results\">\n");
    EXPECT_EQ(e.Printed(), "");
  }
}

TEST(HeadingTest, XmlHeadingPrintsQueryAndCategories) {
  NavTestEngine e;
  e.SetCategories({"News", "Sport", "Arts"});
  e->request.xml = 1;
  // The display text is already escaped and must be printed as it stands; escaping it again would
  // turn &#38; into &#38;#38;.
  SetQuery(e, "fish &#38; chips", "fish & chips");
  // With three categories, 7 is out of range and is skipped. The others keep the order of the
  // selection, so Arts comes before News.
  e.Select({2, 7, 0});
  WriteHeading(*e);
  EXPECT_EQ(e.Printed(),
            "<kerv-searchquery>fish &#38; chips</kerv-searchquery>\n"
            "<kerv-searchcategory>Arts</kerv-searchcategory>\n"
            "<kerv-searchcategory>News</kerv-searchcategory>\n");
  EXPECT_EQ(e.CategoryParams(), "&amp;kerv_cat%5B%5D=2&amp;kerv_cat%5B%5D=0");
  EXPECT_EQ(e.Section(Section::kHeading), "");
  EXPECT_EQ(e.Results(), "");

  // No query is set here, so its element is printed empty, and the selection -1 is printed as
  // "All".
  NavTestEngine all;
  all.SetCategories({"News"});
  all->request.xml = 1;
  all.Select({-1});
  WriteHeading(*all);
  EXPECT_EQ(all.Printed(),
            "<kerv-searchquery></kerv-searchquery>\n"
            "<kerv-searchcategory>All</kerv-searchcategory>\n");
}

// The start index counts from 1 and is (page - 1) * perPage + 1, so page 3 with 10 per page gives
// 21. Without matches it is 1 whatever the page.
TEST(OpenSearchTotalsTest, StartIndexFollowsThePage) {
  struct Case {
    int32_t page, perPage;
    uint32_t total;
    const char* start;
  } cases[] = {{3, 10, 25, "21"}, {3, 10, 0, "1"}, {1, 10, 25, "1"}, {2, 20, 90, "21"}};
  for (const Case& c : cases) {
    NavTestEngine e;
    e->request.xml = 1;
    e->request.page = c.page;
    e->request.perPage = c.perPage;
    e->search.totalMatches = c.total;
    WriteOpenSearchTotals(*e);
    EXPECT_EQ(e.Printed(),
              "<opensearch:totalResults>" + std::to_string(c.total) +
                  "</opensearch:totalResults>\n<opensearch:startIndex>" + c.start +
                  "</opensearch:startIndex>\n<opensearch:itemsPerPage>" +
                  std::to_string(c.perPage) + "</opensearch:itemsPerPage>\n");
  }
}

// With several terms in any-word mode the total is split: 9 matches, 1 of them with all terms,
// leave 8 with some. A part with all terms is stated even when it is zero, but the second part is
// left out when nothing remains. A single term gets the plain phrase in either mode.
TEST(SummaryTest, CountPhrasesForEveryCase) {
  struct Case {
    const char* what;
    int32_t terms, andMode;
    uint32_t total, allTerms;
    bool cutShort;
    int32_t embedded;
    const char* body;  // between the opening and closing of the summary
  } cases[] = {
      {"one term, one match", 1, 0, 1, 1, false, 0, "1 [result] [summary_found] "},
      {"one term, many", 1, 1, 12, 12, false, 0, "12 [results] [summary_found] "},
      {"any word, none with both", 2, 0, 7, 0, false, 0,
       "[no_results] [summary_found_containing_all_terms] "
       "7 [results] [summary_found_containing_some_terms] "},
      {"any word, all with both", 2, 0, 4, 4, false, 0,
       "4 [results] [summary_found_containing_all_terms] "},
      {"any word, some with both", 3, 0, 9, 1, false, 0,
       "1 [result] [summary_found_containing_all_terms] "
       "8 [results] [summary_found_containing_some_terms] "},
      {"all words", 2, 1, 5, 5, false, 0,
       "5 [results] [summary_found_containing_all_terms] "},
      {"cut short", 1, 0, 250, 250, true, 0,
       "[phrase_contains_common_words]<br /><br />[morethan] 250 [results] "
       "[summary_found] "},
      {"cut short, one match", 1, 0, 1, 1, true, 0,
       "[phrase_contains_common_words]<br /><br />1 [result] [summary_found] "},
      {"nothing found", 2, 1, 0, 0, false, 0, "[summary_no_results_found]"},
      {"nothing found, publication, no filters", 1, 0, 0, 0, false, 1,
       "[summary_no_results_found]  "},
  };
  for (const Case& c : cases) {
    NavTestEngine e;
    e->query.qt.termCount = c.terms;
    e->request.andMode = c.andMode;
    // With this switch an empty result gets two more spaces even when there are no filters to
    // name.
    e->request.useEmbeddedWordMap = c.embedded;
    e->search.totalMatches = c.total;
    e->search.allTermsMatches = c.allTerms;
    // A search cut short puts a notice before the count and "more than" in front of 250, but not
    // in front of a single match.
    e->search.searchCutShort = c.cutShort;
    WriteSummary(*e);
    // The same frame surrounds every body, so the cases hold only the part that differs.
    EXPECT_EQ(e.Section(Section::kSummary),
              std::string("<div class=\"summary\">\n") + c.body + "<br />\n</div>\n")
        << c.what;
  }
}

// Up to two matches bring a suggestion in these cases, three do not. Searching for any word comes
// first and needs all-words mode with more than one term; it keeps the selected categories.
// Otherwise a selected category leads to a link with kerv_cat=-1, which keeps the and mode. With
// neither to widen, the section stays empty.
TEST(SearchSuggestionsTest, AtMostOneWideningLink) {
  struct Case {
    const char* what;
    int32_t terms, andMode;
    uint32_t total;
    std::vector<int32_t> cats;
    const char* linkBack;
    const char* expected;
  } cases[] = {
      {"all words, two terms", 2, 1, 0, {-1}, "search.cgi",
       "<div class=\"suggestion\"><br />[possibly_get_more_results] <a href=\""
       "search.cgi?kerv_query=red+apples&amp;kerv_per_page=10&amp;kerv_xml=0"
       "&amp;kerv_and=0&amp;kerv_sort=1&amp;UseEmbeddedWordMap=0\">[any_of_terms]"
       "</a>.</div>"},
      {"all words wins over categories", 2, 1, 2, {1, 3}, "search.cgi?site=2",
       "<div class=\"suggestion\"><br />[possibly_get_more_results] <a href=\""
       "search.cgi?site=2&amp;kerv_query=red+apples&amp;kerv_per_page=10"
       "&amp;kerv_cat%5B%5D=1&amp;kerv_cat%5B%5D=3&amp;kerv_xml=0&amp;kerv_and=0"
       "&amp;kerv_sort=1&amp;UseEmbeddedWordMap=0\">[any_of_terms]</a>.</div>"},
      {"one term in a category", 1, 1, 0, {3}, "search.cgi",
       "<div class=\"suggestion\"><br />[possibly_get_more_results] <a href=\""
       "search.cgi?kerv_query=red+apples&amp;kerv_per_page=10&amp;kerv_cat=-1"
       "&amp;kerv_xml=0&amp;kerv_and=1&amp;kerv_sort=1&amp;UseEmbeddedWordMap=0\">"
       "[all_cats]</a>.</div>"},
      {"any word in a category", 2, 0, 1, {3}, "search.cgi",
       "<div class=\"suggestion\"><br />[possibly_get_more_results] <a href=\""
       "search.cgi?kerv_query=red+apples&amp;kerv_per_page=10&amp;kerv_cat=-1"
       "&amp;kerv_xml=0&amp;kerv_and=0&amp;kerv_sort=1&amp;UseEmbeddedWordMap=0\">"
       "[all_cats]</a>.</div>"},
      {"three matches", 2, 1, 3, {3}, "search.cgi", ""},
      {"all categories, any word", 2, 0, 0, {-1}, "search.cgi", ""},
  };
  for (const Case& c : cases) {
    NavTestEngine e;
    e.SetCategories({"a", "b", "c", "d"});
    // For "search.cgi?site=2" the first parameter must follow &amp;amp; and not a second question
    // mark, which SetLinkBackUrl arranges.
    e.SetLinkBackUrl(c.linkBack);
    e.Select(c.cats);
    e->query.qt.termCount = c.terms;
    e->request.andMode = c.andMode;
    // A value other than the default 0 shows that the links carry the sort order over.
    e->request.sortOrder = 1;
    e->search.totalMatches = c.total;
    SetQuery(e, "red apples", "red apples");
    WriteHeading(*e);
    WriteSearchSuggestions(*e);
    EXPECT_EQ(e.Section(Section::kSuggestion), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace kerv
