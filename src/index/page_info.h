#ifndef KERV_INDEX_PAGE_INFO_H_
#define KERV_INDEX_PAGE_INFO_H_

// The page information of a search: kerv_pageinfo.kdat mapped whole, one
// record per page (layout: index/page_info_format.h), and the per-page
// accessors the scorer, the filters and the result blocks use.

#include <cstdint>

#include "engine.h"
#include "index/byte_cursor.h"
#include "index/page_info_format.h"

namespace kerv {

inline constexpr char kPageInfoSizeMismatchText[] =
    "Pageinfo file does not match PageInfoSize specified.";

// Maps kerv_pageinfo.kdat and checks that its first PageInfoSize bytes hold
// NumPages records (a table of where each starts is built only when their
// sizes differ). Returns 0 on success, 1 on failure.
// When the file is shorter than PageInfoSize, or a record is too small for
// its fixed fields (17 bytes, plus NumCatBytes when UseCats is 1) or would run
// past PageInfoSize, it first prints kPageInfoSizeMismatchText (unwrapped).
// The caller reports the failure. Any previous page information is freed.
int LoadPageInfo(SearchEngine& engine);

void FreePageInfo(SearchEngine& engine);

// The record of page 0 .. NumPages - 1 in the mapping (by its place when
// all records have one size, else from the table the walk built); null for
// any other page or without page information.
const uint8_t* PageRecord(const SearchEngine& engine, int32_t page);

// Record accessors for page 0 .. NumPages - 1 of loaded page information. A
// page outside the loaded records reads as 0 (categoryBits: null; meta
// values: an empty cursor).
uint64_t PageDataOffset(const SearchEngine& engine, int32_t page);
uint32_t PageFileSize(const SearchEngine& engine, int32_t page);
int32_t PageModifiedTime(const SearchEngine& engine, int32_t page);
uint8_t PageBoost(const SearchEngine& engine, int32_t page);
uint8_t PageNewWindow(const SearchEngine& engine, int32_t page);
const uint8_t* PageCategoryBits(const SearchEngine& engine, int32_t page);

// The page's storedMetaValues, bounded by the end of its record.
ByteCursor PageMetaValues(const SearchEngine& engine, int32_t page);

// Decodes the value of declared meta field `field` (0 .. NumMetaFields - 1)
// of a page, stepping over the values before it by their declared types.
// Returns false when meta fields are off, the field or page does not exist,
// or the record ends before the value.
bool PageMetaValue(const SearchEngine& engine, int32_t page, int32_t field,
                   StoredMetaValue* value);

// Nonzero when the page with these category bits belongs to category c. A
// category that lies beyond NumCatBytes (or is negative) is a settings
// mismatch: the error is reported and the process ends with status 1.
int InCategory(SearchEngine& engine, int32_t c, const uint8_t* categoryBits);

}  // namespace kerv

#endif  // KERV_INDEX_PAGE_INFO_H_
