// A damaged index plus requests: the first byte picks one index or settings
// file of the fixture, the rest replaces it; then a few fixed requests run
// over every reader (plain, wildcard, phrase, category and meta searches,
// XML, suggestions, later pages).

#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kerv;
  if (size == 0) return 0;
  const char* name = fuzz::kIndexFiles[data[0] % fuzz::kNumIndexFiles];
  fuzz::WriteDataFile(name, data + 1, size - 1);
  static const char* const kRequests[] = {
      "kerv_query=apple&kerv_per_page=5",
      "kerv_query=app*+tree&kerv_and=0&kerv_cat=1",
      "kerv_query=%22apple+tree%22&kerv_sort=1",
      "kerv_query=pruing&kerv_xml=1",
      "kerv_query=a&kerv_page=2&kerv_per_page=1&season=1&difficulty=3",
  };
  const unsigned first = data[0] / fuzz::kNumIndexFiles;
  for (unsigned k = 0; k < 2; ++k) {
    fuzz::RunGetRequest(kRequests[(first + k) % (sizeof kRequests / sizeof kRequests[0])]);
  }
  fuzz::RestoreDataFile(name);
  return 0;
}
