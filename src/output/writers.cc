/*
 * Formats each piece into the engine's one scratch buffer, then sends it to the output stream, the
 * results buffer or a section. The next piece overwrites the scratch text, so each writer passes
 * it on before it returns.
 */
#include "output/writers.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kerv {
namespace {

// Formats into the zero-filled scratch buffer. Returns the piece's length, or
// -1 when it does not fit in 10,240 characters.
int FormatPiece(SearchEngine& engine, const char* format, va_list args) {
  char* scratch = engine.output.scratch;
  // Clears the scratch text before the arguments are read, so no argument may point into it.
  std::memset(scratch, 0, kScratchSize);
  int n = std::vsnprintf(scratch, kScratchSize, format, args);
  // vsnprintf returns the length the full text would need, so a piece that was cut shows up here
  // and is dropped.
  if (n < 0 || static_cast<std::size_t>(n) > kMaxPieceLen) {
    scratch[0] = '\0';
    return -1;
  }
  return n;
}

int AppendPiece(SearchEngine& engine, TextBuffer* buffer, int n) {
  // Stops the -1 of FormatPiece before the cast to size_t would make it a huge length.
  if (n < 0) return -1;
  if (!AppendToTextBuffer(buffer, engine.output.scratch,
                          static_cast<std::size_t>(n))) {
    return -1;
  }
  return n;
}

}  // namespace

int Print(SearchEngine& engine, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatPiece(engine, format, args);
  va_end(args);
  if (n < 0) return -1;
  PrintBytes(engine, engine.output.scratch, static_cast<std::size_t>(n));
  return n;
}

int AppendResults(SearchEngine& engine, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatPiece(engine, format, args);
  va_end(args);
  return AppendPiece(engine, &engine.output.main, n);
}

int AppendSection(SearchEngine& engine, Section section, const char* format, ...) {
  const int i = SectionIndex(section);
  if (i < 0 || i >= kNumSections) return -1;
  va_list args;
  va_start(args, format);
  int n = FormatPiece(engine, format, args);
  va_end(args);
  return AppendPiece(engine, &engine.output.sections[i], n);
}

void PrintBytes(SearchEngine& engine, const char* bytes, std::size_t n) {
  if (n > 0) std::fwrite(bytes, 1, n, engine.output.out);
}

}  // namespace kerv
