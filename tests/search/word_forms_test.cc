// Stemmed sites: terms and phrase words are looked up by their stems, and
// every matched word brings its spellings into the matched-words list.

#include <gtest/gtest.h>

#include "search_site.h"

namespace kerv::search_test {
namespace {

TEST(WordFormsTest, StemsVariantsAndPhraseWords) {
  FixtureSite site;
  site.settings.UseStemming = 1;
  site.settings.StemmingAlgo = 2;  // english
  site.settings.AllowExactPhrase = 1;
  site.settings.Highlighting = 1;
  site.AddPage(Page("running shoes"));
  site.AddPage(Page("runs and shoe"));
  site.AddPage(Page("Running"));
  test::TempDir dir;
  ASSERT_TRUE(site.WriteTo(dir.path()));

  Query plain;
  plain.text = "running";
  Outcome o = RunQuery(dir.path(), plain);
  EXPECT_EQ(Canonical(o.results), (PageScores{{0, 3}, {1, 3}, {2, 3}}));
  // The base word once, then each spelling not listed yet.
  EXPECT_EQ(o.matchedWords, (std::vector<std::string>{"RUN", "RUNNING", "RUNS"}));

  Query twice;
  twice.text = "runs running";
  EXPECT_EQ(RunQuery(dir.path(), twice).matchedWords,
            (std::vector<std::string>{"RUN", "RUNNING", "RUNS", "RUN"}));

  Query phrase;
  phrase.text = "\"running shoes\"";
  o = RunQuery(dir.path(), phrase);
  EXPECT_EQ(o.results, (PageScores{{0, 6}}));
  EXPECT_TRUE(o.matchedWords.empty());  // phrases add their words from context
}

}  // namespace
}  // namespace kerv::search_test
