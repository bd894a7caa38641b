#ifndef KERV_SUGGEST_SUGGEST_STATE_H_
#define KERV_SUGGEST_SUGGEST_STATE_H_

// Per-request state of this subsystem, held in the SearchEngine.

namespace kerv {

struct SuggestState {};

}  // namespace kerv

#endif  // KERV_SUGGEST_SUGGEST_STATE_H_
