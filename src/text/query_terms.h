#ifndef KERV_TEXT_QUERY_TERMS_H_
#define KERV_TEXT_QUERY_TERMS_H_

// Splitting the normalised query into terms, and preparing the terms for
// lookup. The terms live in engine.query.qt (text/text_state.h).

#include "engine.h"

namespace kerv {

// Splits the normalised query (engine.request.query, after NormaliseQuery)
// into engine.query.qt.terms:
//  - copies it to engine.query.searchQuery and, HTML-escaped, to
//    engine.output.displayQuery (shown from here on instead of the submitted
//    query);
//  - cuts it at spaces; a double-quoted run is one term with its spaces, an
//    opening quote starts a new term (except right after '-', which then
//    leads the quoted term), an unclosed quote runs to the end;
//  - sets engine.query.seenQuote when the query had a quote;
//  - on an index of CJK pairs, reads the terms holding CJK letters as
//    those pairs (ReadCjkTerms, text/query_cjk.h);
//  - allocates highlightTerms, one kTermSize buffer per term;
//  - moves every term that begins with '-' after all the others.
// A query that is empty yields no terms. Returns false when memory ran out:
// "Out of memory\n" has been written (as an error report) and the terms are
// released; the request ends.
bool TokeniseQuery(SearchEngine& engine);

// Allocates lastMatchedWord, isWildcard and (when AllowExactPhrase is 1)
// phraseWordIds for termCount terms, all zeroed. Marks every term holding
// '*' or '?' as a wildcard and, when SearchAsSubstring is 1, wraps it in
// '*' (a star that is already there is not doubled; one that would not fit
// the term buffer is left out). When Highlighting is 1, copies each term to
// highlightTerms. Returns false when memory ran out, like TokeniseQuery.
bool PrepareTerms(SearchEngine& engine);

// Releases every array and text of engine.query.qt (also the phrase lists
// that term lookup filled) and sets termCount to 0. Safe to call more than
// once.
void FreeQueryTerms(SearchEngine& engine);

// The end-of-run release of this subsystem: FreeQueryTerms and
// ReleaseStemmer.
void ReleaseQueryText(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_TEXT_QUERY_TERMS_H_
