#include "index/file_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "index/mapping_reuse.h"

namespace kerv {

bool MapFile(const char* path, MapAccess access, FileMap* map) {
  *map = FileMap{};
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return false;
  }
  if (!S_ISREG(st.st_mode) || st.st_size < 0 || static_cast<uint64_t>(st.st_size) > SIZE_MAX) {
    close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  std::size_t size = static_cast<std::size_t>(st.st_size);
  if (size == 0) {
    close(fd);
    map->mapped = true;
    return true;
  }
  // A process that answers many requests maps each file once.
  if (FindKeptMapping(st, map)) {
    close(fd);
    return true;
  }
  // A file walked whole is mapped in one go: faulting its pages in one by
  // one costs more than reading them.
  int flags = MAP_PRIVATE | (access == MapAccess::kWhole ? MAP_POPULATE : 0);
  void* p = mmap(nullptr, size, PROT_READ, flags, fd, 0);
  int saved = errno;
  close(fd);
  if (p == MAP_FAILED) {
    errno = saved;
    return false;
  }
  map->data = static_cast<const uint8_t*>(p);
  map->size = size;
  map->mapped = true;
  KeepMapping(st, path, *map);
  return true;
}

void UnmapFile(FileMap* map) {
  if (map->data != nullptr && !IsKeptMapping(map->data)) {
    munmap(const_cast<uint8_t*>(map->data), map->size);
  }
  *map = FileMap{};
}

}  // namespace kerv
