#ifndef KERV_RENDER_CONTEXT_H_
#define KERV_RENDER_CONTEXT_H_

// The context part of a result block: passages of the page's own text
// around the matches, rebuilt from the page text file (see
// render/context_window.h for how the windows are chosen).

#include <vector>

#include "engine.h"
#include "render/context_window.h"

namespace kerv {

// Writes the context part of `result`'s block: in HTML a
// "<div class=\"context\">" with each passage after " <b>...</b> " and a
// closing " <b>...</b>" when any was shown; in XML a kerv-context element
// with " ... " separators. The first passage is left out when it is empty
// or, trimmed, equals `title`. Needs the page text file open; the caller
// decides whether context is shown at all (DisplayContext 1 and not a
// search on meta fields alone). Moves the page text file's position.
void WriteContext(SearchEngine& engine, const SearchResult& result, const char* title);

// The context part of `result` without markup, for the JSON answer: the
// passages WriteContext would show, each after "... " and the last followed
// by " ...", as pieces of plain page text split where highlighted matches
// begin and end. In publication mode (UseEmbeddedWordMap) the coordinate
// tokens are left out, as WriteContext leaves them out, and a passage of
// nothing else is not shown. Nothing when no passage is shown. Needs the page text file
// open, like WriteContext.
void CollectSnippet(SearchEngine& engine, const SearchResult& result, const char* title,
                    std::vector<SnippetPiece>* pieces);

// Appends to engine.search.matchedWords the words of the marked passages of
// `result` (marked single words, and every word of a marked phrase), in
// the order the context part would show them, without writing anything.
// Only when DisplayContext is 1, not a search on meta fields alone, and
// Highlighting is 1. Used by the document viewer links of publications.
void CollectPhraseWords(SearchEngine& engine, const SearchResult& result);

}  // namespace kerv

#endif  // KERV_RENDER_CONTEXT_H_
