#ifndef KERV_SEARCH_LIST_ENTRY_H_
#define KERV_SEARCH_LIST_ENTRY_H_

// Entry k of a page list for the walks that read a whole list several
// times: one load of the packed field where the machine is little-endian,
// as PageListEntry decodes it byte by byte.

#include <bit>
#include <cstring>

#include "index/word_map.h"

namespace kerv {

inline WordMapEntry ListEntry(const PageList& list, uint32_t k) {
  if constexpr (std::endian::native == std::endian::little) {
    const uint8_t* record = list.entries + static_cast<std::size_t>(k) * kWordMapEntrySize;
    uint64_t packed;
    std::memcpy(&packed, record + kWordMapPackedAt, sizeof packed);
    WordMapEntry e;
    e.weight = record[kWordMapWeightAt];
    e.flags = record[kWordMapFlagsAt];
    e.pageIndex = PackedPageIndex(packed);
    e.position = PackedPosition(packed);
    return e;
  } else {
    return PageListEntry(list, k);
  }
}

}  // namespace kerv

#endif  // KERV_SEARCH_LIST_ENTRY_H_
