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
#include "index/file_map.h"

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

// The spelling file read in place: when the lookup file vouches for it
// (index/dictionary_lookup.h), the line buffer of the settings holds its
// longest line and NumSpellings all its lines, every line is one entry as
// LoadSpellingList would read it, and the lines are sorted by key, so a key
// is found by binary search instead of reading the whole file.
struct SpellingLines {
  FileMap map;
};

// False (nothing held) when the file is not vouched for as it is, or cannot
// be mapped: the caller then loads the list.
bool OpenSpellingLines(const SearchEngine& engine, SpellingLines* lines);

void CloseSpellingLines(SpellingLines* lines);

// The offset of the first line whose key does not order before `key`.
std::size_t FirstSpellingLine(const SpellingLines& lines, const char* key);

// Reads the entry of the line at `*at` as LoadSpellingList does and steps
// to the next line. False at the end of the file.
bool ReadSpellingLine(const SearchEngine& engine, const SpellingLines& lines, std::size_t* at,
                      SpellingEntry* entry);

}  // namespace kerv

#endif  // KERV_SUGGEST_SPELLING_LIST_H_
