#ifndef KERV_SUGGEST_SOUND_ALIKE_H_
#define KERV_SUGGEST_SOUND_ALIKE_H_

// The sound-alike key that groups the words of the spelling list: a variant
// of Metaphone over the ASCII letters of a word. The indexer writes the keys
// of kerv_spelling.kdat with this function and search.cgi computes the key of
// a weak query word with it, so both sides always agree.

#include <cstddef>

#include "field_limits.h"

namespace kerv {

// Computes the key of the NUL-terminated `word` into `key` (at most
// kMaxSoundAlikeKeyLen characters and a NUL). Only ASCII letters count,
// upper-cased; every other byte is dropped. Returns false, with `key` empty,
// when the word has no key (no letters, or nothing left to code). Only the
// first kMaxSoundAlikeLetters letters are looked at; words of the index and
// query terms are shorter than that.
bool SoundAlikeKey(const char* word, char key[kSoundAlikeKeySize]);

}  // namespace kerv

#endif  // KERV_SUGGEST_SOUND_ALIKE_H_
