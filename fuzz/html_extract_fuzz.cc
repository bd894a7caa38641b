// The indexer's text extraction: HTML pages (and plain text) of any bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "page_content.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kerv;
  // Lives as long as the process, so successive inputs pass through the same object.
  static HtmlExtractor extractor;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Built once, on the first input, with selectors for two element names, a class and an id.
  static const ExtractOptions options = [] {
    ExtractOptions o;
    std::string error;
    for (const char* selector : {"nav", "form", ".sidebar", "#footer"}) {
      AddSkipSelector(selector, &o.skip, &error);
    }
    return o;
  }();
  PageContent page;
  std::string error;
  extractor.Extract(bytes, options, &page, &error);
  PageContent text;
  ExtractPlainText(bytes, &text);
  return 0;
}
