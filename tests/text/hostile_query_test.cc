// The whole query path on bytes no form would send: random bytes, lone
// UTF-8 lead bytes, and 2,085-byte runs of every byte value. Run under
// AddressSanitizer and UndefinedBehaviorSanitizer, these check that every
// buffer bound holds; the assertions check the length limits.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "text/case_table.h"
#include "text/lower_case.h"
#include "text/query_normalise.h"
#include "text/query_terms.h"
#include "text/stemmer.h"
#include "support/test_engine.h"

namespace kerv {
namespace {

using test::TestEngine;

// Runs one query through normalisation, splitting, preparation and the
// stemming of every term, with every switch of the query path on.
void RunQuery(const std::string& query, int useUtf8, int allowExactPhrase, const char* joinChars) {
  TestEngine engine;
  Settings& s = engine->settingsStore;
  s.UseUTF8 = useUtf8;
  s.ToLowerSearchWords = 1;
  s.AllowExactPhrase = allowExactPhrase;
  s.SearchAsSubstring = 1;
  s.Highlighting = 1;
  s.UseStemming = 1;
  s.StemmingAlgo = useUtf8 ? 12 : 4;
  std::strcpy(s.WordJoinChars, joinChars);
  StartRunChoices(engine->settings, 0, &engine->choices);
  ASSERT_TRUE(LoadCaseTable(*engine));
  ASSERT_TRUE(CreateStemmer(*engine));

  char* text = engine->request.query;
  const std::size_t n = std::min(query.size(), kMaxQueryLen);
  std::memcpy(text, query.data(), n);
  text[n] = 0;
  NormaliseQuery(*engine, text);
  ASSERT_LE(std::strlen(text), kMaxQueryLen);
  ASSERT_TRUE(TokeniseQuery(*engine));
  ASSERT_TRUE(PrepareTerms(*engine));
  QueryTerms& qt = engine->query.qt;
  for (int32_t i = 0; i < qt.termCount; ++i) {
    char* term = qt.terms[i];
    ASSERT_LT(std::strlen(term), kTermSize);
    LowerText(*engine, term, kTermSize);
    StemWord(*engine, term, std::strlen(term), kTermSize);
    ASSERT_LT(std::strlen(term), kTermSize);
  }
  ReleaseQueryText(*engine);
}

void RunAllWays(const std::string& query) {
  for (int utf8 = 0; utf8 <= 1; ++utf8) {
    RunQuery(query, utf8, 1, "");
    RunQuery(query, utf8, 0, "-.#+_'$,:&/\\");
  }
}

TEST(HostileQuery, RandomBytes) {
  std::mt19937 random(20261218);
  for (int round = 0; round < 300; ++round) {
    std::string query(random() % 2086, '\0');
    for (char& c : query) c = static_cast<char>(1 + random() % 255);
    RunAllWays(query);
  }
}

TEST(HostileQuery, LoneLeadBytes) {
  for (int lead = 0xC0; lead <= 0xFF; ++lead) {
    const char c = static_cast<char>(lead);
    RunAllWays(std::string(1, c));
    RunAllWays(std::string("A") + c);
    RunAllWays(std::string("\"") + c + " \xC8");
    RunAllWays(std::string(2085, c));
  }
}

TEST(HostileQuery, RunsOfOneCharacter) {
  for (int b = 1; b <= 0xFF; ++b) {
    RunAllWays(std::string(2085, static_cast<char>(b)));
  }
  // Multi-byte characters that shrink or grow when lowered.
  for (const char* c : {"\xC8\xBA", "\xC8\xBE", "\xE2\x84\xAA", "\xC4\xB0", "\xF0\x90\x90\x80"}) {
    std::string query;
    while (query.size() + std::strlen(c) <= kMaxQueryLen) query += c;
    RunAllWays(query);
    RunAllWays(query + "\"");
  }
}

TEST(HostileQuery, LowerUtf8OnRandomBytesKeepsTheCapacity) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    const std::size_t capacity = 1 + random() % 64;
    std::string buffer(capacity, '\0');
    for (std::size_t i = 0; i + 1 < capacity; ++i) {
      static const unsigned char pool[] = {'A', 'z', 0xC8, 0xBA, 0xBE, 0xE2, 0x84, 0xAA, 0xF0, 0x90, 0xFF};
      buffer[i] = static_cast<char>(pool[random() % sizeof pool]);
    }
    const std::size_t n = LowerUtf8(buffer.data(), capacity);
    ASSERT_LT(n, capacity);
    ASSERT_EQ(std::strlen(buffer.c_str()), n);
  }
}

}  // namespace
}  // namespace kerv
