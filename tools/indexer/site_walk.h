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
};

struct WalkOptions {
  std::vector<std::string> extensions;  // ".html"; compared without case
  std::vector<std::string> excludes;    // patterns of relative paths (fnmatch, '*' spans '/')
  std::vector<std::string> skipDirs;    // folders never entered (the output folder)
};

// Lists the documents under `siteDir` in a stable order: sorted by relative
// path, byte by byte. Hidden files and folders (".git") are left out, and so
// are symbolic links to folders, so a link loop cannot trap the walk.
// Folders that cannot be read are reported in `warnings` and passed over.
// Returns false with `error` set when `siteDir` is not a readable folder.
bool ListSiteFiles(const std::string& siteDir, const WalkOptions& options,
                   std::vector<SiteFile>* files, std::vector<std::string>* warnings,
                   std::string* error);

// True when `relPath` matches one of the patterns.
bool MatchesAnyPattern(const std::string& relPath, const std::vector<std::string>& patterns);

}  // namespace kerv

#endif  // KERV_INDEXER_SITE_WALK_H_
