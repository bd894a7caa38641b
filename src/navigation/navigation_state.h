#ifndef KERV_NAVIGATION_NAVIGATION_STATE_H_
#define KERV_NAVIGATION_NAVIGATION_STATE_H_

// Per-request state of the results navigation: the pieces every navigation
// link is made of, and the page arithmetic of the run.

#include <cstdint>

#include "field_limits.h"
#include "output/text_buffer.h"

namespace kerv {

struct NavigationState {
  // The working query, URL-encoded: the query of every navigation link.
  char encodedQuery[kEncodedQuerySize] = {};
  // One "&amp;name=value" piece per meta field with a value; follows the
  // query in every link that carries it. Empty (possibly without storage)
  // until BuildMetaParams has run.
  TextBuffer metaParams;
  // Set once the back link has been written in this run.
  bool backLinkShown = false;

  // Page arithmetic, set by ComputeResultPages.
  int64_t numResultPages = 0;
  int32_t pageWindowFirst = 1;
  int32_t pageWindowLast = 0;
};

}  // namespace kerv

#endif  // KERV_NAVIGATION_NAVIGATION_STATE_H_
