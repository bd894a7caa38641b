#include "search/select_results.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "index/page_info.h"
#include "output/error_report.h"
#include "search/final_score.h"
#include "search/in_place_lists.h"
#include "search/meta_criteria.h"
#include "index/word_map.h"
#include "search/page_hits.h"
#include "search/sort_results.h"

namespace kerv {
namespace {

// Keys are spread over this many buckets; the highest buckets holding
// about kWantedResults pages are kept, so only those are built and sorted
// whatever the number of matches.
constexpr uint32_t kNumBuckets = 10000;
constexpr uint32_t kWantedResults = 1000;

// The buckets of keys already placed: pages mostly share a few scores, and
// placing a key costs two divisions. A slot holds the key and its bucket.
struct BucketMemo {
  static constexpr uint32_t kSlots = 4096;
  uint32_t keys[kSlots];
  uint16_t buckets[kSlots];
  bool filled[kSlots] = {};
};

struct Selection {
  // Pages of the lists read in place (SearchState::inPlace) that failed the filters:
  // their accumulators would have a score of 0.
  std::vector<bool> failed;
  bool dateOrder = false;
  bool allCategories = false;       // no list of categories chosen
  bool listedCategories = false;  // UseCats and a list of categories
  int64_t requiredTerms = 0;
  uint32_t width = 1;
  BucketMemo* memo = nullptr;
};

// KeyBucket(key, keyMin, width), remembered per key.
uint32_t Bucket(const Selection& sel, uint32_t key, uint32_t keyMin) {
  if (sel.width == 1) return KeyBucket(key, keyMin, 1);
  BucketMemo& m = *sel.memo;
  uint32_t slot = key % BucketMemo::kSlots;
  if (!m.filled[slot] || m.keys[slot] != key) {
    m.keys[slot] = key;
    m.buckets[slot] = static_cast<uint16_t>(KeyBucket(key, keyMin, sel.width));
    m.filled[slot] = true;
  }
  return m.buckets[slot];
}

// Every page with an accumulator, in page order, from the accumulators or
// from the lists read in place (search/in_place_lists.h). A page of those
// lists whose score `fn` sets to 0 keeps it for the next walks; after the
// filtering pass (`filtered`), a page that passed gets the score the
// filter gave its accumulator.
template <typename Fn>
void ForEachHit(SearchEngine& engine, Selection& sel, bool filtered, Fn&& fn) {
  SearchState& st = engine.search;
  if (!st.inPlace.pending()) {
    ForEachPageHit(st.hits, fn);
    return;
  }
  ForEachInPlacePage(engine, [&](uint32_t page, PageHit& h) {
    if (sel.failed[page]) {
      h.score = 0;
    } else if (filtered && !sel.dateOrder) {
      h.score += (h.termsMatched - 1) * st.maxScore;  // as FilterPages: 32-bit, wrapping
    }
    fn(page, h);
    if (h.score == 0) sel.failed[page] = true;
  });
}

uint32_t PageKey(const SearchEngine& engine, const Selection& sel, uint32_t page,
                 const PageHit& h) {
  if (sel.dateOrder) {
    return static_cast<uint32_t>(PageModifiedTime(engine, static_cast<int32_t>(page)));
  }
  return h.score;
}

// Counts the page in each selected category it belongs to (when the summary
// is on) and tells whether it belongs to any.
bool InSelectedCategory(SearchEngine& engine, uint32_t page) {
  const Settings& s = engine.settings;
  const RequestValues& r = engine.request;
  SearchState& st = engine.search;
  const uint8_t* bits = PageCategoryBits(engine, static_cast<int32_t>(page));
  if (bits == nullptr) return false;
  bool any = false;
  for (int32_t k = 0; k < r.numSelectedCats; ++k) {
    int32_t c = r.cats[k];
    if (c < 0 || c >= s.NumCats) continue;
    if (InCategory(engine, c, bits) == 0) continue;
    any = true;
    if (engine.choices.displayCatSummary == 1 && st.categoryCounts != nullptr) {
      ++st.categoryCounts[c];
      st.anyCategoryCounted = true;
    }
  }
  return any;
}

void CountAllCategories(SearchEngine& engine, uint32_t page) {
  const Settings& s = engine.settings;
  SearchState& st = engine.search;
  const uint8_t* bits = PageCategoryBits(engine, static_cast<int32_t>(page));
  if (bits == nullptr || st.categoryCounts == nullptr) return;
  for (int32_t c = 0; c < s.NumCats; ++c) {
    if (InCategory(engine, c, bits) != 0) {
      ++st.categoryCounts[c];
      st.anyCategoryCounted = true;
    }
  }
}

// The filtering pass. Accepted pages are counted in their buckets; the
// others have their score set to 0.
void FilterPages(SearchEngine& engine, Selection& sel, uint32_t* buckets) {
  const Settings& s = engine.settings;
  SearchState& st = engine.search;
  const bool matchAll = engine.request.andMode != 0;
  // Untouched pages have no score and cannot pass.
  ForEachHit(engine, sel, false, [&](uint32_t page, PageHit& h) {
    bool fail = (h.score == 0 || h.termsMatched == 0) && !st.browseByMeta;
    if (s.UseMetaFields != 0 && !fail) {
      uint32_t passed = 0;
      bool ok = MetaCriteriaMatch(engine, page, &passed);
      if (st.browseByMeta) {
        // Pages found by their meta fields alone rank by the fields passed.
        h.score += passed;
        h.termsMatched += passed;
      }
      if (!ok) fail = true;
    }
    if (!fail && matchAll && static_cast<int64_t>(h.termProgress) < sel.requiredTerms) fail = true;
    if (sel.listedCategories && !fail && !InSelectedCategory(engine, page)) fail = true;
    if (fail) {
      h.score = 0;
      return;
    }
    if (static_cast<int64_t>(h.termProgress) >= sel.requiredTerms) ++st.allTermsMatches;
    if (!sel.dateOrder) h.score += (h.termsMatched - 1) * st.maxScore;  // 32-bit, wrapping
    ++buckets[Bucket(sel, PageKey(engine, sel, page, h), st.keyMin)];
    ++st.totalMatches;
  });
}

// The lowest bucket kept: walking down from the top until about
// kWantedResults pages are in. `slots` receives the pages kept.
uint32_t CutOffBucket(const uint32_t* buckets, uint32_t* slots) {
  uint32_t sum = 0;
  uint32_t cutoff = kNumBuckets - 1;
  for (uint32_t b = kNumBuckets; b-- > 0 && sum < kWantedResults;) {
    sum += buckets[b];
    cutoff = b;
  }
  *slots = sum;
  return cutoff;
}

void BuildRecords(SearchEngine& engine, Selection& sel, uint32_t cutoff) {
  const Settings& s = engine.settings;
  SearchState& st = engine.search;
  const bool countAll = s.UseCats == 1 && engine.choices.displayCatSummary == 1 && sel.allCategories;
  ForEachHit(engine, sel, true, [&](uint32_t page, const PageHit& h) {
    if (h.score == 0) return;
    bool cut = Bucket(sel, PageKey(engine, sel, page, h), st.keyMin) < cutoff;
    if (cut) st.resultsCapped = true;
    // Pages beyond the cut-off still count in the category summary.
    if (countAll) CountAllCategories(engine, page);
    if (cut || st.resultCount >= st.resultSlots) return;
    SearchResult& r = st.results[st.resultCount++];
    r.pageIndex = page;
    r.score = FinalScore(h, st.proximity);
    r.termsMatched = h.termsMatched;
    for (int k = 0; k < 3; ++k) r.contextPos[k] = h.contextPos[k];
  });
}

}  // namespace

uint32_t BucketWidth(uint32_t keyMin, uint32_t keyMax) {
  uint32_t range = keyMax - keyMin;
  if (range < kNumBuckets) return 1;
  float part = static_cast<float>(static_cast<double>(range) / kNumBuckets);
  return static_cast<uint32_t>(static_cast<float>(std::ceil(part)));
}

uint32_t KeyBucket(uint32_t key, uint32_t keyMin, uint32_t width) {
  uint32_t offset = key - keyMin;  // unsigned: a key below the minimum wraps high
  // A width of 1 divides nothing: the offset as a float, whose rounding of
  // offsets beyond 2^24 never brings them below the top bucket.
  if (width == 1) return offset < kNumBuckets - 1 ? offset : kNumBuckets - 1;
  float part = static_cast<float>(static_cast<double>(offset) / static_cast<double>(width));
  double bucket = std::trunc(static_cast<double>(static_cast<float>(std::ceil(part))));
  if (!(bucket < kNumBuckets - 1)) return kNumBuckets - 1;
  return static_cast<uint32_t>(bucket);
}

RunStatus SelectResults(SearchEngine& engine) {
  const Settings& s = engine.settings;
  const RequestValues& r = engine.request;
  const QueryTerms& qt = engine.query.qt;
  SearchState& st = engine.search;
  st.proximity = ProximityFactor(engine);
  st.totalMatches = st.allTermsMatches = st.resultSlots = st.resultCount = 0;

  Selection sel;
  sel.dateOrder = r.sortOrder == 1;
  bool haveList = s.UseCats != 0 && r.cats != nullptr && r.numSelectedCats > 0;
  sel.listedCategories = haveList && r.cats[0] != -1;
  sel.allCategories = !sel.listedCategories;
  sel.requiredTerms = static_cast<int64_t>(qt.termCount) - qt.excludedCount - qt.skippedCount;

  if (s.UseCats != 0) {
    if (sel.listedCategories && r.numSelectedCats <= 1) {
      // One category: the summary would only repeat the heading.
      engine.choices.displayCatSummary = 0;
    } else if (engine.choices.displayCatSummary == 1 && st.categoryCounts == nullptr) {
      std::size_t n = s.NumCats > 0 ? static_cast<std::size_t>(s.NumCats) : 1;
      st.categoryCounts = static_cast<uint32_t*>(std::calloc(n, sizeof(uint32_t)));
      if (st.categoryCounts == nullptr) {
        ReportIndexError(engine, "Error: Out of memory<br />");
        return RunStatus::kEndAfterTemplate;
      }
    }
  }

  if (st.hits.blocks == nullptr || (st.pagesWithScore == 0 && !st.browseByMeta)) {
    return RunStatus::kContinue;
  }
  if (st.inPlace.pending()) sel.failed.assign(st.hits.numPages, false);
  // A search on the meta fields alone considers every page.
  if (st.browseByMeta && !TouchAllPageHits(&st.hits)) {
    ReportIndexError(engine, "Error: Out of memory<br />");
    FreePageHits(&st.hits);
    return RunStatus::kEndAfterTemplate;
  }

  sel.width = BucketWidth(st.keyMin, st.keyMax);
  std::unique_ptr<BucketMemo> memo;
  if (sel.width != 1) {
    memo.reset(new (std::nothrow) BucketMemo);
    if (memo == nullptr) {
      ReportIndexError(engine, "Error: Out of memory<br />");
      FreePageHits(&st.hits);
      return RunStatus::kEndAfterTemplate;
    }
    sel.memo = memo.get();
  }
  std::unique_ptr<uint32_t, decltype(&std::free)> buckets(
      static_cast<uint32_t*>(std::calloc(kNumBuckets, sizeof(uint32_t))), &std::free);
  if (buckets == nullptr) {
    ReportIndexError(engine, "Error: Out of memory<br />");
    FreePageHits(&st.hits);
    return RunStatus::kEndAfterTemplate;
  }

  FilterPages(engine, sel, buckets.get());
  uint32_t cutoff = CutOffBucket(buckets.get(), &st.resultSlots);
  buckets.reset();

  std::free(st.results);
  st.results = static_cast<SearchResult*>(
      std::calloc(st.resultSlots > 0 ? st.resultSlots : 1, sizeof(SearchResult)));
  if (st.results == nullptr) {
    ReportIndexError(engine, "Out of memory\n");
    return RunStatus::kEndNow;
  }
  BuildRecords(engine, sel, cutoff);

  if (st.totalMatches > 1) SortResults(engine, st.results, st.resultCount, RequestedOrder(engine));
  return RunStatus::kContinue;
}

}  // namespace kerv
