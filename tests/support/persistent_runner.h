#ifndef KERV_TESTS_SUPPORT_PERSISTENT_RUNNER_H_
#define KERV_TESTS_SUPPORT_PERSISTENT_RUNNER_H_

// The built search.cgi in the persistent mode, as a FastCGI server runs it:
// started once with a listening Unix socket as standard input and argv[0]
// the program's path, then asked request after request over FastCGI (a
// small client of the protocol's responder role, below).

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "support/cgi_runner.h"

namespace kerv::test {

using Params = std::vector<std::pair<std::string, std::string>>;

// One FastCGI request on the connected stream socket `fd`: the parameters,
// the body as standard input, then the answer's standard output and the
// application status of its end record. With `keepConnection` the request
// asks the program to keep the connection open for the next request (as
// nginx does with fastcgi_keep_conn on); otherwise the program closes it
// after the answer. Returns false (with `error` set) on a protocol or
// socket failure.
bool FastCgiExchange(int fd, const Params& params, const std::string& body, std::string* out,
                     int* appStatus, std::string* error, bool keepConnection = false);

// A stream connection to the Unix socket at `path` (reads time out after a
// minute), or -1.
int ConnectFastCgi(const std::string& path);

// One long-lived search.cgi. The working directory and the sanitizer
// options are the test's, as for RunCgi.
class PersistentProgram {
 public:
  explicit PersistentProgram(const std::string& programPath);
  ~PersistentProgram();
  PersistentProgram(const PersistentProgram&) = delete;
  PersistentProgram& operator=(const PersistentProgram&) = delete;

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const std::string& socketPath() const { return socket_; }

  // One request over a new connection: exitStatus is the application
  // status the program sent (-1 when the exchange failed, with a test
  // failure added).
  CgiResult Request(const Params& params, const std::string& body);

  // SIGTERM, then waits for the exit. Returns false when the program did not
  // exit with status 0 or wrote anything on its standard error (a sanitizer
  // report, say); `report` then says what.
  bool Stop(std::string* report);

 private:
  std::string dir_;     // holds the socket and the program's standard error
  std::string socket_;
  pid_t pid_ = -1;
};

// RunCgi's persistent twin: the request of `call` answered by the persistent
// program kept for call.programPath (started on first use, stopped by
// StopPersistentPrograms, which the test program's end runs too, failing
// the test on a bad exit).
CgiResult RunPersistent(const CgiCall& call);

// Stops every kept program; a bad exit fails the current test.
void StopPersistentPrograms();

}  // namespace kerv::test

#endif  // KERV_TESTS_SUPPORT_PERSISTENT_RUNNER_H_
