#ifndef KERV_INDEXER_SITE_WALK_H_
#define KERV_INDEXER_SITE_WALK_H_

// Finding the documents of a site folder.

#include <cstdint>
#include <string>
#include <vector>

namespace kerv {

struct SiteFile {
  std::string relPath;  // relative to the site folder, '/'-separated
  std::string path;     // to open
  uint64_t size = 0;
  int64_t modifiedTime = 0;  // seconds since 1970
  int64_t modifiedNs = 0;    // the same time in nanoseconds
  int64_t changedNs = 0;     // when its content or attributes last changed (ns)
};

struct WalkOptions {
  std::vector<std::string> extensions;  // ".html"; compared without case
  std::vector<std::string> excludes;    // patterns of relative paths (fnmatch, '*' spans '/')
  std::vector<std::string> skipDirs;    // folders never entered (the output folder)
  std::vector<std::string> skipNames;   // folders never entered, by name ("_sources")
};

// What the walk passed over. Every such entry has one warning, naming it
// and why; the counts go into the run's closing summary.
struct WalkReport {
  std::vector<std::string> warnings;
  uint32_t unreadableFolders = 0;  // could not be listed
  uint32_t specialFiles = 0;       // FIFOs, sockets, devices named like pages
  uint32_t linkLoops = 0;          // symbolic links that lead back to themselves
  uint32_t danglingLinks = 0;      // symbolic links to nothing
  uint32_t passedOver() const { return unreadableFolders + specialFiles + linkLoops + danglingLinks; }
};

// Lists the documents under `siteDir` in a stable order: sorted by relative
// path, byte by byte. Hidden files and folders (".git") are left out, and so
// are symbolic links to folders, so a link loop cannot trap the walk, and
// folders named in `skipNames`.
// Folders that cannot be read, and entries named like pages that are not
// regular files (FIFOs, devices, looping or dangling links), are reported in
// `report` and passed over: reading a FIFO would block the run.
// Returns false with `error` set when `siteDir` is not a readable folder.
bool ListSiteFiles(const std::string& siteDir, const WalkOptions& options,
                   std::vector<SiteFile>* files, WalkReport* report, std::string* error);

// True when `relPath` matches one of the patterns.
bool MatchesAnyPattern(const std::string& relPath, const std::vector<std::string>& patterns);

}  // namespace kerv

#endif  // KERV_INDEXER_SITE_WALK_H_
