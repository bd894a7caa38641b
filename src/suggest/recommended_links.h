#ifndef KERV_SUGGEST_RECOMMENDED_LINKS_H_
#define KERV_SUGGEST_RECOMMENDED_LINKS_H_

// The recommended links block: pages tied to keywords that the query
// mentions, shown above the results whatever the search finds (template
// Section::kRecommended in HTML, kerv-recommended elements in XML).

#include <cstdint>

#include "engine.h"

namespace kerv {

// The recommendation step, once per run after the encoded query has been
// made and before the terms are looked up. When Recommended is 1, shows the
// entries of the loaded list in file order while fewer than RecommendedMax
// have been shown; of a keyword text with commas, the first keyword that
// matches is shown. Returns false when a recommended page's data line could
// not be read (the corrupt-index report has been printed): the run then
// ends after the template step.
bool ShowRecommendations(SearchEngine& engine);

// True when keyword `keyword` matches the query: one of the query terms (as
// split, before stemming) matches it - by WildcardMatch when the term is a
// wildcard, as a substring when SearchAsSubstring is on, else by equality
// without case - or the keyword is a wildcard pattern that a term matches;
// failing that, when it equals the whole normalised query without case.
bool MatchRecommendation(const SearchEngine& engine, const char* keyword);

// Writes the recommendation of page `page` when `keyword` matches. Returns
// 1 when it was written, 0 when the keyword did not match, -1 when the
// page's data line could not be read (reported).
int ShowRecommendation(SearchEngine& engine, const char* keyword, int64_t page);

}  // namespace kerv

#endif  // KERV_SUGGEST_RECOMMENDED_LINKS_H_
