/*
 * Walks a site folder and collects the files whose names end like pages, with their sizes and
 * times. ListSiteFiles drives it and decides for each entry whether to enter, pass over, report or
 * list it. Trouble with a single entry becomes a warning in the WalkReport and the walk goes on;
 * the error string is set when the root is not a folder or its iterator cannot be made. Excludes
 * are matched against paths relative to the root, skipped folders by canonical path or by name.
 */
#include "site_walk.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
    // The name has to be longer than the extension, so a file named just ".html" does not count.
    // For "a.HTML" the sizes are 6 and 5, and the bytes from position 1 on are compared.
    if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) {
      return true;
    }
  }
  return false;
}

// The size and time of a file, from one stat (a re-run that finds nothing
// changed is mostly these calls).
bool SizeAndTime(SiteFile* file, std::string* error) {
  struct stat st;
  if (stat(file->path.c_str(), &st) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  file->size = static_cast<uint64_t>(st.st_size);
  file->modifiedTime = static_cast<int64_t>(st.st_mtim.tv_sec);
  file->modifiedNs = file->modifiedTime * 1000000000 + static_cast<int64_t>(st.st_mtim.tv_nsec);
  // The change time also moves when a tool sets the modification time back, which modifiedNs alone
  // would not show.
  file->changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 +
                    static_cast<int64_t>(st.st_ctim.tv_nsec);
  return true;
}

}  // namespace

bool MatchesAnyPattern(const std::string& relPath, const std::vector<std::string>& patterns) {
  for (const std::string& p : patterns) {
    if (fnmatch(p.c_str(), relPath.c_str(), 0) == 0) return true;
  }
  return false;
}

namespace {

// An entry that is not a folder and not a regular file: why it cannot be
// read as a page, counted in `report`.
void ReportOddEntry(const fs::directory_entry& entry, WalkReport* report) {
  const std::string path = entry.path().string();
  std::error_code ec;
  if (entry.is_symlink(ec)) {
    // The call follows the link, so its error code tells why the target cannot be reached. A link
    // to an existing FIFO gives no error and is counted as a special file below.
    static_cast<void>(fs::status(entry.path(), ec));
    if (ec.value() == ELOOP) {
      ++report->linkLoops;
      report->warnings.push_back(path + ": the symbolic link leads back to itself; passed over");
      return;
    }
    if (ec.value() == ENOENT || ec.value() == ENOTDIR) {
      ++report->danglingLinks;
      report->warnings.push_back(path + ": the symbolic link leads to nothing; passed over");
      return;
    }
    if (ec) {
      ++report->danglingLinks;
      report->warnings.push_back(path + ": cannot follow the symbolic link: " + ec.message() +
                                 "; passed over");
      return;
    }
  }
  ++report->specialFiles;
  report->warnings.push_back(path + ": not a regular file (a FIFO, socket or device); passed over");
}

// A folder the walk is about to enter: false (reported) when it cannot be
// listed. The iterator would pass over it without a word.
bool CanList(const fs::path& dir, WalkReport* report) {
  DIR* d = opendir(dir.c_str());
  if (d != nullptr) {
    closedir(d);
    return true;
  }
  ++report->unreadableFolders;
  report->warnings.push_back(dir.string() + ": cannot read the folder: " + std::strerror(errno) +
                             "; its pages are left out");
  return false;
}

}  // namespace

bool ListSiteFiles(const std::string& siteDir, const WalkOptions& options,
                   std::vector<SiteFile>* files, WalkReport* report, std::string* error) {
  std::error_code ec;
  const fs::path root(siteDir);
  if (!fs::is_directory(root, ec)) {
    *error = siteDir + ": " + (ec ? ec.message() : std::string("not a folder"));
    return false;
  }
  std::vector<fs::path> skip;
  for (const std::string& d : options.skipDirs) {
    // Canonical paths make two spellings of one folder compare equal, and the weak form accepts a
    // folder that does not exist yet. A path that fails to resolve is left out of the list.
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
      report->warnings.push_back(siteDir + ": " + ec.message());
      ec.clear();
      continue;
    }
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    if (!name.empty() && name[0] == '.') {
      // Passing over the entry is not enough: with recursion still pending, the next increment
      // would enter the folder.
      if (entry.is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (entry.is_directory(ec)) {
      if (std::find(options.skipNames.begin(), options.skipNames.end(), name) !=
          options.skipNames.end()) {
        it.disable_recursion_pending();
        continue;
      }
      const bool link = entry.is_symlink(ec);
      fs::path canon = fs::weakly_canonical(entry.path(), ec);
      // The tests run from left to right, so a linked or skipped folder is not opened by CanList
      // and gives no warning.
      if (link || std::find(skip.begin(), skip.end(), canon) != skip.end() ||
          !CanList(entry.path(), report)) {
        it.disable_recursion_pending();
      }
      continue;
    }
    // Extension and excludes are checked before the file type, so a socket without a page
    // extension, or an excluded dangling link, gives no warning.
    if (!HasExtension(name, options.extensions)) continue;
    std::string rel = entry.path().lexically_relative(root).generic_string();
    if (MatchesAnyPattern(rel, options.excludes)) continue;
    // This follows links: a symbolic link to a regular file is listed like the file itself.
    if (!entry.is_regular_file(ec)) {
      ReportOddEntry(entry, report);
      ec.clear();
      continue;
    }
    SiteFile f;
    f.relPath = rel;
    f.path = entry.path().string();
    std::string why;
    if (!SizeAndTime(&f, &why)) {
      report->warnings.push_back(f.path + ": " + why);
      continue;
    }
    files->push_back(std::move(f));
  }
  // The iterator's order is unspecified, so the sort is what makes two runs agree. '.' is below
  // '/', so "a.html" comes before "a/b.html".
  std::sort(files->begin(), files->end(),
            [](const SiteFile& a, const SiteFile& b) { return a.relPath < b.relPath; });
  return true;
}

}  // namespace kerv
