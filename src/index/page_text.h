#ifndef KERV_INDEX_PAGE_TEXT_H_
#define KERV_INDEX_PAGE_TEXT_H_

// The buffered token reader of kerv_pagetext.kdat (layout:
// index/page_text_format.h). Readers seek the page text file with
// SeekIndexFile, call ResetTextTokens, then read tokens one by one; a refill
// reads at most kTokenBufferUsed bytes.

#include <cstdint>

#include "engine.h"
#include "index/page_text_format.h"

namespace kerv {

// Empties the token buffer and clears the end-of-file state; called after
// every seek of the page text file.
void ResetTextTokens(SearchEngine& engine);

// Reads the next token at the file's current position. Returns the bytes
// consumed (DictIDLen) with the word id and variant number; at the end of
// the file, or on a partial last token, returns 0 with word id 0 (a break)
// and leaves `variant` as it was. Without an open page text file, or with a
// DictIDLen outside 2..4, it reads as the end.
int ReadTextToken(SearchEngine& engine, uint32_t* wordId, uint32_t* variant);

// True once a refill of the token buffer has reached the end of the file.
bool PageTextAtEnd(const SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_INDEX_PAGE_TEXT_H_
