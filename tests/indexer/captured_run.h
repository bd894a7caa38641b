/*
 * Lets a test check the run's status, summary and two output streams without starting a process:
 * both streams go to temporary files that are read back once the run ends.
 */
#ifndef KERV_TESTS_INDEXER_CAPTURED_RUN_H_
#define KERV_TESTS_INDEXER_CAPTURED_RUN_H_

// Runs kerv-index in the test's process with what it prints kept as text.

#include <cstdio>
#include <string>
#include <utility>

#include "indexer_config.h"
#include "indexer_run.h"

namespace kerv::test {

inline int RunIndexerCaptured(const IndexerConfig& config, std::string* out, std::string* err,
                              RunSummary* summary) {
  std::FILE* outFile = std::tmpfile();
  std::FILE* errFile = std::tmpfile();
  const int status = RunIndexer(config, outFile, errFile, summary);
  for (auto [file, text] : {std::pair{outFile, out}, std::pair{errFile, err}}) {
    // Reading would otherwise start where the run stopped writing. The text is added to what the
    // caller's string already holds.
    std::rewind(file);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text->append(buf, n);
    std::fclose(file);
  }
  return status;
}

}  // namespace kerv::test

#endif  // KERV_TESTS_INDEXER_CAPTURED_RUN_H_
