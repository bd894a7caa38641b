#ifndef KERV_CONFIG_DATA_FOLDER_H_
#define KERV_CONFIG_DATA_FOLDER_H_

// Where a search reads its files. kerv-index writes each index as a
// complete folder `<data>/.kerv-index/<generation>/` and points the link
// `<data>/.kerv-index/current` at it with one rename, so a re-index swaps
// every file at once. The data folder itself keeps links to the current
// files (`settings.kdat -> .kerv-index/current/settings.kdat`, ...), which
// any reader that opens them by their plain names follows.
//
// A search resolves `current` once, before it opens its first file, and
// reads every file from that one generation: a re-index during the search
// cannot give it the settings of one index and the words of another.

#include <cstddef>

namespace kerv {

inline constexpr const char kIndexStateDir[] = ".kerv-index";
inline constexpr const char kCurrentLink[] = "current";

// When `<dataDir>/.kerv-index/current` is a link naming a folder beside it
// (a plain name: no separator, not "." or ".."), writes
// "<dataDir>/.kerv-index/<name>" into `out` and returns true. Otherwise,
// or when the path would not fit `size` bytes, leaves `out` alone and
// returns false: the files are then read from the data folder itself.
bool ResolveIndexGeneration(const char* dataDir, char* out, std::size_t size);

// The template a search merges: the site owner's own
// `<data>/search_template.html` when it is a regular file there (edited in
// place, it wins at once), else the one of the index folder `fileDir`.
// `fileDir` is the data folder or a generation that ResolveIndexGeneration
// gave. Writes the path into `out` (cut to `size` bytes).
void TemplatePath(const char* fileDir, const char* name, char* out, std::size_t size);

}  // namespace kerv

#endif  // KERV_CONFIG_DATA_FOLDER_H_
