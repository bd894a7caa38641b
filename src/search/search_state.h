#ifndef KERV_SEARCH_SEARCH_STATE_H_
#define KERV_SEARCH_SEARCH_STATE_H_

// Per-request state of this subsystem, held in the SearchEngine.

namespace kerv {

struct SearchState {};

}  // namespace kerv

#endif  // KERV_SEARCH_SEARCH_STATE_H_
