#include "suggest/spelling_list.h"

#include <cstdlib>
#include <cstring>

#include "suggest/list_lines.h"

namespace kerv {
namespace {

constexpr char kFieldSeparators[] = " \r\n";

int32_t WordNumber(const SearchEngine& engine, const char* field) {
  if (field == nullptr) return 0;
  int64_t n = ParseListNumber(field);
  if (n < 0 || n >= engine.settings.NumKeywords) return 0;
  return static_cast<int32_t>(n);
}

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
  FreeSpellingList(list);
  std::FILE* file = OpenListFile(engine, kSpellingFile);
  if (file == nullptr) return SpellingListStatus::kCannotOpen;
  const std::size_t lineSize = ListLineBufferSize(engine, file);
  char* line = static_cast<char*>(std::malloc(lineSize));
  if (line == nullptr) {
    std::fclose(file);
    return SpellingListStatus::kOutOfMemory;
  }
  const int64_t limit =
      engine.settings.NumSpellings < 0 ? 1 : int64_t{engine.settings.NumSpellings} + 1;
  int32_t capacity = 0;
  SpellingListStatus status = SpellingListStatus::kLoaded;
  while (list->count < limit && std::fgets(line, static_cast<int>(lineSize), file) != nullptr) {
    char* save = nullptr;
    char* fields[4] = {};
    int n = 0;
    for (char* f = strtok_r(line, kFieldSeparators, &save); f != nullptr && n < 4;
         f = strtok_r(nullptr, kFieldSeparators, &save)) {
      fields[n++] = f;
    }
    if (n < 2) continue;
    if (!Grow(list, &capacity, limit)) {
      status = SpellingListStatus::kOutOfMemory;
      break;
    }
    SpellingEntry& e = list->entries[list->count++];
    std::size_t keyLength = strnlen(fields[0], kMaxSoundAlikeKeyLen);
    std::memcpy(e.code, fields[0], keyLength);
    e.code[keyLength] = '\0';
    e.word1 = WordNumber(engine, fields[1]);
    e.word2 = WordNumber(engine, fields[2]);
    e.word3 = WordNumber(engine, fields[3]);
  }
  std::fclose(file);
  std::free(line);
  if (status != SpellingListStatus::kLoaded) FreeSpellingList(list);
  return status;
}

void FreeSpellingList(SpellingList* list) {
  std::free(list->entries);
  list->entries = nullptr;
  list->count = 0;
}

}  // namespace kerv
