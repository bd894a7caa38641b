#ifndef KERV_SEARCH_IN_PLACE_LISTS_H_
#define KERV_SEARCH_IN_PLACE_LISTS_H_

// The page lists read in place (SearchState::inPlace): each page's
// accumulator rebuilt from its entries, without a table of them. A list's
// pages ascend and appear once, so a merge of the lists visits every page
// once, in page order, with its entries in the order the lists were scored:
// the order ScoreEntry would have added them in.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine.h"
#include "search/list_entry.h"
#include "search/score_entry.h"

namespace kerv {

// Calls fn(page, PageHit&) for every page an entry of the lists scores, in
// increasing page order, with the accumulator ScoreEntry would have left it
// after every list.
template <typename Fn>
void ForEachInPlacePage(const SearchEngine& engine, Fn&& fn) {
  const std::vector<InPlaceList>& lists = engine.search.inPlace.lists;
  const std::size_t n = lists.size();
  if (n == 1) {
    // One list: its pages in its own order.
    const InPlaceList& l = lists[0];
    for (uint32_t k = 0; k < l.count; ++k) {
      const uint16_t w = l.weights[k];
      if (w == 0) continue;
      const WordMapEntry e = ListEntry(l.list, k);
      PageHit h{};
      AddScore(engine.settings, &h, w, e.position, e.flags);
      AdvanceProgress(&h, l.term, l.required);
      fn(e.pageIndex, h);
    }
    return;
  }
  uint32_t at[kMaxInPlaceLists];
  uint32_t page[kMaxInPlaceLists];
  constexpr uint32_t kEnd = UINT32_MAX;  // above every page of a list
  // The next scoring entry of list j from `at[j]` on, its page in page[j].
  auto advance = [&](std::size_t j) {
    const InPlaceList& l = lists[j];
    while (at[j] < l.count && l.weights[at[j]] == 0) ++at[j];
    page[j] = at[j] < l.count ? ListEntry(l.list, at[j]).pageIndex : kEnd;
  };
  for (std::size_t j = 0; j < n; ++j) {
    at[j] = 0;
    advance(j);
  }
  for (;;) {
    uint32_t low = kEnd;
    for (std::size_t j = 0; j < n; ++j) low = page[j] < low ? page[j] : low;
    if (low == kEnd) return;
    PageHit h{};
    for (std::size_t j = 0; j < n; ++j) {
      if (page[j] != low) continue;
      const InPlaceList& l = lists[j];
      const WordMapEntry e = ListEntry(l.list, at[j]);
      AddScore(engine.settings, &h, l.weights[at[j]], e.position, e.flags);
      AdvanceProgress(&h, l.term, l.required);
      ++at[j];
      advance(j);
    }
    fn(low, h);
  }
}

}  // namespace kerv

#endif  // KERV_SEARCH_IN_PLACE_LISTS_H_
