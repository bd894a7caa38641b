/*
 * Follows the life of a query's terms: TokeniseQuery cuts the query text into terms, PrepareTerms
 * marks and widens wildcards, and FreeQueryTerms releases everything. EngineWithQuery writes the
 * text directly into the request, so tokenising sees it as given unless a test calls
 * NormaliseQuery first. The steps share engine.query.qt, and Terms copies the strings out of it.
 * Several cases sit exactly at the size limits, where one more byte would no longer fit.
 */
#include "text/query_terms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "text/query_normalise.h"

namespace kerv {
namespace {

std::unique_ptr<SearchEngine> EngineWithQuery(const char* query, int allowExactPhrase = 1) {
  auto engine = std::make_unique<SearchEngine>();
  engine->settingsStore.AllowExactPhrase = allowExactPhrase;
  std::strcpy(engine->request.query, query);
  return engine;
}

std::vector<std::string> Terms(const SearchEngine& engine) {
  std::vector<std::string> terms;
  for (int32_t i = 0; i < engine.query.qt.termCount; ++i) terms.emplace_back(engine.query.qt.terms[i]);
  return terms;
}

struct TokeniseCase {
  const char* query;
  std::vector<std::string> terms;
  bool seenQuote;
};

// Some cases pin what happens around quotes. In abc"def ghi" the letters before the opening quote
// are dropped, but in x-"y z" the prefix ending in '-' stays. Text right after a closing quote
// joins the phrase, so a"b"c gives bc. An unclosed quote runs to the end of the query, and a lone
// quote at the end adds an empty term.
TEST(TokeniseQuery, CutsTermsAtSpacesAndKeepsQuotedPhrases) {
  const TokeniseCase cases[] = {
      {"red apples", {"red", "apples"}, false},
      {"red  apples", {"red", "apples"}, false},
      {"\"free software\" -\"closed source\"", {"free software", "-closed source"}, true},
      {"abc\"def ghi\"", {"def ghi"}, true},
      {"\"abc def", {"abc def"}, true},
      {"a\"b\"c d", {"bc", "d"}, true},
      {"x-\"y z\"", {"x-y z"}, true},
      {"abc \"", {"abc", ""}, true},
      {"", {}, false},
  };
  for (const TokeniseCase& c : cases) {
    auto engine = EngineWithQuery(c.query);
    ASSERT_TRUE(TokeniseQuery(*engine));
    EXPECT_EQ(Terms(*engine), c.terms) << c.query;
    EXPECT_EQ(engine->query.seenQuote, c.seenQuote) << c.query;
    // The stored searchQuery must still hold the full text with its quotes after the terms have
    // been cut.
    EXPECT_STREQ(engine->query.searchQuery, c.query);
    FreeQueryTerms(*engine);
  }
}

TEST(TokeniseQuery, ThroughNormalisation) {
  // Quotes become spaces when phrases are not allowed.
  auto engine = EngineWithQuery("\"a b\"", 0);
  NormaliseQuery(*engine, engine->request.query);
  ASSERT_TRUE(TokeniseQuery(*engine));
  EXPECT_EQ(Terms(*engine), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(engine->query.seenQuote);
  // The terms are released first, because the assignment below destroys the engine through which
  // they are reached.
  FreeQueryTerms(*engine);

  // A query that normalises to nothing has no terms.
  engine = EngineWithQuery("()");
  NormaliseQuery(*engine, engine->request.query);
  ASSERT_TRUE(TokeniseQuery(*engine));
  EXPECT_EQ(engine->query.qt.termCount, 0);
  FreeQueryTerms(*engine);
}

// Only a '-' at the start of a term excludes it; the hyphen inside e-mail does not, so that term
// stays in the first group.
TEST(TokeniseQuery, PutsExcludedTermsLast) {
  auto engine = EngineWithQuery("-one two -three four e-mail");
  ASSERT_TRUE(TokeniseQuery(*engine));
  std::vector<std::string> terms = Terms(*engine);
  ASSERT_EQ(terms.size(), 5u);
  // Within each group the order is kept.
  EXPECT_EQ(terms, (std::vector<std::string>{"two", "four", "e-mail", "-one", "-three"}));
  FreeQueryTerms(*engine);
}

TEST(TokeniseQuery, MakesTheDisplayCopyFromTheNormalisedQuery) {
  auto engine = EngineWithQuery("a<b \"c&d\"");
  // The old text is put there to show that tokenising overwrites the display copy.
  std::strcpy(engine->output.displayQuery, "submitted");
  ASSERT_TRUE(TokeniseQuery(*engine));
  EXPECT_STREQ(engine->output.displayQuery, "a&#60;b &#34;c&#38;d&#34;");
  ASSERT_EQ(engine->query.qt.termCount, 2);
  ASSERT_NE(engine->query.qt.highlightTerms, nullptr);
  // The highlight copies already exist after tokenising but stay empty until PrepareTerms fills
  // them.
  EXPECT_STREQ(engine->query.qt.highlightTerms[1], "");
  FreeQueryTerms(*engine);
}

TEST(TokeniseQuery, HandlesTheLongestQueries) {
  // 1,043 one-letter terms, and one term of 2,085 bytes.
  std::string many;
  // 1,043 letters and the 1,042 spaces between them make 2,085 bytes, the longest query and the
  // one with the most terms.
  for (int i = 0; i < 1043; ++i) many += i ? " x" : "x";
  ASSERT_EQ(many.size(), 2085u);
  auto engine = EngineWithQuery(many.c_str());
  ASSERT_TRUE(TokeniseQuery(*engine));
  EXPECT_EQ(engine->query.qt.termCount, 1043);
  ASSERT_TRUE(PrepareTerms(*engine));
  FreeQueryTerms(*engine);

  const std::string one(2085, 'q');
  engine = EngineWithQuery(one.c_str());
  ASSERT_TRUE(TokeniseQuery(*engine));
  ASSERT_EQ(engine->query.qt.termCount, 1);
  EXPECT_EQ(std::string(engine->query.qt.terms[0]), one);
  FreeQueryTerms(*engine);
  FreeQueryTerms(*engine);  // a second release is harmless
}

struct PrepareCase {
  const char* term;
  int searchAsSubstring;
  const char* prepared;
  bool wildcard;
};

// With substring search a wildcard term gets a star on each side that lacks one: "ru?" becomes
// "*ru?*", and "*ru" gains only the one at the end. A lone "*" already starts and ends with a star
// and stays as it is. Plain terms are left alone even when the setting is on.
TEST(PrepareTerms, MarksWildcardsAndWrapsThemForSubstringSearch) {
  const PrepareCase cases[] = {
      {"plain", 0, "plain", false},
      {"plain", 1, "plain", false},
      {"ru?", 0, "ru?", true},
      {"ru?", 1, "*ru?*", true},
      {"*ru", 1, "*ru*", true},
      {"ru*", 1, "*ru*", true},
      {"*", 1, "*", true},
      {"?", 1, "*?*", true},
  };
  for (const PrepareCase& c : cases) {
    auto engine = EngineWithQuery(c.term);
    engine->settingsStore.SearchAsSubstring = c.searchAsSubstring;
    engine->choices.highlighting = 1;
    ASSERT_TRUE(TokeniseQuery(*engine));
    ASSERT_TRUE(PrepareTerms(*engine));
    const QueryTerms& qt = engine->query.qt;
    EXPECT_STREQ(qt.terms[0], c.prepared) << c.term;
    EXPECT_STREQ(qt.highlightTerms[0], c.prepared) << c.term;
    EXPECT_EQ(qt.isWildcard[0], c.wildcard ? 1 : 0) << c.term;
    EXPECT_EQ(qt.lastMatchedWord[0], 0u);
    ASSERT_NE(qt.phraseWordIds, nullptr);
    // PrepareTerms makes the array with empty entries; term lookup fills them later.
    EXPECT_EQ(qt.phraseWordIds[0], nullptr);
    FreeQueryTerms(*engine);
  }
}

TEST(PrepareTerms, LeavesHighlightCopiesEmptyWithoutHighlighting) {
  auto engine = EngineWithQuery("red apples", 0);
  ASSERT_TRUE(TokeniseQuery(*engine));
  ASSERT_TRUE(PrepareTerms(*engine));
  EXPECT_STREQ(engine->query.qt.highlightTerms[0], "");
  EXPECT_EQ(engine->query.qt.phraseWordIds, nullptr);
  FreeQueryTerms(*engine);
}

TEST(PrepareTerms, NeverWritesPastATermBuffer) {
  // A 2,084-byte wildcard term has room for one more star only; a
  // 2,085-byte one for none.
  std::string term(2083, 'a');
  // 2,083 letters and the '?' make 2,084 bytes. The front star brings the term to 2,085, which is
  // kTermSize - 1, so the closing star is left out.
  term += "?";
  auto engine = EngineWithQuery(term.c_str());
  engine->settingsStore.SearchAsSubstring = 1;
  ASSERT_TRUE(TokeniseQuery(*engine));
  ASSERT_TRUE(PrepareTerms(*engine));
  EXPECT_EQ(std::strlen(engine->query.qt.terms[0]), kTermSize - 1);
  EXPECT_EQ(engine->query.qt.terms[0][0], '*');
  FreeQueryTerms(*engine);

  term = std::string(2084, 'a') + "?";
  engine = EngineWithQuery(term.c_str());
  engine->settingsStore.SearchAsSubstring = 1;
  ASSERT_TRUE(TokeniseQuery(*engine));
  ASSERT_TRUE(PrepareTerms(*engine));
  EXPECT_EQ(std::string(engine->query.qt.terms[0]), term);
  FreeQueryTerms(*engine);
}

TEST(FreeQueryTerms, ReleasesThePhraseListsOfLookup) {
  auto engine = EngineWithQuery("\"a b\" c");
  engine->choices.highlighting = 1;
  ASSERT_TRUE(TokeniseQuery(*engine));
  ASSERT_TRUE(PrepareTerms(*engine));
  QueryTerms& qt = engine->query.qt;
  // As term lookup fills them: malloc'd, NULL-terminated lists.
  qt.phraseWords = static_cast<char***>(std::calloc(qt.termCount, sizeof(char**)));
  qt.phraseWords[0] = static_cast<char**>(std::calloc(3, sizeof(char*)));
  qt.phraseWords[0][0] = strdup("a");
  qt.phraseWords[0][1] = strdup("b");
  // The outer phraseWordIds array comes from PrepareTerms, so only the list for the phrase is
  // allocated here.
  qt.phraseWordIds[0] = static_cast<int32_t*>(std::calloc(2, sizeof(int32_t)));
  FreeQueryTerms(*engine);  // LeakSanitizer checks that nothing is left
  // qt refers to a member of the engine, so it can still be read after the release, which frees
  // only what it points to.
  EXPECT_EQ(qt.phraseWords, nullptr);
  EXPECT_EQ(qt.termCount, 0);
}

}  // namespace
}  // namespace kerv
