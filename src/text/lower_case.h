#ifndef KERV_TEXT_LOWER_CASE_H_
#define KERV_TEXT_LOWER_CASE_H_

// Case mapping of NUL-terminated byte texts: ASCII for single-byte sites,
// the built-in Unicode 5.0 lowercase table over UTF-8 for UseUTF8 sites.
// No character-set conversion happens here.

#include <cstddef>

#include "engine.h"

namespace kerv {

// Bytes taken as one UTF-8 character, decided by its first byte alone:
// 0x00-0xBF 1 (a stray continuation byte stands alone), 0xC0-0xDF 2,
// 0xE0-0xEF 3, 0xF0-0xF7 4, 0xF8-0xFB 5, 0xFC-0xFF 6.
std::size_t Utf8CharLength(unsigned char first);

// Lower-cases a UTF-8 text in place, character by character: a character in
// the case-mapping table is replaced by its mapping, every other one (also a
// malformed or cut-off sequence) is copied unchanged. A sequence cut off by
// the terminator ends there; the terminator is never passed.
//
// `capacity` is the size of the buffer holding `text`, terminator included.
// Two mappings make a character one byte longer; when the result would no
// longer fit, the characters that do not fit are dropped from its end (never
// part of a character). Returns the new length.
std::size_t LowerUtf8(char* text, std::size_t capacity);

// 'A'-'Z' become 'a'-'z'; every other byte stays. Returns the length.
std::size_t LowerAscii(char* text);

// LowerUtf8 when UseUTF8 is 1, else LowerAscii. Returns the new length.
std::size_t LowerText(const SearchEngine& engine, char* text, std::size_t capacity);

// 'a'-'z' become 'A'-'Z'; every other byte stays.
void UpperAscii(char* text);

// Compares `text` with `lowered`, a text already lower-cased for this site.
// On UTF-8 sites (UseUTF8 1) the first `maxLen` bytes of `text` are
// lower-cased on a copy and compared byte for byte; otherwise ASCII letters
// compare without case.
bool EqualsLowered(const SearchEngine& engine, const char* text, std::size_t maxLen,
                   const char* lowered);

}  // namespace kerv

#endif  // KERV_TEXT_LOWER_CASE_H_
