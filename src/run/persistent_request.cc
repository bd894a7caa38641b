#include "run/persistent_request.h"

#include <memory>

#include "index/mapping_reuse.h"
#include "run/request_driver.h"

namespace kerv {

int AnswerPersistentRequest(SearchEngine* engine, const char* program_path,
                            const CgiRequest& request, const char* remote_addr,
                            std::FILE* answer) {
  // Nothing of the last request survives in the engine: it is built anew,
  // as a new process's engine is.
  std::destroy_at(engine);
  std::construct_at(engine);
  engine->output.out = answer;
  const int status = RunRequest(*engine, program_path, request, remote_addr);
  std::fflush(answer);
  engine->output.out = stdout;
  return status;
}

void EndPersistentRequest() { EndRequestMappings(); }

}  // namespace kerv
