// The limits kerv-index chooses from the size of the site.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "indexer_config.h"
#include "settings_output.h"

namespace kerv {
namespace {

// A phrase search may verify every page that holds the phrase's words, on a
// site of any size: the limit on phrase checks never falls below the number
// of pages, so a large site's phrase results are not cut short by it.
TEST(MakeSettings, PhraseChecksMayVisitEveryPageOfAnySite) {
  for (int32_t pages : {1, 400, 20000, 100501, 500000}) {
    IndexerConfig config;
    IndexFacts facts;
    facts.summary.numPages = pages;
    facts.summary.numKeywords = 1000;
    SettingsInput settings;
    std::string error;
    ASSERT_TRUE(MakeSettings(config, facts, &settings, &error)) << error;
    EXPECT_GE(settings.MaxContextSeeks, pages) << pages;
    EXPECT_GE(settings.MaxContextSeeks, 500) << pages;
  }
  IndexerConfig config;
  config.maxContextSeeks = 50;  // the owner's own limit is kept
  IndexFacts facts;
  facts.summary.numPages = 100000;
  SettingsInput settings;
  std::string error;
  ASSERT_TRUE(MakeSettings(config, facts, &settings, &error)) << error;
  EXPECT_EQ(settings.MaxContextSeeks, 50);
}

// Accent folding follows the language unless the configuration says;
// its pairs come after the configured ones and before the curly quotes.
TEST(MakeSettings, AccentFoldingFollowsTheLanguage) {
  struct Case {
    const char* language;
    const char* folding;
    bool folds;
  } cases[] = {
      {"none", "auto", true},     {"english", "auto", true}, {"french", "auto", true},
      {"german", "auto", true},   {"spanish", "auto", true}, {"swedish", "auto", false},
      {"finnish", "auto", false}, {"turkish", "auto", false}, {"swedish", "1", true},
      {"english", "0", false},
  };
  for (const Case& c : cases) {
    IndexerConfig config;
    std::string error;
    ASSERT_TRUE(ApplyConfigValue("language", c.language, "", &config, &error)) << error;
    ASSERT_TRUE(ApplyConfigValue("accent_folding", c.folding, "", &config, &error)) << error;
    SettingsInput s;
    ASSERT_TRUE(MakeSettings(config, IndexFacts(), &s, &error)) << error;
    const auto e = std::find(s.accentChars.begin(), s.accentChars.end(), "\xc3\xa9");
    EXPECT_EQ(e != s.accentChars.end(), c.folds) << c.language << " " << c.folding;
    EXPECT_EQ(s.AccentFolding, c.folds ? 1 : 0) << c.language;
    EXPECT_EQ(s.MapAccents, 1);  // the curly quotes are mapped either way
    if (c.folds) {
      EXPECT_EQ(s.normalChars[e - s.accentChars.begin()], "e");
    }
  }
  IndexerConfig config;
  std::string error;
  ASSERT_TRUE(ApplyConfigValue("accent", "\xc3\xa9 ee", "", &config, &error));
  SettingsInput s;
  ASSERT_TRUE(MakeSettings(config, IndexFacts(), &s, &error)) << error;
  EXPECT_EQ(s.accentChars.front(), "\xc3\xa9");
  EXPECT_EQ(s.normalChars.front(), "ee");  // the configured pair wins
  EXPECT_EQ(std::count(s.accentChars.begin(), s.accentChars.end(), "\xc3\xa9"), 1);
  EXPECT_EQ(s.accentChars.back(), "\xe2\x80\x9d");
  EXPECT_FALSE(ApplyConfigValue("accent_folding", "maybe", "", &config, &error));
}

// search.cgi reads each accent list from one line of the settings file: a
// list that would not fit is refused, never cut.
TEST(MakeSettings, AccentPairsThatDoNotFitALineAreRefused) {
  IndexerConfig config;
  std::string error;
  for (int i = 0; i < 300; ++i) {
    config.accents.emplace_back("\xe2\x82" + std::string(1, static_cast<char>(0x80 + i % 64)) +
                                    std::to_string(i),
                                "x");
  }
  SettingsInput s;
  EXPECT_FALSE(MakeSettings(config, IndexFacts(), &s, &error));
  EXPECT_NE(error.find("accent pairs do not fit"), std::string::npos) << error;
}

}  // namespace
}  // namespace kerv
