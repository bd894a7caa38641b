#ifndef KERV_TEXT_TEXT_STATE_H_
#define KERV_TEXT_TEXT_STATE_H_

// Per-request state of this subsystem, held in the SearchEngine.

namespace kerv {

struct QueryState {};

}  // namespace kerv

#endif  // KERV_TEXT_TEXT_STATE_H_
