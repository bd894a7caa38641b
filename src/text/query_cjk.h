#ifndef KERV_TEXT_QUERY_CJK_H_
#define KERV_TEXT_QUERY_CJK_H_

// Query terms on an index of CJK pairs (CjkBigrams 1, text/cjk_chars.h):
// a term holding Chinese, Japanese or Korean letters is read as the words
// the indexer stored for such text.
//
//   "東京"      the pair 東京
//   "東京大学"  the phrase of its pairs: 東京 京大 大学 (consecutive in the
//              page text, so the page holds the run itself)
//   "東"       the letter (pages where it stands alone)
//   "東京tower" the phrase 東京 tower: the run directly followed by the word
//              (the page text holds the run's last letter as a mark between
//              them, which phrases pass over)
//
// Without phrases (AllowExactPhrase 0) the words become separate terms,
// all of them required when the search is for all words. On every other
// index the terms are left as they are.

#include <string>
#include <string_view>
#include <vector>

#include "engine.h"

namespace kerv {

// Appends the words that `word` (no spaces) stands for to `out`: its CJK
// runs as above, its other parts as they are. Returns whether the word held
// a CJK letter.
bool ExpandCjkWord(std::string_view word, std::vector<std::string>* out);

// Rewrites the terms of engine.query.qt as above when the index asks for
// it (call after the query has been cut into terms, before PrepareTerms).
// Wildcard terms are left alone (a pattern such as 東* matches the pairs
// that start with 東). Sets seenQuote when a phrase was made, so the phrase
// is not stemmed whole. Returns false when memory ran out.
bool ReadCjkTerms(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_TEXT_QUERY_CJK_H_
