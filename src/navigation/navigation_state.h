#ifndef KERV_NAVIGATION_NAVIGATION_STATE_H_
#define KERV_NAVIGATION_NAVIGATION_STATE_H_

// Per-request state of this subsystem, held in the SearchEngine.

namespace kerv {

struct NavigationState {};

}  // namespace kerv

#endif  // KERV_NAVIGATION_NAVIGATION_STATE_H_
