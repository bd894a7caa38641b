/*
 * Turns the match counters and the request into result text: OpenSearch elements are printed
 * directly, while the HTML summary and the retry link go into page sections. WriteSummary chooses
 * which counters to show from the number of terms and the match mode, and leaves the wording of
 * each number to WriteCountPhrase. WriteSearchSuggestions repeats the request as a link with its
 * narrowing parameter changed.
 */
#include "navigation/summary.h"

#include "navigation/back_link.h"
#include "navigation/categories.h"
#include "navigation/lang_text.h"
#include "navigation/search_link.h"
#include "output/writers.h"

namespace kerv {
namespace {

int32_t TermCount(const SearchEngine& engine) {
  return engine.query.qt.termCount;
}

}  // namespace

void WriteOpenSearchTotals(SearchEngine& engine) {
  const RequestValues& r = engine.request;
  uint32_t total = engine.search.totalMatches;
  int64_t start = 1;
  // Without matches, or on the first page, the index stays 1. Page 3 with 10 results per page
  // gives 2 * 10 + 1 = 21; the cast makes the multiplication 64-bit, so a large page number cannot
  // overflow it.
  if (r.page > 1 && total > 0) {
    start = static_cast<int64_t>(r.page - 1) * r.perPage + 1;
  }
  Print(engine, "<opensearch:totalResults>%u</opensearch:totalResults>\n",
        total);
  Print(engine, "<opensearch:startIndex>%lld</opensearch:startIndex>\n",
        static_cast<long long>(start));
  Print(engine, "<opensearch:itemsPerPage>%d</opensearch:itemsPerPage>\n",
        r.perPage);
}

void WriteCountPhrase(SearchEngine& engine, uint32_t count, const char* label) {
  if (count == 0) {
    AppendSection(engine, Section::kSummary, "%s %s ",
                  LangText(engine, STR_NO_RESULTS), label);
  } else if (count == 1) {
    AppendSection(engine, Section::kSummary, "%d %s %s ", 1,
                  LangText(engine, STR_RESULT), label);
  } else {
    // A cut-short search makes the count a lower bound, so the "more than" text goes in front.
    // Counts of 0 and 1 never get it.
    if (engine.search.searchCutShort) {
      AppendSection(engine, Section::kSummary, "%s ",
                    LangText(engine, STR_MORETHAN));
    }
    AppendSection(engine, Section::kSummary, "%u %s %s ", count,
                  LangText(engine, STR_RESULTS), label);
  }
}

void WriteSummary(SearchEngine& engine) {
  const SearchState& s = engine.search;
  const int32_t terms = TermCount(engine);
  const int32_t andMode = engine.request.andMode;
  AppendSection(engine, Section::kSummary, "<div class=\"summary\">\n");
  if (s.searchCutShort) {
    AppendSection(engine, Section::kSummary, "%s<br /><br />",
                  LangText(engine, STR_PHRASE_CONTAINS_COMMON_WORDS));
  }
  if (s.totalMatches == 0) {
    // The filter text is added only when useEmbeddedWordMap is set; otherwise the plain "no
    // results" text stands alone.
    if (engine.request.useEmbeddedWordMap == 0) {
      AppendSection(engine, Section::kSummary, "%s",
                    LangText(engine, STR_SUMMARY_NO_RESULTS_FOUND));
    } else {
      char filters[kFilterSummarySize];
      FilterSummary(engine, filters, sizeof(filters));
      AppendSection(engine, Section::kSummary, "%s  %s",
                    LangText(engine, STR_SUMMARY_NO_RESULTS_FOUND), filters);
    }
  } else if (terms <= 1) {
    // With at most one term, matching all terms and matching some are the same thing, so one total
    // is enough.
    WriteCountPhrase(engine, s.totalMatches,
                     LangText(engine, STR_SUMMARY_FOUND));
  } else if (andMode == 0) {
    // Splits the total in two: 12 matches of which 4 hold all terms give a phrase for 4 and one
    // for 8. When none holds all terms, the first phrase is the "no results" wording.
    WriteCountPhrase(engine, s.allTermsMatches,
                     LangText(engine, STR_SUMMARY_FOUND_CONTAINING_ALL_TERMS));
    // Without this test, equal counts would add a second phrase saying that nothing was found, and
    // a smaller total would wrap around as an unsigned count.
    if (s.totalMatches > s.allTermsMatches) {
      WriteCountPhrase(
          engine, s.totalMatches - s.allTermsMatches,
          LangText(engine, STR_SUMMARY_FOUND_CONTAINING_SOME_TERMS));
    }
  } else if (andMode == 1) {
    WriteCountPhrase(engine, s.allTermsMatches,
                     LangText(engine, STR_SUMMARY_FOUND_CONTAINING_ALL_TERMS));
  } else {
    WriteCountPhrase(engine, s.totalMatches,
                     LangText(engine, STR_SUMMARY_FOUND));
  }
  AppendSection(engine, Section::kSummary, "<br />\n</div>\n");
}

// The any-word retry is tried first, so a search that could be widened both ways is offered only
// that one and keeps its category selection.
void WriteSearchSuggestions(SearchEngine& engine) {
  if (engine.search.totalMatches >= 3) return;
  const RequestValues& r = engine.request;
  SearchLink link;
  const char* label = nullptr;
  // With a single term, any-word mode would find the same pages, so the category retry gets its
  // chance instead.
  if (r.andMode == 1 && TermCount(engine) > 1) {
    // The same search for any of the words.
    StartSearchLink(engine, &link, engine.nav.encodedQuery);
    AddMetaParams(engine, &link);
    AddParam(&link, LinkParam::kPerPage, r.perPage);
    AddSelectedCategories(engine, &link);
    AddParam(&link, LinkParam::kXml, r.xml);
    AddParam(&link, LinkParam::kAndMode, 0);
    label = LangText(engine, STR_ANY_OF_TERMS);
  } else if (CategoriesOn(engine) && !AllCategoriesSelected(engine)) {
    // The same search in all categories.
    StartSearchLink(engine, &link, engine.nav.encodedQuery);
    AddMetaParams(engine, &link);
    AddParam(&link, LinkParam::kPerPage, r.perPage);
    // Stands in place of AddSelectedCategories: -1 asks for all categories.
    AddParam(&link, LinkParam::kCategory, -1);
    AddParam(&link, LinkParam::kXml, r.xml);
    AddParam(&link, LinkParam::kAndMode, r.andMode);
    label = LangText(engine, STR_ALL_CATS);
  } else {
    // No link has been started on this path, so there is nothing to free.
    return;
  }
  AddParam(&link, LinkParam::kSortOrder, r.sortOrder);
  AddParam(&link, LinkParam::kUseEmbeddedWordMap, r.useEmbeddedWordMap);
  // A dropped link writes no suggestion at all, but its buffer must still be freed below.
  if (const char* url = SearchLinkUrl(link)) {
    AppendSection(engine, Section::kSuggestion,
                  "<div class=\"suggestion\"><br />%s <a href=\"%s\">%s</a>.</div>",
                  LangText(engine, STR_POSSIBLY_GET_MORE_RESULTS), url, label);
  }
  FreeSearchLink(&link);
}

}  // namespace kerv
