#include "index/dictionary.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "index/dictionary_format.h"
#include "index/index_errors.h"
#include "output/writers.h"

namespace kerv {
namespace {

// Lines are parsed in place, in one forward pass each: the reader hands over
// only lines whose LF is in the buffer, so every scan stops at that LF.

// Optional spaces, an optional '-', then decimal digits up to the first other
// byte; no digits read as 0. Wraps instead of overflowing. `*p` moves to the
// end of the token: the next space or LF (or CR, when `stopAtCr`).
inline uint64_t ParseNumberToken(const char** p, bool stopAtCr) {
  const char* s = *p;
  while (*s == ' ') ++s;
  bool negative = *s == '-';
  if (negative) ++s;
  uint64_t v = 0;
  for (; static_cast<unsigned char>(*s - '0') <= 9; ++s) v = v * 10 + static_cast<uint64_t>(*s - '0');
  while (*s != ' ' && *s != '\n' && !(stopAtCr && *s == '\r')) ++s;
  *p = s;
  return negative ? ~v + 1 : v;
}

inline const char* LineEnd(const char* s) {
  while (*s != '\n') ++s;
  return s;
}

void* AllocateStore(int64_t size) {
  if (size < 0) return nullptr;
  return std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
}

// Loader state across lines: e entries filled, v variants still expected.
struct Loader {
  SearchEngine& engine;
  int32_t e = 0;
  int64_t v = 0;
  bool gapInVariants = false;  // a variant of the current entry was not stored
};

// A variant line: its first token, cut at a space, CR or LF.
const char* StoreVariant(Loader& ld, const char* line) {
  IndexState& ix = ld.engine.index;
  DictionaryEntry& entry = ix.dictionary[ld.e - 1];
  --ld.v;
  const char* text = line;
  while (*text == ' ') ++text;
  const char* e = text;
  while (*e != ' ' && *e != '\r' && *e != '\n') ++e;
  const char* lf = LineEnd(e);
  std::size_t len = static_cast<std::size_t>(e - text);
  if (len > kMaxVariantLen) {
    ld.gapInVariants = true;
    return lf;
  }
  if (VariantStoreBytes(len) > ix.variantStoreSize - ix.variantStoreUsed) {
    Print(ld.engine, "Error: Out of memory for storing word variants. Settings file have been "
                     "modified or invalid.<br />");
    ld.gapInVariants = true;
    return lf;
  }
  uint8_t* p = ix.variantStore + ix.variantStoreUsed;
  p[0] = static_cast<uint8_t>(len + 1);
  std::memcpy(p + 1, text, len);
  p[1 + len] = '\0';
  ix.variantStoreUsed += VariantStoreBytes(len);
  // Later variants stay reachable only while none before them was lost, so a
  // variant number never reads another variant's text.
  if (!ld.gapInVariants) {
    if (entry.storedVariants == 0) entry.variants = p;
    ++entry.storedVariants;
  }
  return lf;
}

enum class LineResult { kNext, kStop, kFail };

// A base word line: word, offset, variant count. `*lf` receives its LF.
LineResult StoreBaseWord(Loader& ld, const char* line, const char** lf) {
  IndexState& ix = ld.engine.index;
  ld.v = 0;
  *lf = nullptr;
  if (ld.e >= ix.numEntries) return LineResult::kStop;  // the table is full
  // The word is the first token; the line holds a space when one comes
  // before or after it.
  const char* p = line;
  while (*p == ' ') ++p;
  const char* wordBegin = p;
  while (*p != ' ' && *p != '\n') ++p;
  if (*p == '\n' && wordBegin == line) {
    Print(ld.engine,
          "Error: Corrupted dictionary data. Invalid dictionary entry at record #%d<br />", ld.e);
    return LineResult::kFail;
  }
  std::size_t len = static_cast<std::size_t>(p - wordBegin);
  uint64_t offset = ParseNumberToken(&p, false);
  uint64_t count = ParseNumberToken(&p, true);
  *lf = LineEnd(p);
  if (BaseWordStoreBytes(len) > ix.baseWordsSize - ix.baseWordsUsed) {
    Print(ld.engine, "Error: Out of memory for storing base words. Settings file have been "
                     "modified or invalid.<br />");
    return LineResult::kNext;
  }
  char* stored = ix.baseWords + ix.baseWordsUsed;
  std::memcpy(stored, wordBegin, len);
  stored[len] = '\0';
  ix.baseWordsUsed += BaseWordStoreBytes(len);

  int32_t variants = static_cast<int32_t>(static_cast<uint32_t>(count));
  DictionaryEntry& entry = ix.dictionary[ld.e];
  entry.word = stored;
  entry.wordMapOffset = static_cast<int64_t>(offset);
  entry.variantCount = variants > 0 ? static_cast<uint32_t>(variants) : 0;
  entry.storedVariants = 0;
  entry.variants = nullptr;
  ld.v = variants;
  ld.gapInVariants = false;
  ++ld.e;
  return LineResult::kNext;
}

// Handles the line at `line`, whose LF lies in the buffer; `*lf` receives it.
LineResult ProcessLine(Loader& ld, const char* line, const char** lf) {
  if (ld.v > 0 && ld.e > 0) {
    *lf = StoreVariant(ld, line);
    return LineResult::kNext;
  }
  return StoreBaseWord(ld, line, lf);
}

// Reads the file in chunks and hands every complete line to ProcessLine; an
// incomplete last line moves to the front and the next chunk follows it.
// Returns 0 when the file was read (or loading ended early without error),
// 1 on failure.
int ReadLines(Loader& ld, std::FILE* file, char* buffer) {
  const std::size_t capacity = kDictReadBufferSize - 1;
  std::size_t have = 0;
  for (;;) {
    std::size_t got = std::fread(buffer + have, 1, capacity - have, file);
    if (got == 0 && std::ferror(file)) return 1;
    have += got;
    const char* end = buffer + have;
    const char* last = static_cast<const char*>(memrchr(buffer, kDictLineEnd, have));
    const char* p = buffer;
    if (last != nullptr) {
      // Only a line that starts the chunk can be longer than the limit.
      if (have > kDictMaxLineLen && std::memchr(buffer, kDictLineEnd, kDictMaxLineLen) == nullptr) {
        return 0;
      }
      while (p <= last) {
        const char* lf = nullptr;
        LineResult r = ProcessLine(ld, p, &lf);
        if (r == LineResult::kFail) return 1;
        if (r == LineResult::kStop) return 0;
        p = lf + 1;
      }
    }
    std::size_t rest = static_cast<std::size_t>(end - p);
    if (rest >= kDictMaxLineLen) return 0;  // no LF can end this line in time
    if (got == 0) return 0;                 // a final line without LF is not loaded
    std::memmove(buffer, p, rest);
    have = rest;
  }
}

void FillUnloadedEntries(IndexState& ix) {
  for (int32_t i = ix.numWords; i < ix.numEntries; ++i) {
    ix.dictionary[i].word = "";
    ix.dictionary[i].wordMapOffset = -1;
  }
}

}  // namespace

int LoadDictionary(SearchEngine& engine) {
  IndexState& ix = engine.index;
  const Settings& s = engine.settings;
  FreeDictionary(engine);

  char path[kDirSize + sizeof kDictionaryFile + 1];
  std::snprintf(path, sizeof path, "%s/%s", engine.dataDir, kDictionaryFile);
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    Print(engine, "%s", kMissingIndexFilesText);
    return 1;
  }

  char* buffer = static_cast<char*>(std::malloc(kDictReadBufferSize));
  int64_t entries = int64_t{s.NumKeywords} + 1;
  if (s.NumKeywords >= 0 && entries <= INT32_MAX) {
    ix.dictionary = static_cast<DictionaryEntry*>(
        std::calloc(static_cast<std::size_t>(entries), sizeof(DictionaryEntry)));
  }
  if (buffer == nullptr || ix.dictionary == nullptr) {
    Print(engine, "Error: out of memory");
    std::free(buffer);
    std::fclose(file);
    FreeDictionary(engine);
    return 1;
  }
  ix.numEntries = static_cast<int32_t>(entries);

  int64_t baseSize = s.OutputBasewordBufferSize != 0
                         ? int64_t{s.OutputBasewordBufferSize}
                         : int64_t{s.NumKeywords} * static_cast<int64_t>(kBaseWordBytesPerWord);
  ix.baseWords = static_cast<char*>(AllocateStore(baseSize));
  if (ix.baseWords == nullptr) {
    Print(engine, "Error: Could not allocate memory for storing base words.<br />");
    std::free(buffer);
    std::fclose(file);
    FreeDictionary(engine);
    return 1;
  }
  ix.baseWordsSize = static_cast<std::size_t>(baseSize);

  int64_t variantSize =
      s.OutputVariantBufferSize != 0
          ? int64_t{s.OutputVariantBufferSize}
          : int64_t{s.NumVariants} * static_cast<int64_t>(kVariantBytesPerVariant);
  ix.variantStore = static_cast<uint8_t*>(AllocateStore(variantSize));
  if (ix.variantStore == nullptr) {
    Print(engine, "Error: Out of memory for storing word variants.<br />");
    std::free(buffer);
    std::fclose(file);
    FreeDictionary(engine);
    return 1;
  }
  ix.variantStoreSize = static_cast<std::size_t>(variantSize);

  Loader ld{engine};
  int result = ReadLines(ld, file, buffer);
  std::free(buffer);
  std::fclose(file);
  ix.numWords = ld.e;
  if (result != 0) {
    FreeDictionary(engine);
    return 1;
  }
  FillUnloadedEntries(ix);
  return 0;
}

void FreeDictionary(SearchEngine& engine) {
  IndexState& ix = engine.index;
  std::free(ix.dictionary);
  std::free(ix.baseWords);
  std::free(ix.variantStore);
  ix.dictionary = nullptr;
  ix.baseWords = nullptr;
  ix.variantStore = nullptr;
  ix.numEntries = 0;
  ix.numWords = 0;
  ix.baseWordsSize = ix.baseWordsUsed = 0;
  ix.variantStoreSize = ix.variantStoreUsed = 0;
}

const char* WordText(const SearchEngine& engine, int64_t index, uint32_t variant) {
  const IndexState& ix = engine.index;
  if (ix.dictionary == nullptr || index < 0 || index >= ix.numEntries) return "";
  const DictionaryEntry& entry = ix.dictionary[index];
  if (variant != 0 && variant <= entry.storedVariants && entry.variants != nullptr) {
    const uint8_t* p = entry.variants;
    const uint8_t* storeEnd = ix.variantStore + ix.variantStoreUsed;
    for (uint32_t k = 1; k < variant; ++k) {
      p += 1 + p[0];
      if (p >= storeEnd) return entry.word != nullptr ? entry.word : "";
    }
    return reinterpret_cast<const char*>(p + 1);
  }
  return entry.word != nullptr ? entry.word : "";
}

const char* FirstWordForm(const SearchEngine& engine, int64_t index) {
  const IndexState& ix = engine.index;
  if (ix.dictionary == nullptr || index < 0 || index >= ix.numWords) return nullptr;
  const DictionaryEntry& entry = ix.dictionary[index];
  if (entry.storedVariants > 0 && entry.variants != nullptr) {
    return reinterpret_cast<const char*>(entry.variants + 1);
  }
  return entry.word;
}

}  // namespace kerv
