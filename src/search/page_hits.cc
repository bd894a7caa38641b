#include "search/page_hits.h"

#include <cstdlib>
#include <cstring>

namespace kerv {

bool InitPageHits(PageHits* hits, uint32_t numPages) {
  FreePageHits(hits);
  uint32_t blocks = numPages / kHitBlockPages + (numPages % kHitBlockPages != 0);
  hits->blocks = static_cast<uint32_t**>(std::calloc(blocks > 0 ? blocks : 1, sizeof(uint32_t*)));
  if (hits->blocks == nullptr) return false;
  hits->numPages = numPages;
  hits->numBlocks = blocks;
  return true;
}

bool ReservePageHits(PageHits* hits, uint32_t more) {
  // Never more accumulators than pages.
  uint64_t wanted = uint64_t{hits->count} + more;
  if (wanted > hits->numPages) wanted = hits->numPages;
  if (wanted <= hits->capacity) return true;
  uint64_t grown = uint64_t{hits->capacity} * 2;
  uint64_t capacity = wanted > grown ? wanted : grown;
  if (capacity > hits->numPages) capacity = hits->numPages;
  void* store = std::realloc(hits->store, static_cast<std::size_t>(capacity) * sizeof(PageHit));
  if (store == nullptr) return false;
  hits->store = static_cast<PageHit*>(store);
  hits->capacity = static_cast<uint32_t>(capacity);
  return true;
}

PageHit* TouchPageHit(PageHits* hits, uint32_t page) {
  if (page >= hits->numPages) return nullptr;
  uint32_t*& block = hits->blocks[page / kHitBlockPages];
  if (block == nullptr) {
    block = static_cast<uint32_t*>(std::calloc(kHitBlockPages, sizeof(uint32_t)));
    if (block == nullptr) return nullptr;
  }
  uint32_t& slot = block[page % kHitBlockPages];
  if (slot == 0) {
    if (hits->count == hits->capacity && !ReservePageHits(hits, 1)) return nullptr;
    PageHit* h = &hits->store[hits->count];
    std::memset(static_cast<void*>(h), 0, sizeof *h);
    slot = ++hits->count;
  }
  return &hits->store[slot - 1];
}

bool TouchAllPageHits(PageHits* hits) {
  if (!ReservePageHits(hits, hits->numPages)) return false;
  for (uint32_t page = 0; page < hits->numPages; ++page) {
    if (TouchPageHit(hits, page) == nullptr) return false;
  }
  return true;
}

void FreePageHits(PageHits* hits) {
  if (hits->blocks != nullptr) {
    for (uint32_t b = 0; b < hits->numBlocks; ++b) std::free(hits->blocks[b]);
  }
  std::free(hits->blocks);
  std::free(hits->store);
  *hits = PageHits{};
}

}  // namespace kerv
