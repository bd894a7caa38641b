/*
 * Reads page lists, or just their lengths, from the open word map and checks page numbers taken
 * from them. Both readers seek to the offset, read the count and hold it against the file size
 * before they trust it. They move the position of the shared file handle, so each call seeks anew.
 */
#include "index/word_map.h"

#include <cstdio>
#include <cstdlib>

#include "index/index_files.h"
#include "output/error_report.h"

namespace kerv {
namespace {

int MissingData(SearchEngine& engine) {
  ReportIndexError(engine, "Error in wordmap file: expected data not found.");
  return 1;
}

}  // namespace

int ReadPageList(SearchEngine& engine, int64_t offset, PageList* list) {
  *list = PageList{};
  IndexState& ix = engine.index;
  // A negative offset converts past INT64_MAX, which the seek refuses.
  if (SeekIndexFile(engine, ix.wordMap, static_cast<uint64_t>(offset)) != 0) return 1;
  uint8_t countBytes[kWordMapCountWidth];
  if (std::fread(countBytes, 1, sizeof countBytes, ix.wordMap) != sizeof countBytes) {
    return MissingData(engine);
  }
  uint32_t count = static_cast<uint32_t>(LoadLittleEndian(countBytes, kWordMapCountWidth));
  if (count == 0) return 0;
  // The list must lie inside the file before anything is sized from it.
  uint64_t start = static_cast<uint64_t>(offset) + kWordMapCountWidth;
  // Widened first: a 32-bit count times 10 can exceed 32 bits.
  uint64_t bytes = uint64_t{count} * kWordMapEntrySize;
  // Testing start first keeps the subtraction from wrapping. With a 100-byte file and offset 60,
  // start is 64 and 36 bytes remain: 3 entries (30 bytes) pass, 4 (40 bytes) fail.
  if (start > ix.wordMapSize || bytes > ix.wordMapSize - start) return MissingData(engine);

  uint8_t* entries = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(bytes)));
  if (entries == nullptr) {
    ReportIndexError(engine, "Error: out of memory");
    return 1;
  }
  if (std::fread(entries, kWordMapEntrySize, count, ix.wordMap) != count) {
    std::free(entries);
    return MissingData(engine);
  }
  // Filled in only after the full read, so every failure above leaves the list empty and nothing
  // for the caller to free.
  list->count = count;
  list->entries = entries;
  return 0;
}

int ReadPageListCount(SearchEngine& engine, int64_t offset, uint32_t* count) {
  *count = 0;
  IndexState& ix = engine.index;
  if (SeekIndexFile(engine, ix.wordMap, static_cast<uint64_t>(offset)) != 0) return 1;
  uint8_t countBytes[kWordMapCountWidth];
  if (std::fread(countBytes, 1, sizeof countBytes, ix.wordMap) != sizeof countBytes) {
    return MissingData(engine);
  }
  const uint32_t n = static_cast<uint32_t>(LoadLittleEndian(countBytes, kWordMapCountWidth));
  const uint64_t start = static_cast<uint64_t>(offset) + kWordMapCountWidth;
  if (start > ix.wordMapSize || uint64_t{n} * kWordMapEntrySize > ix.wordMapSize - start) {
    return MissingData(engine);
  }
  *count = n;
  return 0;
}

void FreePageList(PageList* list) {
  std::free(list->entries);
  *list = PageList{};
}

bool CheckWordMapPage(SearchEngine& engine, uint32_t pageIndex) {
  // NumPages is tested for being positive first, because a negative value cast to unsigned would
  // let nearly every page number through.
  if (engine.settings.NumPages > 0 &&
      pageIndex < static_cast<uint32_t>(engine.settings.NumPages) &&
      static_cast<int64_t>(pageIndex) < engine.index.numPageRecords) {
    return true;
  }
  ReportIndexError(engine, "Error in wordmap: page number is invalid.");
  return false;
}

}  // namespace kerv
