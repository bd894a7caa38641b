#ifndef KERV_RENDER_RESULT_LINK_H_
#define KERV_RENDER_RESULT_LINK_H_

// The address written in a result block's links.

#include <cstddef>

#include "engine.h"

namespace kerv {

// Writes the result link of `url` into `out`: with GotoHighlight 1 the url
// continues with "&amp;" (when it already has a '?') or '?', then
// "kerv_highlightsub=" (SearchAsSubstring 1) or "kerv_highlight=", then the
// encoded query; otherwise the url alone. Cut at `outSize`.
void BuildResultLink(const SearchEngine& engine, const char* url, char* out,
                     std::size_t outSize);

// The text written after the address inside a result anchor's start tag:
// target="_blank" for a page that opens a new window, else the configured
// link target attribute (empty when UseLinkTarget is off).
void BuildTargetAttribute(const SearchEngine& engine, bool newWindow,
                          char* out, std::size_t outSize);

}  // namespace kerv

#endif  // KERV_RENDER_RESULT_LINK_H_
