#ifndef KERV_SEARCH_PAGE_HITS_H_
#define KERV_SEARCH_PAGE_HITS_H_

// The page accumulators of a search, one per page a term touched, so that a
// search costs what its matches need rather than what the site holds. A page
// finds its accumulator through a two-level table: one entry per block of
// kHitBlockPages pages, and for each touched block a table of slot numbers.
// Walking the blocks in order visits the touched pages in page order, the
// order the result selection has always seen them in.

#include <cstdint>

#include "search/search_state.h"

namespace kerv {

// Prepares an empty table for pages 0 .. numPages - 1. Returns false when
// the block table cannot be allocated.
bool InitPageHits(PageHits* hits, uint32_t numPages);

// Makes room for `more` further accumulators (a term's page list count), so
// that a list is scored without growing the store entry by entry. False
// when the memory cannot be had.
bool ReservePageHits(PageHits* hits, uint32_t more);

// The accumulator of `page` (below numPages), created zeroed on first use.
// Null when memory runs out. The pointer stays valid until the next
// accumulator is created.
PageHit* TouchPageHit(PageHits* hits, uint32_t page);

// Creates the accumulators of every page, in page order, for a search that
// considers every page. False when memory runs out.
bool TouchAllPageHits(PageHits* hits);

// Calls fn(page, PageHit&) for every touched page in increasing page order.
template <typename Fn>
void ForEachPageHit(PageHits& hits, Fn&& fn) {
  for (uint32_t b = 0; b < hits.numBlocks; ++b) {
    const uint32_t* block = hits.blocks[b];
    if (block == nullptr) continue;
    const uint32_t first = b * kHitBlockPages;
    for (uint32_t i = 0; i < kHitBlockPages; ++i) {
      if (block[i] != 0) fn(first + i, hits.store[block[i] - 1]);
    }
  }
}

void FreePageHits(PageHits* hits);

}  // namespace kerv

#endif  // KERV_SEARCH_PAGE_HITS_H_
