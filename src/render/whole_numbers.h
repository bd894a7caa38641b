#ifndef KERV_RENDER_WHOLE_NUMBERS_H_
#define KERV_RENDER_WHOLE_NUMBERS_H_

// Numbers such as 3.11.2, 1.5e-3, 10:30 or 192.168.0.1 stand in the page
// text as words joined by joiner tokens ("3" "." "11" "." "2"). A context
// window counts tokens, so its ends can fall inside such a number and show
// "3.11 ... 2". On an index that asks for it (ContextWholeNumbers 1) a
// window's start moves back to the first token of a number it would cut,
// and its end goes on to the number's last token, by at most
// kMaxNumberTokens tokens at either end. Every other window is read as
// before.
//
// A number is a run of words joined by joiner tokens (reserved tokens of
// the range that is spaced on neither side) whose first word begins with a
// digit.

#include <cstdint>

#include "engine.h"

namespace kerv {

// True when the index asks for whole numbers in context windows.
bool KeepsNumbersWhole(const SearchEngine& engine);

// True when the tokens `before` and `after`, standing next to each other,
// belong to one run of joined words: a word and a joiner, in either order.
bool JoinedTokens(const SearchEngine& engine, uint32_t before, uint32_t after);

// True when `id` is a word whose text begins with a digit.
bool StartsNumber(const SearchEngine& engine, uint32_t id);

// Where a window that would start at `start` starts instead: at the first
// token of the number that the token at `start` continues, when that number
// begins at most kMaxNumberTokens tokens earlier and not before `floor`;
// else at `start`. Reads the page text (seek and token buffer); the caller
// seeks again for its window.
uint64_t NumberStart(SearchEngine& engine, uint64_t start, uint64_t floor);

}  // namespace kerv

#endif  // KERV_RENDER_WHOLE_NUMBERS_H_
