/*
 * Checks how Chinese, Japanese and Korean text in a query is split into overlapping two-letter
 * pairs. The tests work from the bottom up: code points and single pairs, then one word through
 * ExpandCjkWord, then whole queries through ReadTerms. ReadTerms puts the query into a fresh
 * engine, runs TokeniseQuery without normalising first, and copies the terms out before
 * FreeQueryTerms releases them.
 */
#include "text/query_cjk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "text/cjk_chars.h"
#include "text/query_terms.h"

namespace kerv {
namespace {

TEST(CjkChars, TheTableHoldsTheLettersOfTheFourScriptsAndNoPunctuation) {
  struct Case {
    int32_t cp;
    bool cjk;
  } cases[] = {
      {0x4E00, true},  {0x9FFF, true},  {0x3400, true},  {0x20000, true}, {0x30000, true},
      {0xF900, true},  {0x3041, true},  {0x30A1, true},  {0x30FC, true},  {0xAC00, true},
      {0xD7A3, true},  {0x1100, true},  {0x3131, true},  {0xFF66, true},  {0x3005, true},
      {0x3002, false}, {0x300C, false}, {0x30FB, false}, {0x3000, false}, {0xFF0C, false},
      {0x41, false},   {0xE9, false},   {0x0, false},    {0x10FFFF, false}, {-1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCjkCodePoint(c.cp), c.cjk) << std::hex << c.cp;
  EXPECT_TRUE(IsCjkPair("東京"));
  EXPECT_FALSE(IsCjkPair("東"));
  EXPECT_FALSE(IsCjkPair("東京都"));
  EXPECT_FALSE(IsCjkPair("東a"));
  EXPECT_EQ(CjkCharLength("\xe6\x9d", 2), 0u);   // cut off
  EXPECT_EQ(CjkCharLength("\xe6\x41\x41", 3), 0u);  // not a sequence
}

TEST(ExpandCjkWord, RunsBecomeTheirPairsAndALetterAloneStaysALetter) {
  struct Case {
    const char* word;
    std::vector<std::string> words;
  } cases[] = {
      {"東京", {"東京"}},
      {"東京大学", {"東京", "京大", "大学"}},
      {"東", {"東"}},
      {"東京tower", {"東京", "tower"}},
      {"tower東京", {"tower", "東京"}},
      {"東京-", {"東京"}},  // a mark after the run is no word
      {"東-京", {"東", "京"}},
      {"tower", {"tower"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> out;
    // A word with no CJK letter returns false yet still lands in out as itself, while a lone 東
    // returns true although it comes back unchanged.
    EXPECT_EQ(ExpandCjkWord(c.word, &out), std::string(c.word) != "tower");
    EXPECT_EQ(out, c.words) << c.word;
  }
}

std::vector<std::string> ReadTerms(const char* query, int cjk, int phrases, bool* seenQuote) {
  auto engine = std::make_unique<SearchEngine>();
  engine->settingsStore.CjkBigrams = cjk;
  engine->settingsStore.AllowExactPhrase = phrases;
  std::strcpy(engine->request.query, query);
  EXPECT_TRUE(TokeniseQuery(*engine));
  std::vector<std::string> terms;
  for (int32_t i = 0; i < engine->query.qt.termCount; ++i) terms.emplace_back(engine->query.qt.terms[i]);
  *seenQuote = engine->query.seenQuote;
  FreeQueryTerms(*engine);
  return terms;
}

// With phrases on, a word that expands to several parts becomes one term with spaces, and
// seenQuote is set although no quote was typed; a leading '-' then covers the whole expansion. A
// word that is a single pair stays an ordinary term.
TEST(ReadCjkTerms, QueryRunsAreReadAsTheIndexStoredThem) {
  struct Case {
    const char* query;
    int cjk;
    int phrases;
    std::vector<std::string> terms;
    bool seenQuote;
  } cases[] = {
      {"東京 天気", 1, 1, {"東京", "天気"}, false},
      {"東京大学", 1, 1, {"東京 京大 大学"}, true},
      {"\"東京 tower\"", 1, 1, {"東京 tower"}, true},
      {"東京tower apple", 1, 1, {"東京 tower", "apple"}, true},
      {"-東京大学 apple", 1, 1, {"apple", "-東京 京大 大学"}, true},
      {"東* 京?", 1, 1, {"東*", "京?"}, false},  // patterns stay patterns
      // Without phrases every pair is a term of its own.
      {"東京大学", 1, 0, {"東京", "京大", "大学"}, false},
      {"東京tower", 1, 0, {"東京", "tower"}, false},
      // An index without pairs reads the query as before.
      {"東京大学 東京tower", 0, 1, {"東京大学", "東京tower"}, false},
  };
  for (const Case& c : cases) {
    bool seenQuote = false;
    EXPECT_EQ(ReadTerms(c.query, c.cjk, c.phrases, &seenQuote), c.terms) << c.query;
    EXPECT_EQ(seenQuote, c.seenQuote) << c.query;
  }
}

TEST(ReadCjkTerms, ALongRunIsCutToWholePairsThatFitATerm) {
  std::string query;
  // 690 letters overlap into 689 pairs, which with their spaces would need 4,822 bytes, so the
  // query fits its buffer but its expansion cannot fit one term.
  for (int i = 0; i < 690; ++i) query += i % 2 == 0 ? "東" : "京";  // 2,070 bytes
  bool seenQuote = false;
  const std::vector<std::string> terms = ReadTerms(query.c_str(), 1, 1, &seenQuote);
  ASSERT_EQ(terms.size(), 1u);
  EXPECT_LT(terms[0].size(), kTermSize);
  // Each letter takes 3 bytes, so n pairs take 6n + (n - 1) = 7n - 1 bytes, which leaves 6 modulo
  // 7. A cut inside a pair or after a space would leave another remainder.
  EXPECT_EQ(terms[0].size() % 7, 6u);  // whole pairs with a space between each
  EXPECT_EQ(terms[0].substr(0, 13), "東京 京東");
}

}  // namespace
}  // namespace kerv
