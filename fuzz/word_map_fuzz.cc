// The word map reader on any file: the page list of every dictionary word of
// the fixture, and of the offsets the file's first bytes name.

#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "index/index_files.h"
#include "index/word_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kerv;
  fuzz::WriteDataFile(kWordMapFile, data, size);
  {
    fuzz::FuzzEngine e;
    if (e.prepared && OpenIndexFiles(*e)) {
      int64_t own = 0;
      if (size >= sizeof own) std::memcpy(&own, data, sizeof own);
      auto readList = [&](int64_t offset) {
        PageList list;
        if (ReadPageList(*e, offset, &list) == 0) {
          for (uint32_t k = 0; k < list.count; ++k) {
            if (!CheckWordMapPage(*e, PageListEntry(list, k).pageIndex)) break;
          }
        }
        FreePageList(&list);
      };
      readList(own);
      readList(static_cast<int64_t>(size) - 4);
      for (int32_t d = 0; d < e->index.numWords && d < 300; ++d) {
        if (e->index.dictionary[d].wordMapOffset >= 0) readList(e->index.dictionary[d].wordMapOffset);
      }
    }
    CloseIndexFiles(*e);
  }
  fuzz::RestoreDataFile(kWordMapFile);
  return 0;
}
