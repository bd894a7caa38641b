#include "index/word_map.h"

#include <cstdio>

#include "index/byte_cursor.h"

#include "index/index_files.h"
#include "output/error_report.h"
#include "output/writers.h"

namespace kerv {
namespace {

int MissingData(SearchEngine& engine) {
  ReportIndexError(engine, "Error in wordmap file: expected data not found.");
  return 1;
}

}  // namespace

int ReadPageList(SearchEngine& engine, int64_t offset, PageList* list) {
  *list = PageList{};
  const FileMap& map = engine.index.wordMap;
  // A negative offset converts past INT64_MAX, which no file position holds.
  uint64_t at = static_cast<uint64_t>(offset);
  if (!map.mapped || at > static_cast<uint64_t>(INT64_MAX)) {
    Print(engine, "%s", kSeekErrorText);
    return 1;
  }
  if (at > map.size) return MissingData(engine);
  ByteCursor c = MakeCursor(map.data + at, map.size - static_cast<std::size_t>(at));
  uint64_t count = 0;
  if (!ReadLittleEndian(&c, kWordMapCountWidth, &count)) return MissingData(engine);
  if (count == 0) return 0;
  // The list must lie inside the file before anything is read from it.
  const uint8_t* entries = nullptr;
  if (count > CursorRemaining(c) / kWordMapEntrySize ||
      !SkipBytes(&c, static_cast<std::size_t>(count) * kWordMapEntrySize, &entries)) {
    return MissingData(engine);
  }
  list->count = static_cast<uint32_t>(count);
  list->entries = entries;
  return 0;
}

int ReadPageListCount(SearchEngine& engine, int64_t offset, uint32_t* count) {
  *count = 0;
  // The list's count and extent are checked as ReadPageList checks them,
  // without borrowing the entries.
  PageList list;
  if (ReadPageList(engine, offset, &list) != 0) return 1;
  *count = list.count;
  FreePageList(&list);
  return 0;
}

void FreePageList(PageList* list) { *list = PageList{}; }

bool CheckWordMapPage(SearchEngine& engine, uint32_t pageIndex) {
  if (engine.settings.NumPages > 0 &&
      pageIndex < static_cast<uint32_t>(engine.settings.NumPages) &&
      static_cast<int64_t>(pageIndex) < engine.index.numPageRecords) {
    return true;
  }
  ReportIndexError(engine, "Error in wordmap: page number is invalid.");
  return false;
}

}  // namespace kerv
