/*
 * Manages the memory behind the page accumulators. Slot tables are allocated block by block on
 * first touch, while the accumulators sit densely in one growing store in order of creation. Slots
 * hold numbers rather than pointers, so they stay right when growth moves the store. InitPageHits
 * must come first, since it sets the page limit that the other functions check against.
 */
#include "search/page_hits.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kerv {
namespace {


// A large store is about to be filled from the front: having the kernel
// supply its pages in one call costs far less than a fault per page. Only
// a hint; without the call the pages come as they are touched.
void PrefaultStore(void* store, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  constexpr std::size_t kPage = 4096;
  if (bytes < 64 * kPage) return;
  // The start is rounded up and the end down, so only whole pages inside the store are named: a
  // store at 0x1010 begins at 0x2000.
  uintptr_t begin = (reinterpret_cast<uintptr_t>(store) + kPage - 1) & ~(kPage - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(store) + bytes) & ~(kPage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)store;
  (void)bytes;
#endif
}

}  // namespace

bool InitPageHits(PageHits* hits, uint32_t numPages) {
  // Releases an earlier table first, so `hits` must be value-initialized or already in use, never
  // raw memory.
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
  // Doubling keeps repeated single additions cheap: with capacity 100 and 101 wanted, the store
  // grows to 200, or to numPages if that is less.
  uint64_t grown = uint64_t{hits->capacity} * 2;
  uint64_t capacity = wanted > grown ? wanted : grown;
  if (capacity > hits->numPages) capacity = hits->numPages;
  std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(PageHit);
  void* store = std::realloc(hits->store, bytes);
  // A failed realloc leaves the old block allocated, so the existing store and capacity remain
  // valid.
  if (store == nullptr) return false;
  hits->store = static_cast<PageHit*>(store);
  hits->capacity = static_cast<uint32_t>(capacity);
  PrefaultStore(store, bytes);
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
  // Slots are numbered from 1, so the zero from calloc means no accumulator yet; slot 1 is
  // store[0].
  if (slot == 0) {
    if (hits->count == hits->capacity && !ReservePageHits(hits, 1)) return nullptr;
    PageHit* h = &hits->store[hits->count];
    // Needed because realloc does not clear the memory it adds.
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
