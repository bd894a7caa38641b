#ifndef KERV_RUN_PERSISTENT_MODE_H_
#define KERV_RUN_PERSISTENT_MODE_H_

// The persistent mode: search.cgi as a long-lived FastCGI responder, for
// busy sites. The process answers request after request with the same
// steps as a CGI process (RunRequest), each on an engine as fresh as a new
// process's, and keeps only the index mappings between them
// (index/mapping_reuse.h): every other file (settings, template, lists) is
// read again by each request, and the index generation is resolved again by
// each, so a re-index is seen by the next request. The bytes of an answer
// are those a CGI process gives for the same request.
//
// The mode is chosen when the process starts:
//   - standard input is a listening socket (a FastCGI server or spawn-fcgi
//     started the program, as FastCGI servers do), or
//   - KERV_FASTCGI_LISTEN names a socket to listen on: a path (a Unix
//     socket, made anew) or ":PORT" / "HOST:PORT" (TCP).
// Anything else is the CGI mode, one request per process.
//
// SIGTERM ends the process once the request it is answering is done.

namespace kerv {

// The listening socket the persistent mode should serve, or -1 for the
// CGI mode. *error is set (and -1 returned) when KERV_FASTCGI_LISTEN is set
// but its socket cannot be opened.
int PersistentListenSocket(bool* error);

// Answers the requests arriving on `listen_socket` until SIGTERM (status 0)
// or until no connection can be taken for about five seconds (status 1).
// `program_path` is argv[0], as in the CGI mode.
int RunPersistent(int listen_socket, const char* program_path);

}  // namespace kerv

#endif  // KERV_RUN_PERSISTENT_MODE_H_
