#include "index/mapping_reuse.h"

#include <sys/mman.h>

#include <cstring>
#include <ctime>

#include "field_limits.h"

namespace kerv {
namespace {

// The identity of a file as stat gives it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {};
  struct timespec changed {};
};

struct KeptMapping {
  bool used = false;  // the slot holds a mapping
  FileIdentity id;
  FileMap map;
  char path[kDataPathSize] = {};
  uint64_t lastRequest = 0;  // the request that last used it
  uint32_t passedChecks = 0;  // MappingCheckPassed
};

// One process, one thread: the persistent loop and the requests it runs.
struct Keeper {
  bool on = false;
  uint64_t request = 1;  // counts the requests; EndRequestMappings moves on
  KeptMapping slots[kMaxKeptMappings];
};

Keeper g_keeper;

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.modified = st.st_mtim;
  id.changed = st.st_ctim;
  return id;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         SameTime(a.modified, b.modified) && SameTime(a.changed, b.changed);
}

void Drop(KeptMapping* slot) {
  if (slot->map.data != nullptr) munmap(const_cast<uint8_t*>(slot->map.data), slot->map.size);
  *slot = KeptMapping{};
}

// A mapping is stale once its path no longer names the same unchanged file.
bool Stale(const KeptMapping& slot) {
  struct stat st {};
  return stat(slot.path, &st) != 0 || !SameFile(IdentityOf(st), slot.id);
}

KeptMapping* SlotOf(const uint8_t* data) {
  if (!g_keeper.on || data == nullptr) return nullptr;
  for (KeptMapping& slot : g_keeper.slots) {
    if (slot.used && slot.map.data == data) return &slot;
  }
  return nullptr;
}

}  // namespace

void SetMappingReuse(bool on) {
  if (!on) {
    for (KeptMapping& slot : g_keeper.slots) {
      if (slot.used) Drop(&slot);
    }
  }
  g_keeper.on = on;
}

bool MappingReuseOn() { return g_keeper.on; }

bool FindKeptMapping(const struct stat& st, FileMap* map) {
  if (!g_keeper.on) return false;
  const FileIdentity id = IdentityOf(st);
  for (KeptMapping& slot : g_keeper.slots) {
    if (slot.used && SameFile(slot.id, id)) {
      slot.lastRequest = g_keeper.request;
      *map = slot.map;
      return true;
    }
  }
  return false;
}

bool KeepMapping(const struct stat& st, const char* path, const FileMap& map) {
  if (!g_keeper.on || map.data == nullptr) return false;
  const std::size_t len = std::strlen(path);
  if (len >= sizeof KeptMapping{}.path) return false;
  KeptMapping* free_slot = nullptr;
  for (KeptMapping& slot : g_keeper.slots) {
    if (!slot.used) {
      free_slot = &slot;
      break;
    }
  }
  if (free_slot == nullptr) return false;  // full: this request owns it
  free_slot->used = true;
  free_slot->id = IdentityOf(st);
  free_slot->map = map;
  std::memcpy(free_slot->path, path, len + 1);
  free_slot->lastRequest = g_keeper.request;
  return true;
}

bool IsKeptMapping(const uint8_t* data) { return SlotOf(data) != nullptr; }

bool MappingCheckPassed(const uint8_t* data, uint32_t check) {
  const KeptMapping* slot = SlotOf(data);
  return slot != nullptr && (slot->passedChecks & check) == check;
}

void NoteMappingCheckPassed(const uint8_t* data, uint32_t check) {
  KeptMapping* slot = SlotOf(data);
  if (slot == nullptr) return;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  // Any later write sets the modification time to the clock's current
  // tick, which then differs from a time this old.
  if (now.tv_sec - slot->id.modified.tv_sec >= kSettledSeconds) slot->passedChecks |= check;
}

void EndRequestMappings() {
  const uint64_t now = g_keeper.request;
  for (KeptMapping& slot : g_keeper.slots) {
    if (!slot.used || slot.lastRequest == now) continue;
    if (now - slot.lastRequest >= kMaxIdleRequests || Stale(slot)) Drop(&slot);
  }
  ++g_keeper.request;
}

int KeptMappingCount() {
  int n = 0;
  for (const KeptMapping& slot : g_keeper.slots) n += slot.used ? 1 : 0;
  return n;
}

}  // namespace kerv
