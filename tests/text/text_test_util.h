#ifndef KERV_TESTS_TEXT_TEXT_TEST_UTIL_H_
#define KERV_TESTS_TEXT_TEXT_TEST_UTIL_H_

// Small helpers of the query-text tests: an engine on the heap whose output
// goes to memory.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine.h"

namespace kerv::testing {

// An engine whose Print output is collected in memory.
struct CapturedEngine {
  std::unique_ptr<SearchEngine> engine = std::make_unique<SearchEngine>();
  char* bytes = nullptr;
  std::size_t size = 0;

  CapturedEngine() { engine->output.out = open_memstream(&bytes, &size); }
  ~CapturedEngine() {
    std::fclose(engine->output.out);
    std::free(bytes);
  }
  CapturedEngine(const CapturedEngine&) = delete;
  CapturedEngine& operator=(const CapturedEngine&) = delete;

  SearchEngine& operator*() { return *engine; }
  SearchEngine* operator->() { return engine.get(); }

  std::string Output() {
    std::fflush(engine->output.out);
    return std::string(bytes, size);
  }
};

}  // namespace kerv::testing

#endif  // KERV_TESTS_TEXT_TEXT_TEST_UTIL_H_
