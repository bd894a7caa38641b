#ifndef KERV_NAVIGATION_CATEGORY_SUMMARY_H_
#define KERV_NAVIGATION_CATEGORY_SUMMARY_H_

// How the matching pages fall into the categories: one entry per category
// with matches, each a link repeating the search in that category.

#include "engine.h"

namespace kerv {

// After the suggestion links. Only with UseCats 1, DisplayCatSummary 1 and
// counts gathered by the search. When one category holds every match, the
// HTML summary is left out (and DisplayCatSummary switched off for the run);
// XML leaves out just that category. Categories with no match are never
// listed. With kerv_xml exactly 1 the entries are kerv-categorySummary
// elements; otherwise they go into Section::kCatSummary.
void WriteCategorySummary(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_NAVIGATION_CATEGORY_SUMMARY_H_
