// search.cgi: one HTTP request per process.

#include <cstdio>
#include <cstdlib>

#include "run/request_driver.h"

namespace {

// The engine, with the request's record, lives for the whole process.
kerv::SearchEngine g_engine;

}  // namespace

int main(int argc, char** argv) {
  const char* program_path = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  int status = kerv::RunRequest(g_engine, program_path,
                                kerv::RequestFromEnvironment(),
                                std::getenv("REMOTE_ADDR"));
  std::fflush(g_engine.output.out);
  return status;
}
