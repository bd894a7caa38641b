#ifndef KERV_SEARCH_SEARCH_RELEASE_H_
#define KERV_SEARCH_SEARCH_RELEASE_H_

#include "engine.h"

namespace kerv {

// Releases everything the search allocated (accumulators, per-term hits,
// matched words, phrase lists, category counts, stored results) and resets
// the search state for another run. Safe to call more than once.
void ReleaseSearch(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_SEARCH_SEARCH_RELEASE_H_
