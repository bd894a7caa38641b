#ifndef KERV_RUN_PERSISTENT_REQUEST_H_
#define KERV_RUN_PERSISTENT_REQUEST_H_

// One request of the persistent mode (run/persistent_mode.h), apart from
// the FastCGI streams: the engine is built anew, as a new process's is, the
// request runs as in the CGI mode, and afterwards the kept index mappings
// are tidied for the next request. The fuzz target of request sequences
// drives the same steps without a socket.

#include <cstdio>

#include "cgi/form_data.h"
#include "engine.h"

namespace kerv {

// Answers `request` on `engine`, rebuilt first (nothing of an earlier
// request survives in it), writing the answer to `answer` and reading the
// body from request.body. Returns the CGI exit status. Afterwards the
// engine's output is stdout again; `answer` stays open.
int AnswerPersistentRequest(SearchEngine* engine, const char* program_path,
                            const CgiRequest& request, const char* remote_addr,
                            std::FILE* answer);

// After each request, once its answer has gone: drops the kept mappings
// the next requests will not use.
void EndPersistentRequest();

}  // namespace kerv

#endif  // KERV_RUN_PERSISTENT_REQUEST_H_
