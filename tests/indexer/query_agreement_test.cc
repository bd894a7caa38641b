// The indexer must cut and normalise page text the way search.cgi treats a
// query, or words the page shows could not be found. These tests put the
// same texts through both and compare the words. (The marks that a query
// leaves inside a word but no visitor types there, such as "!", "?" and ";"
// at a word's end, end a word in page text; they are left out here.)

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine.h"
#include "indexer_config.h"
#include "text/query_normalise.h"
#include "word_normaliser.h"
#include "word_splitter.h"

namespace kerv {
namespace {

std::vector<std::string> IndexerWords(WordNormaliser& n, const std::string& text,
                                      const std::string& joinChars) {
  std::vector<TextPiece> pieces;
  SplitText(text, joinChars, &pieces);
  std::vector<std::string> words;
  for (const TextPiece& p : pieces) {
    std::string base;
    if (p.kind == PieceKind::kWord && n.Normalise(p.text, &base)) words.push_back(base);
  }
  return words;
}

std::vector<std::string> QueryWords(SearchEngine& engine, const std::string& text) {
  char buffer[kQueryTextSize];
  std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
  NormaliseQuery(engine, buffer);
  std::vector<std::string> words;
  std::string word;
  for (const char* p = buffer;; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  return words;
}

TEST(QueryAgreement, PageWordsAreTheWordsOfTheSameTextAsAQuery) {
  const char* texts[] = {
      "Red apples, green pears (and plums).",
      "Bramley's Seedling: the e-mail address is secretary/members.",
      "C++ and C# are languages, a+b is not.",
      "Price: $12.50 & \"free\" delivery_now \\ today",
      "\xc3\x89" "cole \xc3\x89T\xc3\x89 Stra\xc3\x9f" "e \xce\xa3\xce\x9f\xce\xa6\xce\x99\xce\x91",
      "3.14 1,000 10:30 2024-03-15",
      "[brackets] {braces} ^caret| 100% ",
      "The K\xe2\x84\xaa sign and \xc8\xba.",
      "trailing join chars_ don' t$ end. , : & / \\",
  };
  for (const char* joins : {"", "-", "-_.", "'&/"}) {
    WordNormaliser normaliser;
    std::string error;
    ASSERT_TRUE(normaliser.Init(NormaliserOptions(), &error)) << error;
    SearchEngine& engine = normaliser.engine();
    std::snprintf(engine.settingsStore.WordJoinChars, sizeof engine.settings.WordJoinChars, "%s",
                  joins);
    for (const char* text : texts) {
      EXPECT_EQ(IndexerWords(normaliser, text, joins), QueryWords(engine, text))
          << "text: " << text << " join chars: " << joins;
    }
  }
}

TEST(QueryAgreement, StemmedWordsMatchStemmedTerms) {
  WordNormaliser normaliser;
  NormaliserOptions options;
  options.stemmingAlgo = 2;  // english
  std::string error;
  ASSERT_TRUE(normaliser.Init(options, &error)) << error;
  std::string base;
  ASSERT_TRUE(normaliser.Normalise("Pruning", &base));
  EXPECT_EQ(base, "prune");
  ASSERT_TRUE(normaliser.Normalise("Apples", &base));
  EXPECT_EQ(base, "appl");
  // Words with digits or join characters are not stemmed, as in a query.
  ASSERT_TRUE(normaliser.Normalise("MM106", &base));
  EXPECT_EQ(base, "mm106");
}

TEST(QueryAgreement, AccentsAreMappedBeforeLowerCasing) {
  WordNormaliser normaliser;
  NormaliserOptions options;
  options.accents = {{"\xc3\xa9", "e"}};  // é -> e
  std::string error;
  ASSERT_TRUE(normaliser.Init(options, &error)) << error;
  std::string base;
  ASSERT_TRUE(normaliser.Normalise("caf\xc3\xa9", &base));
  EXPECT_EQ(base, "cafe");
  // As in a query, an upper-case É is lower-cased after the mapping ran.
  ASSERT_TRUE(normaliser.Normalise("\xc3\x89t\xc3\xa9", &base));
  EXPECT_EQ(base, "\xc3\xa9te");
}

TEST(QueryAgreement, CurlyQuotesInAQueryFindTheWordsOfThePage) {
  IndexerConfig config;
  NormaliserOptions options;
  options.accents = EffectiveAccents(config);
  WordNormaliser normaliser;
  std::string error;
  ASSERT_TRUE(normaliser.Init(options, &error)) << error;
  SearchEngine& engine = normaliser.engine();
  // A page says don't, a phone types don\u2019t or \u201cdon't\u201d.
  const std::vector<std::string> page = IndexerWords(normaliser, "Don't", "");
  EXPECT_EQ(page, (std::vector<std::string>{"don", "t"}));
  EXPECT_EQ(QueryWords(engine, "don\xe2\x80\x99t"), page);
  EXPECT_EQ(QueryWords(engine, "\xe2\x80\x9c" "don't\xe2\x80\x9d"), page);
  EXPECT_EQ(IndexerWords(normaliser, "don\xe2\x80\x99t", ""), page);
}

}  // namespace
}  // namespace kerv
