#ifndef KERV_INDEXER_PNG_WRITER_H_
#define KERV_INDEXER_PNG_WRITER_H_

// A PNG file of an 8-bit RGB picture: signature, IHDR, one zlib-compressed
// IDAT (every row with filter type 0), IEND.

#include <cstdint>
#include <string>

namespace kerv {

// `rgb` holds width * height * 3 bytes, rows from the top. Returns the
// file's bytes, or "" when the picture is empty.
std::string EncodePngRgb(const unsigned char* rgb, uint32_t width, uint32_t height);

}  // namespace kerv

#endif  // KERV_INDEXER_PNG_WRITER_H_
