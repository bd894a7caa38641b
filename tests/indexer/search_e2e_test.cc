// Searches through the built search.cgi on a small site indexed by the
// indexer: every kind of search finds what the pages say, and the snippets
// rebuilt from the page text read like the pages.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "indexer_config.h"
#include "indexer_run.h"
#include "support/cgi_runner.h"

namespace kerv {
namespace {

using test::RunGet;

// The site is indexed once for the whole suite, and the tests then only search the result. The
// page texts, the configuration lines and the expected results depend on each other: changing a
// word, a meta value or the order of the lines can change what several tests should find.
class IndexedSite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = new test::TempDir();
    tmp_->Write("site/a.html",
                "<html><head><title>Pruning apple trees</title>"
                "<meta name=\"season\" content=\"Winter\"><meta name=\"difficulty\" content=\"3\">"
                "<meta name=\"date\" content=\"2024-01-10\"></head><body><p>Prune in winter, "
                "when the tree is dormant (November to March): cut back to an outward-facing "
                "bud.</p></body></html>");
    tmp_->Write("site/b.html",
                "<html><head><title>Summer pruning</title>"
                "<meta name=\"season\" content=\"Summer\"><meta name=\"difficulty\" content=\"2\">"
                "<meta name=\"date\" content=\"2024-07-10\"></head><body><p>Plums are pruned in "
                "summer; cherries too.</p></body></html>");
    tmp_->Write("site/recipes/c.html",
                "<html><head><title>Apple chutney</title>"
                "<meta name=\"season\" content=\"Autumn\"><meta name=\"difficulty\" content=\"1\">"
                "<meta name=\"date\" content=\"2023-10-01\"></head><body><p>Cooking apples, "
                "onions and sultanas.</p></body></html>");
    IndexerConfig config;
    // The pages and the index go into sibling folders, so the indexer's output never lands among
    // the pages it reads.
    config.siteDir = tmp_->File("site");
    config.outputDir = tmp_->File("data");
    config.quiet = true;
    std::string error;
    // Order matters here, because queries choose by position counted from 0. kerv_cat[]=1 means
    // Recipes, the second category line, and season=3 means Winter, the fourth value in the list.
    const std::pair<const char*, const char*> lines[] = {
             {"language", "english"},
             {"category", "Guides | a.html b.html"},
             {"category", "Recipes | recipes/*"},
             {"meta_field", "season | dropdown | Season | Season | = | Spring, Summer, Autumn, Winter"},
             {"meta_field", "difficulty | numeric | Difficulty | Difficulty at most | <="},
             {"form", "none"},
             {"timing", "0"}};
    for (const auto& [key, value] : lines) {
      ASSERT_TRUE(ApplyConfigValue(key, value, "", &config, &error)) << error;
    }
    std::FILE* devnull = std::fopen("/dev/null", "w");
    RunSummary summary;
    // The index must be complete before any test runs, since each search reads the data folder
    // written here.
    ASSERT_EQ(RunIndexer(config, devnull, devnull, &summary), 0);
    std::fclose(devnull);
  }
  static void TearDownTestSuite() {
    delete tmp_;
    tmp_ = nullptr;
  }

  // The result titles of a search, in result order.
  static std::vector<std::string> Titles(const std::string& page) {
    // What is collected is the address in each title link, not its text: a link to /b.html yields
    // "/b.html". A page without results yields an empty vector.
    std::vector<std::string> titles;
    const std::string open = "<div class=\"result_title\"><a href=\"";
    for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
      const std::size_t start = at + open.size();
      // If the closing quote were absent, find would give npos and substr would stop at the end of
      // the page.
      titles.push_back(page.substr(start, page.find('"', start) - start));
    }
    return titles;
  }
  // The query goes in as a raw query string, so callers encode it themselves: %22 for a quote, +
  // for a space, %5B%5D for []. A failed exit status marks the test as failed but still returns
  // the output.
  static std::string Search(const std::string& query) {
    test::CgiResult r = RunGet(tmp_->File("data"), query);
    EXPECT_EQ(r.exitStatus, 0);
    return r.out;
  }

  static test::TempDir* tmp_;
};

test::TempDir* IndexedSite::tmp_ = nullptr;

// Several cases rely on a page that must be left out. "apple" is also in the title of a.html,
// which the category excludes, and "pruning" with difficulty=2 drops a.html because its 3 is above
// the limit.
TEST_F(IndexedSite, EveryKindOfSearchFindsItsPages) {
  struct Case {
    const char* query;
    std::vector<std::string> urls;
  } cases[] = {
      {"kerv_query=chutney", {"/recipes/c.html"}},                        // a plain word
      {"kerv_query=Onions", {"/recipes/c.html"}},                         // any case
      // stemmed: prune; both titles hold it, and b.html says less else
      {"kerv_query=pruned", {"/b.html", "/a.html"}},
      {"kerv_query=%22outward-facing+bud%22", {"/a.html"}},               // a phrase
      {"kerv_query=%22facing+outward%22", {}},                            // words out of order
      {"kerv_query=chut*", {"/recipes/c.html"}},                          // a wildcard
      {"kerv_query=apple&kerv_cat%5B%5D=1", {"/recipes/c.html"}},         // a category
      {"kerv_query=pruning&difficulty=2", {"/b.html"}},                   // a numeric field
      {"kerv_query=pruning&season=3", {"/a.html"}},                       // a drop-down field
      {"kerv_query=pruning+plums", {"/b.html"}},                          // all words
      {"kerv_query=pruning+plums&kerv_and=0", {"/b.html", "/a.html"}},    // any word
  };
  // Comparing whole vectors checks the ranking too, and an extra page fails as much as a missing
  // one.
  for (const Case& c : cases) EXPECT_EQ(Titles(Search(c.query)), c.urls) << c.query;
}

TEST_F(IndexedSite, SnippetsReadLikeThePage) {
  // The snippet opens at the matched word itself, so the words before "dormant" in the sentence
  // are not in it.
  EXPECT_NE(Search("kerv_query=dormant")
                .find("<div class=\"context\">\n <b>...</b> <span class=\"highlight\">dormant</span> "
                      "(November to March): cut back to an outward-facing bud. <b>...</b></div>"),
            std::string::npos);
  // A phrase gets one highlight around both words, with the full stop outside it.
  EXPECT_NE(Search("kerv_query=%22outward-facing+bud%22")
                .find("cut back to an <span class=\"highlight\">outward-facing bud</span>. "),
            std::string::npos);
  // The page's own spelling, not the stem, and its punctuation.
  EXPECT_NE(Search("kerv_query=onion")
                .find(" <b>...</b> Cooking apples, <span class=\"highlight\">onions</span> and "
                      "sultanas. <b>...</b>"),
            std::string::npos);
}

TEST_F(IndexedSite, AMisspelledWordGetsASuggestion) {
  // No page contains "chutny"; the suggestion comes from "chutney" in c.html. The expected text
  // stops at &amp; so the link's other parameters are left unchecked.
  EXPECT_NE(Search("kerv_query=chutny")
                .find("Did you mean: <a href=\"search.cgi?kerv_query=chutney&amp;"),
            std::string::npos);
}

}  // namespace
}  // namespace kerv
