#ifndef KERV_RENDER_RESULT_BLOCKS_H_
#define KERV_RENDER_RESULT_BLOCKS_H_

// The result blocks of the requested page: an HTML block of nested divisions
// per result (appended to the results buffer) or an RSS item (printed).

#include <cstdint>

#include "engine.h"
#include "output/run_status.h"

namespace kerv {

inline constexpr char kCorruptIndexText[] =
    "Error: Corrupted or invalid index files. Please re-index your site and "
    "make sure to re-upload all Required Files listed at the end of indexing.";

// The address the title of `result`'s block links to, from block->url into
// block->link: the url as the site links it (BuildResultLink), then for a
// PDF document the search words of PdfHighlight and the page of the first
// match (PdfPageLinks). In publication mode the HTML title makes its own
// address from this link (render/publication_title.h).
void BuildBlockLink(const SearchEngine& engine, const SearchResult& result, ResultTexts* block);

// Writes one block for each result of the requested page: positions
// (page - 1) * perPage up to perPage further, within the `resultCount`
// sorted `results`. Afterwards the page text and page data files are closed.
// When a page's data line cannot be read, the corrupt-index report is
// printed (inside kerv-error in XML mode) and kEndAfterTemplate is returned:
// the blocks before it stay, the failing result gets none. Otherwise
// returns kContinue.
RunStatus WriteResultBlocks(SearchEngine& engine, const SearchResult* results,
                            uint32_t resultCount);

}  // namespace kerv

#endif  // KERV_RENDER_RESULT_BLOCKS_H_
