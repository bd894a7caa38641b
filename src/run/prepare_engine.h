#ifndef KERV_RUN_PREPARE_ENGINE_H_
#define KERV_RUN_PREPARE_ENGINE_H_

// Preparing the engine for a request: directories, output buffers, the
// settings file and the form frame.

#include "engine.h"

namespace kerv {

// Creates the output buffers, reads "<dataDir>/settings.kdat" and, when
// FormFormat is above 0, writes the form start and end. Returns true when the search may run.
// On a bad or missing settings file it has printed the CGI header and its
// message; when the buffers cannot be created it returns false without
// output. Call once per engine, after SetProgramPaths has filled
// engine.request's program name and directories and before the other request
// values are read.
bool PrepareEngine(SearchEngine& engine);

// Releases the output buffers and the loaded settings.
void ReleaseEngine(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_RUN_PREPARE_ENGINE_H_
