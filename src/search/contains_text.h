#ifndef KERV_SEARCH_CONTAINS_TEXT_H_
#define KERV_SEARCH_CONTAINS_TEXT_H_

// Case-insensitive substring search, used by substring matching of query
// terms against dictionary words and by text meta-field criteria.

#include <cstddef>
#include <string>

#include "engine.h"

namespace kerv {

// Looks for `needle` (NUL-terminated) in the first `length` bytes of
// `haystack`, which need not be terminated and is never read beyond
// `length` (nor beyond a NUL inside it). Both sides are lower-cased on
// copies with the site's rule: the Unicode table over UTF-8 when UseUTF8 is
// 1, ASCII A-Z otherwise. Returns the byte offset of the first occurrence in
// the lower-cased haystack, or -1 when there is none. An empty needle is
// found at 0.
std::ptrdiff_t ContainsText(const SearchEngine& engine, const char* haystack,
                            const char* needle, std::size_t length);

// The same search with the needle already lower-cased (by LowerNeedle) and
// reusable buffers, for callers that test one needle against many texts.
struct LoweredNeedle {
  std::string text;     // the needle, lower-cased
  std::string scratch;  // working copy of each haystack
};
void LowerNeedle(const SearchEngine& engine, const char* needle, LoweredNeedle* out);
std::ptrdiff_t ContainsLowered(const SearchEngine& engine, const char* haystack,
                               std::size_t length, LoweredNeedle* needle);

// Lower-cases the first `length` bytes of `text` (stopping at a NUL) into
// `out` with the site's rule, as ContainsText does.
void LowerCopy(const SearchEngine& engine, const char* text, std::size_t length,
               std::string* out);

}  // namespace kerv

#endif  // KERV_SEARCH_CONTAINS_TEXT_H_
