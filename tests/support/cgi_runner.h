#ifndef KERV_TESTS_SUPPORT_CGI_RUNNER_H_
#define KERV_TESTS_SUPPORT_CGI_RUNNER_H_

// Running the built search.cgi as a web server would: argv[0] the program's
// full path inside a data directory, a clean environment holding only the
// CGI variables given, the POST body on standard input.

#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace kerv::test {

struct CgiCall {
  // argv[0]: the program's full path. The standard mode reads the data
  // directory from it; nothing needs to exist there.
  std::string programPath;
  // The environment of the process, exactly these variables (plus the
  // sanitizer options of the test's own environment).
  std::vector<std::pair<std::string, std::string>> env;
  std::string body;  // standard input
};

struct CgiResult {
  int exitStatus = -1;  // -1 when the process did not exit normally
  std::string out;      // standard output, byte for byte
};

// Runs the built search.cgi (KERV_SEARCH_CGI) with the call's argv[0],
// environment and standard input. When the program's directory holds a
// dictionary lookup file, the request is first answered with that file
// moved aside (and any search log line it wrote taken back), and the test
// fails unless both answers are the same bytes, search time aside.
CgiResult RunCgi(const CgiCall& call);

// While one exists, RunCgi runs each request once only: for a test whose
// data directory is replaced while it runs, where two runs of one request
// cannot be expected to see the same index.
class SingleRuns {
 public:
  SingleRuns();
  ~SingleRuns();
  SingleRuns(const SingleRuns&) = delete;
  SingleRuns& operator=(const SingleRuns&) = delete;
};

// A GET request for the program "<dir>/search.cgi" with QUERY_STRING
// `query`; `extra` adds or overrides variables.
CgiResult RunGet(const std::string& dir, const std::string& query,
                 std::vector<std::pair<std::string, std::string>> extra = {});

// A POST request for "<dir>/search.cgi" with the URL-encoded `body` and a
// matching CONTENT_LENGTH; `extra` adds or overrides variables.
CgiResult RunPost(const std::string& dir, const std::string& body,
                  std::vector<std::pair<std::string, std::string>> extra = {});

// Settings files as raw text, lines ended by CR LF.
//
// All 46 language texts, each line `STR_NAME = "text"`, with short English
// texts (see cgi_runner.cc for the table).
std::string LanguageTextLines();
// The text of one language line's value, by name (for expected outputs).
std::string LanguageText(const std::string& name);
// `lines` (each given without its line end) followed by all language texts.
std::string SettingsText(const std::vector<std::string>& lines);

}  // namespace kerv::test

#endif  // KERV_TESTS_SUPPORT_CGI_RUNNER_H_
