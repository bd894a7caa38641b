#ifndef KERV_OUTPUT_SEARCH_CLOCK_H_
#define KERV_OUTPUT_SEARCH_CLOCK_H_

// The monotonic high-resolution clock of the search time and of the
// phrase-check time limit.

#include <cstdint>

namespace kerv {

// Ticks of the clock per second.
inline constexpr uint64_t kClockFrequency = 1000000000;  // nanoseconds

// The current reading of the monotonic clock, in ticks.
uint64_t ReadClock();

// (end - start) / kClockFrequency; 0 when end is before start.
double ElapsedSeconds(uint64_t start, uint64_t end);

}  // namespace kerv

#endif  // KERV_OUTPUT_SEARCH_CLOCK_H_
