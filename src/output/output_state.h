#ifndef KERV_OUTPUT_OUTPUT_STATE_H_
#define KERV_OUTPUT_OUTPUT_STATE_H_

// Output state of the engine: the scratch buffer every piece is formatted
// into, the results buffer, the template sections and the display query.

#include <cstdio>

#include "field_limits.h"
#include "output/text_buffer.h"

namespace kerv {

struct OutputState {
  std::FILE* out = stdout;  // the one buffered response stream
  char scratch[kScratchSize] = {};
  TextBuffer main;
  TextBuffer sections[kNumSections];
  char contentType[16] = "text/html";
  char displayQuery[kDisplayQuerySize] = {};
};

}  // namespace kerv

#endif  // KERV_OUTPUT_OUTPUT_STATE_H_
