/*
 * Catches what a search run prints and then writes one JSON document, or an error, to the real
 * output. StartJsonCapture swaps the engine's output stream, the run's steps fill the engine's
 * state, and FinishJsonAnswer swaps the stream back before it prints anything. Document only reads
 * that state, so the result objects in answer.results must have been written before it is called.
 * EndJsonCapture can also be used alone by a caller that prints its own answer.
 */
#include "json/json_answer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "json/json_results.h"
#include "output/json_text.h"
#include "output/writers.h"

namespace kerv {
namespace {

// Writes the comma as well, so it cannot start an object; Document writes "query" by hand for that
// reason. The name goes out unescaped and must need no escaping.
void Key(std::string* out, const char* name) {
  out->append(",\"");
  out->append(name);
  out->append("\":");
}

void AppendStrings(std::string* out, const std::vector<std::string>& items, JsonSource source) {
  out->push_back('[');
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out->push_back(',');
    AppendJsonString(out, items[i].data(), items[i].size(), source);
  }
  out->push_back(']');
}

std::string Document(SearchEngine& engine) {
  const RequestValues& r = engine.request;
  const SearchState& st = engine.search;
  const AnswerRecord& answer = engine.output.answer;
  // What the visitor typed is raw text; the index's texts are HTML text.
  const JsonSource typed = SiteText(engine, false);
  const JsonSource stored = SiteText(engine, true);

  std::string out = "{\"query\":";
  AppendJsonString(&out, r.query, typed);
  Key(&out, "searched");
  AppendJsonString(&out, engine.query.searchQuery, typed);
  Key(&out, "match");
  out.append(r.andMode != 0 ? "\"all\"" : "\"any\"");
  Key(&out, "sort");
  out.append(r.sortOrder == 1 ? "\"date\"" : "\"relevance\"");
  Key(&out, "total");
  out.append(std::to_string(st.totalMatches));
  Key(&out, "all_terms");
  out.append(std::to_string(st.allTermsMatches));
  Key(&out, "cut_short");
  out.append(st.searchCutShort ? "true" : "false");
  Key(&out, "page");
  out.append(std::to_string(r.page));
  Key(&out, "per_page");
  out.append(std::to_string(r.perPage));
  Key(&out, "page_count");
  out.append(std::to_string(engine.nav.numResultPages));
  Key(&out, "ranked");
  out.append(std::to_string(st.resultCount));
  Key(&out, "skipped_words");
  AppendStrings(&out, answer.skippedWords, typed);
  Key(&out, "spelling");
  // The first entry is the suggestion and the rest are the alternatives, so begin() + 1 below
  // relies on the list not being empty. With one entry the alternatives are an empty array.
  if (answer.spelling.empty()) {
    out.append("null");
  } else {
    std::vector<std::string> alternatives(answer.spelling.begin() + 1, answer.spelling.end());
    out.append("{\"suggestion\":");
    AppendJsonString(&out, answer.spelling[0].data(), answer.spelling[0].size(), stored);
    out.append(",\"alternatives\":");
    AppendStrings(&out, alternatives, stored);
    out.push_back('}');
  }
  Key(&out, "recommended");
  out.push_back('[');
  for (std::size_t i = 0; i < answer.recommended.size(); ++i) {
    const RecommendedNote& note = answer.recommended[i];
    if (i > 0) out.push_back(',');
    out.append("{\"title\":");
    AppendJsonString(&out, note.title.data(), note.title.size(), stored);
    out.append(",\"url\":");
    AppendJsonString(&out, note.url.data(), note.url.size(), stored);
    out.append(",\"link\":");
    AppendJsonString(&out, note.link.data(), note.link.size(), stored);
    out.append(",\"description\":");
    AppendJsonString(&out, note.description.data(), note.description.size(), stored);
    out.push_back('}');
  }
  out.push_back(']');
  // Brings its own leading commas and may add nothing, so it has to stand between two complete
  // members.
  AppendJsonCounts(engine, &out);
  Key(&out, "results");
  out.push_back('[');
  // These are finished objects already joined by commas; only the brackets are added here.
  out.append(answer.results);
  out.append("]}\n");
  return out;
}

}  // namespace

bool StartJsonCapture(SearchEngine& engine, JsonCapture* capture) {
  *capture = JsonCapture{};
  capture->stream = open_memstream(&capture->bytes, &capture->size);
  if (capture->stream == nullptr) return false;
  // Saved only once the stream exists, so a failed start has nothing to undo.
  capture->realOut = engine.output.out;
  engine.output.out = capture->stream;
  return true;
}

std::string EndJsonCapture(SearchEngine& engine, JsonCapture* capture) {
  if (capture->stream != nullptr) {
    // Closing flushes the stream and settles the buffer pointer and size, so it must come before
    // the bytes are read. The buffer outlives the stream and has to be freed separately.
    std::fclose(capture->stream);
    engine.output.out = capture->realOut;
  }
  std::string printed = PlainTextOfHtml(capture->bytes);
  std::free(capture->bytes);
  *capture = JsonCapture{};
  return printed;
}

void FinishJsonAnswer(SearchEngine& engine, JsonCapture* capture, bool completed) {
  const std::string printed = EndJsonCapture(engine, capture);

  const AnswerRecord& answer = engine.output.answer;
  // A noted error wins over printed text. Printed text counts only when the run ended early; after
  // a completed run it is dropped. A run that ended early without printing anything still gets the
  // document with status 200.
  if (answer.errorStatus != 0) {
    PrintJsonError(engine, answer.errorStatus, answer.error.c_str());
  } else if (!completed && !printed.empty()) {
    PrintJsonError(engine, 500, printed.c_str());
  } else {
    PrintJsonHeaders(engine, 200);
    const std::string document = Document(engine);
    PrintBytes(engine, document.data(), document.size());
  }
}

}  // namespace kerv
