/*
 * Checks whether a data folder can be served by the web server's user, and prepares the folder of
 * the search log. LookUpWebUser gathers the user's ids, and MayAccess works out from them and the
 * permission bits what that user may do, without switching to that user. CheckDataFolder goes
 * through the program, settings, index files, template and log in turn, printing an "ok" or a
 * "fix" line for its findings. It mostly carries on after a fault, so one call can list several,
 * and returns 0 only when there were none.
 */
#include "deploy_check.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "config/data_folder.h"
#include "engine.h"

namespace kerv {
namespace fs = std::filesystem;

namespace {

// Every marker search.cgi replaces in a template.
constexpr const char* kMarkers[] = {
    "<!--KERVSEARCH-->",
    "<!--KERV_SHOW_SEARCHFORM-->",
    "<!--KERV_SHOW_RESULTS-->",
    "<!--KERV_SHOW_QUERY-->",
    "<!--KERV_SHOW_FORMSTART-->",
    "<!--KERV_SHOW_FORMEND-->",
    "<!--KERV_SHOW_SEARCHBOX-->",
    "<!--KERV_SHOW_SEARCHBUTTON-->",
    "<!--KERV_SHOW_RESULTSPERPAGE-->",
    "<!--KERV_SHOW_MATCHOPTIONS-->",
    "<!--KERV_SHOW_CATEGORIES-->",
    "<!--KERV_SHOW_CUSTOMMETAOPTIONS-->",
    "<!--KERV_SHOW_HEADING-->",
    "<!--KERV_SHOW_SUMMARY-->",
    "<!--KERV_SHOW_SUGGESTION-->",
    "<!--KERV_SHOW_PAGESCOUNT-->",
    "<!--KERV_SHOW_SORTING-->",
    "<!--KERV_SHOW_SEARCHTIME-->",
    "<!--KERV_SHOW_RECOMMENDED-->",
    "<!--KERV_SHOW_PAGENUMBERS-->",
    "<!--KERV_SHOW_CATSUMMARY-->",
    "<!--KERV_SHOW_BACK-->",
};

// Each of these has to be readable in the data folder; CheckDataFolder reports a missing one by
// name.
constexpr const char* kIndexFiles[] = {
    "kerv_pageinfo.kdat",   "kerv_pagedata.kdat", "kerv_wordmap.kdat",
    "kerv_dictionary.kdat", "kerv_pagetext.kdat", "kerv_spelling.kdat",
};

bool MayAccessOne(const WebUser& user, const struct stat& st, int mode) {
  if (user.uid == 0) return mode != X_OK || (st.st_mode & 0111) != 0 || S_ISDIR(st.st_mode);
  int shift = 0;  // others
  // Only one class of bits counts, the first that fits: owner, then group, then others. An owner
  // with mode 0077 is refused even though others are let in.
  if (st.st_uid == user.uid) {
    shift = 6;
  } else if (std::find(user.groups.begin(), user.groups.end(), st.st_gid) != user.groups.end()) {
    shift = 3;
  }
  const int bits = static_cast<int>((st.st_mode >> shift) & 7);
  // The wanted rights use the same bit values as the mode. For a group member and mode 0640, bits
  // is 4: R_OK wants 4 and passes, W_OK wants 2 and fails.
  const int want = (mode & R_OK ? 4 : 0) | (mode & W_OK ? 2 : 0) | (mode & X_OK ? 1 : 0);
  return (bits & want) == want;
}

// A file that cannot be opened gives "", just like an empty one, so callers test it with Readable
// first.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A "Key = value" line of settings.kdat.
std::string SettingValue(const std::string& settings, const std::string& key) {
  std::istringstream lines(settings);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The key must start the line and be followed by exactly " = ". The first such line wins.
    if (line.rfind(key + " = ", 0) != 0) continue;
    std::string value = line.substr(key.size() + 3);
    // One pair of surrounding quotes is dropped: "logs/a.log" in quotes gives logs/a.log. The size
    // test keeps a lone quote from counting as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  // A missing key looks the same as an empty value.
  return std::string();
}

std::string UserPhrase(const WebUser& user) {
  return user.known ? user.name : user.name + " (no such user here; checked as the current user)";
}

// Prints the findings and counts the faults; the count decides the result of CheckDataFolder. It
// refers to the user without copying it, so the user must outlive it.
struct Checker {
  const WebUser& user;
  std::FILE* out;
  int faults = 0;

  void Ok(const std::string& text) { std::fprintf(out, "ok:  %s\n", text.c_str()); }
  void Fix(const std::string& text) {
    std::fprintf(out, "fix: %s\n", text.c_str());
    ++faults;
  }
  // A file search.cgi reads; true when it can.
  bool Readable(const std::string& path, const std::string& what) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
      Fix(what + " " + path + " is missing: run kerv-index with --output " +
          fs::path(path).parent_path().string());
      return false;
    }
    if (!MayAccess(user, path, R_OK)) {
      // The advice names the file behind any symbolic links, as that is the one whose mode counts.
      const std::string real = fs::canonical(path, ec).string();
      Fix(user.name + " cannot read " + path + ": chmod a+r " + real + " (and a+x on its folders)");
      return false;
    }
    return true;
  }
};

}  // namespace

WebUser LookUpWebUser(const std::string& name) {
  WebUser user;
  user.name = name;
  const struct passwd* pw = name.empty() ? nullptr : getpwnam(name.c_str());
  // An unknown name falls back to the ids of the current user. The name asked for is kept for the
  // messages, and `known` stays false.
  if (pw == nullptr) pw = getpwuid(getuid());
  if (pw == nullptr) {
    user.uid = getuid();
    user.groups.push_back(getgid());
    return user;
  }
  user.known = !name.empty() && name == pw->pw_name;
  if (name.empty()) user.name = pw->pw_name;
  user.uid = pw->pw_uid;
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // A negative result means the list was too small; count then holds the size needed, and the
  // second call fills a list of that size.
  if (getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count));
    getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count);
  }
  groups.resize(static_cast<std::size_t>(std::max(count, 0)));
  // The primary group goes first because PrepareLogFolder takes groups.front() for chown. It may
  // appear again from the list, which does no harm to a search.
  user.groups.push_back(pw->pw_gid);
  for (gid_t g : groups) user.groups.push_back(g);
  return user;
}

// Gives false when the path does not exist or cannot be resolved, so callers that want to tell
// "missing" from "forbidden" test for existence themselves.
bool MayAccess(const WebUser& user, const std::string& path, int mode) {
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  // Every folder on the way must let the user through.
  fs::path walked = full.root_path();
  const fs::path rel = full.relative_path();
  // Each folder is tested before the next part is added, so the last part is left for the test
  // with `mode`. For /srv/data/x this tests /, /srv and /srv/data for passage, then x itself.
  for (const fs::path& part : rel) {
    struct stat st {};
    if (stat(walked.c_str(), &st) != 0 || !MayAccessOne(user, st, X_OK)) return false;
    walked /= part;
  }
  struct stat st {};
  return stat(full.c_str(), &st) == 0 && MayAccessOne(user, st, mode);
}

// A relative name counts from the data folder, an absolute one stands alone. With /srv/data,
// ".//logs//a.log" gives /srv/data/logs.
std::string LogFolder(const std::string& dataDir, const std::string& logFileName) {
  fs::path log(logFileName);
  if (log.is_relative()) log = fs::path(dataDir) / log;
  return log.lexically_normal().parent_path().string();
}

std::vector<std::string> PrepareLogFolder(const std::string& dataDir,
                                          const std::string& logFileName, const WebUser& user) {
  std::vector<std::string> lines;
  const std::string folder = LogFolder(dataDir, logFileName);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) {
      lines.push_back("Search log: cannot create its folder " + folder + ": " + ec.message());
      return lines;
    }
    // Only a folder made just now changes owner, and only root can hand it over; an existing
    // folder keeps its owner.
    if (geteuid() == 0 && user.known) {
      // A failed chown is not reported here: the access test below looks at the folder as it
      // really is.
      const int ignored = chown(folder.c_str(), user.uid, user.groups.front());
      (void)ignored;
    }
  }
  std::string line = "Search log: " + folder + "/" + fs::path(logFileName).filename().string() +
                     "; " + folder + " must be writable by the user that runs search.cgi (" +
                     user.name;
  if (!user.known) line += "? no such user here";
  line += ")";
  // Without a known user there is no verdict, because the ids would be those of the current user.
  if (user.known && MayAccess(user, folder, W_OK | X_OK)) {
    line += ": it is";
  } else if (user.known) {
    line += ": it is not yet; run  sudo chown " + user.name + " " + folder;
  }
  lines.push_back(line);
  return lines;
}

// Returns 1 at once if the folder is missing, since nothing inside could be checked.
int CheckDataFolder(const std::string& dir, const WebUser& user, std::FILE* out) {
  Checker c{user, out};
  std::fprintf(out, "Checking %s as the web server's user %s\n", dir.c_str(),
               UserPhrase(user).c_str());
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    c.Fix(dir + " is not a folder: run kerv-index with --output " + dir);
    return 1;
  }
  if (!MayAccess(user, dir, X_OK)) {
    c.Fix(user.name + " cannot enter " + dir + ": chmod a+x " + dir + " and its parent folders");
  }

  const std::string program = dir + "/search.cgi";
  if (!fs::is_regular_file(program, ec)) {
    c.Fix("no program " + program + ": copy it there (cp build/search.cgi " + dir + "/)");
  } else if (!MayAccess(user, program, X_OK | R_OK)) {
    c.Fix(user.name + " cannot run " + program + ": chmod a+rx " + program);
  } else {
    c.Ok("the program " + program);
  }

  char generation[kDirSize];
  if (ResolveIndexGeneration(dir.c_str(), generation, sizeof generation)) {
    c.Ok("the current index " + std::string(generation));
  }
  std::string settings;
  const std::string settingsPath = dir + "/" + kSettingsFile;
  if (c.Readable(settingsPath, "the settings")) {
    settings = ReadText(settingsPath);
    c.Ok("the settings " + settingsPath);
  }
  // Readable prints a fix for each bad file; the count only decides whether the one "ok" line for
  // all of them appears.
  int unreadable = 0;
  for (const char* name : kIndexFiles) {
    if (!c.Readable(dir + "/" + name, "the index file")) ++unreadable;
  }
  if (unreadable == 0) c.Ok("the index files");

  char templ[kDirSize + sizeof(kTemplateFile) + 1];
  char fileDir[kDirSize];
  std::snprintf(fileDir, sizeof fileDir, "%s", dir.c_str());
  ResolveIndexGeneration(dir.c_str(), fileDir, sizeof fileDir);
  TemplatePath(fileDir, kTemplateFile, templ, sizeof templ);
  if (c.Readable(templ, "the template")) {
    const std::string text = ReadText(templ);
    const bool results = text.find("<!--KERVSEARCH-->") != std::string::npos ||
                         text.find("<!--KERV_SHOW_RESULTS-->") != std::string::npos;
    if (!results) {
      c.Fix(std::string(templ) + " has no <!--KERVSEARCH--> and no <!--KERV_SHOW_RESULTS-->: " +
            "put one where the results belong");
    }
    // Looks at everything that starts like a marker, so a misspelt one is reported instead of
    // silently showing up in the page.
    for (std::size_t at = text.find("<!--KERV"); at != std::string::npos;
         at = text.find("<!--KERV", at + 1)) {
      bool known = false;
      for (const char* m : kMarkers) known = known || text.compare(at, std::strlen(m), m) == 0;
      if (!known) {
        // An unclosed marker is quoted by its first 30 characters; a closed one up to and
        // including its "-->".
        const std::size_t end = text.find("-->", at);
        c.Fix(std::string(templ) + " has the unknown marker " +
              text.substr(at, end == std::string::npos ? 30 : end + 3 - at) +
              ": it is shown as it stands (see the README's list of markers)");
      }
    }
    if (results) c.Ok("the template " + std::string(templ) + " and its markers");
  }

  // Unreadable settings leave `settings` empty, and then neither branch runs: whether logging is
  // on is not known.
  if (!settings.empty() && SettingValue(settings, "Logging") == "1") {
    std::string logName = SettingValue(settings, "LogFileName");
    if (logName.empty()) logName = ".//logs//searchwords.log";
    const std::string folder = LogFolder(dir, logName);
    const std::string file = folder + "/" + fs::path(logName).filename().string();
    // An existing log must itself be writable. One not yet there needs write and pass rights on
    // its folder, so that it can be created.
    if (!fs::is_directory(folder, ec)) {
      c.Fix("the log folder " + folder + " is missing: mkdir " + folder + " && chown " + user.name +
            " " + folder);
    } else if (fs::exists(file, ec) ? !MayAccess(user, file, W_OK)
                                    : !MayAccess(user, folder, W_OK | X_OK)) {
      c.Fix(user.name + " cannot write the log " + file + ": chown " + user.name + " " + folder +
            (fs::exists(file, ec) ? " " + file : std::string()));
    } else {
      c.Ok("the search log " + file + " is writable");
    }
  } else if (!settings.empty()) {
    c.Ok("no search log (logging is off)");
  }
  if (c.faults == 0) {
    std::fprintf(out, "%s is ready to serve.\n", dir.c_str());
    return 0;
  }
  std::fprintf(out, "%d thing%s to fix.\n", c.faults, c.faults == 1 ? "" : "s");
  return 1;
}

}  // namespace kerv
