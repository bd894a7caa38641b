#ifndef KERV_SUGGEST_SPELLING_H_
#define KERV_SUGGEST_SPELLING_H_

// Spelling suggestions: when a query word found fewer pages than
// SpellingWhenLessThan, a corrected query is proposed ("Did you mean"),
// made by replacing each weak word with the first word of the spelling list
// that sounds alike and is not the word itself.

#include "engine.h"

namespace kerv {

// The spelling step, once per search run after the category summary and
// before the page count. Does nothing unless Spelling is 1 and some term's
// hit count is below SpellingWhenLessThan; Spelling is left 1 when a
// suggestion was attempted and 0 otherwise. Writes the suggestion (and, for
// a one-word query, up to two alternatives) into Section::kSuggestion in HTML, or as
// kerv-spelling elements in XML. Returns false when the spelling file could
// not be opened or memory ran out (the error has been printed): the run then
// ends after the template step.
bool SuggestSpelling(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_SUGGEST_SPELLING_H_
