#ifndef KERV_INDEX_WORD_MAP_H_
#define KERV_INDEX_WORD_MAP_H_

// Page lists of the word map (layout: index/word_map_format.h).

#include <cstdint>

#include "engine.h"
#include "index/word_map_format.h"

namespace kerv {

// Reads the page list at `offset` of the open word map into `list`.
// Returns 0 on success (count 0 allocates nothing). On failure the request
// must end: the report has been printed and `list` is empty. Failures: the
// seek (kSeekErrorText), a list that runs past the end of the file
// ("Error in wordmap file: expected data not found."), no memory for it
// ("Error: out of memory"). The caller frees the list with FreePageList.
int ReadPageList(SearchEngine& engine, int64_t offset, PageList* list);

void FreePageList(PageList* list);

// The number of entries of the page list at `offset`, read without the list
// itself: its count, checked against the file's size. Returns 0 on success,
// otherwise 1 with the report printed as ReadPageList does.
int ReadPageListCount(SearchEngine& engine, int64_t offset, uint32_t* count);

// Entry k (below list.count) of a list.
inline WordMapEntry PageListEntry(const PageList& list, uint32_t k) {
  return DecodeWordMapEntry(list.entries + static_cast<std::size_t>(k) * kWordMapEntrySize);
}

// The page check of an entry: true when `pageIndex` is below NumPages (and a
// loaded record). Otherwise prints "Error in wordmap: page number is
// invalid." as an error report and returns false; the request then ends.
bool CheckWordMapPage(SearchEngine& engine, uint32_t pageIndex);

}  // namespace kerv

#endif  // KERV_INDEX_WORD_MAP_H_
