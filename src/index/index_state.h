#ifndef KERV_INDEX_INDEX_STATE_H_
#define KERV_INDEX_INDEX_STATE_H_

// Per-request state of this subsystem, held in the SearchEngine.

namespace kerv {

struct IndexState {};

}  // namespace kerv

#endif  // KERV_INDEX_INDEX_STATE_H_
