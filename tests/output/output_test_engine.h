#ifndef KERV_TESTS_OUTPUT_OUTPUT_TEST_ENGINE_H_
#define KERV_TESTS_OUTPUT_OUTPUT_TEST_ENGINE_H_

// An engine for the page-output tests: settings loaded from raw text (with
// every language text), buffers created, output captured in memory.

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

namespace kerv::test {

class OutputTestEngine {
 public:
  explicit OutputTestEngine(const std::vector<std::string>& settings_lines = {}) {
    std::string text = SettingsText(settings_lines);
    std::FILE* f = tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    EXPECT_EQ(ReadSettingsStream(engine_->settingsStore, f), kSettingsLoaded);
    std::fclose(f);
    EXPECT_TRUE(CreateOutputBuffers(*engine_));
    engine_->output.out = open_memstream(&out_, &out_size_);
  }
  ~OutputTestEngine() {
    std::fclose(engine_->output.out);
    std::free(out_);
    ReleaseEngine(*engine_);
  }

  SearchEngine& operator*() { return *engine_; }
  SearchEngine* operator->() { return engine_.get(); }

  // Everything printed so far.
  std::string Printed() {
    std::fflush(engine_->output.out);
    return std::string(out_, out_size_);
  }
  std::string Section(kerv::Section s) const {
    const TextBuffer& b = engine_->output.sections[SectionIndex(s)];
    return std::string(b.data, b.length);
  }
  std::string Results() const {
    return std::string(engine_->output.main.data, engine_->output.main.length);
  }

 private:
  std::unique_ptr<SearchEngine> engine_ = std::make_unique<SearchEngine>();
  char* out_ = nullptr;
  std::size_t out_size_ = 0;
};

}  // namespace kerv::test

#endif  // KERV_TESTS_OUTPUT_OUTPUT_TEST_ENGINE_H_
