#ifndef KERV_RENDER_RENDER_STATE_H_
#define KERV_RENDER_RENDER_STATE_H_

// Per-request state of this subsystem, held in the SearchEngine.

namespace kerv {

struct RenderState {};

}  // namespace kerv

#endif  // KERV_RENDER_RENDER_STATE_H_
