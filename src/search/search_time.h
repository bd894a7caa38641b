#ifndef KERV_SEARCH_SEARCH_TIME_H_
#define KERV_SEARCH_SEARCH_TIME_H_

// The request's time limit. Every loop whose length comes from the index
// files (dictionary scans, page lists, phrase checks, snippets) reads the
// clock now and then and stops once MaxSearchTime seconds have passed since
// the request started, so no damaged file can keep a request running.

#include <cstdint>

#include "engine.h"

namespace kerv {

// Loop steps between two clock readings: a reading costs about as much as a
// few dozen steps, and even slow steps finish thousands well within a second.
inline constexpr uint32_t kStepsPerClockRead = 1024;

// True once more than MaxSearchTime seconds have passed since
// engine.output.clockStart.
bool SearchTimeExceeded(const SearchEngine& engine);

// For a loop at step `step`: reads the clock every kStepsPerClockRead steps
// only, and is false in between.
inline bool SearchTimeExceededAt(const SearchEngine& engine, uint64_t step) {
  return (step & (kStepsPerClockRead - 1)) == kStepsPerClockRead - 1 && SearchTimeExceeded(engine);
}

static_assert((kStepsPerClockRead & (kStepsPerClockRead - 1)) == 0, "a power of two");

}  // namespace kerv

#endif  // KERV_SEARCH_SEARCH_TIME_H_
