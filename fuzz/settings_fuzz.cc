// The settings reader on any bytes, then the checks the engine makes of
// what it read.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "config/settings.h"
#include "config/settings_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kerv;
  std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size > 0 ? size : 1, "rb");
  if (f == nullptr) return 0;
  if (size == 0) std::fgetc(f);  // an empty stream
  auto settings = std::make_unique<Settings>();
  FreeSettings(*settings);
  if (ReadSettingsStream(*settings, f) == kSettingsLoaded) AllLanguageTextsPresent(*settings);
  FreeSettings(*settings);
  std::fclose(f);
  return 0;
}
