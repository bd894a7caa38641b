#ifndef KERV_OUTPUT_OUTPUT_STATE_H_
#define KERV_OUTPUT_OUTPUT_STATE_H_

// Output state of the engine: the scratch buffer every piece is formatted
// into, the results buffer, the template sections, the display query and the
// clock readings of the search time.

#include <cstdint>
#include <cstdio>

#include "field_limits.h"
#include "output/answer_record.h"
#include "output/section.h"
#include "output/text_buffer.h"

namespace kerv {

struct OutputState {
  std::FILE* out = stdout;  // the one buffered response stream
  char scratch[kScratchSize] = {};
  TextBuffer main;
  TextBuffer sections[kNumSections];
  char contentType[16] = "text/html";
  // The query escaped for HTML: first the submitted query, later the
  // normalised one (the query preparation rewrites it).
  char displayQuery[kDisplayQuerySize] = {};
  // Monotonic clock readings in nanoseconds (see search_clock.h).
  uint64_t clockStart = 0;
  uint64_t clockEnd = 0;
  double elapsedSeconds = 0.0;  // set when Timing or Logging is on
  AnswerRecord answer;  // filled for a JSON answer only
};

}  // namespace kerv

#endif  // KERV_OUTPUT_OUTPUT_STATE_H_
