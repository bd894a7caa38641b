#ifndef KERV_RENDER_CONTEXT_COORDINATES_H_
#define KERV_RENDER_CONTEXT_COORDINATES_H_

// Scanned publications carry the position of their words on the page image
// as coordinate tokens ("x_450_300_610_980_520_z") in the page text. They
// are not meant to be read, so snippets of publications drop them.

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace kerv {

// The byte ranges [first, second) of `text` that RemoveCoordinateTokens
// removes, in order and not overlapping.
std::vector<std::pair<std::size_t, std::size_t>> CoordinateTokenRanges(std::string_view text);

// Removes coordinate tokens from a snippet text in place: a token cut by
// the window's start (a "_z" before the first "x_") is removed with
// everything before it; every other "x_" ... "_z" is removed with the one
// character after it (normally the separating space); an "x_" without a
// closing "_z" is removed with the rest of the text.
void RemoveCoordinateTokens(char* text);

}  // namespace kerv

#endif  // KERV_RENDER_CONTEXT_COORDINATES_H_
