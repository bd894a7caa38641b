// Whole searches over the fixture site (search_site.h): term kinds, scoring,
// phrases, limits, filters, the cut-off and both orders, checked as lists of
// (page, score).

#include <gtest/gtest.h>

#include <cmath>

#include "search_site.h"

namespace kerv::search_test {
namespace {

class SearchSiteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    site_ = new FixtureSite;
    DescribeSite(site_);
    dir_ = new test::TempDir;
    std::string error;
    ASSERT_TRUE(site_->WriteTo(dir_->path(), &error)) << error;
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete site_;
  }

  static Outcome Run(const Query& q) { return RunQuery(dir_->path(), q); }
  static Outcome Run(const std::string& text) {
    Query q;
    q.text = text;
    return Run(q);
  }

  static FixtureSite* site_;
  static test::TempDir* dir_;
};

FixtureSite* SearchSiteTest::site_ = nullptr;
test::TempDir* SearchSiteTest::dir_ = nullptr;

// Flags are 255 on this site, so the rank factor is 3 for one or two matched
// entries and 3^(t - 1) beyond.
TEST_F(SearchSiteTest, PlainTermWithBoost) {
  Outcome o = Run("apples");
  ASSERT_TRUE(o.searched) << o.printed;
  // Boost 25 turns weight 1 into trunc(2.5 + 0.5) = 3.
  EXPECT_EQ(Canonical(o.results), (PageScores{{kGreenApplesBoosted, 9},
                                               {kRedApplesGreenPears, 3},
                                               {kRedApplesRedCherries, 3},
                                               {kTheApplesOfTheOrchard, 3},
                                               {kApplesDashRed, 3}}));
  EXPECT_EQ(o.results[0], (std::pair<uint32_t, uint32_t>{kGreenApplesBoosted, 9}));
  EXPECT_EQ(o.totalMatches, 5u);
  EXPECT_EQ(o.allTermsMatches, 5u);
  EXPECT_FALSE(o.cutShort);
  EXPECT_FALSE(o.capped);
  EXPECT_EQ(o.matchedWords, (std::vector<std::string>{"APPLES"}));
  EXPECT_EQ(o.termHits, (std::vector<uint32_t>{5}));
  EXPECT_EQ(o.section9, "");
}

TEST_F(SearchSiteTest, TwoWordsAnyAndAll) {
  // maxScore is 3 (red twice plus apples, and the boosted page), so a page
  // with both words gets 3 more before the rank factor.
  PageScores both = {{kRedApplesRedCherries, 18}, {kRedApplesGreenPears, 15}, {kApplesDashRed, 15}};
  Outcome any = Run("red apples");
  ASSERT_TRUE(any.searched);
  PageScores expected = both;
  expected.push_back({kGreenApplesBoosted, 9});
  expected.push_back({kTheApplesOfTheOrchard, 3});
  EXPECT_EQ(Canonical(any.results), expected);
  EXPECT_EQ(any.results[0].first, kRedApplesRedCherries);
  EXPECT_EQ(any.totalMatches, 5u);
  EXPECT_EQ(any.allTermsMatches, 3u);

  Query all;
  all.text = "red apples";
  all.andMode = 1;
  Outcome o = Run(all);
  EXPECT_EQ(Canonical(o.results), both);
  EXPECT_EQ(o.totalMatches, 3u);
  EXPECT_EQ(o.allTermsMatches, 3u);
}

TEST_F(SearchSiteTest, MatchAllCountsOnlyTermsThatWereSearched) {
  // "the" is a common word: two terms remain required.
  Query q;
  q.text = "red the apples";
  q.andMode = 1;
  Outcome o = Run(q);
  EXPECT_EQ(Canonical(o.results), (PageScores{{kRedApplesRedCherries, 18},
                                               {kRedApplesGreenPears, 15},
                                               {kApplesDashRed, 15}}));
  EXPECT_EQ(o.section9,
            "<div class=\"summary\">" + std::string(DefaultLanguageText(STR_SKIPPED_FOLLOWING_WORDS)) +
                " \"<b>the</b>\"<br />\n<br /></div>\n");
}

TEST_F(SearchSiteTest, Phrases) {
  struct Case {
    const char* query;
    PageScores results;
  } cases[] = {
      // Word 0's weight plus the other words' weights; "apples — red" has
      // the words in the other order.
      {"\"red apples\"", {{kRedApplesRedCherries, 9}, {kRedApplesGreenPears, 6}}},
      // The comma is reserved punctuation and does not break the phrase;
      // the dash is a word of its own and does.
      {"\"apples red\"", {{kRedApplesRedCherries, 9}}},
      // "of" is a common word: not pre-checked, but it must be in place.
      {"\"fruit of paradise\"", {{kFruitOfParadise, 6}}},
      {"\"fruit and paradise\"", {{kFruitAndParadise, 15}}},
      {"\"paradise fruit\"", {{kFruitAndParadise, 12}}},
      // A word that is not in the dictionary: nothing, and nothing skipped.
      {"\"red bananas\"", {}},
  };
  for (const Case& c : cases) {
    Outcome o = Run(c.query);
    EXPECT_TRUE(o.searched) << c.query;
    EXPECT_EQ(Canonical(o.results), c.results) << c.query;
    EXPECT_FALSE(o.cutShort) << c.query;
    EXPECT_EQ(o.section9, "") << c.query;
  }
}

TEST_F(SearchSiteTest, PhraseWithCommonFirstWordIsSkippedWhole) {
  Outcome o = Run("\"the apples\"");
  EXPECT_TRUE(o.results.empty());
  EXPECT_EQ(o.section9, "<div class=\"summary\">" +
                            std::string(DefaultLanguageText(STR_SKIPPED_FOLLOWING_WORDS)) +
                            " \"<b>the apples</b>\"<br />\n" +
                            DefaultLanguageText(STR_SKIPPED_PHRASE) + "<br />\n<br /></div>\n");
}

TEST_F(SearchSiteTest, CommonWordsOnly) {
  Outcome o = Run("the of");
  EXPECT_EQ(o.totalMatches, 0u);
  EXPECT_EQ(o.section9, "<div class=\"summary\">" +
                            std::string(DefaultLanguageText(STR_SKIPPED_FOLLOWING_WORDS)) +
                            " \"<b>the</b>\", \"<b>of</b>\"<br />\n<br /></div>\n");
  // XML responses carry no skipped-words block.
  Query xml;
  xml.text = "the of";
  xml.tweak = [](SearchEngine& e) { e.request.xml = 1; };
  EXPECT_EQ(Run(xml).section9, "");
}

TEST_F(SearchSiteTest, ShortTermsAreSkippedWithTheirMinus) {
  Query q;
  q.text = "apples -ap -red";
  q.tweak = [](SearchEngine& e) { e.settingsStore.MinWordLen = 4; };
  Outcome o = Run(q);
  // "-ap" has three bytes with its '-': skipped; "-red" has four: excluded.
  EXPECT_EQ(Canonical(o.results), (PageScores{{kGreenApplesBoosted, 9}, {kTheApplesOfTheOrchard, 3}}));
  EXPECT_NE(o.section9.find("\"<b>-ap</b>\""), std::string::npos) << o.section9;

  Query escaped;
  escaped.text = "a<b apples";
  escaped.tweak = [](SearchEngine& e) { e.settingsStore.MinWordLen = 4; };
  EXPECT_NE(Run(escaped).section9.find("\"<b>a&#60;b</b>\""), std::string::npos);
}

TEST_F(SearchSiteTest, ExcludedWordsAndPhrases) {
  Outcome word = Run("apples -green");
  EXPECT_EQ(Canonical(word.results), (PageScores{{kRedApplesRedCherries, 3},
                                                  {kTheApplesOfTheOrchard, 3},
                                                  {kApplesDashRed, 3}}));
  EXPECT_EQ(word.totalMatches, 3u);

  Outcome phrase = Run("apples -\"red apples\"");
  EXPECT_EQ(Canonical(phrase.results), (PageScores{{kGreenApplesBoosted, 9},
                                                    {kTheApplesOfTheOrchard, 3},
                                                    {kApplesDashRed, 3}}));
}

TEST_F(SearchSiteTest, WildcardsSubstringsAndMatchLimits) {
  auto maxMatches = [](int32_t n) { return [n](SearchEngine& e) { e.settingsStore.MaxMatches = n; }; };
  Query all;
  all.text = "*port*";
  all.tweak = maxMatches(100);
  Outcome o = Run(all);
  // Three and four matched words; maxScore 4.
  EXPECT_EQ(Canonical(o.results), (PageScores{{kMorePortWords, 432}, {kPortWords, 99}}));
  EXPECT_FALSE(o.cutShort);
  EXPECT_EQ(o.matchedWords.size(), 7u);

  Query limited = all;
  limited.tweak = maxMatches(3);
  o = Run(limited);
  // port, report, portal; the fourth word stops the search.
  EXPECT_EQ(o.results, (PageScores{{kPortWords, 81}}));
  EXPECT_TRUE(o.cutShort);

  Query substring;
  substring.text = "PORT";
  substring.tweak = [](SearchEngine& e) {
    e.settingsStore.MaxMatches = 100;
    e.settingsStore.SearchAsSubstring = 1;
  };
  EXPECT_EQ(Canonical(Run(substring).results),
            (PageScores{{kMorePortWords, 432}, {kPortWords, 99}}));

  // A substring term passes over the common words it meets ("the", which
  // has no page list) and goes on to the others, without reporting a
  // skipped word.
  substring.text = "he";
  o = Run(substring);
  EXPECT_EQ(o.results, (PageScores{{kRedApplesRedCherries, 3}}));
  EXPECT_EQ(o.section9, "");
  substring.text = "th";
  o = Run(substring);
  EXPECT_TRUE(o.results.empty());
  EXPECT_EQ(o.section9, "");

  // Case is ignored by wildcards only when queries are lower-cased.
  Query upper;
  upper.text = "*PORT*";
  upper.tweak = [](SearchEngine& e) {
    e.settingsStore.MaxMatches = 100;
    e.settingsStore.ToLowerSearchWords = 0;
  };
  EXPECT_TRUE(Run(upper).results.empty());

  // MaxMatches 0: the first matching word of every term is one too many.
  Query none;
  none.text = "apples";
  none.tweak = maxMatches(0);
  o = Run(none);
  EXPECT_TRUE(o.results.empty());
  EXPECT_TRUE(o.cutShort);
  EXPECT_EQ(o.termHits, (std::vector<uint32_t>{0}));
}

// Each term after the first notes where it was found, for the snippets, up
// to MaxContextKeywords positions.
TEST_F(SearchSiteTest, ContextPositionsOfTheFirstTermsMatched) {
  auto positionsOf = [](const Outcome& o, uint32_t page) {
    for (std::size_t k = 0; k < o.results.size(); ++k) {
      if (o.results[k].first == page) return o.contextPositions[k];
    }
    return std::vector<uint64_t>{};
  };
  Query q;
  q.text = "red apples cherries";
  q.tweak = [](SearchEngine& e) { e.settingsStore.MaxContextKeywords = 3; };
  const std::vector<uint64_t> three = positionsOf(Run(q), kRedApplesRedCherries);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_LT(three[0], three[1]);
  EXPECT_LT(three[1], three[2]);
  q.tweak = [](SearchEngine& e) { e.settingsStore.MaxContextKeywords = 2; };
  EXPECT_EQ(positionsOf(Run(q), kRedApplesRedCherries),
            (std::vector<uint64_t>{three[0], three[1], 0}));
}

TEST_F(SearchSiteTest, AfterACutShortOnlyExclusionsRun) {
  // Three terms share six matches: two each. *port* stops after port and
  // report, "red" is not looked up, the exclusion still removes its pages.
  Query q;
  q.text = "*port* red -portal";
  q.tweak = [](SearchEngine& e) { e.settingsStore.MaxMatches = 6; };
  Outcome o = Run(q);
  EXPECT_TRUE(o.cutShort);
  EXPECT_TRUE(o.results.empty());
  EXPECT_EQ(o.termHits, (std::vector<uint32_t>{2, 0, 1}));

  // An exclusion that reaches only pages without a score leaves the others:
  // 2 + (2 - 1) x maxScore 2, times 3.
  q.text = "*port* red -sport";
  o = Run(q);
  EXPECT_EQ(o.results, (PageScores{{kPortWords, 12}}));
}

TEST_F(SearchSiteTest, PhraseSeekLimit) {
  Query q;
  q.text = "\"red apples\"";
  q.tweak = [](SearchEngine& e) { e.settingsStore.MaxContextSeeks = 0; };
  Outcome o = Run(q);
  EXPECT_TRUE(o.cutShort);
  EXPECT_TRUE(o.results.empty());
  q.tweak = [](SearchEngine& e) { e.settingsStore.MaxContextSeeks = 1; };
  o = Run(q);
  EXPECT_TRUE(o.cutShort);
  EXPECT_EQ(o.results, (PageScores{{kRedApplesGreenPears, 6}}));
  q.tweak = [](SearchEngine& e) { e.settingsStore.MaxSearchTime = -1; };
  EXPECT_TRUE(Run(q).results.empty());
}

TEST_F(SearchSiteTest, MetaFieldCriteria) {
  struct Case {
    int field;
    const char* value;
    std::vector<uint32_t> pages;
  } cases[] = {
      {kAuthor, "ANN LEE", {kItemAnn, kItemAnnLower}},
      {kAuthor, "Ann", {}},
      {kKeywords, "RED", {kItemAnn, kItemNoAuthor}},
      {kKeywords, "fruit", {kItemAnn, kItemAnnLower}},
      {kYearBelow, "2005", {kItemAnn}},
      {kYearAtMost, "2005", {kItemAnn, kItemAnnLower}},
      {kYearAbove, "2005", {kItemNoAuthor}},
      {kYearAtLeast, "2005", {kItemAnnLower, kItemNoAuthor}},
      {kYearEqual, "2005", {kItemAnnLower}},
      {kYearEqual, "x", {}},
      {kPrice, "10", {kItemAnn, kItemBob}},
      {kPrice, "10.01", {kItemAnn, kItemAnnLower, kItemBob}},
      {kColour, "1", {kItemAnn, kItemBob}},
      {kColour, "-1", {kItemAnn, kItemAnnLower, kItemBob, kItemNoAuthor}},
      {kColour, "", {kItemAnn, kItemAnnLower, kItemBob, kItemNoAuthor}},
  };
  for (const Case& c : cases) {
    Query q;
    q.text = "item";
    q.meta = {{c.field, c.value}};
    Outcome o = Run(q);
    std::vector<uint32_t> pages;
    for (const auto& [page, score] : Canonical(o.results)) {
      pages.push_back(page);
      EXPECT_EQ(score, 3u);
    }
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, c.pages) << "field " << c.field << " = " << c.value;
    EXPECT_EQ(o.totalMatches, c.pages.size());
  }
  // With MetaMoneyShowDec 0 a money value is a whole number, not cents:
  // "1000" reaches the pages of prices 999 and 1000 only.
  Query whole;
  whole.text = "item";
  whole.meta = {{kPrice, "1000"}};
  whole.tweak = [](SearchEngine& e) { e.settingsStore.MetaMoneyShowDec = 0; };
  EXPECT_EQ(Canonical(Run(whole).results), (PageScores{{kItemAnn, 3}, {kItemBob, 3}}));
  struct MultiCase {
    std::vector<uint8_t> options;
    std::vector<uint32_t> pages;
  } multi[] = {
      {{2}, {kItemAnn, kItemNoAuthor}},
      {{1, 0}, {kItemAnn, kItemAnnLower}},
      {{200}, {}},  // a requested index of 128 or more never matches
      {{1, 0xFF}, {kItemAnn, kItemAnnLower, kItemBob, kItemNoAuthor}},  // any value
  };
  for (const MultiCase& c : multi) {
    Query q;
    q.text = "item";
    q.multi = {{kSizes, c.options}};
    std::vector<uint32_t> pages;
    for (const auto& [page, score] : Run(q).results) pages.push_back(page);
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, c.pages) << int(c.options[0]);
  }
}

TEST_F(SearchSiteTest, SearchOnMetaFieldsAlone) {
  Query q;
  q.text = "";
  q.meta = {{kColour, "1"}};
  Outcome o = Run(q);
  ASSERT_TRUE(o.searched);
  // Every one of the ten fields passed: score 10, ten "terms", no flags.
  uint32_t score = static_cast<uint32_t>(
      10.0 * static_cast<double>(static_cast<float>(std::pow(static_cast<double>(1.3f), 9.0))) +
      0.5);
  EXPECT_EQ(Canonical(o.results), (PageScores{{kItemAnn, score}, {kItemBob, score}}));
  EXPECT_EQ(o.totalMatches, 2u);
}

TEST_F(SearchSiteTest, Categories) {
  Query one;
  one.text = "apples";
  one.cats = {0};
  one.tweak = [](SearchEngine& e) { e.choices.displayCatSummary = 1; };
  Outcome o = Run(one);
  EXPECT_EQ(Canonical(o.results), (PageScores{{kRedApplesGreenPears, 3}, {kRedApplesRedCherries, 3}}));
  EXPECT_EQ(o.displayCatSummary, 0);  // one category: no summary
  EXPECT_TRUE(o.categoryCounts.empty());

  Query two = one;
  two.cats = {1, 2};
  o = Run(two);
  EXPECT_EQ(Canonical(o.results), (PageScores{{kGreenApplesBoosted, 9},
                                               {kRedApplesRedCherries, 3},
                                               {kTheApplesOfTheOrchard, 3}}));
  EXPECT_EQ(o.categoryCounts, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_TRUE(o.anyCategoryCounted);

  Query all = one;
  all.cats = {-1};
  o = Run(all);
  EXPECT_EQ(o.totalMatches, 5u);
  EXPECT_EQ(o.categoryCounts, (std::vector<uint32_t>{2, 1, 2}));
}

TEST_F(SearchSiteTest, CutOffToAboutAThousand) {
  Outcome o = Run("bulk");
  ASSERT_TRUE(o.searched);
  EXPECT_EQ(o.totalMatches, kBulkPages);
  // Six pages per weight: 167 weights (250 down to 84) reach 1,002 pages.
  EXPECT_EQ(o.resultSlots, 1002u);
  EXPECT_EQ(o.resultCount, 1002u);
  EXPECT_TRUE(o.capped);
  EXPECT_EQ(o.results.front().second, 750u);
  EXPECT_EQ(o.results.back().second, 84u * 3);
  for (std::size_t k = 1; k < o.results.size(); ++k) {
    ASSERT_GE(o.results[k - 1].second, o.results[k].second);
  }
}

TEST_F(SearchSiteTest, ByDate) {
  Query q;
  q.text = "apples";
  q.sortOrder = 1;
  Outcome o = Run(q);
  EXPECT_EQ(o.results, (PageScores{{kApplesDashRed, 3},
                                   {kRedApplesRedCherries, 3},
                                   {kGreenApplesBoosted, 9},
                                   {kRedApplesGreenPears, 3},
                                   {kTheApplesOfTheOrchard, 3}}));
  // Without dates on the site the order is by score.
  q.tweak = [](SearchEngine& e) { e.settingsStore.UseDateTime = 0; };
  o = Run(q);
  EXPECT_EQ(o.results.front(), (std::pair<uint32_t, uint32_t>{kGreenApplesBoosted, 9}));
}

// Every figure of two outcomes of the same query.
void ExpectSameOutcome(const Outcome& a, const Outcome& b, const std::string& what) {
  EXPECT_EQ(a.searched, b.searched) << what;
  EXPECT_EQ(a.results, b.results) << what;
  EXPECT_EQ(a.contextPositions, b.contextPositions) << what;
  EXPECT_EQ(a.totalMatches, b.totalMatches) << what;
  EXPECT_EQ(a.allTermsMatches, b.allTermsMatches) << what;
  EXPECT_EQ(a.resultSlots, b.resultSlots) << what;
  EXPECT_EQ(a.cutShort, b.cutShort) << what;
  EXPECT_EQ(a.capped, b.capped) << what;
  EXPECT_EQ(a.categoryCounts, b.categoryCounts) << what;
  EXPECT_EQ(a.anyCategoryCounted, b.anyCategoryCounted) << what;
  EXPECT_EQ(a.matchedWords, b.matchedWords) << what;
  EXPECT_EQ(a.termHits, b.termHits) << what;
  EXPECT_EQ(a.printed, b.printed) << what;
  EXPECT_EQ(a.section9, b.section9) << what;
}

// Runs each query as it is and with every list put into accumulators, and
// expects the same outcome. Returns the outcomes as they are.
std::vector<Outcome> CompareWithAccumulators(const std::string& dir, const std::vector<Query>& queries) {
  std::vector<Outcome> outcomes;
  for (const Query& q : queries) {
    Query accumulated = q;
    accumulated.tweak = [&q](SearchEngine& e) {
      if (q.tweak) q.tweak(e);
      e.search.accumulateEveryList = true;
    };
    const Outcome a = RunQuery(dir, q);
    const Outcome b = RunQuery(dir, accumulated);
    const std::string what = q.text + " and " + std::to_string(q.andMode) + " sort " +
                             std::to_string(q.sortOrder) + " cats " + std::to_string(q.cats.size());
    ExpectSameOutcome(a, b, what);
    EXPECT_EQ(b.listsInPlace, 0u) << what;
    outcomes.push_back(a);
  }
  return outcomes;
}

// Each text in any mode, in all mode and in date order.
std::vector<Query> EveryMode(std::initializer_list<const char*> texts) {
  std::vector<Query> queries;
  for (const char* text : texts) {
    Query q;
    q.text = text;
    queries.push_back(q);
    q.andMode = 1;
    queries.push_back(q);
    q.sortOrder = 1;
    queries.push_back(q);
    q.andMode = 0;
    queries.push_back(q);
  }
  return queries;
}

// A search whose scores come from page lists that each hold a page once
// reads them in place instead of filling accumulators; every figure of the
// outcome is as with them.
TEST_F(SearchSiteTest, ListsInPlaceAsWithAccumulators) {
  std::vector<Query> queries =
      EveryMode({"apples", "red", "bulk", "the apples", "apples -red", "red -apples", "appl*", "port*",
                 "apples pears", "\"red apples\"", "zebra", "paradise fruit", "item", "red apples",
                 "apples red green", "red red", "the apples -red", "the apples the", "bulk apples",
                 "apples bulk", "apples zebra", "zebra apples", "red \"red apples\"", "port* red"});
  for (std::vector<int32_t> cats : {std::vector<int32_t>{0}, std::vector<int32_t>{1, 2}}) {
    for (const char* text : {"apples", "red apples"}) {
      for (int32_t andMode : {0, 1}) {
        Query q;
        q.text = text;
        q.andMode = andMode;
        q.cats = cats;
        q.tweak = [](SearchEngine& e) { e.choices.displayCatSummary = 1; };
        queries.push_back(q);
      }
    }
  }
  Query meta;
  meta.text = "item";
  meta.meta = {{kColour, "1"}};
  queries.push_back(meta);
  meta.text = "item red";
  queries.push_back(meta);
  Query cut;
  cut.text = "bulk";
  cut.tweak = [](SearchEngine& e) { e.settingsStore.MaxSearchTime = 0; };
  queries.push_back(cut);
  cut.text = "bulk apples";
  queries.push_back(cut);
  CompareWithAccumulators(dir_->path(), queries);
}

// A site of many pages sharing words of very different list lengths, with
// boosts (one too small to leave a weight), dates and categories, so that
// two and three lists merge over more than the 1000 results kept.
void DescribeWideSite(FixtureSite* site) {
  SettingsInput& s = site->settings;
  s.AllowExactPhrase = 1;
  s.MaxContextKeywords = 3;
  s.UseCats = 1;
  s.catNames = {"One", "Two", "Three"};
  s.UseDateTime = 1;
  site->commonWords = {"the"};
  for (uint32_t k = 0; k < 1300; ++k) {
    std::string alpha;
    for (uint32_t n = 0; n <= k % 7; ++n) alpha += "alpha ";
    std::string beta;
    if (k % 10 != 9) {
      for (uint32_t n = 0; n <= k % 5; ++n) beta += "beta ";
    }
    std::string body = k % 4 == 0 ? beta + "the " + alpha : alpha + beta;
    if (k % 3 == 0) body += "gamma ";
    if (k % 200 == 7) body = "delta " + body + "delta";
    if (k >= 1250) body += " zeta";
    std::vector<int32_t> cats = {static_cast<int32_t>(k % 3)};
    if (k % 5 == 0) cats.push_back((static_cast<int32_t>(k) + 1) % 3);
    const uint8_t boost = k % 13 == 0 ? 25 : k % 17 == 0 ? 3 : 0;
    site->AddPage(Page(body, cats, boost, static_cast<int32_t>(1000 + (k * 37) % 5000)));
  }
}

TEST(ListsInPlaceTest, ManyPagesAsWithAccumulators) {
  FixtureSite site;
  DescribeWideSite(&site);
  test::TempDir dir;
  std::string error;
  ASSERT_TRUE(site.WriteTo(dir.path(), &error)) << error;
  std::vector<Query> queries = EveryMode(
      {"alpha", "alpha beta", "beta alpha", "alpha beta gamma", "gamma beta alpha", "alpha delta",
       "delta alpha", "delta zeta", "alpha nosuchword", "nosuchword alpha", "alpha alpha",
       "alph* beta", "alpha the beta", "alpha -gamma", "alpha beta -delta", "-delta alpha beta",
       "\"alpha beta\" gamma", "gamma \"beta the alpha\"", "the alpha -gamma", "zeta alpha beta gamma"});
  for (std::vector<int32_t> cats : {std::vector<int32_t>{1}, std::vector<int32_t>{0, 2}}) {
    for (int32_t order : {0, 1}) {
      Query q;
      q.text = "alpha beta gamma";
      q.andMode = 1;
      q.sortOrder = order;
      q.cats = cats;
      q.tweak = [](SearchEngine& e) { e.choices.displayCatSummary = 1; };
      queries.push_back(q);
    }
  }
  Query cut;
  cut.text = "alpha beta";
  cut.andMode = 1;
  cut.tweak = [](SearchEngine& e) { e.settingsStore.MaxSearchTime = 0; };
  queries.push_back(cut);
  const std::vector<Outcome> outcomes = CompareWithAccumulators(dir.path(), queries);

  // The plain words are read in place, beyond the cut-off; exclusions and
  // phrases fill accumulators.
  auto outcomeOf = [&](const char* text, int32_t andMode) -> const Outcome& {
    for (std::size_t k = 0; k < queries.size(); ++k) {
      if (queries[k].text == text && queries[k].andMode == andMode && queries[k].sortOrder == 0) {
        return outcomes[k];
      }
    }
    ADD_FAILURE() << text;
    return outcomes.front();
  };
  const Outcome& two = outcomeOf("alpha beta", 1);
  EXPECT_EQ(two.listsInPlace, 2u);
  EXPECT_EQ(two.accumulators, 0u);
  EXPECT_TRUE(two.capped);
  EXPECT_GT(two.totalMatches, 1000u);
  EXPECT_EQ(outcomeOf("alpha beta gamma", 1).listsInPlace, 3u);
  EXPECT_EQ(outcomeOf("alpha delta", 1).listsInPlace, 2u);
  for (const char* text : {"alpha -gamma", "\"alpha beta\" gamma", "-delta alpha beta"}) {
    EXPECT_EQ(outcomeOf(text, 1).listsInPlace, 0u) << text;
    EXPECT_GT(outcomeOf(text, 1).accumulators, 0u) << text;
  }
}

}  // namespace
}  // namespace kerv::search_test
