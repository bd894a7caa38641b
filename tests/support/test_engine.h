#ifndef KERV_TESTS_SUPPORT_TEST_ENGINE_H_
#define KERV_TESTS_SUPPORT_TEST_ENGINE_H_

// The engine of the unit tests: a SearchEngine on the heap (it is large)
// whose printed output goes to memory, with readers for the buffers the
// writers fill. The folders' own fixtures (settings from text, a fixture
// site, language markers) build on it.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "engine.h"
#include "output/section.h"

namespace kerv::test {

class TestEngine {
 public:
  TestEngine();
  ~TestEngine();
  TestEngine(const TestEngine&) = delete;
  TestEngine& operator=(const TestEngine&) = delete;

  SearchEngine& operator*() { return *engine_; }
  SearchEngine* operator->() { return engine_.get(); }
  const SearchEngine& operator*() const { return *engine_; }
  const SearchEngine* operator->() const { return engine_.get(); }

  // Everything printed so far.
  std::string Printed();
  // The text of a template section and of the results buffer; "" for a
  // buffer without storage.
  std::string Section(kerv::Section section) const;
  std::string Results() const;
  // Empties the results buffer and every section (their storage stays).
  void ClearOutput();

 private:
  std::unique_ptr<SearchEngine> engine_ = std::make_unique<SearchEngine>();
  std::FILE* out_ = nullptr;
  char* printed_ = nullptr;
  std::size_t printedSize_ = 0;
};

}  // namespace kerv::test

#endif  // KERV_TESTS_SUPPORT_TEST_ENGINE_H_
