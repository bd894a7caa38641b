#include "index/dictionary_lookup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "index/byte_cursor.h"
#include "index/dictionary.h"
#include "index/lookup_format.h"
#include "index/mapping_reuse.h"

namespace kerv {
namespace {

uint64_t Field(const FileMap& map, std::size_t at, std::size_t width) {
  return LoadLittleEndian(map.data + at, width);
}

int32_t FieldI32(const FileMap& map, std::size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(Field(map, at, 4)));
}

// A span of `count` items of `width` bytes at the offset stored at `at`,
// checked to lie inside the file after the header.
bool Span(const FileMap& map, std::size_t at, uint64_t count, std::size_t width,
          const uint8_t** start) {
  uint64_t offset = Field(map, at, 8);
  if (offset < kLookupHeaderSize || offset > map.size) return false;
  if (count > (map.size - offset) / width) return false;
  *start = map.data + offset;
  return true;
}

// The dictionary file is the one recorded: same size and modification
// time, and, when it was young at recording, the same bytes.
bool DictionaryMatches(const SearchEngine& engine, const FileMap& map) {
  char path[kDirSize + 64];
  std::snprintf(path, sizeof path, "%s/%s", engine.request.dataDir, kDictionaryFile);
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  int64_t recordedTime = static_cast<int64_t>(Field(map, kLookupDictTimeAt, 8));
  int64_t recordedAt = static_cast<int64_t>(Field(map, kLookupRecordedAt, 8));
  if (static_cast<uint64_t>(st.st_size) != Field(map, kLookupDictSizeAt, 8) ||
      mtime != recordedTime) {
    return false;
  }
  if (recordedTime < recordedAt && recordedAt - recordedTime > LookupTimeWindowNs(recordedTime)) return true;
  FileMap file;
  if (!MapFile(path, MapAccess::kWhole, &file)) return false;
  bool same = file.size == Field(map, kLookupDictSizeAt, 8) &&
              LookupHash(file.data, file.size) == Field(map, kLookupDictHashAt, 8);
  UnmapFile(&file);
  return same;
}

// Checks the mapped lookup file against the settings and the dictionary
// file, and fills the spans.
bool Validate(const SearchEngine& engine, DictionaryLookup* lk, int32_t* numWords,
              int32_t* numEntries) {
  const FileMap& map = lk->map;
  const Settings& s = engine.settings;
  if (map.size < kLookupHeaderSize ||
      std::memcmp(map.data, kLookupMagic, sizeof kLookupMagic) != 0 ||
      Field(map, kLookupFileSizeAt, 8) != map.size) {
    return false;
  }
  if (FieldI32(map, kLookupNumKeywordsAt) != s.NumKeywords ||
      FieldI32(map, kLookupNumVariantsAt) != s.NumVariants ||
      FieldI32(map, kLookupBaseBufferAt) != s.OutputBasewordBufferSize ||
      FieldI32(map, kLookupVariantBufferAt) != s.OutputVariantBufferSize ||
      FieldI32(map, kLookupReservedLimitAt) != s.DictReservedLimit) {
    return false;
  }
  // The entries the loader makes for these settings and this dictionary.
  int64_t entries = SizeDictionary(s, Field(map, kLookupDictSizeAt, 8)).entries;
  uint64_t words = Field(map, kLookupNumWordsAt, 4);
  if (entries <= 0 || entries > INT32_MAX || Field(map, kLookupNumEntriesAt, 4) != static_cast<uint64_t>(entries) ||
      words > static_cast<uint64_t>(entries)) {
    return false;
  }
  uint64_t textsSize = Field(map, kLookupTextsSizeAt, 8);
  uint64_t variantsSize = Field(map, kLookupVariantsSizeAt, 8);
  const uint8_t* texts = nullptr;
  const uint8_t* variants = nullptr;
  if (!Span(map, kLookupWordsAt, words, kLookupWordSize, &lk->words) ||
      !Span(map, kLookupSortedAt, words, 4, &lk->sorted) ||
      !Span(map, kLookupTextsAt, textsSize, 1, &texts) ||
      !Span(map, kLookupVariantsAt, variantsSize, 1, &variants) || textsSize == 0 ||
      texts[textsSize - 1] != '\0') {
    return false;
  }
  // Its own bytes guard against a damaged lookup file (checked once while
  // a long-lived process keeps the file mapped and it does not change).
  if (!MappingCheckPassed(map.data, kLookupBodyCheck)) {
    if (LookupHash(map.data + kLookupHashedFrom, map.size - kLookupHashedFrom) !=
        Field(map, kLookupBodyHashAt, 8)) {
      return false;
    }
    NoteMappingCheckPassed(map.data, kLookupBodyCheck);
  }
  if (!DictionaryMatches(engine, map)) return false;
  lk->texts = reinterpret_cast<const char*>(texts);
  lk->textsSize = static_cast<std::size_t>(textsSize);
  lk->variants = variants;
  lk->variantsSize = static_cast<std::size_t>(variantsSize);
  *numWords = static_cast<int32_t>(words);
  *numEntries = static_cast<int32_t>(entries);
  return true;
}

const char* TextOf(const DictionaryLookup& lk, int32_t d) {
  uint64_t at = LoadLittleEndian(lk.words + static_cast<std::size_t>(d) * kLookupWordSize +
                                     kLookupWordTextAt, 4);
  return at < lk.textsSize ? lk.texts + at : "";
}

int32_t SortedId(const IndexState& ix, int32_t k) {
  uint64_t d = LoadLittleEndian(ix.lookup.sorted + static_cast<std::size_t>(k) * 4, 4);
  return d < static_cast<uint64_t>(ix.numWords) ? static_cast<int32_t>(d) : -1;
}

const char* SortedText(const IndexState& ix, int32_t k) {
  int32_t d = SortedId(ix, k);
  return d >= 0 ? TextOf(ix.lookup, d) : "";
}

// The first position of the sorted numbers whose word does not order
// before `text`.
int32_t LowerBound(const IndexState& ix, const char* text) {
  int32_t lo = 0;
  int32_t hi = ix.numWords;
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (LookupCompare(SortedText(ix, mid), text) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

bool StartsWithFolded(const char* word, const char* prefix, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char w = static_cast<unsigned char>(word[i]);
    if (w == 0 || LookupFold(w) != LookupFold(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool OpenDictionaryLookup(SearchEngine& engine) {
  IndexState& ix = engine.index;
  CloseDictionaryLookup(engine);
  char path[kDirSize + 64];
  std::snprintf(path, sizeof path, "%s/%s", engine.request.dataDir, kLookupFile);
  DictionaryLookup& lk = ix.lookup;
  if (!MapFile(path, MapAccess::kWhole, &lk.map)) return false;
  int32_t numWords = 0;
  int32_t numEntries = 0;
  if (!Validate(engine, &lk, &numWords, &numEntries)) {
    CloseDictionaryLookup(engine);
    return false;
  }
  lk.active = true;
  ix.numEntries = numEntries;
  ix.numWords = numWords;
  return true;
}

void CloseDictionaryLookup(SearchEngine& engine) {
  IndexState& ix = engine.index;
  bool wasActive = ix.lookup.active;
  UnmapFile(&ix.lookup.map);
  ix.lookup = DictionaryLookup{};
  if (wasActive) {
    ix.numEntries = 0;
    ix.numWords = 0;
  }
}

DictionaryEntry LookupEntry(const IndexState& ix, int32_t d) {
  const DictionaryLookup& lk = ix.lookup;
  const uint8_t* r = lk.words + static_cast<std::size_t>(d) * kLookupWordSize;
  DictionaryEntry e;
  e.word = TextOf(lk, d);
  e.wordMapOffset = static_cast<int64_t>(LoadLittleEndian(r + kLookupWordMapOffsetAt, 8));
  e.variantCount = static_cast<uint32_t>(LoadLittleEndian(r + kLookupVariantCountAt, 4));
  e.storedVariants = static_cast<uint32_t>(LoadLittleEndian(r + kLookupStoredVariantsAt, 4));
  uint64_t at = LoadLittleEndian(r + kLookupVariantsOffsetAt, 4);
  if (e.storedVariants > 0 && at < lk.variantsSize) {
    e.variants = lk.variants + at;
  } else {
    e.storedVariants = 0;
  }
  return e;
}

int32_t LookupExactWord(const IndexState& ix, const char* text, int32_t first, int32_t end) {
  // The spellings that read alike under folding are one run, in word number
  // order: the first exact one in range is the answer.
  for (int32_t k = LowerBound(ix, text); k < ix.numWords; ++k) {
    int32_t d = SortedId(ix, k);
    const char* word = d >= 0 ? TextOf(ix.lookup, d) : "";
    if (LookupCompare(word, text) != 0) break;
    if (d >= first && d < end && std::strcmp(word, text) == 0) return d;
  }
  return -1;
}

void LookupPrefixWords(const IndexState& ix, const char* prefix, std::size_t prefixLength,
                       int32_t first, int32_t end, std::vector<int32_t>* ids) {
  ids->clear();
  std::string key(prefix, prefixLength);
  for (int32_t k = LowerBound(ix, key.c_str()); k < ix.numWords; ++k) {
    int32_t d = SortedId(ix, k);
    if (d < 0) continue;
    if (!StartsWithFolded(TextOf(ix.lookup, d), prefix, prefixLength)) break;
    if (d >= first && d < end) ids->push_back(d);
  }
  std::sort(ids->begin(), ids->end());
}

}  // namespace kerv
