// The spelling and recommended-link lists on any file: the first byte picks
// the list, the rest is the file.

#include <cstdint>

#include "fuzz_support.h"
#include "index/index_files.h"
#include "suggest/recommended_list.h"
#include "suggest/spelling_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kerv;
  if (size == 0) return 0;
  const bool spelling = (data[0] & 1) == 0;
  const char* name = spelling ? kSpellingFile : kRecommendedFile;
  fuzz::WriteDataFile(name, data + 1, size - 1);
  {
    fuzz::FuzzEngine e;
    if (e.prepared && spelling) {
      SpellingList list;
      LoadSpellingList(*e, &list);
      FreeSpellingList(&list);
    } else if (e.prepared) {
      e->settingsStore.Recommended = 1;
      if (OpenPageDataFile(*e)) LoadRecommendedList(*e);
      ReleaseSuggestions(*e);
      CloseIndexFiles(*e);
    }
  }
  fuzz::RestoreDataFile(name);
  return 0;
}
