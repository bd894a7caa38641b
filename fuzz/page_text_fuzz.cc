// The page text token reader on any file: the whole file token by token,
// then from a few offsets as the phrase check and the snippets seek.

#include <cstdint>

#include "fuzz_support.h"
#include "index/index_files.h"
#include "index/page_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kerv;
  fuzz::WriteDataFile(kPageTextFile, data, size);
  {
    fuzz::FuzzEngine e;
    if (e.prepared && OpenIndexFiles(*e) && e->index.pageText.mapped) {
      for (uint64_t start : {uint64_t{0}, uint64_t{1}, uint64_t{size / 2}, uint64_t{size + 5}}) {
        if (SeekTextTokens(*e, start) != 0) break;
        uint32_t id = 0, variant = 0;
        for (int k = 0; k < 100000 && ReadTextToken(*e, &id, &variant) > 0; ++k) {
        }
        PageTextAtEnd(*e);
      }
    }
    CloseIndexFiles(*e);
  }
  fuzz::RestoreDataFile(kPageTextFile);
  return 0;
}
