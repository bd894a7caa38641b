#include "output/output_buffers.h"

namespace kerv {

bool CreateOutputBuffers(SearchEngine& engine) {
  OutputState& out = engine.output;
  for (TextBuffer& section : out.sections) {
    if (!CreateTextBuffer(&section, kSectionStartCapacity)) {
      FreeOutputBuffers(engine);
      return false;
    }
  }
  // perPage is still its start value here (the request is read later), so
  // this is 72,610 bytes; the buffer grows as results need.
  int32_t perPage = engine.request.perPage > 0 ? engine.request.perPage : 1;
  if (!CreateTextBuffer(&out.main,
                        static_cast<std::size_t>(perPage) * kMainBytesPerResult)) {
    FreeOutputBuffers(engine);
    return false;
  }
  return true;
}

void FreeOutputBuffers(SearchEngine& engine) {
  for (TextBuffer& section : engine.output.sections) FreeTextBuffer(&section);
  FreeTextBuffer(&engine.output.main);
}

}  // namespace kerv
