#include "output_dir.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "config/data_folder.h"
#include "engine.h"
#include "read_record.h"

namespace kerv {
namespace fs = std::filesystem;

namespace {

constexpr const char kGenerationPrefix[] = "gen-";
constexpr const char kStagingPrefix[] = "new-";
constexpr const char kTemplateHashFile[] = "template-hash";
constexpr const char kLockFile[] = "lock";
// How long a replaced generation stays for the searches still reading it:
// well over the longest a search may run (its search time is capped at
// seconds), so no search loses a file it has not opened yet.
constexpr int kGenerationGraceSeconds = 120;

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return in ? bytes.str() : std::string();
}

// The number of a generation folder "gen-N", or -1 for any other name.
long GenerationNumber(const std::string& name) {
  const std::size_t prefix = sizeof(kGenerationPrefix) - 1;
  if (name.size() <= prefix || name.compare(0, prefix, kGenerationPrefix) != 0) return -1;
  long n = 0;
  for (std::size_t i = prefix; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 100000000) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

std::string LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  if (n <= 0) return std::string();
  return std::string(target, static_cast<std::size_t>(n));
}

// Replaces whatever `path` is (nothing, a file, a link) by a link to
// `target`, in one rename.
bool PlaceLink(const std::string& target, const std::string& path, std::string* error) {
  const std::string temp = path + ".kerv-link";
  unlink(temp.c_str());
  if (symlink(target.c_str(), temp.c_str()) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
    *error = "cannot link " + path + " to " + target + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

// Names in the data folder that are kerv-index's: the index files and the
// picture folders. The template is the owner's as soon as it is no longer
// kerv-index's link.
bool IsIndexName(const std::string& name) {
  return name == kSettingsFile || name == "kerv_images" || name == "thumbs" ||
         (name.rfind("kerv_", 0) == 0 && name.size() > 5 + 5 &&
          name.compare(name.size() - 5, 5, ".kdat") == 0);
}

}  // namespace

std::string ContentHash(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

StagedOutput::~StagedOutput() {
  std::error_code ec;
  if (!committed_) {
    if (!staging_.empty()) fs::remove_all(staging_, ec);
    // A first run that did not finish leaves no trace.
    if (createdState_) fs::remove_all(state_, ec);
    if (createdTarget_ && fs::is_empty(target_, ec)) fs::remove(target_, ec);
  }
  if (lockFd_ >= 0) close(lockFd_);
}

bool StagedOutput::Begin(const std::string& target, std::string* error) {
  std::error_code ec;
  fs::path path(target);
  while (path.has_filename() == false && path.has_parent_path() && path != path.root_path()) {
    path = path.parent_path();  // "out/" -> "out"
  }
  target_ = path.string();
  if (fs::exists(path, ec)) {
    if (!fs::is_directory(path, ec)) {
      *error = target_ + " exists and is not a folder";
      return false;
    }
  } else {
    fs::create_directories(path, ec);
    if (ec) {
      *error = "cannot create " + target_ + ": " + ec.message();
      return false;
    }
    createdTarget_ = true;
  }
  state_ = (path / kIndexStateDir).string();
  if (!fs::is_directory(state_, ec)) {
    if (mkdir(state_.c_str(), 0755) != 0) {
      *error = "cannot create " + state_ + ": " + std::strerror(errno);
      return false;
    }
    createdState_ = true;
  }
  const std::string lock = state_ + "/" + kLockFile;
  lockFd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd_ < 0) {
    *error = "cannot open " + lock + ": " + std::strerror(errno);
    return false;
  }
  // A record lock belongs to this process alone: a program that a run
  // starts (or that forks beside it) does not inherit it.
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(lockFd_, F_SETLK, &whole) != 0) {
    *error = "another kerv-index run is writing " + target_ + "; try again when it has finished";
    close(lockFd_);
    lockFd_ = -1;
    createdState_ = false;  // that run's folder
    createdTarget_ = false;
    return false;
  }
  // What a run that crashed left behind.
  for (fs::directory_iterator it(state_, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind(kStagingPrefix, 0) == 0) {
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  }
  std::string templ = state_ + "/" + kStagingPrefix + "XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) {
    *error = "cannot create a folder in " + state_ + ": " + std::strerror(errno);
    return false;
  }
  chmod(templ.c_str(), 0755);  // mkdtemp makes it private; the web server must read it
  staging_ = templ;
  return true;
}

bool StagedOutput::EditedTemplate(std::string* bytes) const {
  const std::string path = target_ + "/" + kTemplateFile;
  std::error_code ec;
  if (!fs::exists(path, ec)) return false;  // also a link to nothing
  *bytes = ReadSmallFile(path);
  const std::string written = ReadSmallFile(state_ + "/" + kTemplateHashFile);
  return written.rfind(ContentHash(*bytes), 0) != 0;
}

void StagedOutput::SetWrittenTemplate(const std::string& bytes) {
  writtenTemplateHash_ = ContentHash(bytes);
}

namespace {

// Removes the generations no search can still be reading: never the current
// one or the one it replaced, and an older one only once the generation that
// replaced it has stood for kGenerationGraceSeconds. A search resolves its
// generation once and opens the files of that generation over its whole run,
// so a generation must outlive the longest search that began before it was
// replaced, however quickly re-indexes follow one another. A generation
// folder's time is when its last file was written, just before it became
// the current one.
void RemoveOldGenerations(const std::string& stateDir, const std::string& current,
                          const std::string& previous) {
  std::error_code ec;
  std::map<long, fs::directory_entry> generations;
  for (fs::directory_iterator it(stateDir, ec), end; !ec && it != end; it.increment(ec)) {
    const long number = GenerationNumber(it->path().filename().string());
    if (number >= 0) generations.emplace(number, *it);
  }
  const auto now = fs::file_time_type::clock::now();
  for (auto it = generations.begin(); it != generations.end(); ++it) {
    const std::string entry = it->second.path().filename().string();
    if (entry == current || entry == previous) continue;
    auto next = std::next(it);
    if (next == generations.end()) continue;
    std::error_code timeError;
    const auto replacedAt = fs::last_write_time(next->second.path(), timeError);
    if (timeError || now - replacedAt < std::chrono::seconds(kGenerationGraceSeconds)) continue;
    std::error_code ignored;
    fs::remove_all(it->second.path(), ignored);
  }
}

}  // namespace

bool StagedOutput::Commit(std::vector<std::string>* notes, std::string* error) {
  std::error_code ec;
  const std::string currentLink = state_ + "/" + kCurrentLink;
  const std::string previous = LinkTarget(currentLink);
  long next = 1;
  for (fs::directory_iterator it(state_, ec), end; !ec && it != end; it.increment(ec)) {
    next = std::max(next, GenerationNumber(it->path().filename().string()) + 1);
  }
  const std::string name = kGenerationPrefix + std::to_string(next);
  const std::string generation = state_ + "/" + name;
  if (rename(staging_.c_str(), generation.c_str()) != 0) {
    *error = "cannot move the new index into " + generation + ": " + std::strerror(errno);
    return false;
  }
  staging_ = generation;
  // The swap: from here on every new search reads the new generation.
  if (!PlaceLink(name, currentLink, error)) return false;
  committed_ = true;

  if (!writtenTemplateHash_.empty()) {
    const std::string hashFile = state_ + "/" + kTemplateHashFile;
    std::ofstream(hashFile + ".new", std::ios::binary) << writtenTemplateHash_ << "\n";
    fs::rename(hashFile + ".new", hashFile, ec);
  }

  // The data folder's links to the current files.
  const std::string via = std::string(kIndexStateDir) + "/" + kCurrentLink + "/";
  std::set<std::string> names;
  for (fs::directory_iterator it(generation, ec), end; !ec && it != end; it.increment(ec)) {
    names.insert(it->path().filename().string());
  }
  for (const std::string& file : names) {
    const std::string path = target_ + "/" + file;
    struct stat st {};
    const bool present = lstat(path.c_str(), &st) == 0;
    if (present && S_ISLNK(st.st_mode) && LinkTarget(path) == via + file) continue;
    if (present && !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
      notes->push_back(path + " is not a file kerv-index wrote; left as it is");
      continue;
    }
    if (present && file == kTemplateFile) continue;  // the owner's: search.cgi reads it
    if (file == kReadRecordFile) continue;  // kerv-index's own, never served
    if (present && !IsIndexName(file)) continue;
    if (!PlaceLink(via + file, path, error)) return false;
  }
  // Links to files this index no longer has (no recommended links now).
  for (fs::directory_iterator it(target_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (names.count(file) != 0 || !IsIndexName(file)) continue;
    if (it->is_symlink(ec) && LinkTarget(it->path().string()) == via + file) {
      fs::remove(it->path(), ec);
    }
  }
  RemoveOldGenerations(state_, name, previous);
  return true;
}

}  // namespace kerv
