#ifndef KERV_INDEX_PAGE_TEXT_FORMAT_H_
#define KERV_INDEX_PAGE_TEXT_FORMAT_H_

// kerv_pagetext.kdat: the text of every page, in reading order, as a flat
// sequence of tokens of DictIDLen bytes (2 to 4), no header. Tokens are
// addressed by absolute byte offsets (a WordMapEntry's position).
//
// Token:
//   OFFSET          WIDTH             MEANING
//   0               DictIDLen - 1     word id, unsigned little-endian: the
//                                     number of a dictionary entry
//   DictIDLen - 1   1                 variant number: 0 the base word, n the
//                                     entry's n-th variant spelling
//
// Word ids: 0 end-of-page break, 1 block break (a phrase never runs across
// either); 2 to DictReservedLimit punctuation and other reserved tokens;
// above that the words up to NumKeywords - 1. NumKeywords itself marks a
// file from another indexing run; larger ids read as breaks.
//
// Examples: DictIDLen 3, bytes 05 01 02 = word 261, variant 2; DictIDLen 4,
// bytes 05 01 00 00 = word 261, variant 0.
//
// An index built without page texts holds a placeholder instead: a UTF-16
// text whose bytes 0, 2, 4 and 6 are 'T', 'h', 'i', 's'.

#include <cstddef>
#include <cstdint>

#include "field_limits.h"
#include "index/byte_cursor.h"

namespace kerv {

inline constexpr uint32_t kEndOfPageToken = 0;
inline constexpr uint32_t kBlockBreakToken = 1;
inline constexpr std::size_t kPlaceholderProbeSize = 7;
// The placeholder the writer puts in place of page texts (UTF-16LE).
inline constexpr char kPageTextPlaceholderText[] = "This index was built without page texts.";

inline bool IsValidDictIdLen(int dictIdLen) {
  return dictIdLen >= kMinDictIdLen && dictIdLen <= kMaxDictIdLen;
}

// The largest word id a token of `dictIdLen` bytes holds.
inline uint32_t MaxTokenWordId(int dictIdLen) {
  return static_cast<uint32_t>((uint64_t{1} << (8 * (dictIdLen - 1))) - 1);
}

// `token` holds dictIdLen bytes; dictIdLen is 2 to 4.
inline void DecodeTextToken(const uint8_t* token, int dictIdLen, uint32_t* wordId,
                            uint32_t* variant) {
  std::size_t idBytes = static_cast<std::size_t>(dictIdLen - 1);
  *wordId = static_cast<uint32_t>(LoadLittleEndian(token, idBytes));
  *variant = token[idBytes];
}

inline void EncodeTextToken(uint32_t wordId, uint8_t variant, int dictIdLen, uint8_t* token) {
  std::size_t idBytes = static_cast<std::size_t>(dictIdLen - 1);
  StoreLittleEndian(token, wordId, idBytes);
  token[idBytes] = variant;
}

// True when the first seven bytes of a page text file are the placeholder's.
inline bool IsPageTextPlaceholder(const uint8_t* probe, std::size_t size) {
  return size >= kPlaceholderProbeSize && probe[0] == 'T' && probe[2] == 'h' &&
         probe[4] == 'i' && probe[6] == 's';
}

}  // namespace kerv

#endif  // KERV_INDEX_PAGE_TEXT_FORMAT_H_
