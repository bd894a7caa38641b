/*
 * Measures elapsed time afresh on each call; exactly MaxSearchTime seconds is still within the
 * limit.
 */
#include "search/search_time.h"

#include "output/search_clock.h"

namespace kerv {

bool SearchTimeExceeded(const SearchEngine& engine) {
  double elapsed = ElapsedSeconds(engine.output.clockStart, ReadClock());
  return elapsed > static_cast<double>(engine.settings.MaxSearchTime);
}

}  // namespace kerv
