/*
 * Runs a search program as a long-lived FastCGI responder and puts requests to it over a Unix
 * socket. The constructor listens on the socket before it forks, and the child gets that socket as
 * standard input. A request then opens its own connection, sends begin, parameter and body
 * records, and reads records until the end record arrives. Programs are kept in one map by program
 * path, so calls with the same path share a process until the map is stopped and cleared.
 */
#include "support/persistent_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace kerv::test {
namespace {

// FastCGI record types and the responder role.
constexpr uint8_t kBeginRequest = 1;
constexpr uint8_t kEndRequest = 3;
constexpr uint8_t kParams = 4;
constexpr uint8_t kStdin = 5;
constexpr uint8_t kStdout = 6;
constexpr uint8_t kStderr = 7;
constexpr uint8_t kResponder = 1;
// A record header has two bytes for the content length, so this is the most one record can carry.
constexpr std::size_t kMaxContent = 65535;

// The program's environment holds just these variables, where they are set; what a request needs
// travels as FastCGI parameters.
const char* const kPassedThrough[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

// A write may take only part of the bytes, so the loop goes on from `done`. An interrupted call is
// repeated; any other error fails.
bool WriteAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A stream socket can deliver a record in pieces. End of file or the receive timeout before `n`
// bytes is a failure; with `n` 0 nothing is read and the result is true.
bool ReadAll(int fd, std::size_t n, std::string* into) {
  into->resize(n);
  for (std::size_t done = 0; done < n;) {
    ssize_t got = read(fd, into->data() + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// One record: an eight-byte header, then the content. `content` must not exceed kMaxContent,
// because only the low 16 bits of its size are sent, high byte first: 300 bytes give 1 and 44.
std::string Record(uint8_t type, const std::string& content) {
  std::string r;
  r += '\1';
  r += static_cast<char>(type);
  r += '\0';
  r += '\1';  // request id 1
  r += static_cast<char>(content.size() >> 8);
  r += static_cast<char>(content.size() & 0xFF);
  r += '\0';  // no padding
  r += '\0';
  return r + content;
}

// A stream's content cut into records, ended by an empty one.
std::string StreamRecords(uint8_t type, const std::string& bytes) {
  std::string r;
  // 70,000 bytes become records of 65,535 and 4,465 bytes. Empty input skips the loop, so the
  // stream is just its closing empty record.
  for (std::size_t at = 0; at < bytes.size(); at += kMaxContent) {
    r += Record(type, bytes.substr(at, kMaxContent));
  }
  return r + Record(type, "");
}

// A length below 128 takes one byte. A longer one takes four, high byte first, with the top bit of
// the first byte set to mark the long form: 300 becomes 80 00 01 2C in hex.
void PutLength(std::string* to, std::size_t n) {
  if (n < 128) {
    *to += static_cast<char>(n);
    return;
  }
  *to += static_cast<char>(((n >> 24) & 0x7F) | 0x80);
  *to += static_cast<char>((n >> 16) & 0xFF);
  *to += static_cast<char>((n >> 8) & 0xFF);
  *to += static_cast<char>(n & 0xFF);
}

std::string EncodeParams(const Params& params) {
  std::string bytes;
  for (const auto& [name, value] : params) {
    PutLength(&bytes, name.size());
    PutLength(&bytes, value.size());
    bytes += name;
    bytes += value;
  }
  return bytes;
}

std::string MakeTempDir() {
  const char* base = "/tmp";  // a short path: a socket path has 107 bytes
  std::string pattern = std::string(base) + "/kerv-fcgi-XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` is then the real path. On failure errno is
  // left for the caller to report.
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

int Connect(const std::string& path) {
  // Close-on-exec keeps this connection out of programs started later, where an inherited copy
  // would hold it open after it is closed here.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  // A hung program fails the test instead of blocking it.
  timeval limit{60, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The map is made on first use and never destroyed, so no program is stopped by static destruction
// after the test framework has finished; StopAtEnd does it earlier.
std::map<std::string, std::unique_ptr<PersistentProgram>>& Programs() {
  static auto* programs = new std::map<std::string, std::unique_ptr<PersistentProgram>>;
  return *programs;
}

// Stops the kept programs when the test program ends, so that their exits
// (and any leak report) are checked.
class StopAtEnd : public ::testing::Environment {
 public:
  void TearDown() override { StopPersistentPrograms(); }
};

// Registered during static initialisation, before the tests run; googletest owns the object from
// then on.
[[maybe_unused]] ::testing::Environment* const kStopAtEnd =
    ::testing::AddGlobalTestEnvironment(new StopAtEnd);

}  // namespace

int ConnectFastCgi(const std::string& path) { return Connect(path); }

bool FastCgiExchange(int fd, const Params& params, const std::string& body, std::string* out,
                     int* appStatus, std::string* error, bool keepConnection) {
  std::string begin(8, '\0');
  begin[1] = static_cast<char>(kResponder);  // role
  begin[2] = keepConnection ? 1 : 0;         // flags: keep the connection, or close when done
  std::string request = Record(kBeginRequest, begin) +
                        StreamRecords(kParams, EncodeParams(params)) +
                        StreamRecords(kStdin, body);
  if (!WriteAll(fd, request)) {
    *error = "writing the request failed";
    return false;
  }
  out->clear();
  // Content and padding are read together and the padding is cut off afterwards, so that the next
  // read starts at a header. Record types not handled here are skipped. Error stream text is added
  // to `error` even when the exchange succeeds, so a caller has to look at both the result and
  // `error`.
  for (;;) {
    std::string head;
    if (!ReadAll(fd, 8, &head)) {
      *error = "the answer ended before its end record";
      return false;
    }
    const uint8_t type = static_cast<uint8_t>(head[1]);
    const std::size_t length = (static_cast<uint8_t>(head[4]) << 8) | static_cast<uint8_t>(head[5]);
    const std::size_t padding = static_cast<uint8_t>(head[6]);
    std::string content;
    if (!ReadAll(fd, length + padding, &content)) {
      *error = "a record was cut short";
      return false;
    }
    content.resize(length);
    if (type == kStdout) {
      *out += content;
    } else if (type == kStderr) {
      *error += content;
    } else if (type == kEndRequest) {
      // The first four bytes hold the application status, high byte first.
      if (content.size() < 8) {
        *error = "short end record";
        return false;
      }
      *appStatus = (static_cast<uint8_t>(content[0]) << 24) |
                   (static_cast<uint8_t>(content[1]) << 16) |
                   (static_cast<uint8_t>(content[2]) << 8) | static_cast<uint8_t>(content[3]);
      return true;
    }
  }
}

PersistentProgram::PersistentProgram(const std::string& programPath) {
  dir_ = MakeTempDir();
  if (dir_.empty()) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return;
  }
  socket_ = dir_ + "/socket";
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_.c_str());
  // Listening starts before the fork, so a request can connect as soon as the constructor returns;
  // it waits in the queue until the program accepts it.
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener, 16) != 0) {
    ADD_FAILURE() << "cannot listen on " << socket_ << ": " << std::strerror(errno);
    if (listener >= 0) close(listener);
    return;
  }
  std::vector<std::string> env_strings;
  for (const char* name : kPassedThrough) {
    if (const char* value = std::getenv(name)) env_strings.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> envp;
  // The pointers are taken once `env_strings` is complete, since a growing vector would move its
  // strings. All of this is built before the fork, which leaves only plain system calls for the
  // child.
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string arg0 = programPath;
  char* argv[] = {arg0.data(), nullptr};
  const std::string errors = dir_ + "/stderr";
  pid_ = fork();
  if (pid_ == 0) {
    int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int null = open("/dev/null", O_WRONLY);
    // The copy on descriptor 0 is the listening socket the program accepts from. Standard output
    // is discarded, and standard error goes to the file that Stop reads.
    dup2(listener, 0);
    dup2(null, 1);
    dup2(err, 2);
    execve(KERV_SEARCH_CGI, argv, envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and stream buffers copied from
    // the test program.
    _exit(127);
  }
  // With the parent's copy closed, the socket stops listening when the program ends, and later
  // connections are refused instead of waiting.
  close(listener);
  if (pid_ < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
}

PersistentProgram::~PersistentProgram() {
  std::string report;
  // The report is dropped here. After an earlier Stop this call returns at once; the directory
  // goes last because a running program still uses it.
  Stop(&report);
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

CgiResult PersistentProgram::Request(const Params& params, const std::string& body) {
  CgiResult result;
  int fd = Connect(socket_);
  if (fd < 0) {
    ADD_FAILURE() << "cannot connect to " << socket_ << ": " << std::strerror(errno);
    return result;
  }
  std::string error;
  int status = -1;
  if (!FastCgiExchange(fd, params, body, &result.out, &status, &error)) {
    ADD_FAILURE() << "FastCGI exchange with the persistent search.cgi failed: " << error;
    status = -1;
  } else if (!error.empty()) {
    ADD_FAILURE() << "the persistent search.cgi wrote on its error stream: " << error;
  }
  close(fd);
  result.exitStatus = status;
  return result;
}

// Safe to repeat: once the program is reaped `pid_` is -1 and later calls return true. `report` is
// written only for a bad end.
bool PersistentProgram::Stop(std::string* report) {
  if (pid_ <= 0) return true;
  kill(pid_, SIGTERM);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  std::string errors;
  std::error_code ec;
  if (std::filesystem::exists(dir_ + "/stderr", ec)) errors = ReadFile(dir_ + "/stderr");
  const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0 && errors.empty();
  if (!clean) {
    *report = (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                 : "killed by signal " + std::to_string(WTERMSIG(status))) +
              "\n" + errors;
  }
  return clean;
}

CgiResult RunPersistent(const CgiCall& call) {
  auto& programs = Programs();
  // A new path inserts a null pointer, which the next line fills.
  auto& program = programs[call.programPath];
  if (program == nullptr) program = std::make_unique<PersistentProgram>(call.programPath);
  return program->Request(call.env, call.body);
}

void StopPersistentPrograms() {
  auto& programs = Programs();
  for (auto& [path, program] : programs) {
    std::string report;
    if (!program->Stop(&report)) {
      ADD_FAILURE() << "the persistent search.cgi for " << path << " ended badly: " << report;
    }
  }
  // Destroys the objects and their directories; a later RunPersistent starts a new program.
  programs.clear();
}

}  // namespace kerv::test
