#include "output_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kerv {
namespace fs = std::filesystem;

StagedOutput::~StagedOutput() {
  if (!staging_.empty() && !committed_) {
    std::error_code ec;
    fs::remove_all(staging_, ec);
  }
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
    // Never replace a folder that is not an index: it may be the site itself.
    if (!fs::is_empty(path, ec) && !fs::exists(path / "settings.kdat", ec)) {
      *error = target_ + " is not empty and holds no index (no settings.kdat); choose a new "
               "or empty output folder";
      return false;
    }
  }
  fs::path parent = path.parent_path();
  if (parent.empty()) parent = ".";
  fs::create_directories(parent, ec);
  if (ec) {
    *error = "cannot create " + parent.string() + ": " + ec.message();
    return false;
  }
  std::string templ = (parent / ("." + path.filename().string() + ".new-XXXXXX")).string();
  if (mkdtemp(templ.data()) == nullptr) {
    *error = "cannot create a folder beside " + target_ + ": " + std::strerror(errno);
    return false;
  }
  chmod(templ.c_str(), 0755);  // mkdtemp makes it private; the web server must read it
  staging_ = templ;
  return true;
}

bool StagedOutput::Commit(std::string* error) {
  std::error_code ec;
  const fs::path target(target_);
  std::string old;
  if (fs::exists(target, ec)) {
    old = staging_ + ".old";
    fs::rename(target, old, ec);
    if (ec) {
      *error = "cannot move the old index " + target_ + " aside: " + ec.message();
      return false;
    }
  }
  fs::rename(staging_, target, ec);
  if (ec) {
    *error = "cannot move the new index into " + target_ + ": " + ec.message();
    if (!old.empty()) {
      std::error_code ignored;
      fs::rename(old, target, ignored);
    }
    return false;
  }
  committed_ = true;
  if (!old.empty()) fs::remove_all(old, ec);
  return true;
}

}  // namespace kerv
