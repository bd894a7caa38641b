#ifndef KERV_SEARCH_SELECT_RESULTS_H_
#define KERV_SEARCH_SELECT_RESULTS_H_

// From page accumulators to stored, sorted results.

#include "engine.h"
#include "output/run_status.h"

namespace kerv {

// One pass over every page: drops pages without a score (unless the search
// runs on the meta fields alone), pages that fail the request's meta-field
// criteria, pages lacking a required term in match-all mode and pages
// outside the selected categories; counts the rest (totalMatches,
// allTermsMatches, the category counts of the summary) and spreads their
// keys over 10,000 buckets. Then keeps the highest buckets holding about
// 1,000 pages (resultsCapped when a page was left out), builds their
// SearchResult records with FinalScore, in page order, and sorts them
// (SortResults) when there is more than one match.
//
// Returns kContinue; kEndAfterTemplate when the bucket counters cannot be allocated
// ("Error: Out of memory<br />" reported, the accumulators released);
// kEndNow when the records cannot be allocated ("Out of memory\n").
RunStatus SelectResults(SearchEngine& engine);

// The bucket (0 .. 9,999) of a key in the range starting at `keyMin` with
// buckets `width` wide (exposed for tests).
uint32_t KeyBucket(uint32_t key, uint32_t keyMin, uint32_t width);

// The bucket width for the key range [keyMin, keyMax].
uint32_t BucketWidth(uint32_t keyMin, uint32_t keyMax);

}  // namespace kerv

#endif  // KERV_SEARCH_SELECT_RESULTS_H_
