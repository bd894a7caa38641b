#ifndef KERV_RENDER_INFO_LINE_H_
#define KERV_RENDER_INFO_LINE_H_

// The pieces of a result's information line: page date, file size and the
// shown URL, and the line that joins them.

#include <cstddef>
#include <cstdint>

namespace kerv {

// Appends `piece` to the information line `line` (of `size` bytes), with
// "&nbsp; - &nbsp;" before it when the line is not empty. What does not fit
// is cut; `line` stays terminated.
void AddInfoPiece(char* line, std::size_t size, const char* piece);

// The file size in whole kilobytes, at least 1.
uint32_t FileSizeKb(uint32_t fileSize);

// The page date broken down as UTC, with fixed English month and day names:
//   HTML: "07 Mar 2009"
//   XML:  "Sat, 07 Mar 2009 14:05:09 UTC"
// Return false (and write "") when the time cannot be broken down.
bool FormatShortDate(int32_t modifiedTime, char* out, std::size_t size);
bool FormatPubDate(int32_t modifiedTime, char* out, std::size_t size);

// Shortens a shown URL in place: with `truncateAt` above 0 and a url longer
// than that, the url is cut to `truncateAt` characters and "..." follows
// when truncateAt + 3 is below 2,083. `size` is the room of `url`.
void ShortenShownUrl(char* url, std::size_t size, int32_t truncateAt);

}  // namespace kerv

#endif  // KERV_RENDER_INFO_LINE_H_
