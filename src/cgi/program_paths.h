#ifndef KERV_CGI_PROGRAM_PATHS_H_
#define KERV_CGI_PROGRAM_PATHS_H_

// The program name, the deployment mode and the data directories.
//
// Standard mode: the data directory is the program's own directory.
// "library": the folder "library" beside the program's directory.
// "html5": "<root>/data/<bookcode>/kdat" beside the program's directory,
// root defaulting to "html5".
//
// Both Windows and POSIX program paths work: a separator is '\' or '/', and
// the directories built for the two collection modes are joined with '\'
// when the program path has a backslash, else with '/'. relDataDir always
// uses '/': it is a URL path.

#include "cgi/form_data.h"
#include "cgi/request_values.h"

namespace kerv {

enum class PathResult {
  kOk,
  // root or bookcode would lead outside the web site (a ".." component, or
  // a slash or backslash in bookcode).
  kRefusedPath,
  // An "html5" request without a bookcode names no collection.
  kMissingBookcode,
};

// Fills params->programName, dataDir and relDataDir from the program path
// and the request's search_type, root and bookcode. A value longer than its
// field is cut at the field's end. On a refusal the directories are left
// as "." and must not be used for a search. When the data directory holds
// kerv-index's link to its current index generation, dataDir becomes that
// generation's folder (data_folder.h); relDataDir stays the same.
PathResult SetProgramPaths(const char* program_path, FormData* form,
                           RequestValues* params);

}  // namespace kerv

#endif  // KERV_CGI_PROGRAM_PATHS_H_
