#ifndef KERV_SUGGEST_LIST_LINES_H_
#define KERV_SUGGEST_LIST_LINES_H_

// Reading the two text lists of the suggestions (kerv_spelling.kdat and
// kerv_recommended.kdat). Both are read through a line buffer of
// MaxKeyWordLineLen bytes: a longer line arrives in pieces, and each piece
// counts as a line of its own.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine.h"

namespace kerv {

// The line buffer size for the list open as `file`: MaxKeyWordLineLen, but
// at least 2 so that every read takes at least one byte of the file, and no
// more than the file's size + 2 (a buffer that holds the whole file reads
// every line whole, as any larger one would).
std::size_t ListLineBufferSize(const SearchEngine& engine, std::FILE* file);

// Opens "<dataDir>/<name>" for reading as text; null when it cannot be
// opened (or the path does not fit).
std::FILE* OpenListFile(const SearchEngine& engine, const char* name);

// A decimal number as the lists write it: spaces skipped, an optional '-',
// then digits up to the first other byte (none: 0). Digits beyond the range
// of 64 bits wrap instead of overflowing.
int64_t ParseListNumber(const char* text);

}  // namespace kerv

#endif  // KERV_SUGGEST_LIST_LINES_H_
