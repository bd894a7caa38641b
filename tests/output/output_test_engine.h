#ifndef KERV_TESTS_OUTPUT_OUTPUT_TEST_ENGINE_H_
#define KERV_TESTS_OUTPUT_OUTPUT_TEST_ENGINE_H_

// The test engine of the page-output tests: settings loaded from raw text
// (with every language text), buffers created.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/settings_reader.h"
#include "engine.h"
#include "output/output_buffers.h"
#include "run/prepare_engine.h"
#include "support/cgi_runner.h"
#include "support/test_engine.h"

namespace kerv::test {

class OutputTestEngine : public TestEngine {
 public:
  explicit OutputTestEngine(const std::vector<std::string>& settingsLines = {}) {
    std::string text = SettingsText(settingsLines);
    std::FILE* f = tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    EXPECT_EQ(ReadSettingsStream((*this)->settingsStore, f), kSettingsLoaded);
    std::fclose(f);
    EXPECT_TRUE(CreateOutputBuffers(**this));
  }
  ~OutputTestEngine() { ReleaseEngine(**this); }
};

}  // namespace kerv::test

#endif  // KERV_TESTS_OUTPUT_OUTPUT_TEST_ENGINE_H_
