/*
 * Fetches one page's text line from the open data file at the offset derived from its page record.
 * All separators are located before any field is copied, so a line with too few of them leaves the
 * outputs empty.
 */
#include "index/page_data.h"

#include <cstdio>
#include <cstring>

#include "index/index_files.h"
#include "index/page_data_format.h"
#include "index/page_info.h"

namespace kerv {
namespace {

void Clear(char* out) {
  if (out != nullptr) out[0] = '\0';
}

// Copies [begin, end) into `out` (kPageFieldSize bytes); the field cannot be
// longer than the line it came from.
void TakeField(char* out, const char* begin, const char* end) {
  // An empty field leaves `out` untouched, which ReadPageData has already set to "".
  if (out == nullptr || begin == end) return;
  std::size_t n = static_cast<std::size_t>(end - begin);
  if (n > kPageFieldSize - 1) n = kPageFieldSize - 1;
  std::memcpy(out, begin, n);
  out[n] = '\0';
}

}  // namespace

bool ReadPageData(SearchEngine& engine, int32_t page, char* url, char* title,
                  char* description, char* image) {
  Clear(url);
  Clear(title);
  Clear(description);
  Clear(image);
  IndexState& ix = engine.index;
  if (ix.pageData == nullptr || page < 0 || page >= ix.numPageRecords) return false;
  if (SeekIndexFile(engine, ix.pageData, PageDataOffset(engine, page)) != 0) return false;

  // A longer line is cut to this buffer, and separators beyond the cut count as missing.
  char line[kPageFieldSize];
  if (std::fgets(line, sizeof line, ix.pageData) == nullptr) return false;
  const char* bars[kPageDataFieldCount];
  const char* p = line;
  for (int k = 0; k < kPageDataFieldCount; ++k) {
    const char* bar = std::strchr(p, kPageDataSeparator);
    if (bar == nullptr) return false;
    bars[k] = bar;
    p = bar + 1;
  }
  TakeField(url, line, bars[0]);
  TakeField(title, bars[0] + 1, bars[1]);
  TakeField(description, bars[1] + 1, bars[2]);
  // For the line u|t||i| the separators are at 1, 3, 4 and 6, so the image field has 6 - 4 - 1 = 1
  // character.
  if (image != nullptr && bars[3] != bars[2] + 1) {
    std::snprintf(image, kPageImageSize, "%s/%.*s", engine.request.relDataDir,
                  static_cast<int>(bars[3] - bars[2] - 1), bars[2] + 1);
  }
  return true;
}

}  // namespace kerv
