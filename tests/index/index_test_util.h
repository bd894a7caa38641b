#ifndef KERV_TESTS_INDEX_INDEX_TEST_UTIL_H_
#define KERV_TESTS_INDEX_INDEX_TEST_UTIL_H_

// An engine over a fixture data directory, its settings read by the
// program's own settings reader.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "config/settings.h"
#include "config/settings_reader.h"
#include "engine.h"
#include "index/index_files.h"
#include "support/fixture_site.h"
#include "support/test_engine.h"

namespace kerv {

// The test engine over a fixture data directory.
struct SiteEngine : test::TestEngine {
  explicit SiteEngine(const std::string& dir) {
    SearchEngine& e = **this;
    std::snprintf(e.request.dataDir, sizeof e.request.dataDir, "%s", dir.c_str());
    std::snprintf(e.request.relDataDir, sizeof e.request.relDataDir, "%s", "data");
  }
  ~SiteEngine() {
    CloseIndexFiles(**this);
    FreeSettings((*this)->settingsStore);
  }

  // Reads dir/settings.kdat; true when it loaded.
  bool LoadSettings() {
    std::string path = std::string((*this)->request.dataDir) + "/" + kSettingsFile;
    return ReadSettingsFile((*this)->settingsStore, path.c_str()) == kSettingsLoaded;
  }
};

// A fixture written to a fresh directory, with an engine whose settings are
// loaded from it.
struct LoadedSite {
  test::TempDir dir;
  std::unique_ptr<SiteEngine> engine;

  explicit LoadedSite(FixtureSite& site) {
    std::string error;
    EXPECT_TRUE(site.WriteTo(dir.path(), &error)) << error;
    engine = std::make_unique<SiteEngine>(dir.path());
    EXPECT_TRUE(engine->LoadSettings());
  }
  SearchEngine& E() { return **engine; }
  std::string Printed() { return engine->Printed(); }
};

}  // namespace kerv

#endif  // KERV_TESTS_INDEX_INDEX_TEST_UTIL_H_
