/*
 * Builds short display texts in buffers the caller owns, keeping no state between calls. Both date
 * writers share one UTC breakdown and index fixed name tables, so neither server time zone nor
 * locale changes the result. The joined line grows by repeated calls on the same buffer, which
 * must hold a terminated string before the first.
 */
#include "render/info_line.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "field_limits.h"
#include "output/bounded_text.h"

namespace kerv {
namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr",
                                         "May", "Jun", "Jul", "Aug",
                                         "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kDayNames[7] = {"Sun", "Mon", "Tue", "Wed",
                                      "Thu", "Fri", "Sat"};

constexpr const char kInfoSeparator[] = "&nbsp; - &nbsp;";

// The range checks keep tm_mon and tm_wday valid as indexes into the name tables.
bool BreakDownUtc(int32_t t, std::tm* out) {
  std::time_t time = static_cast<std::time_t>(t);
  return gmtime_r(&time, out) != nullptr && out->tm_mon >= 0 &&
         out->tm_mon < 12 && out->tm_wday >= 0 && out->tm_wday < 7;
}

}  // namespace

void AddInfoPiece(char* line, std::size_t size, const char* piece) {
  if (size == 0) return;
  BoundedText text = ContinueBoundedText(line, size, Overflow::kCut);
  if (text.length > 0) AppendBounded(&text, kInfoSeparator);
  AppendBounded(&text, piece);
}

uint32_t FileSizeKb(uint32_t fileSize) {
  // Division rounds down: 2047 bytes give 1, and 1023 give 0, raised to 1.
  uint32_t k = fileSize / 1024;
  return k == 0 ? 1 : k;
}

bool FormatShortDate(int32_t modifiedTime, char* out, std::size_t size) {
  std::tm tm;
  // Cleared first, so a failed breakdown leaves an empty string.
  if (size > 0) out[0] = '\0';
  if (!BreakDownUtc(modifiedTime, &tm)) return false;
  std::snprintf(out, size, "%02d %s %04d", tm.tm_mday, kMonthNames[tm.tm_mon],
                tm.tm_year + 1900);
  return true;
}

bool FormatPubDate(int32_t modifiedTime, char* out, std::size_t size) {
  std::tm tm;
  if (size > 0) out[0] = '\0';
  if (!BreakDownUtc(modifiedTime, &tm)) return false;
  std::snprintf(out, size, "%s, %02d %s %04d %02d:%02d:%02d UTC",
                kDayNames[tm.tm_wday], tm.tm_mday, kMonthNames[tm.tm_mon],
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return true;
}

void ShortenShownUrl(char* url, std::size_t size, int32_t truncateAt) {
  if (truncateAt <= 0 || size == 0) return;
  std::size_t len = strnlen(url, size - 1);
  if (len <= static_cast<std::size_t>(truncateAt)) return;
  url[truncateAt] = '\0';
  // The dots may end past the old terminator, so the room counts, not the old length: truncateAt
  // 10 needs size 14 or more. Otherwise the cut stays without dots.
  if (truncateAt + 3 < kMaxShownUrlLen &&
      static_cast<std::size_t>(truncateAt) + 3 < size) {
    std::memcpy(url + truncateAt, "...", 4);
  }
}

}  // namespace kerv
