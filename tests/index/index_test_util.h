#ifndef KERV_TESTS_INDEX_INDEX_TEST_UTIL_H_
#define KERV_TESTS_INDEX_INDEX_TEST_UTIL_H_

// An engine over a fixture data directory, its settings read by the
// program's own settings reader, its output captured in memory.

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

namespace kerv {

struct TestEngine {
  std::unique_ptr<SearchEngine> engine = std::make_unique<SearchEngine>();
  char* buffer = nullptr;
  std::size_t length = 0;

  explicit TestEngine(const std::string& dir) {
    std::snprintf(engine->request.dataDir, sizeof engine->request.dataDir, "%s", dir.c_str());
    std::snprintf(engine->request.relDataDir, sizeof engine->request.relDataDir, "%s", "data");
    engine->output.out = open_memstream(&buffer, &length);
  }
  ~TestEngine() {
    CloseIndexFiles(*engine);
    FreeSettings(engine->settingsStore);
    std::fclose(engine->output.out);
    std::free(buffer);
  }
  TestEngine(const TestEngine&) = delete;
  TestEngine& operator=(const TestEngine&) = delete;

  // Reads dir/settings.kdat; true when it loaded.
  bool LoadSettings() {
    std::string path = std::string(engine->request.dataDir) + "/" + kSettingsFile;
    return ReadSettingsFile(engine->settingsStore, path.c_str()) == kSettingsLoaded;
  }

  // Everything printed so far.
  std::string Output() {
    std::fflush(engine->output.out);
    return std::string(buffer != nullptr ? buffer : "", length);
  }

  SearchEngine& operator*() { return *engine; }
  SearchEngine* operator->() { return engine.get(); }
};

// A fixture written to a fresh directory, with an engine whose settings are
// loaded from it.
struct LoadedSite {
  test::TempDir dir;
  std::unique_ptr<TestEngine> engine;

  explicit LoadedSite(FixtureSite& site) {
    std::string error;
    EXPECT_TRUE(site.WriteTo(dir.path(), &error)) << error;
    engine = std::make_unique<TestEngine>(dir.path());
    EXPECT_TRUE(engine->LoadSettings());
  }
  SearchEngine& E() { return **engine; }
  std::string Output() { return engine->Output(); }
};

}  // namespace kerv

#endif  // KERV_TESTS_INDEX_INDEX_TEST_UTIL_H_
