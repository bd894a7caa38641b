#ifndef KERV_FUZZ_FUZZ_SUPPORT_H_
#define KERV_FUZZ_FUZZ_SUPPORT_H_

// What the fuzz targets share: a private copy of the fixture index (the
// sample site as kerv-index writes it; scripts/fuzz.sh builds it and names
// its folder in KERV_FUZZ_DATA), files of that copy replaced by fuzz input,
// and engines whose output goes nowhere.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine.h"

namespace kerv::fuzz {

// The folder of this process's copy of the fixture index, made on the first
// call. Aborts with a message when KERV_FUZZ_DATA is not set.
const std::string& DataDir();

// Replaces file `name` of the copy with `size` bytes, or puts the fixture's
// own version back.
void WriteDataFile(const char* name, const uint8_t* data, std::size_t size);
void RestoreDataFile(const char* name);

// The index and settings files of the fixture, in a fixed order.
inline constexpr const char* kIndexFiles[] = {
    kSettingsFile,  kPageInfoFile,   kPageDataFile, kDictionaryFile, kWordMapFile,
    kPageTextFile,  kSpellingFile,   kRecommendedFile, kTemplateFile};
inline constexpr std::size_t kNumIndexFiles = sizeof kIndexFiles / sizeof kIndexFiles[0];

// An engine writing to /dev/null with the copy's settings loaded (false when
// they do not load). Releases everything when it goes.
struct FuzzEngine {
  std::unique_ptr<SearchEngine> engine = std::make_unique<SearchEngine>();
  bool prepared = false;
  FuzzEngine();
  ~FuzzEngine();
  SearchEngine& operator*() { return *engine; }
  SearchEngine* operator->() { return engine.get(); }
};

// Runs one whole request, as search.cgi would for a GET with `queryString`,
// on the copy. The output goes to /dev/null.
void RunGetRequest(const std::string& queryString);

}  // namespace kerv::fuzz

#endif  // KERV_FUZZ_FUZZ_SUPPORT_H_
