#ifndef KERV_OUTPUT_BOUNDED_TEXT_H_
#define KERV_OUTPUT_BOUNDED_TEXT_H_

// A text of fixed room in storage the caller owns: the working texts of the
// writers (an information line, a context window, a highlighted text, a
// suggested query) that must never grow past their field.
//
// What happens to a piece that does not fit is the text's mode:
//   kCut        as much of the piece as fits goes in (the text is then full);
//   kDropWhole  the piece is left out whole, and a later piece that fits
//               still goes in.
// Either way `overflowed` is set and stays set, so a caller that cares can
// append freely and check once at the end. The text is always
// NUL-terminated (when its storage has room for the terminator at all).

#include <cstddef>
#include <string_view>

namespace kerv {

enum class Overflow { kCut, kDropWhole };

struct BoundedText {
  char* data = nullptr;
  std::size_t size = 0;    // bytes of storage, the terminator included
  std::size_t length = 0;  // characters held
  Overflow mode = Overflow::kDropWhole;
  bool overflowed = false;
};

// An empty text over `data` (`size` bytes).
BoundedText EmptyBoundedText(char* data, std::size_t size, Overflow mode);

// A text over `data` that continues after what it already holds (the
// characters before its first NUL, at most size - 1).
BoundedText ContinueBoundedText(char* data, std::size_t size, Overflow mode);

// Empties the text and clears `overflowed`.
void ClearBoundedText(BoundedText* text);

// True when `n` more characters fit whole.
bool FitsWhole(const BoundedText& text, std::size_t n);

// Appends `piece` by the text's mode. Returns true when it went in whole.
bool AppendBounded(BoundedText* text, std::string_view piece);

}  // namespace kerv

#endif  // KERV_OUTPUT_BOUNDED_TEXT_H_
