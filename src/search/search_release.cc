/*
 * Frees the raw buffers first, because the closing assignment of a fresh SearchState overwrites
 * their pointers with null.
 */
#include "search/search_release.h"

#include <cstdlib>

#include "search/page_hits.h"
#include "search/phrase_check.h"

namespace kerv {

void ReleaseSearch(SearchEngine& engine) {
  ReleasePhraseLists(engine);
  SearchState& st = engine.search;
  FreePageHits(&st.hits);
  std::free(st.termHits);
  std::free(st.results);
  std::free(st.categoryCounts);
  st = SearchState{};
}

}  // namespace kerv
