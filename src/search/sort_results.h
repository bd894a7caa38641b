#ifndef KERV_SEARCH_SORT_RESULTS_H_
#define KERV_SEARCH_SORT_RESULTS_H_

// Ordering of the stored results.

#include <cstdint>

#include "engine.h"

namespace kerv {

enum class ResultOrder {
  kByScore,  // score descending
  kByDate,   // page date descending (signed), ties by score descending
};

// The order the request asks for: by date when kerv_sort is 1 and the site
// keeps dates (UseDateTime 1), else by score.
ResultOrder RequestedOrder(const SearchEngine& engine);

// Sorts `count` records in place. Dates are read from the engine's page
// records, so every record's pageIndex must be below NumPages. Records with
// equal keys keep no particular order. In-place quicksort: median-of-three
// pivot from the middle, records equal to the pivot gathered beside it,
// short ranges finished by insertion sort, pending ranges on an explicit
// stack (depth bounded by log2 of count), so no input can make it recurse
// deeply or go quadratic on many equal keys.
void SortResults(const SearchEngine& engine, SearchResult* records, uint32_t count,
                 ResultOrder order);

}  // namespace kerv

#endif  // KERV_SEARCH_SORT_RESULTS_H_
