#ifndef KERV_SEARCH_MATCHED_WORDS_H_
#define KERV_SEARCH_MATCHED_WORDS_H_

// The list of matched words (engine.search.matchedWords), which the links
// into publications pass on for highlighting. Term lookup fills it with the
// upper-cased dictionary words and variants that matched; the publication
// links add the words they find in context.

#include <string>

#include "engine.h"

namespace kerv {

// Appends `word` as it is, even when an equal text is already listed.
void AddMatchedWord(SearchEngine& engine, const std::string& word);

// Appends `word` unless an equal text is already listed. Returns true when
// it was appended.
bool AddMatchedWordOnce(SearchEngine& engine, const std::string& word);

}  // namespace kerv

#endif  // KERV_SEARCH_MATCHED_WORDS_H_
