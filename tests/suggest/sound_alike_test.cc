#include "suggest/sound_alike.h"

#include <string>

#include <gtest/gtest.h>

namespace kerv {
namespace {

std::string Key(const char* word) {
  char key[kSoundAlikeKeySize];
  if (!SoundAlikeKey(word, key)) return "<none>";
  return key;
}

TEST(SoundAlikeKey, WorkedExamples) {
  struct Case {
    const char* word;
    const char* key;
  } cases[] = {
      {"KNIGHT", "NT"},    {"PHONE", "FN"},      {"THEMES", "0M"},
      {"SCHOOL", "SXL"},   {"MATCH", "MTX"},     {"MATCHES", "MX"},
      {"ACCEPT", "ASPT"},  {"SUGGEST", "SKST"},  {"JUDGE", "JJ"},
      {"SIGNED", "SNT"},   {"XRAY", "SR"},       {"WHITE", "WT"},
      {"AARDVARK", "ARTF"}, {"CHROME", "KRM"},   {"BOX", "BKS"},
      {"AEROPLANE", "ERPL"}, {"X", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Key(c.word), c.key) << c.word;
}

TEST(SoundAlikeKey, LowerCaseAndNonLettersAreTheSameWord) {
  EXPECT_EQ(Key("knight"), "NT");
  EXPECT_EQ(Key("Kn-i9ght!"), "NT");
  // Bytes of other characters are dropped, not taken as letters.
  EXPECT_EQ(Key("caf\xc3\xa9"), Key("caf"));
}

TEST(SoundAlikeKey, WordsWithoutLettersHaveNoKey) {
  for (const char* word : {"", "1984", "--", "\xc3\xa9\xc3\xa8", "S"}) {
    char key[kSoundAlikeKeySize] = "old";
    EXPECT_FALSE(SoundAlikeKey(word, key)) << word;
    EXPECT_STREQ(key, "") << word;
  }
}

TEST(SoundAlikeKey, RulesAtTheEdgesOfTheWord) {
  EXPECT_EQ(Key("LAMB"), "LM");     // final B after M is silent
  EXPECT_EQ(Key("LAMBS"), "LM");    // ... also once the final S is gone
  EXPECT_EQ(Key("BOMBER"), "BMBR");
  EXPECT_EQ(Key("GNOME"), "NM");
  EXPECT_EQ(Key("WRITE"), "RT");
  EXPECT_EQ(Key("THOMAS"), "0M");   // TH before a vowel at the start
  EXPECT_EQ(Key("NATION"), "NXN");  // TIO
  EXPECT_EQ(Key("MISSION"), "MXN"); // SIO after a doubled S
  EXPECT_EQ(Key("YELLOW"), "YL");   // W at the end codes nothing
  EXPECT_EQ(Key("AXE"), "AKS");     // X with a short key so far
  EXPECT_EQ(Key("ANNEX"), "ANK");   // X with a longer key
  EXPECT_EQ(Key("QUEEN"), "KN");
}

TEST(SoundAlikeKey, LongWordsAreCodedFromTheirFirstLetters) {
  std::string word(5000, 'A');
  word += "BCDFG";
  // Only vowels fit in the letters looked at: the key is the first vowel.
  EXPECT_EQ(Key(word.c_str()), "A");
  std::string mixed = "BRDFGH" + std::string(5000, 'Z');
  EXPECT_EQ(Key(mixed.c_str()), "BRTF");
}

}  // namespace
}  // namespace kerv
