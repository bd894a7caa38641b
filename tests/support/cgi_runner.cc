/*
 * Answers test requests by running the search program as a child process, and checks that the
 * answer does not depend on how it was produced. RunGet and RunPost build a CgiCall and hand it to
 * RunCgi, which gets its answer through RunCgiWithAndWithoutLookup and then compares it with the
 * persistent program's. Each single child process is started by RunCgiOnce. The comparisons rename
 * and replace the lookup file on disk while they run, so a data directory must not serve two
 * requests at once unless a SingleRuns object exists, whose shared counter turns the comparisons
 * off.
 */
#include "support/cgi_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>

#include "config/settings.h"
#include "config/settings_reader.h"
#include "engine.h"
#include "index/byte_cursor.h"
#include "index/lookup_format.h"
#include "support/persistent_runner.h"

namespace kerv::test {
namespace {

// LanguageTextLines writes the entries in this order, and LanguageText returns the first entry
// whose name matches, so names have to stay unique.
const std::pair<const char*, const char*> kLanguageTexts[] = {
    {"STR_FORM_SEARCHFOR", "Search for:"},
    {"STR_FORM_SUBMIT_BUTTON", "Search"},
    {"STR_FORM_RESULTS_PER_PAGE", "Results per page:"},
    {"STR_FORM_CATEGORY", "Category:"},
    {"STR_FORM_CATEGORY_ALL", "All"},
    {"STR_FORM_MATCH", "Match:"},
    {"STR_FORM_ANY_SEARCH_WORDS", "any search words"},
    {"STR_FORM_ALL_SEARCH_WORDS", "all search words"},
    {"STR_NO_QUERY", "No search query entered."},
    {"STR_RESULTS_FOR", "Search results for:"},
    {"STR_RESULTS_IN_ALL_CATEGORIES", "in all categories"},
    {"STR_RESULTS_IN_CATEGORY", "in category"},
    {"STR_POWEREDBY", "Search powered by"},
    {"STR_NO_RESULTS", "No results found."},
    {"STR_RESULT", "result"},
    {"STR_RESULTS", "results"},
    {"STR_PHRASE_CONTAINS_COMMON_WORDS", "Your search phrase contains common words"},
    {"STR_SKIPPED_FOLLOWING_WORDS", "Skipped the following words:"},
    {"STR_SKIPPED_PHRASE", "Skipped phrase"},
    {"STR_SUMMARY_NO_RESULTS_FOUND", "No results found."},
    {"STR_SUMMARY_FOUND_CONTAINING_ALL_TERMS", "found containing all search terms."},
    {"STR_SUMMARY_FOUND_CONTAINING_SOME_TERMS", "found containing some search terms."},
    {"STR_SUMMARY_FOUND", "found."},
    {"STR_PAGES_OF_RESULTS", "pages of results."},
    {"STR_POSSIBLY_GET_MORE_RESULTS", "You may get more results"},
    {"STR_ANY_OF_TERMS", "any of the terms"},
    {"STR_ALL_CATS", "all categories"},
    {"STR_SORTBY_RELEVANCE", "Sort by relevance"},
    {"STR_SORTEDBY_DATE", "Sorted by date"},
    {"STR_SORTEDBY_RELEVANCE", "Sorted by relevance"},
    {"STR_SORTBY_DATE", "Sort by date"},
    {"STR_RESULT_TERMS_MATCHED", "Terms matched:"},
    {"STR_RESULT_SCORE", "Score:"},
    {"STR_RESULT_URL", "URL:"},
    {"STR_RESULT_PAGES", "Result Pages:"},
    {"STR_RESULT_PAGES_PREVIOUS", "Previous"},
    {"STR_RESULT_PAGES_NEXT", "Next"},
    {"STR_SEARCH_TOOK", "Search took"},
    {"STR_SECONDS", "seconds"},
    {"STR_DIDYOUMEAN", "Did you mean:"},
    {"STR_OR", "or"},
    {"STR_RECOMMENDED", "Recommended links"},
    {"STR_MAX_RESULTS", "Only the first 1000 results can be shown."},
    {"STR_MORETHAN", "More than"},
    {"STR_CAT_SUMMARY", "Matches per category:"},
    {"STR_BACK_LINK", "Back"},
};

// The sanitizer options of the test's environment reach the program too.
const char* const kPassedThrough[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS",
                                      "LSAN_OPTIONS"};

// Feeds the child from a file and reads its standard output through a pipe until end of file, then
// collects the exit status. If a step before the child starts fails, it records a test failure and
// returns the default result: status -1 and no output.
CgiResult RunCgiOnce(const CgiCall& call) {
  CgiResult result;
  // The body goes through an unlinked temporary file, so a large body and a
  // large response cannot block each other.
  char body_name[] = "/tmp/kerv-body-XXXXXX";
  int body_fd = mkstemp(body_name);
  if (body_fd < 0) {
    ADD_FAILURE() << "mkstemp: " << std::strerror(errno);
    return result;
  }
  // The open descriptor keeps the file alive without its name, so no return path below has to
  // delete it.
  unlink(body_name);
  // write may take fewer bytes than asked, so the loop goes on from the count done so far. An
  // empty body skips the loop, and the program meets end of file at its first read.
  for (std::size_t done = 0; done < call.body.size();) {
    ssize_t n = write(body_fd, call.body.data() + done, call.body.size() - done);
    if (n <= 0) {
      ADD_FAILURE() << "writing the body failed";
      close(body_fd);
      return result;
    }
    done += static_cast<std::size_t>(n);
  }
  // The child inherits this descriptor with its file offset, which now stands behind the last byte
  // written. Without the rewind the program would read an empty body.
  lseek(body_fd, 0, SEEK_SET);

  std::vector<std::string> env_strings;
  for (const auto& [name, value] : call.env) env_strings.push_back(name + "=" + value);
  for (const char* name : kPassedThrough) {
    if (const char* value = std::getenv(name)) env_strings.push_back(std::string(name) + "=" + value);
  }
  // Taken only after env_strings is complete: another push_back there could move the strings and
  // leave these pointers dangling.
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string arg0 = call.programPath;
  char* argv[] = {arg0.data(), nullptr};

  int out_pipe[2];
  if (pipe(out_pipe) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    close(body_fd);
    return result;
  }
  // The argument and environment arrays are ready before the fork, so the child makes nothing but
  // system calls until execve.
  pid_t pid = fork();
  if (pid == 0) {
    dup2(body_fd, 0);
    dup2(out_pipe[1], 1);
    close(body_fd);
    close(out_pipe[0]);
    close(out_pipe[1]);
    execve(KERV_SEARCH_CGI, argv, envp.data());
    // Reached only when execve fails; the caller then sees exit status 127. _exit skips the exit
    // handlers and stdio buffers copied from the test process, which exit would run and flush a
    // second time.
    _exit(127);
  }
  close(body_fd);
  // As long as the parent held its own write end open, the read loop below would never see end of
  // file.
  close(out_pipe[1]);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(out_pipe[0]);
    return result;
  }
  char chunk[65536];
  // The output is drained before waitpid: a child blocked on a full pipe would not exit, and
  // waiting for it first would hang.
  for (;;) {
    ssize_t n = read(out_pipe[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.out.append(chunk, static_cast<std::size_t>(n));
  }
  close(out_pipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The search log named by the data directory's settings, as it stood
// before a run, so that the run made only to compare leaves no line.
struct LogSnapshot {
  // Empty when the settings did not load or logging is not 1; Restore then does nothing.
  std::string path;
  bool existed = false;
  std::string bytes;

  explicit LogSnapshot(const std::string& dir) {
    auto settings = std::make_unique<Settings>();
    std::string file = dir + "/" + kSettingsFile;
    if (ReadSettingsFile(*settings, file.c_str()) == kSettingsLoaded && settings->Logging == 1) {
      // Copied into a string of its own, so it outlives FreeSettings.
      path = settings->LogFileName;
    }
    FreeSettings(*settings);
    if (path.empty()) return;
    std::error_code ec;
    existed = std::filesystem::exists(path, ec);
    if (existed) bytes = ReadFile(path);
  }
  // Puts back the whole file, so whatever was logged since the snapshot goes. Take the snapshot
  // directly before the run that is to be undone.
  void Restore() const {
    if (path.empty()) return;
    if (existed) {
      WriteFile(path, bytes);
    } else {
      std::remove(path.c_str());
    }
  }
};

// The output with the measured search time replaced by a fixed mark.
std::string WithoutSearchTime(const std::string& out) {
  static const std::regex kXmlTime("<kerv-searchtime>[0-9]+\\.[0-9]{3}</kerv-searchtime>");
  // The group keeps the wording before the number, which comes from the language texts: "Search
  // took 0.012 seconds" becomes "Search took T seconds". A number without exactly three decimals
  // is left as it is and takes part in the comparison.
  static const std::regex kHtmlTime("(<div class=\"searchtime\"><br /><br />[^<]*) [0-9]+\\.[0-9]{3} ");
  std::string masked = std::regex_replace(out, kXmlTime, "<kerv-searchtime>T</kerv-searchtime>");
  return std::regex_replace(masked, kHtmlTime, "$1 T ");
}

// A count and not a flag, so that SingleRuns objects may overlap: comparisons resume when the last
// one is destroyed.
std::atomic<int> singleRuns{0};

}  // namespace

SingleRuns::SingleRuns() { ++singleRuns; }
SingleRuns::~SingleRuns() { --singleRuns; }

namespace {

// The lookup file with one byte changed in every other block of its body
// (in its one block when it has one): it still opens, and a request meets
// a damaged block after reading sound ones, or at its first read.
std::string DamagedLookup(const std::string& good) {
  std::string bad = good;
  // Too short to hold a header, so there is no block count to read; the copy stays unchanged.
  if (bad.size() < kLookupHeaderSize) return bad;
  const uint64_t blocks = LoadLittleEndian(reinterpret_cast<const uint8_t*>(bad.data()) + kLookupBlocksAt, 4);
  // With five blocks this changes blocks 1 and 3, with one block it changes block 0, and with none
  // the loop does not run.
  for (uint64_t b = blocks > 1 ? 1 : 0; b < blocks; b += 2) {
    const uint64_t at = kLookupHeaderSize + b * kLookupBlockSize;
    // Flips one bit of the block's first byte, so the byte is sure to differ. The bound covers a
    // header that counts more blocks than the file holds.
    if (at < bad.size()) bad[at] = static_cast<char>(bad[at] ^ 0x20);
  }
  return bad;
}

// The answer with the lookup file set aside and replaced by a damaged copy.
CgiResult RunCgiWithDamagedLookup(const CgiCall& call, const std::string& dir,
                                  const std::string& lookup, const std::string& hidden) {
  // Read before the rename, while the file still has its usual name.
  std::ifstream in(lookup, std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  if (std::rename(lookup.c_str(), hidden.c_str()) != 0) {
    ADD_FAILURE() << "cannot move " << lookup << " aside";
    return RunCgiOnce(call);
  }
  {
    // The enclosing block closes the stream, and so flushes the copy, before the program is
    // started.
    std::ofstream out(lookup, std::ios::binary | std::ios::trunc);
    const std::string bad = DamagedLookup(good);
    out.write(bad.data(), static_cast<std::streamsize>(bad.size()));
  }
  LogSnapshot log(dir);
  CgiResult damaged = RunCgiOnce(call);
  log.Restore();
  // The rename replaces the damaged copy, so it needs no separate removal.
  if (std::rename(hidden.c_str(), lookup.c_str()) != 0) ADD_FAILURE() << "cannot restore " << lookup;
  return damaged;
}

// Every request of the end-to-end tests is also answered without the
// dictionary lookup file, when the data directory has one, and with a
// damaged one: the three answers must be the same bytes.
CgiResult RunCgiWithAndWithoutLookup(const CgiCall& call) {
  std::string dir = std::filesystem::path(call.programPath).parent_path().string();
  std::string lookup = dir + "/" + kLookupFile;
  std::error_code ec;
  if (singleRuns.load() > 0 || dir.empty() || !std::filesystem::is_regular_file(lookup, ec)) {
    return RunCgiOnce(call);
  }
  // An index folder written by kerv-index links its files into the current
  // generation, which the program reads: the file itself is set aside.
  lookup = std::filesystem::canonical(lookup, ec).string();
  if (ec) return RunCgiOnce(call);
  // A name beside the real file keeps the rename within one directory, and so within one file
  // system.
  std::string hidden = lookup + ".hidden";
  if (std::rename(lookup.c_str(), hidden.c_str()) != 0) {
    ADD_FAILURE() << "cannot move " << lookup << " aside";
    return RunCgiOnce(call);
  }
  // Just the run without the lookup file is taken back from the log; the line of the later run
  // with it stays, as that is the answer returned.
  LogSnapshot log(dir);
  CgiResult without = RunCgiOnce(call);
  log.Restore();
  if (std::rename(hidden.c_str(), lookup.c_str()) != 0) ADD_FAILURE() << "cannot restore " << lookup;
  // The lookup file has to be back under its name before this run, or both runs would go without
  // it.
  CgiResult with = RunCgiOnce(call);
  std::string request;
  for (const auto& [name, value] : call.env) {
    if (name == "QUERY_STRING") request = value;
  }
  EXPECT_EQ(WithoutSearchTime(with.out), WithoutSearchTime(without.out))
      << "answers with and without " << kLookupFile << " differ: " << call.programPath << " "
      << request << " " << call.body;
  EXPECT_EQ(with.exitStatus, without.exitStatus) << call.programPath << " " << request;
  // Compared with the answer without the file, which is the reference for both other answers.
  CgiResult damaged = RunCgiWithDamagedLookup(call, dir, lookup, hidden);
  EXPECT_EQ(WithoutSearchTime(damaged.out), WithoutSearchTime(without.out))
      << "answers with a damaged " << kLookupFile << " and without it differ: " << call.programPath
      << " " << request << " " << call.body;
  EXPECT_EQ(damaged.exitStatus, without.exitStatus) << call.programPath << " " << request;
  return with;
}

std::string RequestText(const CgiCall& call) {
  std::string text = call.programPath;
  for (const auto& [name, value] : call.env) text += " " + name + "=" + value;
  if (!call.body.empty()) text += " body " + call.body;
  return text;
}

}  // namespace

CgiResult RunCgi(const CgiCall& call) {
  CgiResult cgi = RunCgiWithAndWithoutLookup(call);
  // The persistent run is a second run of the request too, so it is left out while a SingleRuns
  // object exists.
  if (singleRuns.load() > 0) return cgi;
  // And by the persistent program of the same path, which has answered the
  // test's earlier requests: the same bytes again, search time aside (and
  // the log line it writes taken back).
  const std::string dir = std::filesystem::path(call.programPath).parent_path().string();
  // A program path without a directory part means the current directory.
  LogSnapshot log(dir.empty() ? "." : dir);
  CgiResult persistent = RunPersistent(call);
  log.Restore();
  EXPECT_EQ(WithoutSearchTime(persistent.out), WithoutSearchTime(cgi.out))
      << "the persistent mode answers differently: " << RequestText(call);
  EXPECT_EQ(persistent.exitStatus, cgi.exitStatus) << RequestText(call);
  return cgi;
}

namespace {

// Replaces the value in place, so a name set through here does not appear twice in the
// environment.
void SetVar(std::vector<std::pair<std::string, std::string>>& env,
            const std::string& name, const std::string& value) {
  for (auto& [n, v] : env) {
    if (n == name) {
      v = value;
      return;
    }
  }
  env.emplace_back(name, value);
}

}  // namespace

CgiResult RunGet(const std::string& dir, const std::string& query,
                 std::vector<std::pair<std::string, std::string>> extra) {
  CgiCall call;
  call.programPath = dir + "/search.cgi";
  call.env = {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", query}};
  // Applied after the defaults, so an extra REQUEST_METHOD of HEAD, for example, takes the place
  // of GET.
  for (const auto& [name, value] : extra) SetVar(call.env, name, value);
  return RunCgi(call);
}

CgiResult RunPost(const std::string& dir, const std::string& body,
                  std::vector<std::pair<std::string, std::string>> extra) {
  CgiCall call;
  call.programPath = dir + "/search.cgi";
  call.env = {{"REQUEST_METHOD", "POST"},
              {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
              {"CONTENT_LENGTH", std::to_string(body.size())}};
  for (const auto& [name, value] : extra) SetVar(call.env, name, value);
  call.body = body;
  return RunCgi(call);
}

// One entry comes out as STR_OR = "or" followed by CR LF; values are not escaped, so a quote in
// the table would end up bare in the line.
std::string LanguageTextLines() {
  std::string text;
  for (const auto& [name, value] : kLanguageTexts) {
    text += std::string(name) + " = \"" + value + "\"\r\n";
  }
  return text;
}

std::string LanguageText(const std::string& name) {
  for (const auto& [n, value] : kLanguageTexts) {
    if (name == n) return value;
  }
  // An unknown name fails the test but still returns, so the caller goes on with an empty text.
  ADD_FAILURE() << "no language text " << name;
  return "";
}

std::string SettingsText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text + LanguageTextLines();
}

}  // namespace kerv::test
