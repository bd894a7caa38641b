#ifndef KERV_RENDER_PDF_PAGE_LINK_H_
#define KERV_RENDER_PDF_PAGE_LINK_H_

// Links that open a PDF document at the page of the first match. On an
// index that asks for it (PdfPageLinks 1), the text of a PDF document
// holds each of its pages as one block, so the page a position stands on
// is one more than the block breaks before it on the document's text.
// Publication pages (URLs with "_Page") are single pages and keep their
// links, and so does publication mode (UseEmbeddedWordMap), which makes its
// links from the document's address.

#include <cstdint>

#include "engine.h"
#include "render/render_state.h"

namespace kerv {

// The page (from 1) of the document's text at byte `position` of the page
// text: 0 when it cannot be told (no page text, a position outside it or
// not on a token, the title after the last page).
int64_t PdfPageAt(const SearchEngine& engine, uint64_t position);

// With PdfPageLinks 1 and a result URL naming a PDF document: the block's
// link opens the document at the page of the result's first match
// ("#page=N", before the search words of PdfHighlight: "#page=N&search=").
void AddPdfPageFragment(const SearchEngine& engine, const SearchResult& result, ResultTexts* block);

}  // namespace kerv

#endif  // KERV_RENDER_PDF_PAGE_LINK_H_
