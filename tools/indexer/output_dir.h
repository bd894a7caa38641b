#ifndef KERV_INDEXER_OUTPUT_DIR_H_
#define KERV_INDEXER_OUTPUT_DIR_H_

// The data folder that kerv-index writes and search.cgi reads. kerv-index
// owns only a few names in it and keeps everything else (the program, the
// log folder, the owner's own files):
//
//   .kerv-index/gen-N/        one complete index: settings.kdat, the kerv_*
//                             files, search_template.html, kerv_images/,
//                             thumbs/, and the record of what the run read
//                             (read_record.h), which is not linked
//   .kerv-index/current       link to the generation in use
//   .kerv-index/lock          held by the run that writes the folder
//   .kerv-index/template-hash what kerv-index last wrote as the template
//   settings.kdat, kerv_*.kdat, search_template.html, kerv_images, thumbs
//                             links into .kerv-index/current/
//
// A run writes its generation beside the current one and swaps the
// `current` link with one rename: a search reads every file from one
// generation (data_folder.h), and a failed or interrupted run
// leaves the folder as it was. The generation before the current one is
// kept for the searches that started on it.

#include <string>
#include <vector>

namespace kerv {

class StagedOutput {
 public:
  StagedOutput() = default;
  ~StagedOutput();  // removes the unfinished generation unless committed
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Creates `target` when it is missing, takes its lock (one run at a time
  // per folder) and creates the new generation's folder.
  bool Begin(const std::string& target, std::string* error);

  const std::string& dir() const { return staging_; }

  // The data folder's search_template.html when the owner changed it
  // since kerv-index last wrote it (or put one there by hand): true, with
  // its bytes. False when there is none, or it is what kerv-index wrote.
  bool EditedTemplate(std::string* bytes) const;
  // The template this run writes as its own; recorded on Commit, so that
  // the next run sees whether the owner changed it.
  void SetWrittenTemplate(const std::string& bytes);

  // Puts the new generation in use and links its files into the data
  // folder. `notes` receives what the owner should know (a name kept
  // because it is not kerv-index's).
  bool Commit(std::vector<std::string>* notes, std::string* error);

 private:
  std::string target_;
  std::string state_;  // target_/.kerv-index
  std::string staging_;  // the new generation, until committed
  std::string writtenTemplateHash_;
  int lockFd_ = -1;
  bool createdTarget_ = false;
  bool createdState_ = false;
  bool committed_ = false;
};

// The 64-bit FNV-1a hash of `bytes` as 16 hex digits: tells an edited
// template from the one kerv-index wrote.
std::string ContentHash(const std::string& bytes);

}  // namespace kerv

#endif  // KERV_INDEXER_OUTPUT_DIR_H_
