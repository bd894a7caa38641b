/*
 * Reads the recommendation file into one growing array in engine.suggest and frees it again.
 * LoadRecommendedList first releases any earlier list, then splits each line at its last space,
 * checks the page number and appends an entry through GrowList. The array and its count live in
 * the engine, while the capacity is known only during the load.
 */
#include "suggest/recommended_list.h"

#include <cstdlib>
#include <cstring>

#include "output/error_report.h"
#include "output/writers.h"
#include "suggest/list_lines.h"

namespace kerv {
namespace {

// Makes room for one more entry; the list grows as the file is read, so a
// large NumRecommended does not by itself allocate the whole list.
bool GrowList(SuggestState* st, int32_t* capacity, int64_t limit) {
  if (st->recommendedCount < *capacity) return true;
  // Capacity doubles from 16 but stops at the limit: with a limit of 41 it goes 16, 32, 41.
  int64_t next = *capacity == 0 ? 16 : int64_t{*capacity} * 2;
  if (next > limit) next = limit;
  void* grown = std::realloc(st->recommended,
                             static_cast<std::size_t>(next) * sizeof(RecommendedEntry));
  if (grown == nullptr) return false;
  st->recommended = static_cast<RecommendedEntry*>(grown);
  *capacity = static_cast<int32_t>(next);
  return true;
}

}  // namespace

bool LoadRecommendedList(SearchEngine& engine) {
  ReleaseSuggestions(engine);
  SuggestState& st = engine.suggest;
  std::FILE* file = OpenListFile(engine, kRecommendedFile);
  if (file == nullptr) {
    Print(engine, "%s", kMissingIndexFilesText);
    return true;
  }
  const std::size_t lineSize = ListLineBufferSize(engine, file);
  char* line = static_cast<char*>(std::malloc(lineSize));
  if (line == nullptr) {
    std::fclose(file);
    Print(engine, "Error: out of memory");
    return false;
  }
  const int64_t limit =
      engine.settings.NumRecommended < 0 ? 1 : int64_t{engine.settings.NumRecommended} + 1;
  int32_t capacity = 0;
  bool ok = true;
  while (st.recommendedCount < limit &&
         std::fgets(line, static_cast<int>(lineSize), file) != nullptr) {
    // "red apple 12" splits into keyword "red apple" and page 12, so spaces inside a keyword
    // survive.
    char* lastSpace = std::strrchr(line, ' ');
    if (lastSpace == nullptr || lastSpace == line) continue;
    // Only the low 32 bits name the page; a page the index does not have
    // could not be shown.
    int32_t page = static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<uint64_t>(ParseListNumber(lastSpace + 1))));
    // Skipped before the array grows, so such a line does not count towards the limit.
    if (page < 0 || page >= engine.settings.NumPages) continue;
    if (!GrowList(&st, &capacity, limit)) {
      Print(engine, "Error: out of memory");
      // Entries already read stay in engine.suggest until ReleaseSuggestions; the file and line
      // buffer are still released below.
      ok = false;
      break;
    }
    RecommendedEntry& e = st.recommended[st.recommendedCount++];
    std::size_t n = static_cast<std::size_t>(lastSpace - line);
    if (n > kRecommendedKeywordSize - 1) n = kRecommendedKeywordSize - 1;
    std::memcpy(e.keyword, line, n);
    e.keyword[n] = '\0';
    e.pageNumber = page;
  }
  std::fclose(file);
  std::free(line);
  return ok;
}

void ReleaseSuggestions(SearchEngine& engine) {
  SuggestState& st = engine.suggest;
  std::free(st.recommended);
  // A later load depends on this null pointer: its capacity starts at 0, and realloc of null
  // allocates afresh.
  st.recommended = nullptr;
  st.recommendedCount = 0;
  st.shownRecommendations = 0;
}

}  // namespace kerv
