#ifndef KERV_INDEXER_SURFACE_TABLE_H_
#define KERV_INDEXER_SURFACE_TABLE_H_

// The indexer's memo of every spelling it has met: spelling -> (word,
// variant). It is looked up once for every word of every page, so it is an
// open-addressing table whose slots hold short spellings themselves: a
// lookup usually touches one cache line.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kerv {

struct SurfaceValue {
  uint32_t word;
  uint8_t variant;
};

class SurfaceTable {
 public:
  SurfaceTable() { slots_.resize(1024); }

  // The value stored for `key`, or null.
  const SurfaceValue* Find(std::string_view key) const {
    const uint64_t hash = Hash(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.used == 0) return nullptr;
      if (s.hash == hash && SameKey(s, key)) return &s.value;
    }
  }

  // Stores `value` for `key` (not yet in the table).
  void Insert(std::string_view key, SurfaceValue value) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Place(key, Hash(key), value);
    ++count_;
  }

  void Clear() {
    slots_.assign(1024, Slot());
    longKeys_.clear();
    count_ = 0;
  }

 private:
  static constexpr std::size_t kInline = 10;
  struct Slot {
    uint64_t hash = 0;
    SurfaceValue value{};
    uint8_t used = 0;
    uint8_t length = 0;          // of an inline key; 255: longKeys_[index]
    char key[kInline] = {};      // the key, or the index of a long key
  };
  static_assert(sizeof(Slot) <= 32);

  // Spellings are short: eight bytes at a time, each mixed in by a multiply.
  static uint64_t Hash(std::string_view key) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size();
    std::size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
      uint64_t chunk;
      std::memcpy(&chunk, key.data() + i, 8);
      h = (h ^ chunk) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    if (i < key.size()) {
      uint64_t chunk = 0;
      std::memcpy(&chunk, key.data() + i, key.size() - i);
      h = (h ^ chunk) * 0xC4CEB9FE1A85EC53ull;
    }
    h ^= h >> 29;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
  }

  // Spellings are a few bytes long: a byte loop beats a call to memcmp.
  bool SameKey(const Slot& s, std::string_view key) const {
    if (s.length == 255) return longKeys_[LongIndex(s)] == key;
    if (s.length != key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
      if (s.key[i] != key[i]) return false;
    }
    return true;
  }

  static uint32_t LongIndex(const Slot& s) {
    uint32_t index;
    std::memcpy(&index, s.key, sizeof index);
    return index;
  }

  void Place(std::string_view key, uint64_t hash, SurfaceValue value) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].used != 0) i = (i + 1) & mask;
    Slot& s = slots_[i];
    s.hash = hash;
    s.value = value;
    s.used = 1;
    if (key.size() <= kInline) {
      s.length = static_cast<uint8_t>(key.size());
      std::memcpy(s.key, key.data(), key.size());
    } else {
      s.length = 255;
      const auto index = static_cast<uint32_t>(longKeys_.size());
      longKeys_.emplace_back(key);
      std::memcpy(s.key, &index, sizeof index);
    }
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.used == 0) continue;
      std::size_t i = s.hash & mask;
      while (slots_[i].used != 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::string> longKeys_;
  std::size_t count_ = 0;
};

}  // namespace kerv

#endif  // KERV_INDEXER_SURFACE_TABLE_H_
