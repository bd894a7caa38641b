/*
 * Formats the two texts a result anchor is made of, the address and the attribute after it, into
 * buffers the caller owns.
 */
#include "render/result_link.h"

#include <cstdio>
#include <cstring>

namespace kerv {

void BuildResultLink(const SearchEngine& engine, const char* url, char* out,
                     std::size_t outSize) {
  if (outSize == 0) return;
  if (engine.settings.GotoHighlight != 1) {
    std::snprintf(out, outSize, "%s", url);
    return;
  }
  // The ampersand is written escaped because the link goes into markup as it stands;
  // page.html?id=4 already has a query, so it is continued instead of started.
  const char* separator = std::strchr(url, '?') != nullptr ? "&amp;" : "?";
  const char* name = engine.settings.SearchAsSubstring == 1
                         ? "kerv_highlightsub="
                         : "kerv_highlight=";
  std::snprintf(out, outSize, "%s%s%s%s", url, separator, name,
                engine.nav.encodedQuery);
}

void BuildTargetAttribute(const SearchEngine& engine, bool newWindow,
                          char* out, std::size_t outSize) {
  std::snprintf(out, outSize, "%s",
                newWindow ? "target=\"_blank\"" : engine.choices.linkTargetAttr);
}

}  // namespace kerv
