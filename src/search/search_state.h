#ifndef KERV_SEARCH_SEARCH_STATE_H_
#define KERV_SEARCH_SEARCH_STATE_H_

// Search state of a request: the per-page accumulators filled while scoring,
// the working data of term lookup, and the outcome that the result pages
// read. Everything is released by ReleaseSearch (search/search_release.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "index/index_state.h"

namespace kerv {

// The accumulator of a page a term touched, zeroed when it is created.
struct PageHit {
  uint32_t score;
  uint32_t termsMatched;
  uint32_t termProgress;
  uint8_t flags;
  uint64_t contextPos[3];
};

// Pages per block of the accumulator table (search/page_hits.h): a block's
// slot table is 4 KiB.
inline constexpr uint32_t kHitBlockPages = 1024;

// The accumulators of the touched pages (search/page_hits.h): `store` holds
// `count` of them in the order they were created; blocks[page /
// kHitBlockPages][page % kHitBlockPages] is a page's slot in the store plus
// one, 0 while the page is untouched.
struct PageHits {
  uint32_t numPages = 0;  // pages that can be scored
  uint32_t numBlocks = 0;
  uint32_t** blocks = nullptr;
  PageHit* store = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
};

// One stored result, built for the pages kept by the cut-off.
struct SearchResult {
  uint32_t pageIndex;
  uint32_t score;  // the final rank score
  uint32_t termsMatched;
  uint64_t contextPos[3];
};

// The page lists of the words of the phrase term being looked up. lists[k]
// belongs to word k (count 0 for a common word). firstEntry[k] holds, for
// every page of word k's list, the pair (page, index of the first entry for
// that page), sorted, so the pre-check finds an entry in log time instead of
// walking the list for every candidate of word 0.
struct PhraseLists {
  int32_t wordCount = 0;
  std::vector<PageList> lists;
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> firstEntry;
  // A compound term (text/query_compounds.h): its words must stand with
  // exactly these joiners between them (joiners[k] after word k), and with
  // the marks before the first and after the last word when not empty.
  bool compound = false;
  std::vector<std::string> joiners;
  std::string before;
  std::string after;
  // On an index with CompoundWeights 1, the page list of the compound's
  // joined form (its words and joiners): scored in place of word 0's list,
  // with its own weights (weighted = the list was found).
  bool weighted = false;
  PageList joined;
  std::vector<std::pair<uint32_t, uint32_t>> joinedEntry;  // (page, entry), sorted
};

// A search whose scores all come from page lists each of whose pages appears
// once in it needs no accumulators: a page's would hold what its entries in
// those lists give, added in list order (search/in_place_lists.h). The lists
// are kept and read again by the selection; a list that cannot be read so
// puts them into accumulators first. The lists borrow from the word map,
// which then stays mapped until the selection.
struct InPlaceList {
  int32_t term = 0;
  // The match-all progress rule's count of earlier required terms when the
  // list was scored (the term less the excluded and skipped terms so far).
  int64_t required = 0;
  PageList list;
  uint32_t count = 0;  // the entries scored: the time limit may stop early
  // The boosted weight of each of the `count` entries scored (0: the entry
  // does not score), so the later walks read no page boost.
  std::vector<uint16_t> weights;
};

// At most this many lists are read in place: each page of the walks looks
// at every list.
inline constexpr std::size_t kMaxInPlaceLists = 8;

struct InPlaceLists {
  std::vector<InPlaceList> lists;
  // The pages the first list counted in the search figures as it was
  // scored: a lone list needs no further walk for them, and a second list
  // has them counted again with the merged accumulators.
  int64_t countedPages = 0;
  bool pending() const { return !lists.empty(); }
};

struct SearchState {
  PageHits hits;  // accumulators of the pages the terms touched
  InPlaceLists inPlace;
  // Every list goes to the accumulators: set by the tests that compare the
  // two ways.
  bool accumulateEveryList = false;

  // Term lookup.
  uint32_t matchesPerTerm = 0;  // dictionary words a term may match
  bool currentIsPhrase = false;  // the term being (or last) looked up
  bool phraseHadSkippedWord = false;
  uint32_t* termHits = nullptr;  // word map entries read, per term
  int32_t numTermHits = 0;
  // Upper-cased matched words for the publication links, in order; the set
  // mirrors the list so that variants are added only once.
  std::vector<std::string> matchedWords;
  std::unordered_set<std::string> matchedWordSet;
  PhraseLists phrase;

  // Scoring.
  int64_t pagesWithScore = 0;  // pages whose score is not 0
  uint32_t maxTermsMatched = 0;
  uint32_t maxScore = 0;
  uint32_t keyMax = 0;
  uint32_t keyMin = 0;
  uint32_t phraseSeeks = 0;  // verifications of the current phrase term
  float proximity = 0.0f;    // ProximityFactor of the search

  // Outcome read by the result pages.
  uint32_t totalMatches = 0;
  uint32_t allTermsMatches = 0;
  uint32_t resultSlots = 0;
  SearchResult* results = nullptr;
  uint32_t resultCount = 0;
  bool searchCutShort = false;
  bool resultsCapped = false;
  bool browseByMeta = false;  // the search runs on the meta fields alone
  uint32_t* categoryCounts = nullptr;  // NumCats counters, when counted
  bool anyCategoryCounted = false;
};

}  // namespace kerv

#endif  // KERV_SEARCH_SEARCH_STATE_H_
