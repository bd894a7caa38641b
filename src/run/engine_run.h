#ifndef KERV_RUN_ENGINE_RUN_H_
#define KERV_RUN_ENGINE_RUN_H_

// The engine run: one search request from the CGI header to the last byte of
// the page. The steps, in order:
//
//   hand-over of the request values, CGI header, clock start, XML envelope
//   head or version comment, display query, search form, the early ends
//   (empty query, page out of range, UTF-8 case data), then the search and
//   its result pages (index files, query, heading, terms, recommended links,
//   lookup and scoring, selection, summaries, suggestions, page count and
//   sorting, result blocks, page links), powered-by line, search time, log
//   line, and finally the template step.
//
// Every step after the early ends is a function of its own subsystem. A step
// that can fail returns a RunStatus and is called as
//
//   if (RunStatus s = Step(engine); s != RunStatus::kContinue) return s;
//
// inside the run's step sequence (engine_run.cc); RunEngine then runs the
// template step or not, as the status says, and releases the run's data.

#include "engine.h"
#include "output/run_status.h"

namespace kerv {

// Runs the engine for the request in engine.request, as the reader left it:
// it is resolved first (ResolveRequest). The settings must have been loaded
// (PrepareEngine succeeded). Everything goes to engine.output.out; the caller
// flushes it.
void RunEngine(SearchEngine& engine);

// The search's data, in the order its failure reports must appear: the page
// data file, the recommended list (when Recommended is 1), the other index
// files, and the stemmer (when UseStemming is 1). Returns kEndNow after
// reporting a failure, with the index files released; else kContinue.
// Exposed for tests and benchmarks that run the search steps on their own.
RunStatus OpenSearchData(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_RUN_ENGINE_RUN_H_
