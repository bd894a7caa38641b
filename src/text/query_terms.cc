/*
 * Cuts the normalised query into one heap buffer per term, then builds the arrays that term lookup
 * reads beside them by term number. TokeniseQuery runs first: it drops the previous terms, fills
 * the search and display copies, scans for spaces and quotes and moves excluded terms to the end.
 * PrepareTerms relies on that final order and count. An allocation that fails in either goes
 * through OutOfMemory, so a false return leaves no half-built list.
 */
#include "text/query_terms.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "output/error_report.h"
#include "output/html_text.h"
#include "text/query_cjk.h"
#include "text/stemmer.h"

namespace kerv {

namespace {

// Term buffers are not zeroed: every user writes a terminated text first.
char* NewTermBuffer() {
  char* buffer = static_cast<char*>(std::malloc(kTermSize));
  if (buffer != nullptr) buffer[0] = 0;
  return buffer;
}

void FreeTextList(char** list) {
  if (list == nullptr) return;
  for (char** p = list; *p != nullptr; ++p) std::free(*p);
  std::free(list);
}

// A slot is null where the term is no phrase; FreeTextList skips it.
void FreePhraseLists(char*** lists, int32_t slots) {
  if (lists == nullptr) return;
  for (int32_t i = 0; i < slots; ++i) FreeTextList(lists[i]);
  std::free(lists);
}

bool OutOfMemory(SearchEngine& engine) {
  FreeQueryTerms(engine);
  ReportIndexError(engine, "Out of memory\n");
  return false;
}

// Excluded terms are looked up last, after every term that can add pages.
void MoveExcludedTermsLast(QueryTerms& qt) {
  // Only the pointers move, and both groups keep their order: -a b -c d becomes b d -a -c.
  // Anything stored by term number before this point would no longer match its term.
  std::stable_partition(qt.terms, qt.terms + qt.termCount,
                        [](const char* term) { return term[0] != '-'; });
}

}  // namespace

bool TokeniseQuery(SearchEngine& engine) {
  QueryState& q = engine.query;
  QueryTerms& qt = q.qt;
  FreeQueryTerms(engine);

  const char* query = engine.request.query;
  const std::size_t length = strnlen(query, kMaxQueryLen);
  std::memcpy(q.searchQuery, query, length);
  q.searchQuery[length] = 0;
  HtmlEscapeText(q.searchQuery, engine.output.displayQuery,
                 sizeof engine.output.displayQuery);

  // Every term but the last is closed by a space, so there are at most one
  // more terms than spaces.
  int32_t slots = 1;
  for (std::size_t i = 0; i < length; ++i) {
    if (q.searchQuery[i] == ' ') ++slots;
  }
  qt.terms = static_cast<char**>(std::calloc(static_cast<std::size_t>(slots), sizeof(char*)));
  if (qt.terms == nullptr) return OutOfMemory(engine);
  // FreeQueryTerms walks termSlots entries, so this must be set before any buffer can need
  // releasing; calloc left the unused entries null.
  qt.termSlots = slots;
  qt.terms[0] = NewTermBuffer();
  if (qt.terms[0] == nullptr) return OutOfMemory(engine);

  bool inQuote = false;
  q.seenQuote = false;
  char* term = qt.terms[0];
  std::size_t w = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = q.searchQuery[i];
    if (c == '"' && inQuote) {
      inQuote = false;
    } else if (c == '"') {
      inQuote = true;
      q.seenQuote = true;
      // In -"b c" the '-' is already written, so w is kept and the term becomes -b c, with the
      // marker in front where MoveExcludedTermsLast looks for it.
      if (i == 0 || q.searchQuery[i - 1] != '-') w = 0;
    } else if (c == ' ' && !inQuote) {
      // Repeated spaces add no empty term: with two spaces between a and b, three slots are
      // allocated but two terms counted.
      if (w == 0) continue;
      term[w] = 0;
      ++qt.termCount;
      term = qt.terms[qt.termCount] = NewTermBuffer();
      if (term == nullptr) return OutOfMemory(engine);
      w = 0;
    } else {
      term[w++] = c;  // w < length <= kMaxQueryLen < kTermSize
    }
  }
  // No space closes the last term, so it is ended here even when nothing was written: a query of
  // just two quotes gives one empty term.
  if (length > 0) {
    term[w] = 0;
    ++qt.termCount;
  }
  // Must come before the count is taken, so that the highlight arrays match the termCount it
  // leaves.
  if (!ReadCjkTerms(engine)) return OutOfMemory(engine);

  // The highlight copies share one zeroed block: a large one comes straight
  // from the system as zero pages, so copies that are never filled (no
  // highlighting) cost no memory traffic.
  const std::size_t count = static_cast<std::size_t>(qt.termCount);
  // The extra entry keeps the size above zero for an empty query, where calloc may return null and
  // look like lack of memory.
  qt.highlightTerms = static_cast<char**>(std::calloc(count + 1, sizeof(char*)));
  qt.highlightBlock = static_cast<char*>(std::calloc(count + 1, kTermSize));
  if (qt.highlightTerms == nullptr || qt.highlightBlock == nullptr) return OutOfMemory(engine);
  for (std::size_t i = 0; i < count; ++i) qt.highlightTerms[i] = qt.highlightBlock + i * kTermSize;

  if (std::memchr(q.searchQuery, '-', length) != nullptr) MoveExcludedTermsLast(qt);
  return true;
}

bool PrepareTerms(SearchEngine& engine) {
  const Settings& s = engine.settings;
  QueryTerms& qt = engine.query.qt;
  const std::size_t count = static_cast<std::size_t>(qt.termCount);

  std::free(qt.lastMatchedWord);
  std::free(qt.isWildcard);
  qt.lastMatchedWord = static_cast<uint32_t*>(std::calloc(count + 1, sizeof(uint32_t)));
  qt.isWildcard = static_cast<uint8_t*>(std::calloc(count + 1, 1));
  if (qt.lastMatchedWord == nullptr || qt.isWildcard == nullptr) return OutOfMemory(engine);
  if (s.AllowExactPhrase == 1 && qt.phraseWordIds == nullptr) {
    qt.phraseWordIds = static_cast<int32_t**>(std::calloc(count + 1, sizeof(int32_t*)));
    if (qt.phraseWordIds == nullptr) return OutOfMemory(engine);
  }

  for (std::size_t i = 0; i < count; ++i) {
    char* term = qt.terms[i];
    if (std::strpbrk(term, "*?") == nullptr) continue;
    qt.isWildcard[i] = 1;
    if (s.SearchAsSubstring != 1) continue;
    std::size_t n = std::strlen(term);
    // The extra star and the terminator need n + 2 bytes in all, hence n + 1 < kTermSize. ab*
    // becomes *ab*, and a?b becomes *a?b* after the second step.
    if (term[0] != '*' && n + 1 < kTermSize) {
      std::memmove(term + 1, term, n + 1);
      term[0] = '*';
      ++n;
    }
    if (term[n - 1] != '*' && n + 1 < kTermSize) {
      term[n] = '*';
      term[n + 1] = 0;
    }
  }

  // Runs after the wrapping, so the highlight copies carry the added stars too.
  if (engine.choices.highlighting == 1 && qt.highlightTerms != nullptr) {
    for (std::size_t i = 0; i < count; ++i) {
      std::memcpy(qt.highlightTerms[i], qt.terms[i], std::strlen(qt.terms[i]) + 1);
    }
  }
  return true;
}

void FreeQueryTerms(SearchEngine& engine) {
  QueryTerms& qt = engine.query.qt;
  // Phrase lists and highlight copies have one slot per term; the term
  // array may have more slots than terms.
  if (qt.terms != nullptr) {
    // An empty query still owns the buffer in terms[0] while termCount is 0, so a loop over
    // termCount would leak it.
    for (int32_t i = 0; i < qt.termSlots; ++i) std::free(qt.terms[i]);
    std::free(qt.terms);
  }
  std::free(qt.highlightTerms);
  std::free(qt.highlightBlock);
  // These loops need termCount, so it may be reset only after them.
  FreePhraseLists(qt.phraseWords, qt.termCount);
  FreePhraseLists(qt.phraseHighlightWords, qt.termCount);
  if (qt.phraseWordIds != nullptr) {
    for (int32_t i = 0; i < qt.termCount; ++i) std::free(qt.phraseWordIds[i]);
    std::free(qt.phraseWordIds);
  }
  std::free(qt.isWildcard);
  std::free(qt.lastMatchedWord);

  qt.terms = nullptr;
  qt.highlightTerms = nullptr;
  qt.highlightBlock = nullptr;
  qt.phraseWords = nullptr;
  qt.phraseHighlightWords = nullptr;
  qt.phraseWordIds = nullptr;
  qt.isWildcard = nullptr;
  qt.lastMatchedWord = nullptr;
  qt.termCount = 0;
  qt.termSlots = 0;
}

void ReleaseQueryText(SearchEngine& engine) {
  FreeQueryTerms(engine);
  ReleaseStemmer(engine);
}

}  // namespace kerv
