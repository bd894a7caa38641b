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

// The boosted weight an entry earns: 0 when it does not score (no weight, a
// page without an accumulator, a boosted weight of 0). The page must be
// valid (CheckWordMapPage).
uint16_t EntryWeight(const SearchEngine& engine, const WordMapEntry& entry);

// Adds boosted weight `w` (above 0) of an entry at `pos` with `flags` of a
// term that is not excluded to the accumulator, as ScoreEntry does: true
// when the page had no score before.
// Inline: the walks of the lists read in place call it for every entry.
inline bool AddScore(const Settings& s, PageHit* hit, uint32_t w, uint64_t pos, uint8_t flags) {
  // Above this score a page gains only 1 per further entry, so that one
  // page full of matches cannot run away from the others.
  constexpr uint32_t kScoreCap = 10000;
  PageHit& h = *hit;
  const bool fresh = h.score == 0;
  if (fresh) {
    h.score = w;
    h.contextPos[0] = pos;
    h.flags = flags;
  } else {
    h.score += h.score <= kScoreCap ? w : 1;
    if (h.termsMatched > 0 && static_cast<int64_t>(h.termsMatched) < s.MaxContextKeywords) {
      if (h.contextPos[1] == 0) {
        h.contextPos[1] = pos;
      } else if (h.contextPos[2] == 0) {
        h.contextPos[2] = pos;
      }
    }
    h.flags &= flags;
  }
  ++h.termsMatched;
  return fresh;
}

// The match-all progress rule for an entry of `term`: the page has every
// earlier required term. `required` is RequiredBefore when it was scored.
inline void AdvanceProgress(PageHit* hit, int32_t term, int64_t required) {
  if (hit->termProgress == static_cast<uint32_t>(term) ||
      static_cast<int64_t>(hit->termProgress) == required) {
    ++hit->termProgress;
  }
}
int64_t RequiredBefore(const SearchEngine& engine, int32_t term);

// The search figures ScoreEntry keeps for a page scored without it, given
// the page's accumulator after its last entry: the pages with a score and
// the key range.
void CountScoredPage(SearchEngine& engine, uint32_t page, const PageHit& hit);

// The entry weight a page earns: trunc(float(boost / 10 x weight) + 0.5)
// when the page has a boost, else the weight itself.
uint16_t BoostedWeight(uint8_t weight, uint8_t boost);

}  // namespace kerv

#endif  // KERV_SEARCH_SCORE_ENTRY_H_
