#ifndef KERV_LOG_LOG_STATE_H_
#define KERV_LOG_LOG_STATE_H_

// Per-request state of this subsystem, held in the SearchEngine.

namespace kerv {

struct LogState {};

}  // namespace kerv

#endif  // KERV_LOG_LOG_STATE_H_
