#ifndef KERV_RENDER_PUBLICATION_ISSUE_H_
#define KERV_RENDER_PUBLICATION_ISSUE_H_

// The issue link of a result block: when a search runs over whole issues
// (the publication filter PDF_TYPE=Full), each result offers to repeat the
// search restricted to the single pages of its own issue, dated by the end
// of its title ("... - MARCH 5, 2009").

#include "engine.h"

namespace kerv {

// Called in place of the information line when the meta-field link
// parameters carry a PDF_TYPE filter; writes nothing else in its place.
// With PDF_TYPE=Full, in HTML mode, appends to the results an "infoline"
// division with a link that repeats the search with PDF_TYPE=Single and
// the issue's month (0 for JANUARY ... 11 for DECEMBER), day and year taken
// from engine.render.block.title; a title without a date sends them empty.
void WriteIssueLink(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_RENDER_PUBLICATION_ISSUE_H_
