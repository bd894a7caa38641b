#ifndef KERV_OUTPUT_SETTINGS_ECHO_H_
#define KERV_OUTPUT_SETTINGS_ECHO_H_

// The settings echo of the XML channel: what a master node tells the nodes
// that merge its results about how it searches.

#include "engine.h"

namespace kerv {

// Prints one <kerv-setting> element per key of the echo list in
// config/settings_keys.inc, in its order, the category names when UseCats is
// 1, and the accent lists when they exist. Values are written as stored,
// unescaped.
void WriteSettingsEcho(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_OUTPUT_SETTINGS_ECHO_H_
