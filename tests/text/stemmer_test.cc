#include "text/stemmer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/test_engine.h"

namespace kerv {
namespace {

using test::TestEngine;

// A word and its stem in every algorithm, in UTF-8 and in the single-byte
// set the stemmer is asked for on other sites (ISO-8859-1, ISO-8859-2 for
// romanian and hungarian, KOI8-R for russian). Turkish exists in UTF-8 only.
struct StemCase {
  int algo;
  const char* utf8Word;
  const char* utf8Stem;
  const char* byteWord;
  const char* byteStem;
};

const StemCase kStemCases[] = {
    {0, "unders\xC3\xB8gelsen", "unders\xC3\xB8g", "unders\xF8gelsen", "unders\xF8g"},  // undersøgelsen -> undersøg
    {0, "bilerne", "bil", "bilerne", "bil"},  // bilerne -> bil
    {1, "lichamelijke", "licham", "lichamelijke", "licham"},  // lichamelijke -> licham
    {1, "huizen", "huiz", "huizen", "huiz"},  // huizen -> huiz
    {2, "running", "run", "running", "run"},  // running -> run
    {2, "generously", "generous", "generously", "generous"},  // generously -> generous
    {3, "hyv\xC3\xA4\xC3\xA4", "hyv\xC3\xA4", "hyv\xE4\xE4", "hyv\xE4"},  // hyvää -> hyvä
    {3, "taloissa", "talo", "taloissa", "talo"},  // taloissa -> talo
    {4, "\xC3\xA9l\xC3\xA9gantes", "\xC3\xA9leg", "\xE9l\xE9gantes", "\xE9leg"},  // élégantes -> éleg
    {4, "chevaux", "cheval", "chevaux", "cheval"},  // chevaux -> cheval
    {5, "m\xC3\xB6glichkeiten", "moglich", "m\xF6glichkeiten", "moglich"},  // möglichkeiten -> moglich
    {5, "h\xC3\xA4user", "haus", "h\xE4user", "haus"},  // häuser -> haus
    {6, "h\xC3\xA1zakban", "h\xC3\xA1z", "h\xE1zakban", "h\xE1z"},  // házakban -> ház
    {6, "f\xC5\x91n\xC3\xB6k\xC3\xB6k", "f\xC5\x91n\xC3\xB6k", "f\xF5n\xF6k\xF6k", "f\xF5n\xF6k"},  // főnökök -> főnök
    {7, "citt\xC3\xA0", "citt", "citt\xE0", "citt"},  // città -> citt
    {7, "abbandonata", "abbandon", "abbandonata", "abbandon"},  // abbandonata -> abbandon
    {8, "b\xC3\xB8kene", "b\xC3\xB8k", "b\xF8kene", "b\xF8k"},  // bøkene -> bøk
    {8, "husene", "hus", "husene", "hus"},  // husene -> hus
    {9, "generously", "gener", "generously", "gener"},  // generously -> gener
    {9, "relational", "relat", "relational", "relat"},  // relational -> relat
    {10, "cora\xC3\xA7\xC3\xB5" "es", "cora\xC3\xA7\xC3\xB5", "cora\xE7\xF5" "es", "cora\xE7\xF5"},  // corações -> coraçõ
    {10, "cavalos", "caval", "cavalos", "caval"},  // cavalos -> caval
    {11, "c\xC4\x83r\xC5\xA3ile", "c\xC4\x83r\xC5\xA3", "c\xE3r\xFEile", "c\xE3r\xFE"},  // cărţile -> cărţ
    {11, "frumoasele", "frumoas", "frumoasele", "frumoas"},  // frumoasele -> frumoas
    {12, "\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB8", "\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xB3", "\xCB\xCE\xC9\xC7\xC9", "\xCB\xCE\xC9\xC7"},  // книги -> книг
    {12, "\xD0\xBA\xD1\x80\xD0\xB0\xD1\x81\xD0\xB8\xD0\xB2\xD0\xB0\xD1\x8F", "\xD0\xBA\xD1\x80\xD0\xB0\xD1\x81\xD0\xB8\xD0\xB2", "\xCB\xD2\xC1\xD3\xC9\xD7\xC1\xD1", "\xCB\xD2\xC1\xD3\xC9\xD7"},  // красивая -> красив
    {13, "r\xC3\xA1pidamente", "rapid", "r\xE1pidamente", "rapid"},  // rápidamente -> rapid
    {13, "canciones", "cancion", "canciones", "cancion"},  // canciones -> cancion
    {14, "\xC3\xA5tg\xC3\xA4rder", "\xC3\xA5tg\xC3\xA4rd", "\xE5tg\xE4rder", "\xE5tg\xE4rd"},  // åtgärder -> åtgärd
    {14, "flickorna", "flick", "flickorna", "flick"},  // flickorna -> flick
    {15, "g\xC3\xBCzelli\xC4\x9Fi", "g\xC3\xBCzellik", nullptr, nullptr},  // güzelliği -> güzellik
    {15, "kitaplar", "kitap", nullptr, nullptr},  // kitaplar -> kitap
};

std::string Stem(SearchEngine& engine, const char* word, bool* changed) {
  char buffer[kTermSize] = {};
  std::strncpy(buffer, word, kTermSize - 1);
  *changed = StemWord(engine, buffer, std::strlen(buffer), sizeof buffer);
  return buffer;
}

TEST(StemWord, StemsInAllSixteenAlgorithms) {
  for (int utf8 = 0; utf8 <= 1; ++utf8) {
    for (const StemCase& c : kStemCases) {
      const char* word = utf8 ? c.utf8Word : c.byteWord;
      const char* stem = utf8 ? c.utf8Stem : c.byteStem;
      if (word == nullptr) continue;
      TestEngine engine;
      engine->settingsStore.UseStemming = 1;
      engine->settingsStore.StemmingAlgo = c.algo;
      engine->settingsStore.UseUTF8 = utf8;
      ASSERT_TRUE(CreateStemmer(*engine)) << kStemmingAlgoNames[c.algo] << " utf8=" << utf8;
      bool changed = false;
      EXPECT_EQ(Stem(*engine, word, &changed), stem)
          << kStemmingAlgoNames[c.algo] << " utf8=" << utf8 << " " << c.utf8Word;
      EXPECT_TRUE(changed);
      EXPECT_EQ(engine.Printed(), "");
      ReleaseStemmer(*engine);
    }
  }
}

TEST(StemWord, NamesAndEncodings) {
  const char* const names[] = {"danish", "dutch", "english", "finnish", "french", "german",
                               "hungarian", "italian", "norwegian", "porter", "portuguese",
                               "romanian", "russian", "spanish", "swedish", "turkish"};
  for (int i = 0; i < kNumStemmingAlgos; ++i) {
    EXPECT_STREQ(kStemmingAlgoNames[i], names[i]);
    EXPECT_STREQ(StemmerEncoding(i, true), "UTF_8");
    const char* single = i == 11 ? "ISO_8859_2" : i == 12 ? "KOI8_R" : "ISO_8859_1";
    EXPECT_STREQ(StemmerEncoding(i, false), single) << names[i];
  }
}

TEST(StemWord, KeepsWildcardsAndWordsWithPreventingCharacters) {
  TestEngine engine;
  engine->settingsStore.UseStemming = 1;
  engine->settingsStore.StemmingAlgo = 2;
  ASSERT_TRUE(CreateStemmer(*engine));
  const struct { const char* word; const char* result; bool changed; } cases[] = {
      {"running", "run", true},
      {"running*", "run*", true},
      {"run*ning", "run*ning", false},
      {"ab**", "ab**", false},
      {"*running", "*running", false},
      {"runn?ng", "runn?ng", false},
      {"c3po", "c3po", false},
      {"e-mail", "e-mail", false},
      {"shoes", "shoe", true},
      {"free software", "free softwar", true},  // a space does not prevent stemming
      {"*", "*", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    bool changed = !c.changed;
    EXPECT_EQ(Stem(*engine, c.word, &changed), c.result) << c.word;
    EXPECT_EQ(changed, c.changed) << c.word;
  }
  for (const char* c = kStemPreventingChars; *c != 0; ++c) {
    const std::string word = std::string("walk") + *c + "ing";
    bool changed = true;
    EXPECT_EQ(Stem(*engine, word.c_str(), &changed), word);
    EXPECT_FALSE(changed);
  }
  ReleaseStemmer(*engine);
}

TEST(StemWord, LeavesAWordThatDoesNotFit) {
  TestEngine engine;
  engine->settingsStore.StemmingAlgo = 2;
  ASSERT_TRUE(CreateStemmer(*engine));
  // Without a stemmer nothing is stemmed.
  bool changed = true;
  char word[] = "running";
  TestEngine none;
  EXPECT_FALSE(StemWord(*none, word, 7, sizeof word));
  // A stem longer than kMaxStemLen is refused: 2,085 letters stem to
  // themselves.
  std::string longWord(2085, 'b');
  std::string result = Stem(*engine, longWord.c_str(), &changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(result, longWord);
  // 2,084 letters stem to 2,084 letters: accepted.
  longWord.pop_back();
  result = Stem(*engine, longWord.c_str(), &changed);
  EXPECT_TRUE(changed);
  // The buffer must hold the stem and its star.
  char tight[] = "walks*";
  EXPECT_TRUE(StemWord(*engine, tight, 6, sizeof tight));
  EXPECT_STREQ(tight, "walk*");
  ReleaseStemmer(*engine);
}

TEST(CreateStemmer, ReportsBothFailures) {
  const struct { int algo; int utf8; int xml; const char* output; } cases[] = {
      {16, 1, 0, "Invalid stemming algorithm specified in settings file.<br />\n"},
      {-1, 0, 1,
       "<kerv-error>Invalid stemming algorithm specified in settings file.<br />\n"
       "</kerv-error>\n"},
      {15, 0, 0, "Failed to initialize stemmer.<br />\n"},  // no turkish in ISO-8859-1
      {15, 0, 1, "<kerv-error>Failed to initialize stemmer.<br />\n</kerv-error>\n"},
  };
  for (const auto& c : cases) {
    TestEngine engine;
    engine->settingsStore.UseStemming = 1;
    engine->settingsStore.StemmingAlgo = c.algo;
    engine->settingsStore.UseUTF8 = c.utf8;
    engine->request.xml = c.xml;
    EXPECT_FALSE(CreateStemmer(*engine));
    EXPECT_EQ(engine->query.stemmer, nullptr);
    EXPECT_EQ(engine.Printed(), c.output) << c.algo;
  }
}

TEST(CreateStemmer, HungarianOnASingleByteSite) {
  // The ISO-8859-2 stemmer serves where the library has no ISO-8859-1 one:
  // the Hungarian letters have the same bytes in both.
  TestEngine engine;
  engine->settingsStore.StemmingAlgo = 6;
  ASSERT_TRUE(CreateStemmer(*engine));
  bool changed = false;
  EXPECT_EQ(Stem(*engine, "h\xE1zakban", &changed), "h\xE1z");
  EXPECT_EQ(Stem(*engine, "f\xF5n\xF6k\xF6k", &changed), "f\xF5n\xF6k");
  ReleaseStemmer(*engine);
  ReleaseStemmer(*engine);
}

}  // namespace
}  // namespace kerv
