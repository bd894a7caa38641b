#ifndef KERV_SUGGEST_SUGGEST_STATE_H_
#define KERV_SUGGEST_SUGGEST_STATE_H_

// Per-request state of the suggestions: the recommended links list, loaded
// while the index files are opened and shown before the search runs.

#include <cstdint>

#include "field_limits.h"

namespace kerv {

// One line of kerv_recommended.kdat: the keyword text (one keyword, or
// several separated by commas) and the page it recommends.
struct RecommendedEntry {
  char keyword[kRecommendedKeywordSize];
  int64_t pageNumber;
};

// One line of kerv_spelling.kdat: a sound-alike key and up to three word
// numbers (0 = no word).
struct SpellingEntry {
  char code[kSoundAlikeKeySize];
  int32_t word1;
  int32_t word2;
  int32_t word3;
};

struct SuggestState {
  // Owned (malloc); released by ReleaseSuggestions.
  RecommendedEntry* recommended = nullptr;
  int32_t recommendedCount = 0;
  // Recommendations written in this run.
  int32_t shownRecommendations = 0;
};

}  // namespace kerv

#endif  // KERV_SUGGEST_SUGGEST_STATE_H_
