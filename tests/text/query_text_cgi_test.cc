// The query text steps inside the built search.cgi, on fixture sites: what
// "<!--KERV_SHOW_QUERY-->" shows, stemmed terms reaching the lookup, and the
// stemmer's failure reports, compared byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "support/cgi_runner.h"
#include "support/fixture_site.h"

namespace kerv {
namespace {

using test::CgiResult;
using test::RunGet;

constexpr char kHtmlHeader[] = "Content-type: text/html; charset=utf-8\n\n";

FixtureSite FruitSite() {
  FixtureSite site;
  site.settings.Version = "5.0";
  site.AddPage({.url = "a.html", .title = "Shoes", .body = "Running shoes for runners."});
  return site;
}

TEST(QueryTextCgi, ShowsTheNormalisedQueryEscaped) {
  FixtureSite site = FruitSite();
  site.settings.ToLowerSearchWords = 0;
  site.templateHtml = "[<!--KERV_SHOW_QUERY-->]\n";
  test::TempDir dir;
  ASSERT_TRUE(site.WriteTo(dir.path()));
  // k++ and j# -beta e-mail <b>
  CgiResult r = RunGet(dir.path(), "kerv_query=k%2B%2B+and+j%23+-beta+e-mail+%3Cb%3E");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, std::string(kHtmlHeader) + "[k++ and j# -beta e mail &#60;b&#62;]\n");
}

TEST(QueryTextCgi, LowerCasesUtf8QueriesWithTheUnicodeTable) {
  FixtureSite site = FruitSite();
  site.settings.UseUTF8 = 1;
  site.templateHtml = "[<!--KERV_SHOW_QUERY-->]\n";
  test::TempDir dir;
  ASSERT_TRUE(site.WriteTo(dir.path()));
  // ÉCOLE, the Kelvin sign and U+023A
  CgiResult r = RunGet(dir.path(), "kerv_query=%C3%89COLE+%E2%84%AA+%C8%BA");
  EXPECT_EQ(r.out, std::string(kHtmlHeader) + "[\xC3\xA9" "cole k \xE2\xB1\xA5]\n");
}

TEST(QueryTextCgi, LooksUpStemmedTerms) {
  // "Running" becomes "running", then its stem "run": a common word of the
  // site, so the skipped-words block names the stem.
  FixtureSite site = FruitSite();
  site.settings.UseStemming = 1;
  site.settings.StemmingAlgo = 2;
  site.commonWords = {"run"};
  site.templateHtml = "<!--KERV_SHOW_SUMMARY-->\n";
  test::TempDir dir;
  ASSERT_TRUE(site.WriteTo(dir.path()));
  CgiResult r = RunGet(dir.path(), "kerv_query=Running");
  EXPECT_EQ(r.exitStatus, 0);
  const std::string block = std::string("<div class=\"summary\">") +
                            DefaultLanguageText(STR_SKIPPED_FOLLOWING_WORDS) +
                            " \"<b>run</b>\"<br />\n<br /></div>\n";
  EXPECT_EQ(r.out.substr(0, std::string(kHtmlHeader).size() + block.size()),
            std::string(kHtmlHeader) + block);
}

TEST(QueryTextCgi, ReportsAStemmerThatCannotBeMade) {
  // Turkish exists only for UTF-8 sites.
  FixtureSite site = FruitSite();
  site.settings.UseStemming = 1;
  site.settings.StemmingAlgo = 15;
  site.templateHtml = "[<!--KERV_SHOW_QUERY-->]\n";
  test::TempDir dir;
  ASSERT_TRUE(site.WriteTo(dir.path()));
  CgiResult r = RunGet(dir.path(), "kerv_query=kitaplar");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, std::string(kHtmlHeader) + "Failed to initialize stemmer.<br />\n");

  r = RunGet(dir.path(), "kerv_query=kitaplar&kerv_xml=1");
  const std::string tail = "<kerv-error>Failed to initialize stemmer.<br />\n</kerv-error>\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  EXPECT_EQ(r.out.find("</rss>"), std::string::npos);
}

TEST(QueryTextCgi, ChecksTheAlgorithmOnlyWhenStemming) {
  FixtureSite site = FruitSite();
  site.settings.UseStemming = 1;
  site.settings.StemmingAlgo = 16;
  site.templateHtml = "[<!--KERV_SHOW_QUERY-->]\n";
  test::TempDir dir;
  ASSERT_TRUE(site.WriteTo(dir.path()));
  CgiResult r = RunGet(dir.path(), "kerv_query=shoes");
  EXPECT_EQ(r.out, std::string(kHtmlHeader) +
                       "Invalid stemming algorithm specified in settings file.<br />\n");

  site.settings.UseStemming = 0;
  ASSERT_TRUE(site.WriteTo(dir.path()));
  r = RunGet(dir.path(), "kerv_query=shoes");
  EXPECT_EQ(r.out, std::string(kHtmlHeader) + "[shoes]\n");
}

}  // namespace
}  // namespace kerv
