#include "suggest/list_lines.h"

#include <sys/stat.h>

#include <climits>

namespace kerv {

std::size_t ListLineBufferSize(const SearchEngine& engine, std::FILE* file) {
  int32_t n = engine.settings.MaxKeyWordLineLen;
  std::size_t size = n < 2 ? 2 : static_cast<std::size_t>(n);
  // A buffer longer than the file splits no line, so a larger setting would
  // only cost memory: the figure comes from the settings file.
  struct stat st;
  if (file != nullptr && fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<uint64_t>(st.st_size) + 2 < size) {
    size = static_cast<std::size_t>(st.st_size) + 2;
  }
  // The reads take the size as an int.
  return size < static_cast<std::size_t>(INT_MAX) ? size : static_cast<std::size_t>(INT_MAX);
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
