#ifndef KERV_INDEX_WORD_MAP_FORMAT_H_
#define KERV_INDEX_WORD_MAP_FORMAT_H_

// kerv_wordmap.kdat: the page lists of the dictionary words, no header, no
// directory. A word's list starts at its dictionary entry's wordMapOffset
// (-1: the word is a common word without a list).
//
// Page list:
//   OFFSET   WIDTH          MEANING
//   0        4 (u32)        count of entries that follow
//   4        count x 10     WordMapEntry records, in the indexer's order
//
// WordMapEntry (10 bytes):
//   OFFSET   WIDTH          MEANING
//   0        1 (u8)         weight: the score the page earns for the word;
//                           also the occurrences a phrase check examines
//   1        1 (u8)         flags: 8 location bits, combined bitwise only
//   2        8 (u64)        packed: bits 0-23 pageIndex, bits 24-63 position
//                           (byte offset of one occurrence's token in
//                           kerv_pagetext.kdat)
//
// Example: packed 0x0000001234000005 is page 5 at position 0x1234.

#include <cstddef>
#include <cstdint>

#include "index/byte_cursor.h"

namespace kerv {

inline constexpr std::size_t kWordMapCountWidth = 4;
inline constexpr std::size_t kWordMapEntrySize = 10;
inline constexpr std::size_t kWordMapWeightAt = 0;
inline constexpr std::size_t kWordMapFlagsAt = 1;
inline constexpr std::size_t kWordMapPackedAt = 2;
inline constexpr int kWordMapPageBits = 24;
inline constexpr uint32_t kMaxWordMapPage = (uint32_t{1} << kWordMapPageBits) - 1;
inline constexpr uint64_t kMaxWordMapPosition = (uint64_t{1} << 40) - 1;
inline constexpr int64_t kNoWordMapOffset = -1;
inline constexpr uint8_t kAllLocationFlags = 255;

struct WordMapEntry {
  uint8_t weight = 0;
  uint8_t flags = 0;
  uint32_t pageIndex = 0;
  uint64_t position = 0;
};

inline uint64_t PackWordMapPosition(uint32_t pageIndex, uint64_t position) {
  return (position << kWordMapPageBits) | (pageIndex & kMaxWordMapPage);
}
inline uint32_t PackedPageIndex(uint64_t packed) {
  return static_cast<uint32_t>(packed & kMaxWordMapPage);
}
inline uint64_t PackedPosition(uint64_t packed) { return packed >> kWordMapPageBits; }

// Decodes one 10-byte record; `record` must hold kWordMapEntrySize bytes.
inline WordMapEntry DecodeWordMapEntry(const uint8_t* record) {
  WordMapEntry e;
  e.weight = record[kWordMapWeightAt];
  e.flags = record[kWordMapFlagsAt];
  uint64_t packed = LoadLittleEndian(record + kWordMapPackedAt, 8);
  e.pageIndex = PackedPageIndex(packed);
  e.position = PackedPosition(packed);
  return e;
}

// Encodes one record into `record` (kWordMapEntrySize bytes). The page index
// and position must fit their bit fields (kMaxWordMapPage, kMaxWordMapPosition).
inline void EncodeWordMapEntry(const WordMapEntry& e, uint8_t* record) {
  record[kWordMapWeightAt] = e.weight;
  record[kWordMapFlagsAt] = e.flags;
  StoreLittleEndian(record + kWordMapPackedAt, PackWordMapPosition(e.pageIndex, e.position), 8);
}

}  // namespace kerv

#endif  // KERV_INDEX_WORD_MAP_FORMAT_H_
