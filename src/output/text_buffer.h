#ifndef KERV_OUTPUT_TEXT_BUFFER_H_
#define KERV_OUTPUT_TEXT_BUFFER_H_

// A growable byte text: the main results buffer and the 18 template sections.

#include <cstddef>

namespace kerv {

struct TextBuffer {
  char* data = nullptr;  // NUL-terminated when not null
  std::size_t capacity = 0;
  std::size_t length = 0;
};

// Allocates room for `capacity` bytes, empty. Returns false when out of memory
// (the buffer is then left without storage).
bool CreateTextBuffer(TextBuffer* buffer, std::size_t capacity);

// Appends `n` bytes. When length + n reaches the capacity, the capacity grows
// to the larger of 1.5 times the old one and length + n + 1. Returns false and
// leaves the buffer unchanged when growing fails or the buffer has no storage.
bool AppendToTextBuffer(TextBuffer* buffer, const char* bytes, std::size_t n);

void FreeTextBuffer(TextBuffer* buffer);

}  // namespace kerv

#endif  // KERV_OUTPUT_TEXT_BUFFER_H_
