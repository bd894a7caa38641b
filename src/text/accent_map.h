#ifndef KERV_TEXT_ACCENT_MAP_H_
#define KERV_TEXT_ACCENT_MAP_H_

// The accent mapping of query texts: the AccentChars/NormalChars pairs of
// the settings, applied in list order.

#include "engine.h"

namespace kerv {

// Applies every pair whose accent text differs from its replacement to
// `text` (at most kMaxQueryLen bytes, in a buffer of at least kQueryTextSize
// bytes): each occurrence is replaced, and the search restarts at the start
// after every replacement, so a replacement is itself searched again. A pair
// with an empty accent text is passed over (it would match everywhere).
//
// Returns true when all pairs were applied; false when a replacement would
// have made the text longer than kMaxQueryLen bytes. The mapping stops there
// and the replacements made so far remain.
bool MapAccents(const SearchEngine& engine, char* text);

}  // namespace kerv

#endif  // KERV_TEXT_ACCENT_MAP_H_
