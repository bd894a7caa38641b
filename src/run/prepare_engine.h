#ifndef KERV_RUN_PREPARE_ENGINE_H_
#define KERV_RUN_PREPARE_ENGINE_H_

// Preparing the engine for a request: directories, output buffers, the
// settings file and the form frame.

#include "cgi/request_params.h"
#include "engine.h"

namespace kerv {

// Copies the program name and directories from `params`, creates the output
// buffers, reads "<dataDir>/settings.kdat" and, when FormFormat is above 0,
// writes the form start and end. Returns true when the search may run.
// On a bad or missing settings file it has printed the CGI header and its
// message; when the buffers cannot be created it returns false without
// output. Call once per engine, before the other request values are read.
bool PrepareEngine(SearchEngine& engine, const RequestParams& params);

// Releases the output buffers and the loaded settings.
void ReleaseEngine(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_RUN_PREPARE_ENGINE_H_
