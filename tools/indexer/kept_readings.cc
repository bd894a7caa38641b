/*
 * Decides how much of the last run's work the next run can use again. Load comes first: it finds
 * the generation behind the current link, reads its record and fills two lookups, by path and by
 * content hash. Until it returns kUsable the lookups find nothing. NothingChanged settles the
 * whole run at once, Unchanged and SameContent seek an entry for one file, and Reading decodes
 * what that entry holds. Damage found by Load or Reading drops the record for good.
 */
#include "kept_readings.h"

#include <filesystem>
#include <system_error>

#include "config/data_folder.h"

namespace kerv {
namespace fs = std::filesystem;

namespace {

// Not resolved here, so it leads to whichever generation is current when the path is used.
std::string CurrentGeneration(const std::string& dataDir) {
  return (fs::path(dataDir) / kIndexStateDir / kCurrentLink).string();
}

// The content of a site file, hashed; false when it cannot be read.
bool ContentMatches(const SiteFile& file, uint64_t hash) {
  FileStamp stamp;
  stamp.path = file.path;
  stamp.size = file.size;
  stamp.flags = kStampPresent | kStampRecent;
  stamp.hash = hash;
  return InputHolds(stamp);
}

}  // namespace

// "a.txt" and "a.TXT" pass; "a.Txt" does not, nor does a bare ".txt".
bool IsPlainTextPath(const std::string& relPath) {
  return relPath.size() > 4 && (relPath.compare(relPath.size() - 4, 4, ".txt") == 0 ||
                                relPath.compare(relPath.size() - 4, 4, ".TXT") == 0);
}

bool IsPdfPath(const std::string& relPath) {
  if (relPath.size() <= 4) return false;
  std::string ext = relPath.substr(relPath.size() - 4);
  for (char& c : ext) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return ext == ".pdf";
}

KeptReadings::~KeptReadings() { UnmapFile(&map_); }

// Leaves record_ and map_ in place, so that entries already handed out as pointers stay valid.
void KeptReadings::Drop(const std::string& why) {
  usable_ = false;
  problem_ = why;
  byPath_.clear();
  byHash_.clear();
}

KeptReadings::Status KeptReadings::Load(const std::string& dataDir, uint64_t fingerprint) {
  // The generation itself rather than the link to it, so that the files
  // copied from it later are those of the record.
  std::error_code ec;
  generation_ = fs::canonical(CurrentGeneration(dataDir), ec).string();
  if (ec) return Status::kNone;
  const std::string path = generation_ + "/" + kReadRecordFile;
  std::string error;
  switch (LoadReadRecord(path, &map_, &record_, &error)) {
    case RecordLoad::kMissing:
      return Status::kNone;
    case RecordLoad::kDamaged:
      Drop(path + ": " + error);
      return Status::kDamaged;
    case RecordLoad::kLoaded:
      break;
  }
  // usable_ is still false here, so the record stays loaded but the lookups refuse it.
  if (record_.fingerprint != fingerprint) return Status::kOtherRun;
  for (std::size_t i = 0; i < record_.files.size(); ++i) {
    const RecordedFile& f = record_.files[i];
    if (!byPath_.emplace(f.relPath, i).second) {
      Drop(path + ": a file is listed twice");
      return Status::kDamaged;
    }
    // A file too large was left unread, so there is no content to find it by. Files with equal
    // content are all kept.
    if (f.outcome != ReadOutcome::kTooLarge) byHash_.emplace(f.hash, i);
  }
  usable_ = true;
  return Status::kUsable;
}

bool KeptReadings::NothingChanged(const std::vector<SiteFile>& files,
                                  const std::string& dataDir) const {
  if (!usable_ || files.size() != record_.files.size()) return false;
  // Compared position by position: the walk must list its files in the record's order, or they
  // count as changed.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const SiteFile& file = files[i];
    const RecordedFile& kept = record_.files[i];
    if (file.relPath != kept.relPath || file.size != kept.size ||
        file.modifiedNs != kept.modifiedNs || file.changedNs != kept.changedNs) {
      return false;
    }
    // Modified so close to that run that equal times prove nothing, so the content is hashed.
    if ((kept.flags & kStampRecent) != 0 && kept.outcome != ReadOutcome::kTooLarge &&
        !ContentMatches(file, kept.hash)) {
      return false;
    }
  }
  for (const FileStamp& input : record_.inputs) {
    if (!InputHolds(input)) return false;
  }
  return OutputsHold(record_.outputs, CurrentGeneration(dataDir), dataDir);
}

// Does not open the file: where the times cannot be relied on it gives nullptr, while
// NothingChanged would hash the content.
const RecordedFile* KeptReadings::Unchanged(const SiteFile& file) const {
  if (!usable_) return nullptr;
  auto it = byPath_.find(file.relPath);
  if (it == byPath_.end()) return nullptr;
  const RecordedFile& kept = record_.files[it->second];
  if (kept.size != file.size || kept.modifiedNs != file.modifiedNs ||
      kept.changedNs != file.changedNs) {
    return nullptr;
  }
  // Too large is told by the size alone.
  if ((kept.flags & kStampRecent) != 0 && kept.outcome != ReadOutcome::kTooLarge) return nullptr;
  return &kept;
}

const RecordedFile* KeptReadings::SameContent(const std::string& relPath, uint64_t size,
                                              uint64_t hash) const {
  if (!usable_) return nullptr;
  auto [from, to] = byHash_.equal_range(hash);
  for (auto it = from; it != to; ++it) {
    const RecordedFile& kept = record_.files[it->second];
    if (kept.size != size) continue;
    // For "b.txt", an entry "a.html" with the same bytes is passed over and the search goes on,
    // since the two are read differently; "a.txt" would do.
    if (IsPdfPath(kept.relPath) || IsPdfPath(relPath)) {
      if (kept.relPath == relPath) return &kept;
    } else if (IsPlainTextPath(kept.relPath) == IsPlainTextPath(relPath)) {
      return &kept;
    }
  }
  return nullptr;
}

bool KeptReadings::Reading(const RecordedFile& entry, FileReading* reading) {
  if (!usable_) return false;
  // The bytes are checked first, so damaged ones do not reach the decoder.
  if (!RecordedDataIntact(record_, entry) ||
      !DecodeFileReading(Data(entry), entry.outcome, reading)) {
    Drop(std::string(kReadRecordFile) + ": the kept pages of " + entry.relPath + " are damaged");
    return false;
  }
  return true;
}

bool KeptReadings::KeptOutput(const std::string& name, uint64_t size, uint64_t hash,
                              std::string* bytes) const {
  // Read from the generation that Load resolved, even if the current link has moved since.
  return usable_ && ReadIfSame(generation_ + "/" + name, size, hash, bytes);
}

}  // namespace kerv
