// search.cgi run as a web server runs it: the skipped-words block, and a
// damaged word map whose report stands alone after the CGI header.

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
  test::TempDir dir;
  ASSERT_TRUE(site.WriteBuilt(dir.path()));

  test::CgiResult r = test::RunGet(dir.path(), "kerv_query=apples");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, "Content-type: text/html; charset=utf-8\n\nError in wordmap: page number is invalid.");
}

// The skipped-words block opens the summary section; the results summary
// follows it.
TEST(SearchCgiTest, SkippedWordsBlockLeadsTheSummary) {
  FixtureSite site;
  site.settings.AllowExactPhrase = 1;
  site.commonWords = {"the", "of"};
  site.AddPage(Page("the fruit of paradise"));
  site.templateHtml = "<!--KERV_SHOW_SUMMARY-->";
  test::TempDir dir;
  ASSERT_TRUE(site.WriteTo(dir.path()));
  const std::string header = "Content-type: text/html; charset=utf-8\n\n";
  const std::string skipped = DefaultLanguageText(STR_SKIPPED_FOLLOWING_WORDS);
  struct Case {
    const char* query;
    std::string block;
  } cases[] = {
      {"kerv_query=the+of",
       "<div class=\"summary\">" + skipped + " \"<b>the</b>\", \"<b>of</b>\"<br />\n<br /></div>\n"},
      {"kerv_query=%22the+fruit%22+paradise",
       "<div class=\"summary\">" + skipped + " \"<b>the fruit</b>\"<br />\n" +
           DefaultLanguageText(STR_SKIPPED_PHRASE) + "<br />\n<br /></div>\n"},
  };
  for (const Case& c : cases) {
    test::CgiResult r = test::RunGet(dir.path(), c.query);
    std::string expected = header + c.block + "<div class=\"summary\">";
    EXPECT_EQ(r.out.substr(0, expected.size()), expected) << c.query;
  }
  // XML responses have no such block.
  test::CgiResult xml = test::RunGet(dir.path(), "kerv_query=the+of&kerv_xml=1");
  EXPECT_EQ(xml.out.find(skipped), std::string::npos);
}

}  // namespace
}  // namespace kerv::search_test
