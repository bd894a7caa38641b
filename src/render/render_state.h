#ifndef KERV_RENDER_RENDER_STATE_H_
#define KERV_RENDER_RENDER_STATE_H_

// Per-request state of the result rendering: the working texts of the
// result block being written. They are filled afresh for every block; the
// steps of a block (link forms, titles, snippets) read and rewrite them.

#include "field_limits.h"

namespace kerv {

struct ResultTexts {
  char url[kPageFieldSize];                  // the page's URL, "" when empty
  char title[kPageFieldSize];
  char description[kPageFieldSize];
  char image[kPageImageSize];                // relDataDir/image, "" when empty
  char link[kResultLinkSize];                // the address in the block's links
  char target[kLinkTargetAttrSize];          // text after the address in <a>
  char infoLine[kInfoLineSize];              // the HTML information line
};

struct RenderState {
  ResultTexts block = {};
};

}  // namespace kerv

#endif  // KERV_RENDER_RENDER_STATE_H_
