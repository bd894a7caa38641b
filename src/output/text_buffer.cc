/*
 * Keeps a byte text in one heap block that grows by realloc and stays NUL-terminated after each
 * append.
 */
#include "output/text_buffer.h"

#include <cstdlib>
#include <cstring>

namespace kerv {

bool CreateTextBuffer(TextBuffer* buffer, std::size_t capacity) {
  // Frees the old block first, so the struct must be initialised before the first call.
  FreeTextBuffer(buffer);
  if (capacity == 0) capacity = 1;
  char* data = static_cast<char*>(std::malloc(capacity));
  if (data == nullptr) return false;
  data[0] = '\0';
  buffer->data = data;
  buffer->capacity = capacity;
  buffer->length = 0;
  return true;
}

bool AppendToTextBuffer(TextBuffer* buffer, const char* bytes, std::size_t n) {
  if (buffer->data == nullptr) return false;
  std::size_t needed = buffer->length + n;
  // Equality grows too, as the NUL needs a byte: at capacity 10 and length 6, 4 more bytes give
  // needed 10 and a capacity of 15.
  if (needed >= buffer->capacity) {
    std::size_t grown = buffer->capacity + buffer->capacity / 2;
    std::size_t capacity = grown > needed + 1 ? grown : needed + 1;
    char* data = static_cast<char*>(std::realloc(buffer->data, capacity));
    if (data == nullptr) return false;
    buffer->data = data;
    buffer->capacity = capacity;
  }
  std::memcpy(buffer->data + buffer->length, bytes, n);
  buffer->length = needed;
  buffer->data[needed] = '\0';
  return true;
}

void FreeTextBuffer(TextBuffer* buffer) {
  std::free(buffer->data);
  buffer->data = nullptr;
  buffer->capacity = 0;
  buffer->length = 0;
}

}  // namespace kerv
