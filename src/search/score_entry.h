#ifndef KERV_SEARCH_SCORE_ENTRY_H_
#define KERV_SEARCH_SCORE_ENTRY_H_

// Adding one word map entry to its page's accumulator.

#include <cstdint>

#include "engine.h"
#include "index/word_map_format.h"

namespace kerv {

enum class EntryStatus {
  kContinue,  // go on with the term's next entry
  kStopTerm,  // a phrase limit was reached: searchCutShort is set
  kFailed,    // the request ends: the error has been reported
};

// Adds `entry` of term `term` to its page's accumulator in engine.search.hits. The entry's weight,
// boosted by the page's boost, is the page's gain; an entry of an excluded
// term wipes the page's score instead. For a phrase term (isPhrase; its word
// lists are in engine.search.phrase and its word ids in
// engine.query.qt.phraseWordIds[term]) the entry counts only when every
// other word with a page list is on the same page with compatible location
// bits and the words are found in sequence in the page text; each
// verification counts against MaxContextSeeks and MaxSearchTime.
//
// Fails with "Error in wordmap: page number is invalid." when the entry's
// page is not below NumPages, and when the page text file cannot be
// positioned, and with "Out of memory" when no accumulator can be had. The
// accumulator table must have been prepared (InitPageHits).
EntryStatus ScoreEntry(SearchEngine& engine, int32_t term, const WordMapEntry& entry,
                       bool excluded, bool isPhrase);

// The accumulator a page would have after `entry`, the first entry of a
// term that is neither excluded nor a phrase, when nothing else touched the
// page: true when the entry scores (a weight, a page below NumPages with an
// accumulator, a boosted weight above 0). Changes nothing; the page must be
// valid (CheckWordMapPage).
bool FirstHit(const SearchEngine& engine, int32_t term, const WordMapEntry& entry, PageHit* hit);

// FirstHit in two steps: the boosted weight the entry earns (0 when it does
// not score), and the accumulator for that weight when it is above 0.
uint16_t FirstHitWeight(const SearchEngine& engine, const WordMapEntry& entry);
void FillFirstHit(const SearchEngine& engine, int32_t term, const WordMapEntry& entry, uint16_t weight,
                  PageHit* hit);

// The search figures ScoreEntry keeps for a page whose accumulator was just
// made (by FirstHit): the pages with a score and the key range.
void CountFirstHit(SearchEngine& engine, uint32_t page, const PageHit& hit);

// The entry weight a page earns: trunc(float(boost / 10 x weight) + 0.5)
// when the page has a boost, else the weight itself.
uint16_t BoostedWeight(uint8_t weight, uint8_t boost);

}  // namespace kerv

#endif  // KERV_SEARCH_SCORE_ENTRY_H_
