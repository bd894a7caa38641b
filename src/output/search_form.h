#ifndef KERV_OUTPUT_SEARCH_FORM_H_
#define KERV_OUTPUT_SEARCH_FORM_H_

// The search form, written in pieces into template sections 0 to 7 so the
// template can place each piece where it likes. It repeats the request: the
// query, results per page, match mode, categories and meta-field values.

#include "engine.h"

namespace kerv {

// The form start (Section::kFormStart) and end (Section::kFormEnd), when FormFormat is above 0.
// Written once after the settings have loaded.
void WriteFormFrame(SearchEngine& engine);

// The rest of the form, when FormFormat is above 0 and the mode is HTML:
// search box (2), button (3), then for FormFormat 2 the results-per-page
// select (4), categories (6), meta-field inputs (7) and match options (5),
// and the hidden inputs in Section::kFormStart. Reads the engine's request copies, so
// it runs after the hand-over; the query shown is engine.output.displayQuery.
void WriteSearchForm(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_OUTPUT_SEARCH_FORM_H_
