// Several requests in turn through the persistent mode's per-request path
// in one process, with the index mappings kept from request to request as
// the FastCGI loop keeps them. The input is up to eight requests, one a
// line: the query string of a GET, or after a first byte 0x01 the body of
// a form POST. Whatever the requests leave behind must not change a later
// answer: after them the first request is answered again and must give its
// first answer's bytes, and a fixed request must give the bytes it gave as
// the process's first request (the search time aside).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cgi/form_data.h"
#include "engine.h"
#include "fuzz_support.h"
#include "index/mapping_reuse.h"
#include "run/persistent_request.h"

namespace {

constexpr std::size_t kMaxRequests = 8;
constexpr const char* kProbe = "kerv_query=apple+%22pruning+calendar%22&kerv_cat=1&kerv_page=1";

// The measured search time is the one part of an answer that may differ.
std::string WithoutSearchTime(std::string out) {
  for (std::size_t at = 0; (at = out.find("searchtime", at)) != std::string::npos;) {
    at += 10;
    for (std::size_t k = at; k < out.size() && k < at + 80; ++k) {
      if (out[k] >= '0' && out[k] <= '9') out[k] = 'T';
    }
  }
  return out;
}

struct Served {
  int status = 0;
  std::string bytes;
};

Served Serve(kerv::SearchEngine* engine, const std::string& line) {
  const bool post = !line.empty() && line[0] == '\x01';
  const std::string body = post ? line.substr(1) : "";
  const std::string length = std::to_string(body.size());
  std::FILE* in = post ? fmemopen(const_cast<char*>(body.data()), body.size() + 1, "r")
                       : nullptr;
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* answer = open_memstream(&bytes, &size);
  if (answer == nullptr || (post && in == nullptr)) std::abort();
  const kerv::CgiRequest request =
      post ? kerv::CgiRequest{"POST", "application/x-www-form-urlencoded", length.c_str(), "", in}
           : kerv::CgiRequest{"GET", "", "", line.c_str(), nullptr};
  const std::string program = kerv::fuzz::DataDir() + "/search.cgi";
  Served served;
  served.status =
      kerv::AnswerPersistentRequest(engine, program.c_str(), request, "127.0.0.1", answer);
  std::fclose(answer);
  if (in != nullptr) std::fclose(in);
  kerv::EndPersistentRequest();
  served.bytes = WithoutSearchTime(std::string(bytes, size));
  std::free(bytes);
  return served;
}

void ExpectSame(const Served& first, const Served& again, const char* what) {
  if (first.status == again.status && first.bytes == again.bytes) return;
  std::fprintf(stderr, "%s answered differently (status %d, then %d):\n--- first\n%s\n--- then\n%s\n",
               what, first.status, again.status, first.bytes.c_str(), again.bytes.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // One engine for the process's life, as the persistent loop has.
  static kerv::SearchEngine* engine = [] {
    kerv::SetMappingReuse(true);
    return new kerv::SearchEngine();
  }();
  static const Served probe = Serve(engine, kProbe);

  std::vector<std::string> lines;
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t from = 0;
  while (from <= size && lines.size() < kMaxRequests) {
    const void* nl = std::memchr(text + from, '\n', size - from);
    const std::size_t end = nl != nullptr ? static_cast<std::size_t>(
                                                static_cast<const char*>(nl) - text)
                                          : size;
    std::string line(text + from, end - from);
    if (line.find('\0') != std::string::npos) line.resize(line.find('\0'));
    lines.push_back(std::move(line));
    from = end + 1;
  }
  std::vector<Served> answers;
  for (const std::string& line : lines) answers.push_back(Serve(engine, line));
  ExpectSame(answers.front(), Serve(engine, lines.front()), "the first request");
  ExpectSame(probe, Serve(engine, kProbe), "the fixed request");
  return 0;
}
