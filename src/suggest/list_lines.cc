#include "suggest/list_lines.h"

namespace kerv {

std::size_t ListLineBufferSize(const SearchEngine& engine) {
  int32_t n = engine.settings.MaxKeyWordLineLen;
  return n < 2 ? 2 : static_cast<std::size_t>(n);
}

std::FILE* OpenListFile(const SearchEngine& engine, const char* name) {
  char path[kDirSize + 64];
  int n = std::snprintf(path, sizeof path, "%s/%s", engine.request.dataDir, name);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof path) return nullptr;
  return std::fopen(path, "r");
}

int64_t ParseListNumber(const char* text) {
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  uint64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<uint64_t>(*p - '0');
  if (negative) value = ~value + 1;
  return static_cast<int64_t>(value);
}

}  // namespace kerv
