#include "run/persistent_mode.h"

#include <fcgiapp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cgi/form_data.h"
#include "engine.h"
#include "index/mapping_reuse.h"
#include "run/persistent_request.h"

namespace kerv {
namespace {

// Failed waits for a connection in a row before the program gives up.
constexpr int kMaxAcceptFailures = 500;

volatile sig_atomic_t g_stop = 0;

void OnTerminate(int) {
  g_stop = 1;
  FCGX_ShutdownPending();
}

// SIGTERM interrupts the wait for the next request (no SA_RESTART), and is
// held back while a request is answered.
void InstallStopHandler() {
  struct sigaction sa {};
  sa.sa_handler = OnTerminate;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGTERM, &sa, nullptr);
}

void HoldStop(bool hold) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// The request's body and answer as stdio streams over the FastCGI streams,
// so that the request runs exactly as in the CGI mode.
ssize_t ReadBody(void* cookie, char* buf, size_t size) {
  const int want = size > 65536 ? 65536 : static_cast<int>(size);
  const int n = FCGX_GetStr(buf, want, static_cast<FCGX_Stream*>(cookie));
  return n < 0 ? -1 : n;
}

ssize_t WriteAnswer(void* cookie, const char* buf, size_t size) {
  auto* stream = static_cast<FCGX_Stream*>(cookie);
  size_t done = 0;
  while (done < size) {
    const size_t left = size - done;
    const int piece = left > 65536 ? 65536 : static_cast<int>(left);
    if (FCGX_PutStr(buf + done, piece, stream) != piece) return -1;
    done += static_cast<size_t>(piece);
  }
  return static_cast<ssize_t>(size);
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// One request on a fresh engine. Returns the CGI exit status it would have.
int AnswerRequest(SearchEngine* engine, const char* program_path, FCGX_Request& request) {
  std::FILE* body = fopencookie(request.in, "r", {ReadBody, nullptr, nullptr, nullptr});
  std::FILE* answer = fopencookie(request.out, "w", {nullptr, WriteAnswer, nullptr, nullptr});
  if (body == nullptr || answer == nullptr) {
    if (body != nullptr) std::fclose(body);
    if (answer != nullptr) std::fclose(answer);
    FCGX_FPrintF(request.out, "Status: 500 Internal Server Error\r\n\r\n");
    return 1;
  }
  CgiRequest cgi{OrEmpty(FCGX_GetParam("REQUEST_METHOD", request.envp)),
                 OrEmpty(FCGX_GetParam("CONTENT_TYPE", request.envp)),
                 OrEmpty(FCGX_GetParam("CONTENT_LENGTH", request.envp)),
                 OrEmpty(FCGX_GetParam("QUERY_STRING", request.envp)), body};
  const int status = AnswerPersistentRequest(engine, program_path, cgi,
                                             FCGX_GetParam("REMOTE_ADDR", request.envp), answer);
  std::fclose(answer);
  std::fclose(body);
  return status;
}

bool IsListeningSocket(int fd) {
  int listening = 0;
  socklen_t len = sizeof listening;
  return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) == 0 && listening != 0;
}

}  // namespace

int PersistentListenSocket(bool* error) {
  *error = false;
  const char* listen_at = std::getenv("KERV_FASTCGI_LISTEN");
  if (listen_at != nullptr && listen_at[0] != '\0') {
    if (FCGX_Init() != 0) {
      *error = true;
      return -1;
    }
    const int fd = FCGX_OpenSocket(listen_at, 128);
    if (fd < 0) *error = true;
    return fd;
  }
  return IsListeningSocket(0) ? 0 : -1;
}

int RunPersistent(int listen_socket, const char* program_path) {
  if (FCGX_Init() != 0) return 1;
  FCGX_Request request;
  if (FCGX_InitRequest(&request, listen_socket, FCGI_FAIL_ACCEPT_ON_INTR) != 0) return 1;
  InstallStopHandler();
  SetMappingReuse(true);
  // Large: on the heap, like the tests' engines.
  auto engine = std::make_unique<SearchEngine>();
  int failures = 0;
  while (g_stop == 0) {
    if (FCGX_Accept_r(&request) < 0) {
      // A stop, or a failure to take the next connection (out of file
      // descriptors, say): retried a while, as it may pass.
      if (g_stop != 0 || ++failures > kMaxAcceptFailures) break;
      usleep(10'000);
      continue;
    }
    failures = 0;
    HoldStop(true);
    const int status = AnswerRequest(engine.get(), program_path, request);
    FCGX_SetExitStatus(status, request.out);
    FCGX_Finish_r(&request);
    EndPersistentRequest();
    HoldStop(false);
  }
  FCGX_Free(&request, 1);
  SetMappingReuse(false);
  return g_stop != 0 ? 0 : 1;
}

}  // namespace kerv
