/*
 * Turns a data folder into the paths a search reads, from path text and file system lookups, with
 * no state kept between calls. ResolveIndexGeneration reads the link's text and rebuilds the path
 * from that name once checked. TemplatePath can take the result: it recognises a generation folder
 * by its parent's name and steps back to the data folder.
 */
#include "config/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "field_limits.h"

namespace kerv {
namespace {

// A generation name written by kerv-index: a plain file name.
bool IsPlainName(const char* name, std::size_t len) {
  if (len == 0) return false;
  if (len == 1 && name[0] == '.') return false;
  if (len == 2 && name[0] == '.' && name[1] == '.') return false;
  for (std::size_t i = 0; i < len; ++i) {
    if (name[i] == '/' || name[i] == '\\' || name[i] == '\0') return false;
  }
  return true;
}

}  // namespace

bool ResolveIndexGeneration(const char* dataDir, char* out, std::size_t size) {
  char link[kDataPathSize];
  const int n = std::snprintf(link, sizeof link, "%s/%s/%s", dataDir, kIndexStateDir, kCurrentLink);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof link) return false;
  char target[kGenerationNameSize];
  const ssize_t len = readlink(link, target, sizeof target);
  // readlink adds no NUL, and a completely filled buffer may hold a cut name, so that length is
  // refused too.
  if (len <= 0 || static_cast<std::size_t>(len) >= sizeof target) return false;
  target[len] = '\0';
  if (!IsPlainName(target, static_cast<std::size_t>(len))) return false;
  // Built apart from `out` because SetProgramPaths passes the same array as `dataDir` and `out`.
  char resolved[kDataPathSize];
  const int m =
      std::snprintf(resolved, sizeof resolved, "%s/%s/%s", dataDir, kIndexStateDir, target);
  if (m < 0 || static_cast<std::size_t>(m) >= size) return false;
  std::memcpy(out, resolved, static_cast<std::size_t>(m) + 1);
  return true;
}

void TemplatePath(const char* fileDir, const char* name, char* out, std::size_t size) {
  // A generation folder is "<data>/.kerv-index/<name>": look at the data
  // folder two levels up for the owner's own file.
  const char* last = std::strrchr(fileDir, '/');
  if (last != nullptr) {
    // For "/d/.kerv-index/g1", parentLen is 14 and stateLen 11, so the slash is at 2 and dataLen
    // is 2: "/d".
    const std::size_t stateLen = sizeof(kIndexStateDir) - 1;
    const std::size_t parentLen = static_cast<std::size_t>(last - fileDir);
    if (parentLen > stateLen && fileDir[parentLen - stateLen - 1] == '/' &&
        std::memcmp(fileDir + parentLen - stateLen, kIndexStateDir, stateLen) == 0) {
      char own[kDataPathSize];
      const std::size_t dataLen = parentLen - stateLen - 1;
      const int n =
          std::snprintf(own, sizeof own, "%.*s/%s", static_cast<int>(dataLen), fileDir, name);
      struct stat st {};
      // lstat does not follow links, so a link in the data folder falls through to the
      // generation's template.
      if (n > 0 && static_cast<std::size_t>(n) < sizeof own && lstat(own, &st) == 0 &&
          S_ISREG(st.st_mode)) {
        std::snprintf(out, size, "%s", own);
        return;
      }
    }
  }
  std::snprintf(out, size, "%s/%s", fileDir, name);
}

}  // namespace kerv
