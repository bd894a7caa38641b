// The dictionary loader on any file, with the fixture's settings, then the
// word texts a search reads.

#include <cstdint>

#include "fuzz_support.h"
#include "index/dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kerv;
  fuzz::WriteDataFile(kDictionaryFile, data, size);
  {
    fuzz::FuzzEngine e;
    if (e.prepared && LoadDictionary(*e) == 0) {
      const int32_t n = e->index.numEntries < 500 ? e->index.numEntries : 500;
      for (int32_t d = -1; d <= n; ++d) {
        FirstWordForm(*e, d);
        for (uint32_t v = 0; v < 4; ++v) WordText(*e, d, v);
      }
    }
    FreeDictionary(*e);
  }
  fuzz::RestoreDataFile(kDictionaryFile);
  return 0;
}
