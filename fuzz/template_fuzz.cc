// The template step: any template merged with the result buffers of a real
// search on the fixture index.

#include <cstdint>
#include <cstdio>

#include "fuzz_support.h"
#include "output/template_step.h"
#include "output/text_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kerv;
  fuzz::FuzzEngine e;
  if (!e.prepared) return 0;
  for (int k = 0; k < kNumSections; ++k) AppendToTextBuffer(&e->output.sections[k], "<b>x</b>", 8);
  std::FILE* tmpl = fmemopen(const_cast<uint8_t*>(data), size > 0 ? size : 1, "rb");
  if (tmpl == nullptr) return 0;
  if (size == 0) std::fgetc(tmpl);
  MergeTemplate(*e, tmpl);
  std::fclose(tmpl);
  return 0;
}
