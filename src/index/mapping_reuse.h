#ifndef KERV_INDEX_MAPPING_REUSE_H_
#define KERV_INDEX_MAPPING_REUSE_H_

// Index mappings kept from one request to the next, for a process that
// answers many requests (the persistent mode). A one-request process maps
// and unmaps its files as before: reuse is off unless switched on.
//
// With reuse on, MapFile (index/file_map.h) hands out the mapping it made
// for an earlier request when the file it opens now is the same file,
// unchanged: same device, inode, size, modification and change times. A
// re-index makes new files (kerv-index writes a new generation folder), so
// its files never match the old mappings; a file rewritten in place changes
// its times or its size. UnmapFile then only forgets a kept mapping. The
// requests read nothing but the mapped bytes, so the answer is the same as
// with a fresh mapping.
//
// What is kept is bounded: at most kMaxKeptMappings mappings, and after each
// request every mapping that request did not use is dropped when its file is
// gone or changed, or when it was last used kMaxIdleRequests requests ago.

#include <sys/stat.h>

#include <cstdint>

#include "index/file_map.h"

namespace kerv {

inline constexpr int kMaxKeptMappings = 32;
inline constexpr uint64_t kMaxIdleRequests = 1000;

// Switches reuse on or off; off drops every kept mapping.
void SetMappingReuse(bool on);
bool MappingReuseOn();

// For MapFile: when reuse is on and a kept mapping is of the file `st`
// describes, fills `map` with it and returns true.
bool FindKeptMapping(const struct stat& st, FileMap* map);

// For MapFile: keeps the new mapping `map` of the file `st` describes at
// `path`, when reuse is on. Returns true when it is kept (the keeper
// unmaps it), false when the caller still owns it.
bool KeepMapping(const struct stat& st, const char* path, const FileMap& map);

// For UnmapFile: true when `data` is a kept mapping, which must not be
// unmapped.
bool IsKeptMapping(const uint8_t* data);

// A check of a mapping's whole content (a checksum over it) that passed
// holds for as long as the mapping is kept: the file is the same, unchanged.
// Only a file last written kSettledSeconds ago or earlier is trusted so:
// one written again within the same tick of the file system's clock would
// keep its times. `check` is a bit of its own for each kind of check. Both
// functions do nothing (false) for a mapping that is not kept.
inline constexpr int kSettledSeconds = 2;
inline constexpr uint32_t kLookupBodyCheck = 1;
bool MappingCheckPassed(const uint8_t* data, uint32_t check);
void NoteMappingCheckPassed(const uint8_t* data, uint32_t check);

// After each request: drops what the next requests will not use (above).
void EndRequestMappings();

// The number of mappings kept (for tests).
int KeptMappingCount();

}  // namespace kerv

#endif  // KERV_INDEX_MAPPING_REUSE_H_
