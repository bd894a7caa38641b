/*
 * Builds the OpenSearch document as a string, without writing any file. SearchProgramAddress works
 * out the address that searchUrl is meant to hold, and OpenSearchDescription turns it into one
 * query template for each kind of answer.
 */
#include "opensearch_description.h"

#include "text_escape.h"

namespace kerv {
namespace {

bool IsFull(const std::string& url) {
  const std::size_t scheme = url.find("://");
  return scheme != std::string::npos && scheme > 0 && url.find_first_of("/?#") == scheme + 1;
}

// The first `n` characters of a UTF-8 text, never part of one.
std::string FirstCharacters(const std::string& text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t chars = 0; i < text.size() && chars < n; ++chars) {
    // Steps over the lead byte; the continuation bytes (10xxxxxx) then follow uncounted, so a
    // two-byte letter is one character.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

}  // namespace

std::string SearchProgramAddress(const std::string& linkBackUrl, const std::string& siteUrl) {
  const std::string program = linkBackUrl.empty() ? "/search.cgi" : linkBackUrl;
  if (IsFull(program) || siteUrl.empty()) return program;
  std::string site = siteUrl;
  while (!site.empty() && site.back() == '/') site.pop_back();
  return site + (program.front() == '/' ? "" : "/") + program;
}

std::string OpenSearchDescription(const OpenSearchInput& in) {
  const std::string name = in.name.empty() ? "Site search" : in.name;
  // An address that already has a query is continued with "&", as a second "?" would not start a
  // new parameter.
  const std::string base = in.searchUrl + (in.searchUrl.find('?') == std::string::npos ? "?" : "&");
  auto url = [&](const char* type, const char* extra, const char* rel) {
    std::string line = "  <Url type=\"";
    line += type;
    line += "\"";
    if (rel != nullptr) line += std::string(" rel=\"") + rel + "\"";
    line += " method=\"get\" template=\"" + EscapeMarkup(base + "kerv_query={searchTerms}" + extra) +
            "\"/>\n";
    return line;
  };
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<OpenSearchDescription xmlns=\"http://a9.com/-/spec/opensearch/1.1/\">\n";
  // Cut before escaping, so that "&" counts as one character and its entity is not split.
  out += "  <ShortName>" + EscapeMarkup(FirstCharacters(name, 16)) + "</ShortName>\n";
  out += "  <Description>" + EscapeMarkup("Search " + name) + "</Description>\n";
  out += "  <InputEncoding>UTF-8</InputEncoding>\n";
  out += url("text/html", "", nullptr);
  out += url("application/rss+xml", "&kerv_xml=1", nullptr);
  out += url("application/json", "&kerv_format=json", nullptr);
  out += url("application/x-suggestions+json", "&kerv_format=suggest", "suggestions");
  out += "</OpenSearchDescription>\n";
  return out;
}

}  // namespace kerv
