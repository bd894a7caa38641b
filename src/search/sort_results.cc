#include "search/sort_results.h"

#include <utility>

#include "index/page_info.h"

namespace kerv {
namespace {

// Ranges of at most this many records are finished by insertion sort.
constexpr uint32_t kInsertionSortMax = 6;

struct Ordering {
  const SearchEngine* engine;
  ResultOrder order;

  // Negative when a goes before b, positive when after, 0 when equal.
  int Compare(const SearchResult& a, const SearchResult& b) const {
    if (order == ResultOrder::kByDate) {
      int32_t da = PageModifiedTime(*engine, static_cast<int32_t>(a.pageIndex));
      int32_t db = PageModifiedTime(*engine, static_cast<int32_t>(b.pageIndex));
      if (da != db) return da > db ? -1 : 1;
    }
    if (a.score != b.score) return a.score > b.score ? -1 : 1;
    return 0;
  }
};

void InsertionSort(const Ordering& ord, SearchResult* r, uint32_t lo, uint32_t hi) {
  for (uint32_t i = lo + 1; i < hi; ++i) {
    SearchResult moving = r[i];
    uint32_t j = i;
    while (j > lo && ord.Compare(moving, r[j - 1]) < 0) {
      r[j] = r[j - 1];
      --j;
    }
    r[j] = moving;
  }
}

// The median of the records at i, j and k.
uint32_t MedianOfThree(const Ordering& ord, const SearchResult* r, uint32_t i, uint32_t j,
                       uint32_t k) {
  if (ord.Compare(r[i], r[j]) < 0) {
    if (ord.Compare(r[j], r[k]) < 0) return j;
    return ord.Compare(r[i], r[k]) < 0 ? k : i;
  }
  if (ord.Compare(r[i], r[k]) < 0) return i;
  return ord.Compare(r[j], r[k]) < 0 ? k : j;
}

}  // namespace

ResultOrder RequestedOrder(const SearchEngine& engine) {
  if (engine.request.sortOrder == 1 && engine.settings.UseDateTime == 1) {
    return ResultOrder::kByDate;
  }
  return ResultOrder::kByScore;
}

void SortResults(const SearchEngine& engine, SearchResult* records, uint32_t count,
                 ResultOrder order) {
  if (records == nullptr || count < 2) return;
  Ordering ord{&engine, order};
  // Each pending range is [lo, hi). The larger part of a split is pushed and
  // the smaller one worked on next, so the stack never holds more than one
  // range per halving of the count.
  struct Range {
    uint32_t lo, hi;
  };
  Range stack[64];
  int depth = 0;
  stack[depth++] = Range{0, count};
  while (depth > 0) {
    Range range = stack[--depth];
    while (range.hi - range.lo > kInsertionSortMax) {
      uint32_t lo = range.lo, hi = range.hi;
      uint32_t mid = lo + (hi - lo) / 2;
      uint32_t p = MedianOfThree(ord, records, mid - 1, mid, mid + 1);
      SearchResult pivot = records[p];
      // Three-way partition: [lo, lt) before the pivot, [lt, gt) equal to
      // it, [gt, hi) after it.
      uint32_t lt = lo, i = lo, gt = hi;
      while (i < gt) {
        int c = ord.Compare(records[i], pivot);
        if (c < 0) {
          std::swap(records[lt++], records[i++]);
        } else if (c > 0) {
          std::swap(records[i], records[--gt]);
        } else {
          ++i;
        }
      }
      Range before{lo, lt}, after{gt, hi};
      if (before.hi - before.lo < after.hi - after.lo) std::swap(before, after);
      // `before` is now the larger part.
      if (before.hi - before.lo > kInsertionSortMax) {
        stack[depth++] = before;
      } else {
        InsertionSort(ord, records, before.lo, before.hi);
      }
      range = after;
    }
    InsertionSort(ord, records, range.lo, range.hi);
  }
}

}  // namespace kerv
