/*
 * Captures what an engine prints in a memory stream, and reads or empties its text buffers for
 * unit tests.
 */
#include "support/test_engine.h"

#include <cstdlib>

namespace kerv::test {
namespace {

std::string TextOf(const TextBuffer& b) {
  return b.data != nullptr ? std::string(b.data, b.length) : std::string();
}

void Empty(TextBuffer* b) {
  b->length = 0;
  if (b->data != nullptr) b->data[0] = '\0';
}

}  // namespace

TestEngine::TestEngine() {
  out_ = open_memstream(&printed_, &printedSize_);
  engine_->output.out = out_;
}

TestEngine::~TestEngine() {
  // Closing comes first, as it can still write to or move the buffer freed next.
  if (out_ != nullptr) std::fclose(out_);
  std::free(printed_);
}

std::string TestEngine::Printed() {
  if (out_ == nullptr) return "";
  // The stream brings the pointer and size up to date only on a flush or close.
  std::fflush(out_);
  return std::string(printed_ != nullptr ? printed_ : "", printedSize_);
}

std::string TestEngine::Section(kerv::Section section) const {
  return TextOf(engine_->output.sections[SectionIndex(section)]);
}

std::string TestEngine::Results() const { return TextOf(engine_->output.main); }

void TestEngine::ClearOutput() {
  Empty(&engine_->output.main);
  for (TextBuffer& b : engine_->output.sections) Empty(&b);
}

}  // namespace kerv::test
