#ifndef KERV_INDEX_PAGE_DATA_FORMAT_H_
#define KERV_INDEX_PAGE_DATA_FORMAT_H_

// kerv_pagedata.kdat: text, one line per page, found at the page record's
// dataOffset:
//
//   url|title|description|image|[anything, ignored]
//
// Four fields, each closed by '|'; raw text as the indexer wrote it (no
// escaping). A reader takes at most kPageDataLineLimit characters of a line.

#include <cstddef>

#include "field_limits.h"

namespace kerv {

inline constexpr char kPageDataSeparator = '|';
inline constexpr int kPageDataFieldCount = 4;

}  // namespace kerv

#endif  // KERV_INDEX_PAGE_DATA_FORMAT_H_
