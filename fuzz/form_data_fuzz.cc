// The CGI form decoder and the request's path rules: the first byte picks
// GET (query string) or POST (body, with its length as given or as a lie),
// the rest is the request text.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "cgi/form_data.h"
#include "cgi/program_paths.h"
#include "cgi/request_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kerv;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::FILE* body = nullptr;
  std::string length = std::to_string(text.size() + (mode & 4 ? 7 : 0));
  CgiRequest request{"GET", "", "", text.c_str(), nullptr};
  if (mode & 1) {
    body = fmemopen(text.data(), text.size() > 0 ? text.size() : 1, "rb");
    request = CgiRequest{"POST", "application/x-www-form-urlencoded", length.c_str(), "", body};
  }
  FormData* form = DecodeForm(request);
  if (form != nullptr) {
    char value[kMaxFormTextLen + 1];
    int32_t number = 0;
    int32_t values[8];
    for (const char* name : {"kerv_query", "kerv_page", "kerv_per_page", "kerv_cat", "zoom_cat",
                             "search_type", "root", "bookcode", "kerv_sort", "kerv_and"}) {
      LookUpValue(form, name);
      while (NextValue(form, name) != nullptr) {
      }
      ReadIntValue(form, name, &number);
      int32_t count = 8;
      ReadMultiIntValue(form, name, values, &count, 100);
      ReadTextValue(form, name, value);
    }
    auto params = std::make_unique<RequestValues>();
    SetProgramPaths(mode & 2 ? "C:\\web\\cgi\\search.cgi" : "/var/www/cgi/search.cgi", form,
                    params.get());
    FreeForm(form);
  }
  if (body != nullptr) std::fclose(body);
  return 0;
}
