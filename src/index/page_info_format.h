#ifndef KERV_INDEX_PAGE_INFO_FORMAT_H_
#define KERV_INDEX_PAGE_INFO_FORMAT_H_

// kerv_pageinfo.kdat: one PageInfoRecord per page, back to back in page order,
// little-endian, no alignment, no header. The page's number (pageIndex) is its
// record's position in the file.
//
//   OFFSET          WIDTH            MEANING
//   0               2  (u16)         recordSize: bytes of this record; the next
//                                    record starts recordSize bytes later
//   2               5  (u40)         dataOffset: offset of the page's line in
//                                    kerv_pagedata.kdat
//   7               4  (u32)         fileSize of the indexed document
//   11              4  (i32)         modifiedTime, seconds since 1970 UTC;
//                                    0 or negative: no date
//   15              1  (u8)          boost in tenths (10 = x1.0); 0: none
//   16              1  (u8)          newWindow: 1 opens the link in a new window
//   17              NumCatBytes      categoryBits, only when UseCats is 1:
//                                    category c is bit (c mod 8) of byte (c / 8)
//   17 [+ NumCatBytes] variable      storedMetaValues, only when UseMetaFields
//                                    is 1: one value per declared meta field,
//                                    in declaration order, laid out by type:
//
//   TYPE                 LAYOUT
//   1 text               u8 length n, then n bytes of text (no terminator)
//   2 drop-down          u8 option index
//   3 multiple choice    u8 count n, then n option indexes of one byte
//   other (0 numeric,    u32 value; 0xFFFFFFFF: the page has no value
//          4 money)      (money: hundredths when MetaMoneyShowDec is on)
//
// The reader and the index writer both use the constants and codecs below.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "index/byte_cursor.h"

namespace kerv {

inline constexpr std::size_t kPageRecordSizeAt = 0;
inline constexpr std::size_t kPageDataOffsetAt = 2;
inline constexpr std::size_t kPageDataOffsetWidth = 5;
inline constexpr std::size_t kPageFileSizeAt = 7;
inline constexpr std::size_t kPageModifiedTimeAt = 11;
inline constexpr std::size_t kPageBoostAt = 15;
inline constexpr std::size_t kPageNewWindowAt = 16;
inline constexpr std::size_t kPageFixedSize = 17;  // where categoryBits start
inline constexpr std::size_t kMaxPageRecordSize = 0xFFFF;
inline constexpr uint64_t kMaxPageDataOffset = (uint64_t{1} << 40) - 1;
inline constexpr uint32_t kNoMetaNumber = 0xFFFFFFFFu;

// Meta-field types as the records lay them out (the settings' MetaField.type).
inline constexpr int32_t kStoredMetaText = 1;
inline constexpr int32_t kStoredMetaDropdown = 2;
inline constexpr int32_t kStoredMetaMulti = 3;

// One decoded meta value. `bytes` borrows from the page information buffer:
// the text of a text value, the option indexes of a multiple-choice value.
struct StoredMetaValue {
  int32_t type = 0;
  uint32_t number = kNoMetaNumber;  // numeric and money values
  uint8_t option = 0;                // drop-down values
  const uint8_t* bytes = nullptr;
  std::size_t length = 0;            // bytes of text or option indexes
};

// Decodes the value of a field of `type` at the cursor and steps over it.
// Fails (cursor marked failed) when the value runs past the cursor's end.
bool DecodeStoredMetaValue(ByteCursor* cursor, int32_t type, StoredMetaValue* value);

// The writer's side of one value. Text and option lists longer than 255
// bytes cannot be stored; the encoder then returns false.
struct MetaValueInput {
  uint32_t number = kNoMetaNumber;   // numeric and money fields
  uint8_t option = 0;                // drop-down fields
  std::string text{};                  // text fields
  std::vector<uint8_t> options{};      // multiple-choice fields
};
bool EncodeStoredMetaValue(int32_t type, const MetaValueInput& value, std::string* out);

}  // namespace kerv

#endif  // KERV_INDEX_PAGE_INFO_FORMAT_H_
