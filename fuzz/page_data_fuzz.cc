// The page data reader on any file: every page's line through the fixture's
// page information.

#include <cstdint>
#include <vector>

#include "field_limits.h"
#include "fuzz_support.h"
#include "index/index_files.h"
#include "index/page_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kerv;
  fuzz::WriteDataFile(kPageDataFile, data, size);
  {
    // The inner block destroys the engine before the file is restored below.
    fuzz::FuzzEngine e;
    if (e.prepared && OpenIndexFiles(*e)) {
      std::vector<char> url(kPageFieldSize), title(kPageFieldSize), description(kPageFieldSize),
          image(kPageImageSize);
      // Runs one step past both ends: with 3 records the indexes are -1 to 3, and -1 and 3 must be
      // handled by the reader's own range check.
      for (int32_t page = -1; page <= e->index.numPageRecords; ++page) {
        ReadPageData(*e, page, url.data(), title.data(), description.data(), image.data());
      }
    }
    CloseIndexFiles(*e);
  }
  fuzz::RestoreDataFile(kPageDataFile);
  return 0;
}
