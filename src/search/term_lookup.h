#ifndef KERV_SEARCH_TERM_LOOKUP_H_
#define KERV_SEARCH_TERM_LOOKUP_H_

// Looking the query terms up in the dictionary and scoring the page lists
// of the words they match.

#include <cstdint>

#include "engine.h"
#include "output/run_status.h"

namespace kerv {

// Processes every term of engine.query.qt in order: skips terms shorter than
// MinWordLen and common words (AddSkippedWord), removes and counts the
// exclusion '-', stems, sets up phrase terms, scans the dictionary from
// DictReservedLimit + 1 for the words the term matches (the first exact
// match, or every wildcard / substring match up to matchesPerTerm), records
// the matched words and per-term hits, and hands every entry of their page
// lists to ScoreEntry. Afterwards sets the relevance key range and closes the
// word map; the run then writes the skipped-words block
// (WriteSkippedSummary).
//
// Prepares the page accumulator table first (also for a search on the meta
// fields alone, which has no terms). Returns kContinue, or kEndNow when a
// file error or lack of memory ended the request (reported).
RunStatus LookUpTerms(SearchEngine& engine);

// The number of the first dictionary entry, from 0 up to NumKeywords - 1,
// whose word equals `text` byte for byte, or -1.
int32_t FindDictionaryWord(const SearchEngine& engine, const char* text);

}  // namespace kerv

#endif  // KERV_SEARCH_TERM_LOOKUP_H_
