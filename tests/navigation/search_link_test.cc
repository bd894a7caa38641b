#include "navigation/search_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "nav_test_engine.h"
#include "navigation/page_links.h"
#include "navigation/query_string.h"
#include "output/writers.h"

namespace kerv {
namespace {

std::string Url(const SearchLink& link) {
  const char* url = SearchLinkUrl(link);
  return url != nullptr ? std::string(url) : std::string("<dropped>");
}

TEST(SearchLinkTest, ParametersFollowTheQueryInTheOrderAdded) {
  NavTestEngine e;
  e.SetLinkBackUrl("/find?site=2");
  SearchLink link;
  StartSearchLink(*e, &link, "red+apples");
  AddParam(&link, LinkParam::kSortOrder, 1);
  AddNamedParam(&link, "PDF_TYPE", "Full");
  AddParam(&link, LinkParam::kPage, -7);
  AddNamedParam(&link, "YEAR", 2009);
  AddParam(&link, LinkParam::kUseEmbeddedWordMap, 0);
  EXPECT_EQ(Url(link),
            "/find?site=2&amp;kerv_query=red+apples&amp;kerv_sort=1&amp;PDF_TYPE=Full"
            "&amp;kerv_page=-7&amp;YEAR=2009&amp;UseEmbeddedWordMap=0");
  FreeSearchLink(&link);
}

TEST(SearchLinkTest, ALinkOverItsLimitIsDroppedWhole) {
  NavTestEngine e;
  SearchLink link;
  // "search.cgi?kerv_query=q" is 23 characters.
  StartSearchLink(*e, &link, "q", 23 + 15 + 5);
  AddParam(&link, LinkParam::kXml, 1);      // "&amp;kerv_xml=1": 38
  AddNamedParam(&link, "LONG", "value");    // would make 53
  AddNamedParam(&link, "A", "1");           // would fit, but the link is gone
  EXPECT_EQ(SearchLinkUrl(link), nullptr);
  EXPECT_EQ(SearchLinkLength(link), 0u);
  FreeSearchLink(&link);

  // Exactly at the limit the link stands.
  StartSearchLink(*e, &link, "q", 38);
  AddParam(&link, LinkParam::kXml, 1);
  EXPECT_EQ(Url(link), "search.cgi?kerv_query=q&amp;kerv_xml=1");
  FreeSearchLink(&link);
}

// A page link that cannot be one piece is left out of the row; the rest of
// the row is written.
TEST(SearchLinkTest, PageRowLeavesOutALinkTooLongForOnePiece) {
  NavTestEngine e;
  e->search.totalMatches = 25;
  e->request.perPage = 10;
  e->request.page = 2;
  BuildEncodedQuery(*e, "red");
  ComputeResultPages(*e);
  // Meta parameters that just fit a piece leave no room for the rest.
  std::string meta = "&amp;colour=" + std::string(kMaxPieceLen - 40, 'b');
  CreateTextBuffer(&e->nav.metaParams, 16);
  AppendToTextBuffer(&e->nav.metaParams, meta.data(), meta.size());
  WritePageLinks(*e);
  EXPECT_EQ(e.Section(Section::kPageNumbers), "<div class=\"result_pages\">[result_pages] 2 </div>");
}

}  // namespace
}  // namespace kerv
