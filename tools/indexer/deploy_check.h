#ifndef KERV_INDEXER_DEPLOY_CHECK_H_
#define KERV_INDEXER_DEPLOY_CHECK_H_

// A data folder as the web server sees it: the user that runs search.cgi
// (www-data on Debian, for Apache, lighttpd and fcgiwrap alike) must be
// able to run the program, read the settings, the index and the template,
// and write the search log. kerv-index prepares the log folder when the
// settings ask for a log, and `kerv-index --check DIR` reports what stands
// in the way, each with what to do.

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kerv {

inline constexpr const char kDefaultWebUser[] = "www-data";

struct WebUser {
  std::string name;
  bool known = false;  // false: no such user here; checks run as this process's user
  uid_t uid = 0;
  std::vector<gid_t> groups;  // primary group first
};

// The user `name` of this machine, or this process's own user (with
// known = false) when there is none of that name.
WebUser LookUpWebUser(const std::string& name);

// Whether `user` may read (R_OK), write (W_OK) or run/enter (X_OK) `path`,
// links followed, from the permission bits of the file and of every folder
// on the way to it.
bool MayAccess(const WebUser& user, const std::string& path, int mode);

// The folder of the search log, as search.cgi will open it: a relative
// LogFileName is relative to the program's working directory, which CGI
// servers set to the program's folder, the data folder.
std::string LogFolder(const std::string& dataDir, const std::string& logFileName);

// Creates the log folder of a data folder when it is missing; when this
// process runs as root and made it, gives it to `user`. Returns the
// summary lines: where the log goes and whether `user` can write it.
std::vector<std::string> PrepareLogFolder(const std::string& dataDir,
                                          const std::string& logFileName, const WebUser& user);

// `kerv-index --check DIR`: prints one line per check ("ok: ..." or
// "fix: ...") to `out`; returns 0 when nothing needs fixing, else 1.
int CheckDataFolder(const std::string& dir, const WebUser& user, std::FILE* out);

}  // namespace kerv

#endif  // KERV_INDEXER_DEPLOY_CHECK_H_
