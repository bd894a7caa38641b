// search.cgi: one HTTP request per process.

#include <cstdio>
#include <cstdlib>

#include "run/request_driver.h"

namespace {

// The engine and the request record live for the whole process.
kerv::SearchEngine g_engine;
kerv::RequestParams g_params;

}  // namespace

int main(int argc, char** argv) {
  const char* program_path = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  int status = kerv::RunRequest(g_engine, g_params, program_path,
                                kerv::RequestFromEnvironment(),
                                std::getenv("REMOTE_ADDR"));
  std::fflush(g_engine.output.out);
  return status;
}
