#ifndef KERV_NAVIGATION_HEADING_H_
#define KERV_NAVIGATION_HEADING_H_

// The search heading: what was searched, and in which categories.

#include "engine.h"

namespace kerv {

// Called once the query has been split into terms, before the search.
// XML mode prints the kerv-searchquery element and, with categories on, one
// kerv-searchcategory element per selected category ("All" for all of them).
// HTML mode writes the heading division into Section::kHeading and opens the
// results area in the results buffer. Selection entries that are not
// category numbers are skipped, as the links skip them (see
// AddSelectedCategories): the heading names what the links carry.
void WriteHeading(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_NAVIGATION_HEADING_H_
