#ifndef KERV_SEARCH_PHRASE_CHECK_H_
#define KERV_SEARCH_PHRASE_CHECK_H_

// Proof that the words of a phrase term stand next to each other: first from
// the other words' page lists, then from the page text file.

#include <cstdint>

#include "engine.h"
#include "index/word_map_format.h"

namespace kerv {

// Builds engine.search.phrase.firstEntry from its lists (once per phrase
// term, after the lists have been read).
void IndexPhraseLists(SearchEngine& engine);

// Releases the lists of the current phrase term.
void ReleasePhraseLists(SearchEngine& engine);

// The pre-check of a candidate entry of word 0 against words 1 .. n - 1.
// Returns false when the entry cannot belong to the phrase. On true,
// `maxPos`/`maxIdx` give the furthest position among the words and the word
// holding it, and `weight` has the other words' (unboosted) weights added.
bool PrecheckPhrase(const SearchEngine& engine, const WordMapEntry& entry, uint64_t* maxPos,
                    int32_t* maxIdx, uint32_t* weight);

enum class PhraseFound { kYes, kNo, kFailed };

// Looks for the phrase of term `term` in the page text, starting at or a
// little before `maxPos` but never before `pos`. The reader passes over
// reserved tokens, restarts on a new occurrence of word 0 and gives up after
// more than `weight` occurrences of word 0 (the unboosted weight of the
// entry), at an end-of-page break, or at the end of the file; every pass
// consumes at least one token, so the scan always ends. On kYes,
// `phraseStart` is the position of the phrase's first word. kFailed: the
// page text could not be positioned (reported); the request ends.
PhraseFound VerifyPhrase(SearchEngine& engine, int32_t term, uint64_t pos, uint64_t maxPos,
                         int32_t maxIdx, uint32_t weight, uint64_t* phraseStart);

}  // namespace kerv

#endif  // KERV_SEARCH_PHRASE_CHECK_H_
