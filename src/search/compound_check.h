#ifndef KERV_SEARCH_COMPOUND_CHECK_H_
#define KERV_SEARCH_COMPOUND_CHECK_H_

// Proof that a compound term (text/query_compounds.h) stands on a page as
// written: its words in order, each pair joined by a joiner token of
// exactly the typed punctuation, and the underscore marks it was typed
// with right before the first word and right after the last.

#include <cstdint>

#include "engine.h"
#include "index/word_map_format.h"
#include "search/phrase_check.h"

namespace kerv {

// Reads the page text from the occurrence of the compound's first word at
// `pos` (one token earlier when a mark must stand before it) to the end of
// the page, or until kMaxCompoundStarts occurrences of the first word were
// examined (every one when the index sets PhraseAllOccurrences). Uses the words of phraseWordIds[term] and the joiners and marks
// of engine.search.phrase. On kYes, `start` is the position of the first
// word. kFailed: the page text could not be positioned (reported).
PhraseFound VerifyCompound(SearchEngine& engine, int32_t term, uint64_t pos, uint64_t* start);

// On an index with CompoundWeights 1, finds the joined form of compound
// term `term` ("[" and its words with the typed joiners between them, the
// marks left out) among the dictionary's reserved entries and reads its page
// list into engine.search.phrase.joined, setting `weighted`. A compound the
// dictionary does not hold is looked for as on any other index. Returns 1
// when the page list could not be read (reported), else 0.
int ReadJoinedList(SearchEngine& engine, int32_t term);

// The joined form's entry of page `page`; false when the joined form's list
// was not read or has no entry of the page.
bool JoinedFormEntry(const SearchEngine& engine, uint32_t page, WordMapEntry* entry);

}  // namespace kerv

#endif  // KERV_SEARCH_COMPOUND_CHECK_H_
