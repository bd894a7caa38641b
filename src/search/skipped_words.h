#ifndef KERV_SEARCH_SKIPPED_WORDS_H_
#define KERV_SEARCH_SKIPPED_WORDS_H_

// Query terms that were not searched (too short, or common words without a
// page list), and the summary block that names them.

#include <cstdint>

#include "engine.h"

namespace kerv {

// Adds term `term` to engine.query.qt.skippedList as ", " (after an earlier
// entry), "\"<b>", the term HTML-escaped, "</b>\"", then blanks the term and
// counts it in skippedCount. A term whose markup would not fit the list
// (kSkippedListSize) is left out of it but still blanked and counted.
void AddSkippedWord(SearchEngine& engine, int32_t term);

// Writes the skipped-words block into Section::kSummary: nothing in XML
// mode or when no term was skipped; otherwise "<div class=\"summary\">",
// STR_SKIPPED_FOLLOWING_WORDS and the list, the STR_SKIPPED_PHRASE line when
// a phrase was skipped for its common first word, and "<br /></div>\n".
void WriteSkippedSummary(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_SEARCH_SKIPPED_WORDS_H_
