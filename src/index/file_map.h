#ifndef KERV_INDEX_FILE_MAP_H_
#define KERV_INDEX_FILE_MAP_H_

// Read-only mappings of index files. A request reads an index file where it
// lies in the page cache instead of copying it: what it never touches costs
// nothing. Every extent read from a mapping is checked against `size` by the
// reader (index/byte_cursor.h), exactly as if the bytes had been read.

#include <cstddef>
#include <cstdint>

namespace kerv {

struct FileMap {
  const uint8_t* data = nullptr;  // null for an empty file
  std::size_t size = 0;
  bool mapped = false;  // true while the mapping is held
};

enum class MapAccess {
  kWhole,   // the request walks all of it: map every page at once
  kRandom,  // the request reads scattered pieces: map pages as they are touched
};

// Maps the regular file at `path`. An empty file maps as data null, size 0.
// Returns false (nothing held, errno from the failing call) when the file
// cannot be opened, is not a regular file, or cannot be mapped.
bool MapFile(const char* path, MapAccess access, FileMap* map);

// Releases the mapping; safe on a map that holds nothing.
void UnmapFile(FileMap* map);

}  // namespace kerv

#endif  // KERV_INDEX_FILE_MAP_H_
