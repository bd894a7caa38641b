// A whole request on the fixture index: the input is the query string of a
// GET, as a web server hands it to search.cgi.

#include <cstdint>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string query(reinterpret_cast<const char*>(data), size);
  if (query.find('\0') != std::string::npos) query.resize(query.find('\0'));
  kerv::fuzz::RunGetRequest(query);
  return 0;
}
