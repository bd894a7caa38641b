#ifndef KERV_NAVIGATION_SUMMARY_H_
#define KERV_NAVIGATION_SUMMARY_H_

// What was found: the OpenSearch totals of the XML response, the results
// summary of the HTML page and the two links that widen a search that found
// almost nothing. All run after the results have been counted and ordered
// and the meta link pieces built.

#include <cstdint>

#include "engine.h"

namespace kerv {

// XML mode: prints totalResults, startIndex and itemsPerPage.
void WriteOpenSearchTotals(SearchEngine& engine);

// HTML mode: writes the summary division into Section::kSummary: the common-words
// note when the search was cut short, then the count phrases for the number
// of query terms and the match mode.
void WriteSummary(SearchEngine& engine);

// Appends one count phrase ("<count> <result word> <label> ") to Section::kSummary.
void WriteCountPhrase(SearchEngine& engine, uint32_t count, const char* label);

// With fewer than 3 matches, writes at most one link into Section::kSuggestion: retry
// with any word (all-words mode, several terms), else retry in all
// categories (a category selection). Written in both modes.
void WriteSearchSuggestions(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_NAVIGATION_SUMMARY_H_
