#ifndef KERV_JSON_JSON_RESULTS_H_
#define KERV_JSON_JSON_RESULTS_H_

// The results of the JSON answer: one object per result of the requested
// page, and the counts of the ranked results by category and by drop-down
// value (the facets).

#include <string>

#include "engine.h"

namespace kerv {

// Writes the objects of the results on the requested page, comma-separated,
// into engine.output.answer.results, reading each page's stored texts, its
// record of page information and (DisplayContext 1, not a search on meta
// fields alone) its context passages. Returns false when a page's data line
// cannot be read: the failure has been reported.
bool WriteJsonResults(SearchEngine& engine);

// Appends the "categories" member's array (every category with the number
// of ranked results in it) and the "facets" member's object (for each
// drop-down field, every option with its number of ranked results), each
// with its leading ",\"name\":". Nothing for a site without categories or
// drop-down fields.
void AppendJsonCounts(SearchEngine& engine, std::string* out);

}  // namespace kerv

#endif  // KERV_JSON_JSON_RESULTS_H_
