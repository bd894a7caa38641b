// search.cgi run as a web server runs it, over fixture sites whose word map
// is damaged: the report stands alone after the CGI header.

#include <gtest/gtest.h>

#include "search_site.h"
#include "support/cgi_runner.h"

namespace kerv::search_test {
namespace {

TEST(SearchCgiTest, WordMapEntryBeyondTheLastPageEndsTheResponse) {
  FixtureSite site;
  site.AddPage(Page("red apples"));
  site.AddPage(Page("green apples"));
  ASSERT_TRUE(site.Build());
  site.index.words[static_cast<std::size_t>(site.WordId("apples"))].postings[1].page = 7;
  ASSERT_TRUE(BuildIndexFiles(site.index, &site.files, &site.summary, nullptr));
  FixtureDir dir;
  ASSERT_TRUE(site.WriteBuilt(dir.path));

  test::CgiResult r = test::RunGet(dir.path, "kerv_query=apples");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, "Content-type: text/html; charset=utf-8\n\nError in wordmap: page number is invalid.");
}

}  // namespace
}  // namespace kerv::search_test
