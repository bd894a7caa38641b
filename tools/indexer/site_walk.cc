#include "site_walk.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kerv {
namespace fs = std::filesystem;

namespace {

std::string LowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool HasExtension(const std::string& name, const std::vector<std::string>& extensions) {
  const std::string lower = LowerAscii(name);
  for (const std::string& ext : extensions) {
    const std::string e = LowerAscii(ext);
    if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) {
      return true;
    }
  }
  return false;
}

int64_t ModifiedSeconds(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : 0;
}

}  // namespace

bool MatchesAnyPattern(const std::string& relPath, const std::vector<std::string>& patterns) {
  for (const std::string& p : patterns) {
    if (fnmatch(p.c_str(), relPath.c_str(), 0) == 0) return true;
  }
  return false;
}

bool ListSiteFiles(const std::string& siteDir, const WalkOptions& options,
                   std::vector<SiteFile>* files, std::vector<std::string>* warnings,
                   std::string* error) {
  std::error_code ec;
  const fs::path root(siteDir);
  if (!fs::is_directory(root, ec)) {
    *error = siteDir + ": " + (ec ? ec.message() : std::string("not a folder"));
    return false;
  }
  std::vector<fs::path> skip;
  for (const std::string& d : options.skipDirs) {
    fs::path p = fs::weakly_canonical(d, ec);
    if (!ec) skip.push_back(p);
  }
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    *error = siteDir + ": " + ec.message();
    return false;
  }
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) {
      warnings->push_back(siteDir + ": " + ec.message());
      ec.clear();
      continue;
    }
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    if (!name.empty() && name[0] == '.') {
      if (entry.is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (entry.is_directory(ec)) {
      const bool link = entry.is_symlink(ec);
      fs::path canon = fs::weakly_canonical(entry.path(), ec);
      if (link || std::find(skip.begin(), skip.end(), canon) != skip.end()) {
        it.disable_recursion_pending();
      }
      continue;
    }
    if (!entry.is_regular_file(ec) || !HasExtension(name, options.extensions)) continue;
    std::string rel = entry.path().lexically_relative(root).generic_string();
    if (MatchesAnyPattern(rel, options.excludes)) continue;
    SiteFile f;
    f.relPath = rel;
    f.path = entry.path().string();
    f.size = entry.file_size(ec);
    if (ec) {
      warnings->push_back(f.path + ": " + ec.message());
      ec.clear();
      continue;
    }
    f.modifiedTime = ModifiedSeconds(f.path);
    files->push_back(std::move(f));
  }
  std::sort(files->begin(), files->end(),
            [](const SiteFile& a, const SiteFile& b) { return a.relPath < b.relPath; });
  return true;
}

}  // namespace kerv
