#ifndef KERV_SEARCH_SEARCH_STATE_H_
#define KERV_SEARCH_SEARCH_STATE_H_

// Search state of a request: the per-page accumulators filled while scoring,
// and the outcome that the result pages read.

#include <cstdint>

namespace kerv {

// One accumulator per page, allocated zeroed before the first term.
struct PageHit {
  uint32_t score;
  uint8_t flags;
  uint32_t termsMatched;
  uint64_t contextPos[3];
  uint32_t termProgress;
};

// One stored result, built for the pages kept by the cut-off.
struct SearchResult {
  uint32_t pageIndex;
  uint32_t score;  // the final rank score
  uint32_t termsMatched;
  uint64_t contextPos[3];
};

struct SearchState {
  PageHit* hits = nullptr;  // NumPages accumulators

  // Outcome read by the result pages.
  uint32_t totalMatches = 0;
  uint32_t allTermsMatches = 0;
  uint32_t resultSlots = 0;
  SearchResult* results = nullptr;
  uint32_t resultCount = 0;
  bool searchCutShort = false;
  bool resultsCapped = false;
  bool browseByMeta = false;  // the search runs on the meta fields alone
  uint32_t* categoryCounts = nullptr;  // NumCats counters, when counted
  bool anyCategoryCounted = false;
};

}  // namespace kerv

#endif  // KERV_SEARCH_SEARCH_STATE_H_
