#ifndef KERV_SUGGEST_SPELLING_LIST_H_
#define KERV_SUGGEST_SPELLING_LIST_H_

// kerv_spelling.kdat: the index's words grouped by sound-alike key. A text
// file, one entry per line, fields separated by spaces (CR and LF also
// separate):
//
//   FIELD  MEANING
//   1      the sound-alike key of the line's words (SoundAlikeKey); only its
//          first 4 characters count
//   2      first word number: a dictionary entry
//   3, 4   second and third word numbers (optional)
//
// Further fields are ignored, a line of fewer than two fields is ignored, a
// missing or zero word number means no word. The lines are sorted by key in
// ascending byte order; several lines may carry the same key.
// Example: "NT 412 87 0".

#include <cstdint>

#include "engine.h"

namespace kerv {

enum class SpellingListStatus {
  kLoaded,
  kCannotOpen,   // the file could not be opened
  kOutOfMemory,  // the line buffer or the list could not be allocated
};

// A loaded list: `count` entries in file order, owned (malloc).
struct SpellingList {
  SpellingEntry* entries = nullptr;
  int32_t count = 0;
};

// Reads the spelling file of the data directory through a line buffer of
// MaxKeyWordLineLen bytes (a longer line counts as several). At most
// NumSpellings + 1 entries are read. A word number that is not a word of
// the dictionary (negative, or not below NumKeywords) reads as no word.
// Prints nothing; on a status other than kLoaded the list is empty.
SpellingListStatus LoadSpellingList(const SearchEngine& engine, SpellingList* list);

void FreeSpellingList(SpellingList* list);

}  // namespace kerv

#endif  // KERV_SUGGEST_SPELLING_LIST_H_
