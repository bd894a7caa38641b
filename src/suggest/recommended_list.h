#ifndef KERV_SUGGEST_RECOMMENDED_LIST_H_
#define KERV_SUGGEST_RECOMMENDED_LIST_H_

// kerv_recommended.kdat: the pages the site owner tied to keywords. A text
// file, one entry per line:
//
//   FIELD      MEANING
//   keyword    everything before the line's last space; several keywords
//              for the same page are separated by commas, and a keyword may
//              contain spaces
//   page       after the last space: a decimal page number (the page's
//              index in kerv_pageinfo.kdat; only its low 32 bits count)
//
// Example: "apple,pear 12" recommends page 12 for either keyword. A line
// without a space, or whose only space comes first, is ignored.

#include "engine.h"

namespace kerv {

// Loads the list into engine.suggest (called while the index files are
// opened, when Recommended is 1). A missing file prints the missing-index
// text and leaves the list empty: the search goes on without
// recommendations. Lines are read through a buffer of MaxKeyWordLineLen
// bytes (a longer line counts as several); a keyword is cut to 103
// characters; a line whose page number is not a page of the index is
// skipped; reading stops after NumRecommended + 1 entries. Returns false
// only when memory ran out ("Error: out of memory" printed): the request
// then ends without a page.
bool LoadRecommendedList(SearchEngine& engine);

// Releases the list and resets the counters of the run. Safe to call more
// than once.
void ReleaseSuggestions(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_SUGGEST_RECOMMENDED_LIST_H_
