#ifndef KERV_FIELD_COPY_H_
#define KERV_FIELD_COPY_H_

// Copying a text into a fixed-size field: the one way every field of the
// request and engine records is filled, so none is ever written past.

#include <cstddef>
#include <cstring>

namespace kerv {

// Copies at most size - 1 bytes of `src` into `dst` and terminates it; a
// longer text is cut at the field's end. `size` must be at least 1.
inline void CopyField(char* dst, std::size_t size, const char* src) {
  std::size_t n = strnlen(src, size - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

}  // namespace kerv

#endif  // KERV_FIELD_COPY_H_
