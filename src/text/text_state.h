#ifndef KERV_TEXT_TEXT_STATE_H_
#define KERV_TEXT_TEXT_STATE_H_

// Per-request state of the query text: the search copy of the normalised
// query, the query terms and the stemmer.
//
// Ownership: every array and text below is allocated with malloc/calloc and
// released with free by FreeQueryTerms (text/query_terms.h) at the end of the
// run. Code that fills a slot allocated lazily (the phrase lists of term
// lookup) allocates it with malloc as well, so that FreeQueryTerms can
// release it.

#include <cstdint>
#include <string>
#include <vector>

#include "field_limits.h"

struct sb_stemmer;  // libstemmer

namespace kerv {

// The terms of the query, parallel arrays indexed by term number. Every
// array has termCount slots once allocated (terms itself has room for the
// largest possible number of terms, see TokeniseQuery).
struct QueryTerms {
  // Each a kTermSize buffer. A leading '-' marks an excluded term (term
  // lookup removes it); a skipped term is blanked to "".
  char** terms = nullptr;
  int32_t termCount = 0;
  int32_t termSlots = 0;  // slots allocated in terms

  // Each a kTermSize buffer (allocated by TokeniseQuery); filled by
  // PrepareTerms only when Highlighting is 1, else "". The buffers are
  // slices of highlightBlock: never free one on its own.
  char** highlightTerms = nullptr;
  char* highlightBlock = nullptr;

  uint8_t* isWildcard = nullptr;        // 1 when the term has '*' or '?'
  uint32_t* lastMatchedWord = nullptr;  // dictionary index, 0 = none

  // Phrase terms (AllowExactPhrase 1). Slot i is null for a term that is not
  // a phrase. phraseWords[i] and phraseHighlightWords[i] are NULL-terminated
  // lists of malloc'd texts; phraseWordIds[i] holds one dictionary index per
  // word. phraseWords and phraseHighlightWords are allocated (zeroed, one
  // slot per term) on first use; phraseWordIds by PrepareTerms.
  char*** phraseWords = nullptr;
  char*** phraseHighlightWords = nullptr;
  int32_t** phraseWordIds = nullptr;

  int32_t skippedCount = 0;   // terms skipped as too short or common
  int32_t excludedCount = 0;  // terms excluded with '-'
  char skippedList[kSkippedListSize] = {};  // formatted for the summary
};

struct QueryState {
  // The normalised query the terms are cut from.
  char searchQuery[kQueryTextSize] = {};
  // Set by TokeniseQuery when the query had a double quote: a term holding a
  // space is then a phrase and is never stemmed as a whole.
  bool seenQuote = false;

  QueryTerms qt;  // engine.query.qt.terms[i], engine.query.qt.termCount, ...

  // On an index of CJK pairs: the runs of CJK letters of the terms that are
  // not excluded, as typed (ReadCjkTerms), longest first; titles and
  // descriptions highlight them inside their runs.
  std::vector<std::string> cjkRuns;

  // The case-mapping table passed its check (LoadCaseTable).
  bool caseTableReady = false;

  // Snowball stemmer of the request (CreateStemmer), null when stemming is
  // off; released by ReleaseStemmer. lastStem is the stemmer's result of the
  // last call, owned by the stemmer and valid until the next call.
  sb_stemmer* stemmer = nullptr;
  const unsigned char* lastStem = nullptr;
  int32_t lastStemLength = 0;
};

}  // namespace kerv

#endif  // KERV_TEXT_TEXT_STATE_H_
