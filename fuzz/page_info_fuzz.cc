// The page information loader on any file, with the fixture's settings,
// then every field of every record.

#include <cstdint>

#include "fuzz_support.h"
#include "index/page_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kerv;
  fuzz::WriteDataFile(kPageInfoFile, data, size);
  {
    fuzz::FuzzEngine e;
    // A failed load skips the reads but still reaches FreePageInfo, which therefore has to cope
    // with a partly loaded state.
    if (e.prepared && LoadPageInfo(*e) == 0) {
      for (int32_t page = -1; page <= e->index.numPageRecords; ++page) {
        PageDataOffset(*e, page);
        PageFileSize(*e, page);
        PageModifiedTime(*e, page);
        PageBoost(*e, page);
        PageNewWindow(*e, page);
        const uint8_t* bits = PageCategoryBits(*e, page);
        // Each byte holds eight category bits, so the second bound keeps the index inside the
        // record's bits: with 20 categories but 2 bytes, c stops at 15.
        for (int32_t c = 0; c < e->settings.NumCats && c < 8 * e->settings.NumCatBytes; ++c) {
          InCategory(*e, c, bits);
        }
        StoredMetaValue value;
        for (int32_t f = 0; f < e->settings.NumMetaFields; ++f) PageMetaValue(*e, page, f, &value);
      }
    }
    FreePageInfo(*e);
  }
  fuzz::RestoreDataFile(kPageInfoFile);
  return 0;
}
