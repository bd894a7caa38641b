#ifndef KERV_SEARCH_FINAL_SCORE_H_
#define KERV_SEARCH_FINAL_SCORE_H_

// The rank score of a page: its raw score weighted by how many entries
// matched it and by how much their location bits agree.

#include <cstdint>

#include "engine.h"

namespace kerv {

// The proximity weight, computed once per search from WeightProximity:
// 1.7 when it is 0, otherwise float(WeightProximity / 10 + 1.7).
float ProximityFactor(const SearchEngine& engine);

// The rank score stored in a SearchResult, from the page's (relevance
// adjusted) score, termsMatched and flags, with `proximity` from
// ProximityFactor. The intermediate steps are rounded to single precision
// where the ranking has always rounded them, so scores stay comparable with
// earlier versions. A product beyond the 32-bit range gives 0xFFFFFFFF.
uint32_t FinalScore(const PageHit& hit, float proximity);

}  // namespace kerv

#endif  // KERV_SEARCH_FINAL_SCORE_H_
