#ifndef KERV_INDEX_PAGE_TEXT_H_
#define KERV_INDEX_PAGE_TEXT_H_

// The buffered token reader of kerv_pagetext.kdat (layout:
// index/page_text_format.h), over the file's mapping. Readers position it
// with SeekTextTokens, then read tokens one by one; it behaves as a reader
// whose refills read at most kTokenBufferUsed bytes.

#include <cstdint>

#include "engine.h"
#include "index/page_text_format.h"

namespace kerv {

// Empties the token buffer and clears the end-of-file state.
void ResetTextTokens(SearchEngine& engine);

// Positions the reader at byte `offset` of the page text and empties the
// buffer. Returns 0; without a page text, or for an offset beyond the
// 63-bit range, prints kSeekErrorText (unwrapped), leaves the position
// where it was (the end of what was last buffered) and returns 1.
int SeekTextTokens(SearchEngine& engine, uint64_t offset);

// Reads the next token at the file's current position. Returns the bytes
// consumed (DictIDLen) with the word id and variant number; at the end of
// the file, or on a partial last token, returns 0 with word id 0 (a break)
// and leaves `variant` as it was. Without a mapped page text file, or with a
// DictIDLen outside 2..4, it reads as the end.
int ReadTextToken(SearchEngine& engine, uint32_t* wordId, uint32_t* variant);

// True once a refill of the token buffer has reached the end of the file.
bool PageTextAtEnd(const SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_INDEX_PAGE_TEXT_H_
