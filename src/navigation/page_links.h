#ifndef KERV_NAVIGATION_PAGE_LINKS_H_
#define KERV_NAVIGATION_PAGE_LINKS_H_

// Paging of the ordered results: which slice belongs to the requested page,
// the page count, the sort toggle and the row of page links. HTML only; the
// XML response tells the client the totals instead.

#include <cstdint>

#include "engine.h"

namespace kerv {

// The slice of the ordered results shown on the requested page:
// [first, end), 0-based positions in the whole list.
struct ResultWindow {
  int64_t first = 0;
  int64_t end = 0;
};

// The window of `page` with `perPage` results per page. A perPage below 1
// gives an empty window.
ResultWindow ResultWindowOf(int32_t page, int32_t perPage);

// Sets numResultPages and the window of page numbers in engine.nav from
// totalMatches, page and perPage. No page link ever leads beyond the first
// 1,000 results. A perPage below 1 gives no pages.
void ComputeResultPages(SearchEngine& engine);

// Section::kPagesCount: "<n> pages of results", when there is more than one page.
void WritePagesCount(SearchEngine& engine);

// Section::kSorting: the toggle between relevance and date order, when dates are
// in use (UseDateTime 1) and more than one page matched. Keeps the page.
void WriteSortLinks(SearchEngine& engine);

// Section::kPageNumbers: previous link, the window of page numbers (the current one as
// plain text) and next link, when there is more than one page. Called after
// the last result block of the page.
void WritePageLinks(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_NAVIGATION_PAGE_LINKS_H_
