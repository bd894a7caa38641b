#ifndef KERV_INDEXER_OUTPUT_DIR_H_
#define KERV_INDEXER_OUTPUT_DIR_H_

// The output folder is written as a new folder beside it and moved into
// place only when every file is complete, so a failed or interrupted run
// never leaves a half-written index where search.cgi reads.

#include <string>

namespace kerv {

class StagedOutput {
 public:
  StagedOutput() = default;
  ~StagedOutput();  // removes the staging folder unless committed
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Checks that `target` can be replaced (missing, empty, or an earlier
  // index: it holds settings.kdat) and creates the staging folder beside it.
  bool Begin(const std::string& target, std::string* error);

  const std::string& dir() const { return staging_; }

  // Replaces the target by the staging folder.
  bool Commit(std::string* error);

 private:
  std::string target_;
  std::string staging_;
  bool committed_ = false;
};

}  // namespace kerv

#endif  // KERV_INDEXER_OUTPUT_DIR_H_
