#ifndef KERV_INDEX_BYTE_CURSOR_H_
#define KERV_INDEX_BYTE_CURSOR_H_

// Bounded little-endian decoding of index bytes, and the matching encoders
// used by the index writer. A cursor reads only [p, end); a read that would
// pass `end` fails, leaves the cursor where it was and marks it failed, so a
// caller may decode a whole record and check `ok` once at the end.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kerv {

struct ByteCursor {
  const uint8_t* p = nullptr;
  const uint8_t* end = nullptr;
  bool ok = true;
};

inline ByteCursor MakeCursor(const uint8_t* data, std::size_t size) {
  return ByteCursor{data, data + size, true};
}

inline std::size_t CursorRemaining(const ByteCursor& c) {
  return static_cast<std::size_t>(c.end - c.p);
}

// Reads a `width`-byte (1 to 8) unsigned little-endian number.
inline bool ReadLittleEndian(ByteCursor* c, std::size_t width, uint64_t* value) {
  if (!c->ok || width > 8 || width > CursorRemaining(*c)) {
    c->ok = false;
    return false;
  }
  uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v |= static_cast<uint64_t>(c->p[i]) << (8 * i);
  c->p += width;
  *value = v;
  return true;
}

// Steps over `n` bytes, handing back where they start.
inline bool SkipBytes(ByteCursor* c, std::size_t n, const uint8_t** start) {
  if (!c->ok || n > CursorRemaining(*c)) {
    c->ok = false;
    return false;
  }
  if (start != nullptr) *start = c->p;
  c->p += n;
  return true;
}

// Decodes a little-endian number of `width` bytes from a span already known
// to hold them.
inline uint64_t LoadLittleEndian(const uint8_t* p, std::size_t width) {
  uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

inline void StoreLittleEndian(uint8_t* p, uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Appends the low `width` bytes of `value`, least significant first.
inline void AppendLittleEndian(std::string* out, uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace kerv

#endif  // KERV_INDEX_BYTE_CURSOR_H_
