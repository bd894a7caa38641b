/*
 * Tells words from joiners by the range a token's id falls in, and uses this to move a window's
 * start back over a number it would cut. NumberStart reads the preceding tokens in one forward
 * pass, then walks back through them in memory.
 */
#include "render/whole_numbers.h"

#include "index/dictionary.h"
#include "index/index_files.h"
#include "index/page_text.h"
#include "index/page_text_format.h"

namespace kerv {
namespace {

bool IsWord(const SearchEngine& engine, uint32_t id) {
  const Settings& s = engine.settings;
  return static_cast<int64_t>(id) > s.DictReservedLimit &&
         static_cast<int64_t>(id) < s.NumKeywords && id > kBlockBreakToken;
}

// Joiner ids stay within the reserved limit and word ids lie above it, so no id is both.
bool IsJoiner(const SearchEngine& engine, uint32_t id) {
  const Settings& s = engine.settings;
  return id > kBlockBreakToken && static_cast<int64_t>(id) <= s.DictReservedLimit &&
         static_cast<int64_t>(id) > s.DictReservedPrefixes &&
         static_cast<int64_t>(id) <= s.DictReservedNoSpaces;
}

}  // namespace

bool KeepsNumbersWhole(const SearchEngine& engine) {
  return engine.settings.ContextWholeNumbers == 1;
}

bool JoinedTokens(const SearchEngine& engine, uint32_t before, uint32_t after) {
  return (IsWord(engine, before) && IsJoiner(engine, after)) ||
         (IsJoiner(engine, before) && IsWord(engine, after));
}

bool StartsNumber(const SearchEngine& engine, uint32_t id) {
  if (!IsWord(engine, id)) return false;
  const char* text = WordText(engine, id, 0);
  return text != nullptr && text[0] >= '0' && text[0] <= '9';
}

uint64_t NumberStart(SearchEngine& engine, uint64_t start, uint64_t floor) {
  const uint64_t step = static_cast<uint64_t>(engine.settings.DictIDLen);
  // With less than one token between floor and start there is nothing to step back over, and the
  // unsigned subtraction below cannot wrap.
  if (step == 0 || start < floor + step) return start;
  // The tokens before `start` (as many as a number may reach back) and the
  // one at it.
  uint64_t count = (start - floor) / step;
  if (count > static_cast<uint64_t>(kMaxNumberTokens)) count = kMaxNumberTokens;
  const uint64_t from = start - count * step;
  if (SeekTextTokens(engine, from) != 0) return start;
  uint32_t ids[kMaxNumberTokens + 1];
  for (uint64_t i = 0; i <= count; ++i) {
    uint32_t variant = 0;
    if (ReadTextToken(engine, &ids[i], &variant) == 0) return start;
  }
  // For 3.11.2 with the start on the 2 and count 4, first walks from 4 down to 0, and the result
  // is from itself.
  uint64_t first = count;
  while (first > 0 && JoinedTokens(engine, ids[first - 1], ids[first])) --first;
  // A run that begins with a joiner or a letter is no number, so the start stays.
  if (first == count || !StartsNumber(engine, ids[first])) return start;
  return from + first * step;
}

}  // namespace kerv
