#ifndef KERV_INDEXER_INDEXER_RUN_H_
#define KERV_INDEXER_INDEXER_RUN_H_

// One run of the indexer: walk the site, read every page, build the index
// and put the finished data directory in place.

#include <csignal>
#include <cstdint>
#include <cstdio>

#include "indexer_config.h"

namespace kerv {

struct RunSummary {
  uint32_t pages = 0;         // indexed
  uint32_t skipped = 0;       // noindex pages
  uint32_t failed = 0;        // unreadable or unparseable files
  uint32_t tooLarge = 0;      // page files above max_page_size, left unread
  uint32_t passedOver = 0;    // unreadable folders, FIFOs, looping or dangling links
  uint32_t warnings = 0;
  uint64_t bytesRead = 0;
  uint64_t bytesWritten = 0;
  uint32_t words = 0;         // dictionary words, reserved entries not counted
  uint32_t parsed = 0;        // files parsed by this run
  uint32_t reused = 0;        // files whose pages the last run's record gave
  bool unchanged = false;     // nothing had changed: the index was left as it was
  double seconds = 0;
};

// Runs the indexer. Messages go to `err` ("kerv-index: warning: ..."), the
// progress line too (unless quiet), the closing summary to `out`. Returns
// the exit status: 0 when the index was written (also when some pages could
// not be read: they are reported and left out), 1 when no index could be
// written, 2 for a configuration error, 130 when `interrupted` became
// nonzero (Ctrl-C): the run then stops after the current page and removes
// what it had written, leaving any earlier index as it was.
int RunIndexer(const IndexerConfig& config, std::FILE* out, std::FILE* err, RunSummary* summary,
               const volatile std::sig_atomic_t* interrupted = nullptr);

}  // namespace kerv

#endif  // KERV_INDEXER_INDEXER_RUN_H_
