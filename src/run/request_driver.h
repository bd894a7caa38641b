#ifndef KERV_RUN_REQUEST_DRIVER_H_
#define KERV_RUN_REQUEST_DRIVER_H_

// The request driver: one CGI request from the decoded form to the finished
// response.

#include "cgi/form_data.h"
#include "engine.h"

namespace kerv {

// Decodes the form, fixes the program name, mode and data directories,
// prepares the engine and loads the settings, reads the request values and
// selections, runs the engine when the settings loaded, and frees what it
// allocated. `program_path` is argv[0]; `remote_addr` is REMOTE_ADDR (null
// when unset). Returns the process's exit status: 1 when the form cannot be
// decoded, else 0. `engine` must be fresh.
int RunRequest(SearchEngine& engine, const char* program_path, const CgiRequest& request,
               const char* remote_addr);

}  // namespace kerv

#endif  // KERV_RUN_REQUEST_DRIVER_H_
