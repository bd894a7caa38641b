#ifndef KERV_OUTPUT_WRITERS_H_
#define KERV_OUTPUT_WRITERS_H_

// The three output writers. Each formats one piece, printf style, into the
// engine's scratch buffer (at most 10,240 characters) and then prints it,
// appends it to the results buffer or appends it to a template section.
// Each returns the number of characters written, or -1 when the piece was
// dropped whole: it was longer than 10,240 characters, or a buffer could not
// grow for it (the buffer then keeps its old content).

#include "engine.h"
#include "output/section.h"

namespace kerv {

int Print(SearchEngine& engine, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int AppendResults(SearchEngine& engine, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int AppendSection(SearchEngine& engine, Section section, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Writes raw bytes without formatting (for texts that may exceed the scratch
// buffer, such as a section printed by the template step).
void PrintBytes(SearchEngine& engine, const char* bytes, std::size_t n);

}  // namespace kerv

#endif  // KERV_OUTPUT_WRITERS_H_
