#ifndef KERV_INDEXER_KEPT_READINGS_H_
#define KERV_INDEXER_KEPT_READINGS_H_

// The record of the run that wrote the index in use, as the next run uses
// it: which site files are as that run read them, and what it made of them.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "index/file_map.h"
#include "read_record.h"
#include "site_walk.h"

namespace kerv {

// True for the files read as plain text rather than HTML.
bool IsPlainTextPath(const std::string& relPath);
// True for the files read as PDF documents (".pdf" in any case).
bool IsPdfPath(const std::string& relPath);

class KeptReadings {
 public:
  KeptReadings() = default;
  ~KeptReadings();
  KeptReadings(const KeptReadings&) = delete;
  KeptReadings& operator=(const KeptReadings&) = delete;

  enum class Status {
    kNone,  // no record (a first run, or one that kept none)
    kUsable,  // a record of a run with this run's settings
    kOtherRun,  // the settings or the program changed since
    kDamaged,  // `problem` says why
  };
  // Loads the record of the index in use in the data folder `dataDir`.
  Status Load(const std::string& dataDir, uint64_t fingerprint);
  const std::string& problem() const { return problem_; }
  bool usable() const { return usable_; }

  // True when the walk found exactly the files the record holds, each as it
  // was read, the other files the run read are unchanged, and the index in
  // use is whole: a run would write the same index again.
  bool NothingChanged(const std::vector<SiteFile>& files, const std::string& dataDir) const;

  // The record's entry of `file` when its size and times are as recorded
  // (and its modification was not too close to the run to tell a change by).
  const RecordedFile* Unchanged(const SiteFile& file) const;
  // An entry whose content hash and size are these, read the way `relPath`
  // is (HTML or plain text): a file renamed or touched but not changed. A
  // PDF document's reading depends on its path (its pages' addresses and
  // pictures, its publication code), so only its own entry is taken.
  const RecordedFile* SameContent(const std::string& relPath, uint64_t size, uint64_t hash) const;
  // The kept reading of `entry`. False when its bytes are not those the
  // record was written with, or do not decode: the record is then dropped,
  // `problem` says why, and the files still to come are read.
  bool Reading(const RecordedFile& entry, FileReading* reading);
  std::string_view Data(const RecordedFile& entry) const { return RecordedData(record_, entry); }
  // A file the last run wrote into its index (`name` under its generation
  // folder), when it still has this size and RecordHash; false otherwise.
  bool KeptOutput(const std::string& name, uint64_t size, uint64_t hash, std::string* bytes) const;
  const RecordedSummary& summary() const { return record_.summary; }

 private:
  void Drop(const std::string& why);

  FileMap map_;
  ReadRecord record_;
  std::string generation_;  // the folder the record was found in
  bool usable_ = false;
  std::string problem_;
  std::unordered_map<std::string_view, std::size_t> byPath_;
  std::unordered_multimap<uint64_t, std::size_t> byHash_;
};

}  // namespace kerv

#endif  // KERV_INDEXER_KEPT_READINGS_H_
