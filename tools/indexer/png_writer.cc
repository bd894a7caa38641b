#include "png_writer.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace kerv {
namespace {

void PutBigEndian(std::string* out, uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 8), static_cast<char>(v)};
  out->append(b, 4);
}

// LENGTH, TYPE, DATA, CRC of TYPE and DATA.
void PutChunk(std::string* out, const char type[4], const unsigned char* data, std::size_t size) {
  PutBigEndian(out, static_cast<uint32_t>(size));
  const std::size_t start = out->size();
  out->append(type, 4);
  if (size > 0) out->append(reinterpret_cast<const char*>(data), size);
  const uLong crc =
      crc32(0L, reinterpret_cast<const Bytef*>(out->data() + start), static_cast<uInt>(size + 4));
  PutBigEndian(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::string EncodePngRgb(const unsigned char* rgb, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || width > 1u << 14 || height > 1u << 14) return std::string();
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  std::vector<unsigned char> raw((row + 1) * height);
  for (uint32_t y = 0; y < height; ++y) {
    raw[y * (row + 1)] = 0;  // filter type: none
    std::memcpy(&raw[y * (row + 1) + 1], rgb + y * row, row);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
      Z_OK) {
    return std::string();
  }
  std::string out("\x89PNG\r\n\x1a\n", 8);
  unsigned char header[13];
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<unsigned char>(width >> (24 - 8 * i));
    header[4 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
  }
  header[8] = 8;  // bits per sample
  header[9] = 2;  // colour type: RGB
  header[10] = 0;  // compression: deflate
  header[11] = 0;  // filter method
  header[12] = 0;  // no interlace
  PutChunk(&out, "IHDR", header, sizeof header);
  PutChunk(&out, "IDAT", packed.data(), packedSize);
  PutChunk(&out, "IEND", nullptr, 0);
  return out;
}

}  // namespace kerv
