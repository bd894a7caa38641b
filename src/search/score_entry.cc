#include "search/score_entry.h"

#include "index/page_info.h"
#include "index/word_map.h"
#include "output/error_report.h"
#include "search/compound_check.h"
#include "search/page_hits.h"
#include "search/phrase_check.h"
#include "search/search_time.h"

namespace kerv {
namespace {

bool DateOrder(const SearchEngine& engine) { return engine.request.sortOrder == 1; }

// The phrase limits, checked before every verification in the page text.
bool PhraseLimitReached(SearchEngine& engine) {
  SearchState& st = engine.search;
  ++st.phraseSeeks;
  if (static_cast<int64_t>(st.phraseSeeks) > engine.settings.MaxContextSeeks) return true;
  return SearchTimeExceeded(engine);
}

void AddToPage(SearchEngine& engine, PageHit& h, uint32_t w, uint64_t pos, uint8_t flags,
               bool excluded) {
  SearchState& st = engine.search;
  if (excluded) {
    // Only a page that had a score leaves the count: counting every
    // excluded entry would let an exclusion on unscored pages bring the
    // count to 0 and hide the pages that did match.
    if (h.score != 0) --st.pagesWithScore;
    h.score = 0;
    ++h.termsMatched;
  } else if (AddScore(engine.settings, &h, w, pos, flags)) {
    ++st.pagesWithScore;
  }
}

void UpdateKeyRange(SearchEngine& engine, uint32_t page, const PageHit& h) {
  SearchState& st = engine.search;
  if (DateOrder(engine)) {
    uint32_t d = static_cast<uint32_t>(PageModifiedTime(engine, static_cast<int32_t>(page)));
    if (st.pagesWithScore == 1) st.keyMin = d;
    if (d > st.keyMax) st.keyMax = d;
    if (d < st.keyMin) st.keyMin = d;
    return;
  }
  if (h.termsMatched > st.maxTermsMatched) st.maxTermsMatched = h.termsMatched;
  if (h.score > st.maxScore) st.maxScore = h.score;
}

}  // namespace

int64_t RequiredBefore(const SearchEngine& engine, int32_t term) {
  const QueryTerms& qt = engine.query.qt;
  return static_cast<int64_t>(term) - qt.excludedCount - qt.skippedCount;
}

void CountScoredPage(SearchEngine& engine, uint32_t page, const PageHit& hit) {
  ++engine.search.pagesWithScore;
  UpdateKeyRange(engine, page, hit);
}

uint16_t BoostedWeight(uint8_t weight, uint8_t boost) {
  if (boost == 0) return weight;
  double gain = static_cast<double>(boost) / 10.0 * static_cast<double>(weight);
  // At most 25.5 x 255: always within 16 bits.
  return static_cast<uint16_t>(static_cast<double>(static_cast<float>(gain)) + 0.5);
}

uint16_t EntryWeight(const SearchEngine& engine, const WordMapEntry& entry) {
  if (entry.weight == 0 || entry.pageIndex >= engine.search.hits.numPages) return 0;
  return BoostedWeight(entry.weight, PageBoost(engine, static_cast<int32_t>(entry.pageIndex)));
}

EntryStatus ScoreEntry(SearchEngine& engine, int32_t term, const WordMapEntry& entry,
                       bool excluded, bool isPhrase) {
  SearchState& st = engine.search;
  // A weight of 0 earns nothing whatever the boost.
  if (entry.weight == 0) return EntryStatus::kContinue;
  // The page is checked before anything of it is read (its boost, its
  // accumulator).
  uint32_t page = entry.pageIndex;
  if (!CheckWordMapPage(engine, page)) return EntryStatus::kFailed;
  if (page >= st.hits.numPages) return EntryStatus::kContinue;  // no accumulator: not scored
  uint32_t w = BoostedWeight(entry.weight, PageBoost(engine, static_cast<int32_t>(page)));
  if (w == 0) return EntryStatus::kContinue;
  uint64_t pos = entry.position;

  if (isPhrase) {
    uint64_t maxPos = pos;
    int32_t maxIdx = 0;
    if (!PrecheckPhrase(engine, entry, &maxPos, &maxIdx, &w)) return EntryStatus::kContinue;
    if (PhraseLimitReached(engine)) {
      st.searchCutShort = true;
      return EntryStatus::kStopTerm;
    }
    uint64_t phraseStart = 0;
    const PhraseFound found =
        st.phrase.compound
            ? VerifyCompound(engine, term, pos, &phraseStart)
            : VerifyPhrase(engine, term, pos, maxPos, maxIdx, entry.weight, &phraseStart);
    switch (found) {
      case PhraseFound::kYes:
        pos = phraseStart;
        // The compound's own weight on the page comes on top of its
        // words': a page that uses the compound more often ranks higher
        // than one that only mentions its words often.
        if (WordMapEntry joined; JoinedFormEntry(engine, page, &joined)) {
          w += BoostedWeight(joined.weight, PageBoost(engine, static_cast<int32_t>(page)));
        }
        break;
      case PhraseFound::kNo: return EntryStatus::kContinue;
      case PhraseFound::kFailed: return EntryStatus::kFailed;
    }
  }

  PageHit* hit = TouchPageHit(&st.hits, page);
  if (hit == nullptr) {
    ReportIndexError(engine, "Out of memory\n");
    return EntryStatus::kFailed;
  }
  PageHit& h = *hit;
  AddToPage(engine, h, w, pos, entry.flags, excluded);
  UpdateKeyRange(engine, page, h);

  // Match-all progress: the page has every earlier required term.
  AdvanceProgress(&h, term, RequiredBefore(engine, term));
  return EntryStatus::kContinue;
}

}  // namespace kerv
