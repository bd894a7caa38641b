#ifndef KERV_NAVIGATION_BACK_LINK_H_
#define KERV_NAVIGATION_BACK_LINK_H_

// The publication filters: the back link from single-page results to the
// full-issue results, and the text naming the date filters of a search that
// found nothing. Both read the PDF_TYPE, YEAR, MONTH and DAY pieces of
// metaParams.

#include <cstddef>

#include "engine.h"

namespace kerv {

// HTML mode, right before the summary. Writes nothing unless metaParams
// holds "PDF_TYPE="; then Section::kBack gets the back division, with the link
// back to full-issue results when the results are limited to single pages
// (written at most once per run).
void WriteBackLink(SearchEngine& engine);

// Writes into `out` "(Filters applied: Year: y Month: m Day: d )" with the
// filters metaParams names, or "" when it names none. Pieces that do not fit
// `outSize` are cut; `out` is always terminated when outSize > 0.
void FilterSummary(const SearchEngine& engine, char* out, std::size_t outSize);

}  // namespace kerv

#endif  // KERV_NAVIGATION_BACK_LINK_H_
