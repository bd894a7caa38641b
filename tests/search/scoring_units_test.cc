// Unit tables for the pieces of the search that need no index: pattern
// matching, the score formulas, bucketing and the request number readers.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine.h"
#include "search/final_score.h"
#include "search/meta_criteria.h"
#include "search/score_entry.h"
#include "search/select_results.h"
#include "search/sort_results.h"
#include "search/wildcard_match.h"

namespace kerv {
namespace {

TEST(WildcardMatchTest, Table) {
  struct Case {
    const char* word;
    const char* pattern;
    bool caseSensitive;
    bool match;
  } cases[] = {
      {"abc", "a*c", true, true},   {"ac", "a*c", true, true},
      {"abd", "a*c", true, false},  {"ab", "?b", true, true},
      {"b", "?b", true, false},     {"xxx", "*x", true, true},
      {"", "*", true, true},        {"", "?", true, false},
      {"abc", "abc", true, true},   {"abc", "ab", true, false},
      {"ab", "abc", true, false},   {"abcbc", "a*bc", true, true},
      {"mississippi", "m*iss*pi", true, true}, {"mississippi", "m*iss*px", true, false},
      {"ABC", "a*c", true, false},  {"ABC", "a*c", false, true},
      {"abc", "A?C", false, true},  {"a*c", "a*c", true, true},
      {"aaaa", "**a**a", true, true}, {"report", "*port*", true, true},
      // Only ASCII letters fold: bytes above 127 always compare exactly.
      {"\xc3\x89", "\xc3\xa9", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.word, c.pattern, c.caseSensitive), c.match)
        << c.word << " ~ " << c.pattern;
  }
}

TEST(WildcardMatchTest, LongRunsStayLinearEnough) {
  std::string word(5000, 'a');
  std::string pattern = std::string(50, '*') + "a*b";
  EXPECT_FALSE(WildcardMatch(word.c_str(), pattern.c_str(), true));
  word.back() = 'b';
  EXPECT_TRUE(WildcardMatch(word.c_str(), pattern.c_str(), true));
}

PageHit Hit(uint32_t score, uint8_t flags, uint32_t termsMatched) {
  PageHit h{};
  h.score = score;
  h.flags = flags;
  h.termsMatched = termsMatched;
  return h;
}

TEST(FinalScoreTest, WorkedExamplesAndSteps) {
  auto engine = std::make_unique<SearchEngine>();
  float p = ProximityFactor(*engine);
  EXPECT_EQ(p, 1.7f);
  EXPECT_EQ(FinalScore(Hit(100, 255, 1), p), 300u);
  EXPECT_EQ(FinalScore(Hit(100, 255, 3), p), 900u);
  // No location shared: the factor is 1.3 (single precision) per extra term.
  EXPECT_EQ(FinalScore(Hit(100, 0, 1), p), 130u);
  EXPECT_EQ(FinalScore(Hit(100, 0, 2), p), 130u);  // 100 x 1.29999995 + 0.5
  EXPECT_EQ(FinalScore(Hit(1000, 0, 3), p), 1690u);
  // Beyond ten terms: f^10 by squaring in single precision, plus t - 10.
  float f = 3.0f;
  float f10 = (f * f) * (f * f) * (f * f) * (f * f) * (f * f);
  EXPECT_EQ(FinalScore(Hit(2, 255, 12), p),
            static_cast<uint32_t>(2.0 * static_cast<double>(f10 + 2.0f) + 0.5));
  EXPECT_EQ(FinalScore(Hit(0, 255, 12), p), 0u);
  // A product beyond 32 bits is held at the largest score.
  EXPECT_EQ(FinalScore(Hit(4000000000u, 255, 5), p), UINT32_MAX);

  // A negative weight lowers the factor like a positive one raises it.
  engine->settingsStore.WeightProximity = -5;
  EXPECT_EQ(ProximityFactor(*engine), static_cast<float>(-0.5 + static_cast<double>(1.7f)));

  engine->settingsStore.WeightProximity = 13;
  EXPECT_EQ(ProximityFactor(*engine), static_cast<float>(1.3 + static_cast<double>(1.7f)));
  EXPECT_EQ(FinalScore(Hit(100, 255, 1), ProximityFactor(*engine)), 430u);
}

TEST(ScoreEntryTest, BoostRounding) {
  struct Case {
    uint8_t weight, boost;
    uint16_t gain;
  } cases[] = {{7, 25, 18}, {1, 1, 0}, {7, 0, 7}, {7, 10, 7}, {255, 255, 6503}, {3, 5, 2}, {1, 5, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(BoostedWeight(c.weight, c.boost), c.gain) << int(c.weight) << " x " << int(c.boost);
  }
}

TEST(SelectResultsTest, BucketsOfTheKeyRange) {
  EXPECT_EQ(BucketWidth(0, 9999), 1u);
  EXPECT_EQ(BucketWidth(0, 10000), 1u);
  EXPECT_EQ(BucketWidth(0, 25000), 3u);
  EXPECT_EQ(BucketWidth(100, 100), 1u);
  EXPECT_EQ(KeyBucket(57, 0, 1), 57u);
  EXPECT_EQ(KeyBucket(12000, 0, 1), 9999u);  // above the top: the top bucket
  EXPECT_EQ(KeyBucket(15, 0, 10), 2u);       // ceil(1.5)
  EXPECT_EQ(KeyBucket(20, 0, 10), 2u);
  EXPECT_EQ(KeyBucket(5, 10, 1), 9999u);     // below the minimum wraps high
  EXPECT_EQ(KeyBucket(UINT32_MAX, 0, BucketWidth(0, UINT32_MAX)), 9999u);
}

TEST(MetaCriteriaTest, RequestNumbers) {
  EXPECT_EQ(ReadSignedNumber("-1"), -1);
  EXPECT_EQ(ReadSignedNumber(" 42x"), 42);
  EXPECT_EQ(ReadSignedNumber("x"), 0);
  EXPECT_EQ(ReadSignedNumber("99999999999999"), 9999999999999);  // stops growing past 2^40
  EXPECT_EQ(ReadSignedNumber("-99999999999999"), -9999999999999);
  EXPECT_EQ(ReadUnsignedNumber("12"), 12u);
  EXPECT_EQ(ReadUnsignedNumber("abc"), 0u);
  EXPECT_EQ(ReadUnsignedNumber("99999999999"), UINT32_MAX);
  EXPECT_EQ(ReadUnsignedNumber("-5"), 0u - 5u);
  EXPECT_EQ(ReadUnsignedNumber("-99999999999"), UINT32_MAX);  // held, not negated
  EXPECT_EQ(ReadMoneyCents("12.34"), 1234u);
  EXPECT_EQ(ReadMoneyCents("10"), 1000u);
  EXPECT_EQ(ReadMoneyCents("abc"), 0u);
  EXPECT_EQ(ReadMoneyCents("-3"), 0u);
  EXPECT_EQ(ReadMoneyCents("1e9"), 100u);  // no exponent form: reads "1"
  EXPECT_EQ(ReadMoneyCents("1.2.3"), 120u);  // the second point ends the number
  EXPECT_EQ(ReadMoneyCents("99999999999"), UINT32_MAX);
}

TEST(SortResultsTest, ByScoreDescendingOnEveryShape) {
  auto engine = std::make_unique<SearchEngine>();
  // Sizes around the insertion-sort threshold and larger, with many ties.
  for (uint32_t n : {0u, 1u, 2u, 6u, 7u, 13u, 100u, 5000u}) {
    for (uint32_t spread : {1u, 3u, 1000u}) {
      std::vector<SearchResult> r(n);
      uint32_t x = 12345;
      for (uint32_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        r[i] = SearchResult{};
        r[i].pageIndex = i;
        r[i].score = (x >> 8) % spread;
      }
      SortResults(*engine, r.data(), n, ResultOrder::kByScore);
      for (uint32_t i = 1; i < n; ++i) ASSERT_GE(r[i - 1].score, r[i].score) << n << "/" << spread;
    }
  }
  // Already sorted and reversed inputs.
  std::vector<SearchResult> r(3000);
  for (uint32_t i = 0; i < r.size(); ++i) r[i] = SearchResult{i, i, 1, {}};
  SortResults(*engine, r.data(), 3000, ResultOrder::kByScore);
  for (uint32_t i = 0; i < r.size(); ++i) ASSERT_EQ(r[i].score, 2999u - i);
  SortResults(*engine, r.data(), 3000, ResultOrder::kByScore);
  for (uint32_t i = 0; i < r.size(); ++i) ASSERT_EQ(r[i].score, 2999u - i);
}

}  // namespace
}  // namespace kerv
