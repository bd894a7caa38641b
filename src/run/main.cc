// search.cgi: one HTTP request per process (CGI), or many in the
// persistent mode when a FastCGI server starts it (run/persistent_mode.h).

#include <cstdio>
#include <cstdlib>

#include "run/persistent_mode.h"
#include "run/request_driver.h"

namespace {

// The engine, with the request's record, lives for the whole process.
kerv::SearchEngine g_engine;

}  // namespace

int main(int argc, char** argv) {
  const char* program_path = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  bool listen_error = false;
  const int listen_socket = kerv::PersistentListenSocket(&listen_error);
  if (listen_error) {
    std::perror("search.cgi: KERV_FASTCGI_LISTEN");
    return 1;
  }
  if (listen_socket >= 0) return kerv::RunPersistent(listen_socket, program_path);
  int status = kerv::RunRequest(g_engine, program_path,
                                kerv::RequestFromEnvironment(),
                                std::getenv("REMOTE_ADDR"));
  std::fflush(g_engine.output.out);
  return status;
}
