#ifndef KERV_RENDER_PUBLICATION_TITLE_H_
#define KERV_RENDER_PUBLICATION_TITLE_H_

// The title of a result block in publication mode (HTML): the anchor opens
// the whole document at the page, framed around the words when the page
// text carries their coordinates.

#include <cstdint>
#include <string>

#include "engine.h"

namespace kerv {

// The coordinates of the first coordinate token among the W + 1 page text
// tokens from the result's first match on (W the context window length):
// the five numbers as written. Only when DisplayContext is 1 and not a
// search on meta fields alone. Words of 13 bytes or more are looked at,
// with bytes of 128 and above read as spaces; tokens beyond the end of the
// page text read as breaks. Moves the page text file's position. Returns
// false when there is no such token.
struct PageCoordinates {
  std::string g[5];
};
bool FindPageCoordinates(SearchEngine& engine, const SearchResult& result,
                         PageCoordinates* coordinates);

// `digits` (a decimal number) less 200, or "0" when the number is 200 or
// less: the corner of the view framed around a word.
std::string ViewCorner(const std::string& digits);

// The address the title of a publication result links to: the whole
// document (SplitDocumentAddress of `link`) and, after it, the fragment
// ".pdf#page=N" with the view framed around the first match's words by the
// page coordinates when there are any, else "&zoom=100". Moves the page
// text file's position, as FindPageCoordinates does.
struct PublicationLink {
  std::string base;
  std::string fragment;
};
PublicationLink PublicationTitleLink(SearchEngine& engine, const SearchResult& result,
                                     const char* link);

// Writes the start of the title division of result number i (0-based) into
// the results: the division, the number (DisplayNumber 1), the anchor to
// the whole document at its page (framed by the page coordinates when
// there are any, else at 100 percent) and the title through the
// highlighter (DisplayTitle 1; with the publication filter PUB=1 the title
// is first cut before " - Page", in engine.render.block.title) or the url.
// The caller writes the shared end of the division.
void WritePublicationTitle(SearchEngine& engine, const SearchResult& result, int64_t i);

}  // namespace kerv

#endif  // KERV_RENDER_PUBLICATION_TITLE_H_
