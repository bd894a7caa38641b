// The limits kerv-index chooses from the size of the site.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace kerv
