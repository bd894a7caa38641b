/*
 * Appends to caller-owned storage without ever writing past it. Every function keeps length at
 * most size - 1 and a NUL at data[length], which Room relies on for its subtraction.
 */
#include "output/bounded_text.h"

#include <cstring>

namespace kerv {
namespace {

std::size_t Room(const BoundedText& text) {
  // Size 0 is handled apart because size - 1 would wrap to a huge room.
  return text.size == 0 ? 0 : text.size - 1 - text.length;
}

}  // namespace

BoundedText EmptyBoundedText(char* data, std::size_t size, Overflow mode) {
  BoundedText text;
  text.data = data;
  text.size = size;
  text.mode = mode;
  if (size > 0) data[0] = '\0';
  return text;
}

BoundedText ContinueBoundedText(char* data, std::size_t size, Overflow mode) {
  BoundedText text;
  text.data = data;
  text.size = size;
  text.mode = mode;
  if (size > 0) {
    // The bounded scan copes with storage that holds no NUL; the last byte then becomes the
    // terminator.
    text.length = strnlen(data, size - 1);
    data[text.length] = '\0';
  }
  return text;
}

void ClearBoundedText(BoundedText* text) {
  text->length = 0;
  text->overflowed = false;
  if (text->size > 0) text->data[0] = '\0';
}

bool FitsWhole(const BoundedText& text, std::size_t n) { return n <= Room(text); }

bool AppendBounded(BoundedText* text, std::string_view piece) {
  std::size_t n = piece.size();
  const bool whole = n <= Room(*text);
  if (!whole) {
    text->overflowed = true;
    if (text->mode == Overflow::kDropWhole) return false;
    // In kCut mode, three free characters take "abc" from "abcde" and the call still returns
    // false.
    n = Room(*text);
  }
  if (n > 0) std::memcpy(text->data + text->length, piece.data(), n);
  text->length += n;
  if (text->size > 0) text->data[text->length] = '\0';
  return whole;
}

}  // namespace kerv
