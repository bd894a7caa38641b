/*
 * Finds the case mapping of one character by binary search, writes a mapping's target bytes and
 * checks the built-in table. The search relies on entries sorted by byte length, then packed
 * bytes, and on one index range per first byte. LoadCaseTable verifies both and sets
 * caseTableReady only when they hold.
 */
#include "text/case_table.h"

namespace kerv {

namespace {

// Orders characters by byte length first, then by their packed bytes.
bool Before(uint8_t lengthA, uint32_t a, uint8_t lengthB, uint32_t b) {
  return lengthA != lengthB ? lengthA < lengthB : a < b;
}

}  // namespace

const CaseMapping* FindCaseMapping(const unsigned char* bytes, std::size_t n) {
  if (n == 0 || n > 4) return nullptr;
  uint32_t key = 0;
  // Packs the first byte highest, as the table does: the bytes C3 84 become 0xC384.
  for (std::size_t i = 0; i < n; ++i) key = (key << 8) | bytes[i];
  const uint8_t length = static_cast<uint8_t>(n);

  std::size_t lo = kCaseLeadRanges[bytes[0]].begin;
  std::size_t hi = kCaseLeadRanges[bytes[0]].end;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const CaseMapping& m = kCaseMappings[mid];
    if (Before(m.fromLength, m.from, length, key)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // The loop stops at the first entry not ordered before the key, which may be the range's end or
  // a different character.
  if (lo < kCaseLeadRanges[bytes[0]].end && kCaseMappings[lo].fromLength == length &&
      kCaseMappings[lo].from == key) {
    return &kCaseMappings[lo];
  }
  return nullptr;
}

void WriteCaseTarget(const CaseMapping& m, unsigned char* out) {
  for (uint8_t i = 0; i < m.toLength; ++i) {
    // The highest used byte goes out first: 0xC3A4 with toLength 2 gives C3, then A4. No
    // terminator is written.
    out[i] = static_cast<unsigned char>(m.to >> (8 * (m.toLength - 1 - i)));
  }
}

bool LoadCaseTable(SearchEngine& engine) {
  engine.query.caseTableReady = false;
  for (std::size_t i = 0; i < kCaseMappingCount; ++i) {
    const CaseMapping& m = kCaseMappings[i];
    if (m.fromLength < 1 || m.fromLength > 4 || m.toLength < 1 || m.toLength > 4) {
      return false;
    }
    if (i > 0) {
      const CaseMapping& prev = kCaseMappings[i - 1];
      // The order must be strict, so a duplicate entry fails too.
      if (!Before(prev.fromLength, prev.from, m.fromLength, m.from)) return false;
    }
  }
  // Every entry lies in its first byte's range and the ranges add up to the
  // table: then each range holds exactly the entries of its byte.
  std::size_t covered = 0;
  for (const CaseLeadRange& r : kCaseLeadRanges) {
    if (r.begin > r.end || r.end > kCaseMappingCount) return false;
    covered += r.end - r.begin;
  }
  if (covered != kCaseMappingCount) return false;
  for (std::size_t i = 0; i < kCaseMappingCount; ++i) {
    const CaseMapping& m = kCaseMappings[i];
    const CaseLeadRange& r = kCaseLeadRanges[(m.from >> (8 * (m.fromLength - 1))) & 0xFF];
    if (i < r.begin || i >= r.end) return false;
  }
  engine.query.caseTableReady = true;
  return true;
}

}  // namespace kerv
