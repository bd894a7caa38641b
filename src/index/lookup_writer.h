#ifndef KERV_INDEX_LOOKUP_WRITER_H_
#define KERV_INDEX_LOOKUP_WRITER_H_

// Writing kerv_lookup.kdat (layout: index/lookup_format.h) for an index
// directory whose dictionary and settings are written.

#include <string>

namespace kerv {

enum class LookupTiming {
  kNow,      // record the files as they are
  kSettled,  // first wait until the dictionary and page information are
             // older than one step of the file clock, so that a search
             // trusts their size and time alone (a few tenths of a second
             // at most, and only just after they were written)
};

// Loads the dictionary of `dir` with the search's own loader and its
// settings.kdat, and writes what it loaded as the lookup file, replacing
// any earlier one. When the dictionary does not load cleanly (the loader
// fails or reports anything), or the settings cannot be read, no lookup
// file is left: the search then loads the dictionary itself and reports
// what the loader reports. Returns false, with `error`, only when the file
// cannot be written.
bool WriteLookupFile(const std::string& dir, std::string* error,
                     LookupTiming timing = LookupTiming::kNow);

// The lookup file's bytes for the dictionary and settings of `dir`: false
// (and `bytes` empty) when there is to be no lookup file.
bool BuildLookupBytes(const std::string& dir, std::string* bytes);

}  // namespace kerv

#endif  // KERV_INDEX_LOOKUP_WRITER_H_
