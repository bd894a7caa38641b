#ifndef KERV_TEXT_QUERY_NORMALISE_H_
#define KERV_TEXT_QUERY_NORMALISE_H_

// Normalisation of the query text before it is split into terms. The
// normalised text is also what the result pages show and put into links.

#include "engine.h"

namespace kerv {

// Rewrites the query `text` in place (a buffer of at least kQueryTextSize
// bytes; a longer text is first cut to kMaxQueryLen bytes), in this order:
//
//  1. accent mapping, when MapAccents is 1;
//  2. lower-casing, when ToLowerSearchWords is 1 (LowerText);
//  3. '"' becomes a space, when AllowExactPhrase is 0;
//  4. separators not listed in WordJoinChars become spaces: '.'; '-' except
//     at the start and after a space (the exclusion marker); '#' except at
//     the end and before a space (j#); '+' except in runs such as k++ or ++;
//     then '_', '\'', '$', ',', ':', '&', '/', '\\';
//  5. '(', ')', '^', '[', ']', '|', '{', '}', '%' and the byte 0xA3 become
//     spaces (0xA3 also inside a UTF-8 sequence);
//  6. a join character before a space is removed: "_ ", "' ", "$ ", ". ",
//     ", ", ": ", "& ", "/ ", "\\ " each become one space;
//  7. one such join character at the very end is removed;
//  8. leading and trailing spaces and tabs are removed.
//
// A character turned into a space is replaced by exactly one space, so the
// separator replacements (3 to 5 above) keep every position.
void NormaliseQuery(SearchEngine& engine, char* text);

}  // namespace kerv

#endif  // KERV_TEXT_QUERY_NORMALISE_H_
