#ifndef KERV_RENDER_HIGHLIGHT_H_
#define KERV_RENDER_HIGHLIGHT_H_

// Marking the query words in a stored text (a title, a description, the
// texts of a recommended link).

#include "engine.h"
#include "output/section.h"

namespace kerv {

// Writes `text` to the results buffer (or, with `section`, to that template
// section) with every word that equals a query term wrapped in
// "<span class=\"highlight\">" and "</span>"; a phrase term marks its words
// together with what stands between them. Plain terms compare with the
// word lower-cased (UTF-8 sites) or without ASCII case; wildcard terms by
// WildcardMatch. Join characters of the text are written as "&#N;".
//
// With Highlighting 0, or an empty text, the text is written exactly as it
// stands. Reads the query terms of engine.query.qt; needs no index file.
// A word run of more than 70 bytes without a break is cut there, and the
// rest of the text is dropped (see NextTextToken).
void WriteHighlighted(SearchEngine& engine, const char* text);
void WriteHighlighted(SearchEngine& engine, const char* text, Section section);

}  // namespace kerv

#endif  // KERV_RENDER_HIGHLIGHT_H_
