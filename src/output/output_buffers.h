#ifndef KERV_OUTPUT_OUTPUT_BUFFERS_H_
#define KERV_OUTPUT_OUTPUT_BUFFERS_H_

// Creation and release of the results buffer and the 18 template sections.

#include "engine.h"

namespace kerv {

// Creates the 18 sections (100 bytes each) and the results buffer (the
// engine's results-per-page value times 7,261 bytes), all empty. Returns
// false when memory runs out; whatever was created is released again.
bool CreateOutputBuffers(SearchEngine& engine);

void FreeOutputBuffers(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_OUTPUT_OUTPUT_BUFFERS_H_
