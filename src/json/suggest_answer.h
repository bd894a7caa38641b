#ifndef KERV_JSON_SUGGEST_ANSWER_H_
#define KERV_JSON_SUGGEST_ANSWER_H_

// kerv_format=suggest: the OpenSearch suggestions answer for a search box
// or a browser's address bar, ["typed", ["completion", ...]]. The last word
// of the query is completed with the dictionary words that start with it,
// the words found on most pages first (then in dictionary order), at most
// kMaxSuggestions; the words before it are kept as typed. No search runs.

#include "engine.h"

namespace kerv {

// Prints the whole answer (headers included); failures to open the index
// are answered as JSON errors.
void WriteSuggestAnswer(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_JSON_SUGGEST_ANSWER_H_
