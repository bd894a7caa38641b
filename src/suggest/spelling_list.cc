/*
 * Gives the spelling step its entries, a sound key with up to three word numbers, in one of two
 * ways. OpenSpellingLines maps the file when its checks hold; FirstSpellingLine then finds the
 * place for a key by binary search and ReadSpellingLine parses one line at a time from there.
 * Otherwise LoadSpellingList reads the file into an array. Both ways split fields and cut keys
 * alike, so a caller can compare entries from either in the same manner.
 */
#include "suggest/spelling_list.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "index/dictionary_lookup.h"
#include "suggest/list_lines.h"

namespace kerv {
namespace {

constexpr char kFieldSeparators[] = " \r\n";

// Turns a field into a usable word number. A missing, negative or too large number becomes 0,
// which the spelling step treats as no word, so one bad field does not discard the line's other
// words.
int32_t WordNumber(const SearchEngine& engine, const char* field) {
  if (field == nullptr) return 0;
  int64_t n = ParseListNumber(field);
  if (n < 0 || n >= engine.settings.NumKeywords) return 0;
  return static_cast<int32_t>(n);
}

// Must accept the same bytes as kFieldSeparators, or the mapped lines and the loaded list would
// split differently.
bool IsSeparator(uint8_t c) { return c == ' ' || c == '\r' || c == '\n'; }

// The fields of the line [p, end): at most `max`, as [start, stop) pairs.
int LineFields(const uint8_t* p, const uint8_t* end, const uint8_t* (*fields)[2], int max) {
  int n = 0;
  while (n < max) {
    while (p < end && IsSeparator(*p)) ++p;
    // Only separators were left, so trailing spaces or a CR do not produce an empty field.
    if (p == end) break;
    fields[n][0] = p;
    while (p < end && !IsSeparator(*p)) ++p;
    fields[n++][1] = p;
  }
  return n;
}

// The end of the line starting at `p` (its LF, or `end`).
const uint8_t* LineEnd(const uint8_t* p, const uint8_t* end) {
  const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
  return lf != nullptr ? static_cast<const uint8_t*>(lf) : end;
}

// The key of a line: its first field cut to kMaxSoundAlikeKeyLen bytes.
void LineKey(const uint8_t* p, const uint8_t* end, char key[kSoundAlikeKeySize]) {
  const uint8_t* fields[1][2];
  std::size_t n = 0;
  // A blank line has no field and gets the empty key, which orders before every other key.
  if (LineFields(p, end, fields, 1) == 1) {
    n = static_cast<std::size_t>(fields[0][1] - fields[0][0]);
    if (n > kMaxSoundAlikeKeyLen) n = kMaxSoundAlikeKeyLen;
    std::memcpy(key, fields[0][0], n);
  }
  key[n] = '\0';
}

int32_t FieldNumber(const SearchEngine& engine, const uint8_t* start, const uint8_t* stop) {
  // Mapped bytes have no NUL after the field, so it is copied into a string that ends where the
  // field does.
  std::string text(reinterpret_cast<const char*>(start), static_cast<std::size_t>(stop - start));
  return WordNumber(engine, text.c_str());
}

// Ensures room for one more entry, doubling from 64 up to the limit. On failure the old array
// stays in the list, still owned by it.
bool Grow(SpellingList* list, int32_t* capacity, int64_t limit) {
  if (list->count < *capacity) return true;
  int64_t next = *capacity == 0 ? 64 : int64_t{*capacity} * 2;
  if (next > limit) next = limit;
  void* grown =
      std::realloc(list->entries, static_cast<std::size_t>(next) * sizeof(SpellingEntry));
  if (grown == nullptr) return false;
  list->entries = static_cast<SpellingEntry*>(grown);
  *capacity = static_cast<int32_t>(next);
  return true;
}

}  // namespace

SpellingListStatus LoadSpellingList(const SearchEngine& engine, SpellingList* list) {
  // Frees what the list holds, so the caller must pass an initialised one.
  FreeSpellingList(list);
  std::FILE* file = OpenListFile(engine, kSpellingFile);
  if (file == nullptr) return SpellingListStatus::kCannotOpen;
  const std::size_t lineSize = ListLineBufferSize(engine, file);
  char* line = static_cast<char*>(std::malloc(lineSize));
  if (line == nullptr) {
    std::fclose(file);
    return SpellingListStatus::kOutOfMemory;
  }
  // With NumSpellings at 5, up to 6 entries are kept; a negative setting still allows 1.
  const int64_t limit =
      engine.settings.NumSpellings < 0 ? 1 : int64_t{engine.settings.NumSpellings} + 1;
  int32_t capacity = 0;
  SpellingListStatus status = SpellingListStatus::kLoaded;
  while (list->count < limit && std::fgets(line, static_cast<int>(lineSize), file) != nullptr) {
    char* save = nullptr;
    char* fields[4] = {};
    int n = 0;
    // strtok_r cuts the line in place, so the fields point into the buffer and are valid only
    // until the next fgets.
    for (char* f = strtok_r(line, kFieldSeparators, &save); f != nullptr && n < 4;
         f = strtok_r(nullptr, kFieldSeparators, &save)) {
      fields[n++] = f;
    }
    // A key without any word field could suggest nothing, so it takes no entry.
    if (n < 2) continue;
    if (!Grow(list, &capacity, limit)) {
      status = SpellingListStatus::kOutOfMemory;
      break;
    }
    SpellingEntry& e = list->entries[list->count++];
    std::size_t keyLength = strnlen(fields[0], kMaxSoundAlikeKeyLen);
    std::memcpy(e.code, fields[0], keyLength);
    e.code[keyLength] = '\0';
    // Fields the line did not have are still null here and give 0.
    e.word1 = WordNumber(engine, fields[1]);
    e.word2 = WordNumber(engine, fields[2]);
    e.word3 = WordNumber(engine, fields[3]);
  }
  std::fclose(file);
  std::free(line);
  // A partial list is not handed out: after a failure the caller finds it empty and has nothing to
  // free.
  if (status != SpellingListStatus::kLoaded) FreeSpellingList(list);
  return status;
}

bool OpenSpellingLines(const SearchEngine& engine, SpellingLines* lines) {
  *lines = SpellingLines{};
  uint32_t longest = 0;
  uint32_t count = 0;
  // Nothing is mapped yet at this point, so returning false needs no cleanup and the caller can
  // load the list instead.
  if (!VouchedSpellingFile(engine, &longest, &count)) return false;
  // FindReplacement caps its walk at NumSpellings for the loaded list but not for mapped lines, so
  // a larger count must go through the loader.
  if (engine.settings.NumSpellings < 0 || count > static_cast<uint32_t>(engine.settings.NumSpellings)) {
    return false;
  }
  char path[kDirSize + 64];
  int n = std::snprintf(path, sizeof path, "%s/%s", engine.request.dataDir, kSpellingFile);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof path) return false;
  // A few lines around the key are read.
  if (!MapFile(path, MapAccess::kRandom, &lines->map)) return false;
  const FileMap& map = lines->map;
  // The line buffer LoadSpellingList would read through (ListLineBufferSize).
  int32_t setting = engine.settings.MaxKeyWordLineLen;
  std::size_t buffer = setting < 2 ? 2 : static_cast<std::size_t>(setting);
  if (map.size + 2 < buffer) buffer = map.size + 2;
  if (buffer > static_cast<std::size_t>(INT_MAX)) buffer = static_cast<std::size_t>(INT_MAX);
  // fgets takes at most buffer - 1 bytes at a time, so a longer line would be split by the loader
  // but not here; such a file is left to the loader. The final LF guarantees that the position
  // after any line is at most the file size.
  if (map.size == 0 || map.data[map.size - 1] != '\n' || longest > buffer - 1) {
    CloseSpellingLines(lines);
    return false;
  }
  return true;
}

void CloseSpellingLines(SpellingLines* lines) {
  UnmapFile(&lines->map);
  *lines = SpellingLines{};
}

// Returns the offset of the first line whose key is not below the given key, or the map size if
// there is none. The lines must be sorted by key in strcmp order.
std::size_t FirstSpellingLine(const SpellingLines& lines, const char* key) {
  const uint8_t* data = lines.map.data;
  const uint8_t* end = data + lines.map.size;
  // [lo, hi): lo is a line start; the lines before lo order before the key,
  // those from hi on do not.
  std::size_t lo = 0;
  std::size_t hi = lines.map.size;
  while (lo < hi) {
    // The midpoint usually falls inside a line, so it is moved back to that line's start, never
    // before lo.
    std::size_t start = lo + (hi - lo) / 2;
    while (start > lo && data[start - 1] != '\n') --start;
    char lineKey[kSoundAlikeKeySize];
    const uint8_t* stop = LineEnd(data + start, end);
    LineKey(data + start, stop, lineKey);
    if (std::strcmp(lineKey, key) < 0) {
      lo = static_cast<std::size_t>(stop - data) + 1;
    } else {
      // Equal keys also move hi down, so with keys AB, KT, KT, TR a search for KT ends at the
      // first KT.
      hi = start;
    }
  }
  return lo < lines.map.size ? lo : lines.map.size;
}

// Parses the line at *at and moves *at past its LF, so repeated calls walk the file; *at must be a
// line start. "KT 12 40" gives word1 12, word2 40 and word3 0, if both numbers are below
// NumKeywords.
bool ReadSpellingLine(const SearchEngine& engine, const SpellingLines& lines, std::size_t* at,
                      SpellingEntry* entry) {
  if (*at >= lines.map.size) return false;
  const uint8_t* start = lines.map.data + *at;
  const uint8_t* stop = LineEnd(start, lines.map.data + lines.map.size);
  const uint8_t* fields[4][2];
  int n = LineFields(start, stop, fields, 4);
  *entry = SpellingEntry{};
  // Unlike the loader, a line with fewer than two fields is still returned, with all its words 0.
  LineKey(start, stop, entry->code);
  entry->word1 = n > 1 ? FieldNumber(engine, fields[1][0], fields[1][1]) : 0;
  entry->word2 = n > 2 ? FieldNumber(engine, fields[2][0], fields[2][1]) : 0;
  entry->word3 = n > 3 ? FieldNumber(engine, fields[3][0], fields[3][1]) : 0;
  *at = static_cast<std::size_t>(stop - lines.map.data) + 1;
  return true;
}

// Leaves the list empty and reusable, so a second call is harmless.
void FreeSpellingList(SpellingList* list) {
  std::free(list->entries);
  list->entries = nullptr;
  list->count = 0;
}

}  // namespace kerv
