#include "run/engine_run.h"

#include <cstring>

#include "cgi/request_reader.h"
#include "field_copy.h"
#include "index/index_files.h"
#include "json/json_answer.h"
#include "json/json_results.h"
#include "json/suggest_answer.h"
#include "log/search_log.h"
#include "navigation/back_link.h"
#include "navigation/category_summary.h"
#include "navigation/heading.h"
#include "navigation/page_links.h"
#include "navigation/query_string.h"
#include "navigation/summary.h"
#include "output/html_text.h"
#include "output/json_text.h"
#include "output/page_frame.h"
#include "output/search_clock.h"
#include "output/search_form.h"
#include "output/template_step.h"
#include "output/writers.h"
#include "render/result_blocks.h"
#include "search/search_release.h"
#include "search/select_results.h"
#include "search/skipped_words.h"
#include "search/term_lookup.h"
#include "suggest/recommended_links.h"
#include "suggest/recommended_list.h"
#include "suggest/spelling.h"
#include "text/case_table.h"
#include "text/query_normalise.h"
#include "text/query_terms.h"
#include "text/stemmer.h"

namespace kerv {
namespace {

bool JsonMode(const SearchEngine& engine) {
  return engine.request.format == AnswerFormat::kJson;
}

// An empty query ends the run after the form (with the no-query summary when
// the query parameter was given), unless the meta fields alone are searched:
// then it returns kContinue.
RunStatus HandleEmptyQuery(SearchEngine& engine) {
  const Settings& s = engine.settings;
  const RequestValues& r = engine.request;
  if (s.UseMetaFields != 0 && r.hasQuery == 1) {
    engine.search.browseByMeta = true;
    return RunStatus::kContinue;
  }
  if (s.UseMetaFields == 0 && r.hasQuery == 1) {
    AppendSection(engine, Section::kSummary, "<div class=\"summary\">%s</div>\n",
                  s.texts[STR_NO_QUERY]);
  }
  if (s.KervInfo == 1) WritePoweredBy(engine);
  return RunStatus::kEndAfterTemplate;
}

// The requested page must start within the first 1,000 results, which are
// all that can be paged to; page 0 or below is refused too. The product is formed in 64 bits: taken as a 32-bit number it
// would wrap, and a page such as 1073741825 at 4 per page would pass.
RunStatus CheckPageRange(SearchEngine& engine) {
  const RequestValues& r = engine.request;
  int64_t first = (int64_t{r.page} - 1) * int64_t{r.perPage};
  if (r.page >= 1 && first < kMaxResultsShown) return RunStatus::kContinue;
  const char* text = engine.settings.texts[STR_MAX_RESULTS];
  if (JsonMode(engine)) {
    engine.output.answer.errorStatus = 400;
    engine.output.answer.error = text != nullptr ? text : "";
  } else if (r.xml != 0) {
    Print(engine, "<kerv-error>%s</kerv-error>", text);
  } else {
    AppendResults(engine, "%s<br />", text);
  }
  return RunStatus::kEndAfterTemplate;
}

// On a UTF-8 site the case data must load before the query is lower-cased.
RunStatus CheckCaseData(SearchEngine& engine) {
  if (engine.settings.UseUTF8 != 1) return RunStatus::kContinue;
  bool loaded = LoadCaseTable(engine);
  if (loaded) return RunStatus::kContinue;
  Print(engine, "Error loading in UTF8 data.\n");
  return RunStatus::kEndAfterTemplate;
}

// The search and its result pages, each step owned by its subsystem.
RunStatus RunSearch(SearchEngine& engine) {
  if (RunStatus s = OpenSearchData(engine); s != RunStatus::kContinue) return s;
  NormaliseQuery(engine, engine.request.query);
  if (!TokeniseQuery(engine)) return RunStatus::kEndNow;
  WriteHeading(engine);
  if (!PrepareTerms(engine)) return RunStatus::kEndNow;
  BuildEncodedQuery(engine, engine.query.searchQuery);
  if (!ShowRecommendations(engine)) return RunStatus::kEndAfterTemplate;
  if (RunStatus s = LookUpTerms(engine); s != RunStatus::kContinue) return s;
  WriteSkippedSummary(engine);
  if (RunStatus s = SelectResults(engine); s != RunStatus::kContinue) return s;
  BuildMetaParams(engine);
  if (engine.request.xml != 0) {
    WriteOpenSearchTotals(engine);
  } else {
    WriteBackLink(engine);
    WriteSummary(engine);
  }
  WriteSearchSuggestions(engine);
  WriteCategorySummary(engine);
  if (!SuggestSpelling(engine)) return RunStatus::kEndAfterTemplate;
  ComputeResultPages(engine);
  WritePagesCount(engine);
  WriteSortLinks(engine);
  if (JsonMode(engine)) {
    if (!WriteJsonResults(engine)) return RunStatus::kEndAfterTemplate;
  } else if (RunStatus s = WriteResultBlocks(engine, engine.search.results,
                                             engine.search.resultCount);
             s != RunStatus::kContinue) {
    return s;
  }
  WritePageLinks(engine);
  return RunStatus::kContinue;
}

// Every step from the CGI header to the log line; the template step and the
// release follow in RunEngine.
RunStatus RunSteps(SearchEngine& engine) {
  // The JSON answer writes its own headers once the run is over.
  if (!JsonMode(engine)) WriteCgiHeader(engine);
  engine.output.clockStart = ReadClock();
  StartRunChoices(engine.settings, engine.request.xml, &engine.choices);

  if (engine.request.xml != 0) {
    WriteXmlEnvelopeHead(engine);
  } else {
    WriteVersionComment(engine);
  }
  HtmlEscapeText(engine.request.query, engine.output.displayQuery,
                 sizeof engine.output.displayQuery);
  WriteSearchForm(engine);

  if (engine.request.query[0] == '\0') {
    if (RunStatus s = HandleEmptyQuery(engine); s != RunStatus::kContinue) {
      return s;
    }
  }
  if (RunStatus s = CheckPageRange(engine); s != RunStatus::kContinue) return s;
  if (RunStatus s = CheckCaseData(engine); s != RunStatus::kContinue) return s;
  if (RunStatus s = RunSearch(engine); s != RunStatus::kContinue) return s;

  if (engine.settings.KervInfo == 1) WritePoweredBy(engine);
  if (engine.request.xml == 0) AppendResults(engine, "</div>\n");
  WriteSearchTime(engine);
  if (engine.settings.Logging == 1) WriteLogLine(engine);
  return RunStatus::kContinue;
}

}  // namespace

RunStatus OpenSearchData(SearchEngine& engine) {
  const Settings& s = engine.settings;
  if (!OpenPageDataFile(engine)) return RunStatus::kEndNow;
  if (s.Recommended == 1 && !LoadRecommendedList(engine)) {
    CloseIndexFiles(engine);
    return RunStatus::kEndNow;
  }
  if (!OpenLookupFiles(engine)) return RunStatus::kEndNow;
  if (s.UseStemming == 1 && !CreateStemmer(engine)) {
    CloseIndexFiles(engine);
    return RunStatus::kEndNow;
  }
  return RunStatus::kContinue;
}

void RunEngine(SearchEngine& engine) {
  ResolveRequest(engine.settings, &engine.request);
  CopyField(engine.output.contentType, sizeof engine.output.contentType,
            engine.request.xml != 0 ? "text/xml" : "text/html");
  if (engine.request.format == AnswerFormat::kSuggest) {
    WriteSuggestAnswer(engine);
  } else if (JsonMode(engine)) {
    // The same steps as the page answers; what they print is caught, and
    // the document is written from the engine once they are done.
    JsonCapture capture;
    if (!StartJsonCapture(engine, &capture)) {
      PrintJsonError(engine, 500, "Error: Out of memory");
    } else {
      RunStatus status = RunSteps(engine);
      FinishJsonAnswer(engine, &capture, status == RunStatus::kContinue);
    }
  } else {
    RunStatus status = RunSteps(engine);
    if (status != RunStatus::kEndNow) RunTemplateStep(engine);
  }
  ReleaseSearch(engine);
  ReleaseQueryText(engine);
  ReleaseSuggestions(engine);
  ReleaseNavigation(engine);
  CloseIndexFiles(engine);
}

}  // namespace kerv
