/*
 * Reads the system's monotonic clock as one nanosecond count and turns a pair of readings into
 * seconds, never below zero.
 */
#include "output/search_clock.h"

#include <ctime>

namespace kerv {

uint64_t ReadClock() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * kClockFrequency +
         static_cast<uint64_t>(ts.tv_nsec);
}

double ElapsedSeconds(uint64_t start, uint64_t end) {
  if (end < start) return 0.0;
  return static_cast<double>(end - start) / static_cast<double>(kClockFrequency);
}

}  // namespace kerv
