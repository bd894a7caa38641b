#ifndef KERV_INDEX_PAGE_DATA_H_
#define KERV_INDEX_PAGE_DATA_H_

// One page's line of kerv_pagedata.kdat (layout: index/page_data_format.h).

#include <cstdint>

#include "engine.h"

namespace kerv {

// Reads the data line of `page` through the open page data file. Every
// output that is given (not null) is set to "" first and receives its field
// only when the field is not empty; `url`, `title` and `description` need
// kPageFieldSize bytes, `image` kPageImageSize bytes (it receives relDataDir,
// '/', then the field). Returns true when the line had all four fields; false
// when it had fewer, could not be read, or the page or its record does not
// exist (a failed seek also prints the seek error).
bool ReadPageData(SearchEngine& engine, int32_t page, char* url, char* title,
                  char* description, char* image);

}  // namespace kerv

#endif  // KERV_INDEX_PAGE_DATA_H_
