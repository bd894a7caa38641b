/*
 * Serves dictionary words straight from a memory-mapped, hash-protected file. Opening maps the
 * file, checks its header, spans and block table against the settings and the dictionary file, and
 * only then marks the lookup active. Later reads go through Sound, which hashes a body block the
 * first time it is touched and remembers the verdict in blockState. Exact and prefix searches
 * bisect the sorted word numbers and then walk forward over the run of matches. A damaged block
 * reads as no word and raises sawDamage, after which LeaveDamagedLookup can swap in the fully
 * loaded dictionary.
 */
#include "index/dictionary_lookup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "index/byte_cursor.h"
#include "index/dictionary.h"
#include "index/lookup_format.h"
#include "index/word_map_format.h"

namespace kerv {
namespace {

// Does no bounds check: Validate establishes that the mapping holds a whole header before the
// first header field is read.
uint64_t Field(const FileMap& map, std::size_t at, std::size_t width) {
  return LoadLittleEndian(map.data + at, width);
}

int32_t FieldI32(const FileMap& map, std::size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(Field(map, at, 4)));
}

// A span of `count` items of `width` bytes at the offset stored at `at`,
// checked to lie inside the body: after the header, before the block table.
bool Span(const FileMap& map, std::size_t bodyEnd, std::size_t at, uint64_t count,
          std::size_t width, const uint8_t** start) {
  // The offset is tested before the subtraction below, which would otherwise wrap round for an
  // offset past bodyEnd.
  uint64_t offset = Field(map, at, 8);
  if (offset < kLookupHeaderSize || offset > bodyEnd) return false;
  // Dividing the room avoids overflow in count * width. With 10 bytes left and width 4, a count of
  // 2 passes and 3 fails.
  if (count > (bodyEnd - offset) / width) return false;
  *start = map.data + offset;
  return true;
}

// The file at `path` is the one recorded: the same size and modification
// time, and, when it was young at recording (it could have changed since
// within one step of the file clock), the same bytes.
bool FileIsRecorded(const char* path, uint64_t size, int64_t recordedTime, uint64_t hash,
                    int64_t recordedAt) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Whole nanoseconds, so that two writes within the same second can still be told apart.
  int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  if (static_cast<uint64_t>(st.st_size) != size || mtime != recordedTime) return false;
  // A recorded time at or after recordedAt fails the first test and falls through to the hash, as
  // does one inside the window. Only a file that was clearly older at recording is accepted
  // without reading its bytes.
  if (recordedTime < recordedAt && recordedAt - recordedTime > LookupTimeWindowNs(recordedTime)) {
    return true;
  }
  FileMap file;
  if (!MapFile(path, MapAccess::kWhole, &file)) return false;
  // The size is compared again because the file is opened anew here and may have been replaced
  // since the stat.
  bool same = file.size == size && LookupHash(file.data, file.size) == hash;
  UnmapFile(&file);
  return same;
}

bool DictionaryMatches(const SearchEngine& engine, const FileMap& map) {
  char path[kDirSize + 64];
  std::snprintf(path, sizeof path, "%s/%s", engine.request.dataDir, kDictionaryFile);
  return FileIsRecorded(path, Field(map, kLookupDictSizeAt, 8),
                        static_cast<int64_t>(Field(map, kLookupDictTimeAt, 8)),
                        Field(map, kLookupDictHashAt, 8),
                        static_cast<int64_t>(Field(map, kLookupRecordedAt, 8)));
}

// The block table: `blocks` hashes that end the file, one per block of the
// body before it, with the table's own hash as recorded.
bool BlockTable(const FileMap& map, DictionaryLookup* lk) {
  uint64_t tableAt = Field(map, kLookupBlockTableAt, 8);
  uint64_t blocks = Field(map, kLookupBlocksAt, 4);
  if (tableAt < kLookupHeaderSize || tableAt > map.size) return false;
  // The byte count must be an exact multiple of 8: a table of 20 bytes gives 2 hashes with 4 left
  // over and is refused.
  if ((map.size - tableAt) / 8 != blocks || (map.size - tableAt) % 8 != 0) return false;
  // Rounds up, since the last block may be short: a body one byte longer than two blocks needs
  // three hashes. This equality lets Sound index the table with any block number of the body.
  if ((tableAt - kLookupHeaderSize + kLookupBlockSize - 1) / kLookupBlockSize != blocks) {
    return false;
  }
  // The multiplication cannot overflow, because blocks * 8 was just found equal to the size of the
  // table in the mapping.
  if (LookupHash(map.data + tableAt, static_cast<std::size_t>(blocks) * 8) !=
      Field(map, kLookupBlockTableHashAt, 8)) {
    return false;
  }
  lk->bodyEnd = static_cast<std::size_t>(tableAt);
  lk->blockHashes = map.data + tableAt;
  lk->blocks = static_cast<std::size_t>(blocks);
  return true;
}

// Checks the mapped lookup file against the settings and the dictionary
// file, and fills the spans.
bool Validate(const SearchEngine& engine, DictionaryLookup* lk, int32_t* numWords,
              int32_t* numEntries) {
  // On false, lk may be partly filled and still holds its mapping; OpenDictionaryLookup then
  // releases it through CloseDictionaryLookup.
  const FileMap& map = lk->map;
  const Settings& s = engine.settings;
  // The order matters: the size test comes first so that the magic, size and hash reads stay
  // inside the mapping, and the header hash comes before any other field is relied on.
  if (map.size < kLookupHeaderSize ||
      std::memcmp(map.data, kLookupMagic, sizeof kLookupMagic) != 0 ||
      Field(map, kLookupFileSizeAt, 8) != map.size ||
      LookupHash(map.data + kLookupHashedFrom, kLookupHeaderSize - kLookupHashedFrom) !=
          Field(map, kLookupHeaderHashAt, 8)) {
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
  // The upper limit keeps both counts within int32_t, so the casts at the end lose nothing.
  if (entries <= 0 || entries > INT32_MAX || Field(map, kLookupNumEntriesAt, 4) != static_cast<uint64_t>(entries) ||
      words > static_cast<uint64_t>(entries)) {
    return false;
  }
  if (!BlockTable(map, lk)) return false;
  uint64_t textsSize = Field(map, kLookupTextsSizeAt, 8);
  uint64_t variantsSize = Field(map, kLookupVariantsSizeAt, 8);
  const uint8_t* texts = nullptr;
  const uint8_t* variants = nullptr;
  // Only the extents are checked here; the contents wait for Sound. The exception is the last text
  // byte, which must be a NUL so that CheckedText has a place to stop. An empty text span is
  // refused before that byte is read.
  if (!Span(map, lk->bodyEnd, kLookupWordsAt, words, kLookupWordSize, &lk->words) ||
      !Span(map, lk->bodyEnd, kLookupSortedAt, words, 4, &lk->sorted) ||
      !Span(map, lk->bodyEnd, kLookupTextsAt, textsSize, 1, &texts) ||
      !Span(map, lk->bodyEnd, kLookupVariantsAt, variantsSize, 1, &variants) || textsSize == 0 ||
      texts[textsSize - 1] != '\0') {
    return false;
  }
  // Left until the cheap checks have passed, since it may have to hash the whole dictionary file.
  if (!DictionaryMatches(engine, map)) return false;
  // Zeroed memory means kUnchecked for each block. At least one byte is requested, so a null
  // result can only mean failure, even for an empty body.
  lk->blockState = static_cast<uint8_t*>(std::calloc(lk->blocks > 0 ? lk->blocks : 1, 1));
  if (lk->blockState == nullptr) return false;
  lk->texts = reinterpret_cast<const char*>(texts);
  lk->textsSize = static_cast<std::size_t>(textsSize);
  lk->variants = variants;
  lk->variantsSize = static_cast<std::size_t>(variantsSize);
  *numWords = static_cast<int32_t>(words);
  *numEntries = static_cast<int32_t>(entries);
  return true;
}

// kUnchecked must stay 0, because calloc provides the initial states.
enum BlockState : uint8_t { kUnchecked = 0, kSound = 1, kDamaged = 2 };

// True when every block that holds a byte of [p, p + n) of the body hashes
// to its entry in the table; each block is hashed once per request.
bool Sound(const DictionaryLookup& lk, const void* p, std::size_t n) {
  // The pointer must lie within the mapping, as the position is taken as its distance from the
  // start.
  const std::size_t from = static_cast<std::size_t>(static_cast<const uint8_t*>(p) - lk.map.data);
  if (from < kLookupHeaderSize || from > lk.bodyEnd || n > lk.bodyEnd - from) return false;
  if (n == 0) return true;
  const std::size_t first = (from - kLookupHeaderSize) / kLookupBlockSize;
  // Uses the last byte, not the one after it: a full block's worth of bytes from the header's end
  // touches block 0 alone, and one byte more also touches block 1.
  const std::size_t last = (from + n - 1 - kLookupHeaderSize) / kLookupBlockSize;
  for (std::size_t b = first; b <= last && b < lk.blocks; ++b) {
    if (lk.blockState[b] == kUnchecked) {
      const std::size_t at = kLookupHeaderSize + b * kLookupBlockSize;
      // The final block ends at bodyEnd and may be shorter than the rest.
      const std::size_t size = lk.bodyEnd - at < kLookupBlockSize ? lk.bodyEnd - at : kLookupBlockSize;
      bool same = LookupHash(lk.map.data + at, size) == LoadLittleEndian(lk.blockHashes + 8 * b, 8);
      lk.blockState[b] = same ? kSound : kDamaged;
    }
    if (lk.blockState[b] != kSound) {
      // Remembered for the whole lookup, so that a caller who merely saw a missing word can learn
      // the reason through LeaveDamagedLookup.
      lk.sawDamage = true;
      return false;
    }
  }
  return true;
}

// The text at offset `at` of the texts, its blocks checked up to its NUL;
// null when it lies in a damaged block, "" outside the texts.
const char* CheckedText(const DictionaryLookup& lk, uint64_t at) {
  if (at >= lk.textsSize) return "";
  const char* text = lk.texts + at;
  const char* end = lk.texts + lk.textsSize;  // the last byte is a NUL
  const char* p = text;
  for (;;) {
    const std::size_t offset = static_cast<std::size_t>(reinterpret_cast<const uint8_t*>(p) - lk.map.data);
    // Goes forward one block at a time, so a text ending in its first block does not cause the
    // next one to be hashed.
    const std::size_t blockEnd =
        kLookupHeaderSize + ((offset - kLookupHeaderSize) / kLookupBlockSize + 1) * kLookupBlockSize;
    std::size_t n = static_cast<std::size_t>(end - p);
    if (blockEnd - offset < n) n = blockEnd - offset;
    if (!Sound(lk, p, n)) return nullptr;
    // Searched only after the block proved sound. The NUL at the end of the texts bounds the walk.
    if (std::memchr(p, '\0', n) != nullptr) return text;
    p += n;
  }
}

// An empty string stands for damage as well as for an offset outside the texts; sawDamage tells
// the two apart.
const char* TextOf(const DictionaryLookup& lk, int32_t d) {
  const uint8_t* field = lk.words + static_cast<std::size_t>(d) * kLookupWordSize + kLookupWordTextAt;
  if (!Sound(lk, field, 4)) return "";
  const char* text = CheckedText(lk, LoadLittleEndian(field, 4));
  return text != nullptr ? text : "";
}

int32_t SortedId(const IndexState& ix, int32_t k) {
  const uint8_t* field = ix.lookup.sorted + static_cast<std::size_t>(k) * 4;
  if (!Sound(ix.lookup, field, 4)) return -1;
  uint64_t d = LoadLittleEndian(field, 4);
  // The stored number is checked against numWords, because callers use it to index the word
  // records.
  return d < static_cast<uint64_t>(ix.numWords) ? static_cast<int32_t>(d) : -1;
}

const char* SortedText(const IndexState& ix, int32_t k) {
  int32_t d = SortedId(ix, k);
  return d >= 0 ? TextOf(ix.lookup, d) : "";
}

// The first position of the sorted numbers whose word does not order
// before `text`.
int32_t LowerBound(const IndexState& ix, const char* text) {
  // Words before lo order before the text, and those from hi on do not. For a, b, c and the text
  // b: mid 1 sets hi to 1, mid 0 sets lo to 1, and 1 is returned. The result is numWords when
  // every word orders before the text.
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
    // The NUL test stops at the end of a word shorter than the prefix: "c" against "ca" fails at
    // the second byte without reading further.
    if (w == 0 || LookupFold(w) != LookupFold(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool OpenDictionaryLookup(SearchEngine& engine) {
  IndexState& ix = engine.index;
  // Releases any earlier mapping and block states first, since MapFile overwrites the map it is
  // given.
  CloseDictionaryLookup(engine);
  char path[kDirSize + 64];
  std::snprintf(path, sizeof path, "%s/%s", engine.request.dataDir, kLookupFile);
  DictionaryLookup& lk = ix.lookup;
  // A request reads a few of its blocks.
  if (!MapFile(path, MapAccess::kRandom, &lk.map)) return false;
  int32_t numWords = 0;
  int32_t numEntries = 0;
  if (!Validate(engine, &lk, &numWords, &numEntries)) {
    // active is still false here, so closing leaves numEntries and numWords as they are.
    CloseDictionaryLookup(engine);
    return false;
  }
  lk.active = true;
  // Lets LeaveDamagedLookup, which gets a const engine, reach the same engine for writing.
  lk.owner = &engine;
  ix.numEntries = numEntries;
  ix.numWords = numWords;
  return true;
}

void CloseDictionaryLookup(SearchEngine& engine) {
  IndexState& ix = engine.index;
  // Read before the reset below. The counts are cleared only if the lookup supplied them;
  // otherwise they may belong to a loaded dictionary.
  bool wasActive = ix.lookup.active;
  UnmapFile(&ix.lookup.map);
  UnmapFile(&ix.retiredLookup);
  std::free(ix.lookup.blockState);
  ix.lookup = DictionaryLookup{};
  if (wasActive) {
    ix.numEntries = 0;
    ix.numWords = 0;
  }
}

bool LeaveDamagedLookup(const SearchEngine& engine) {
  const DictionaryLookup& seen = engine.index.lookup;
  // The owner test turns away an engine holding a copy of another's lookup, and fallBackFailed
  // prevents a failed load from being repeated.
  if (!seen.active || !seen.sawDamage || seen.fallBackFailed || seen.owner != &engine) {
    return false;
  }
  SearchEngine& owner = *seen.owner;
  IndexState& ix = owner.index;
  const int32_t entries = ix.numEntries;
  const int32_t words = ix.numWords;
  // The copy takes over the mapping and block states, so that ix.lookup holds neither while the
  // loader runs and both can be put back if it fails.
  DictionaryLookup kept = ix.lookup;
  ix.lookup = DictionaryLookup{};
  // Loaded as without the lookup file, but quietly: the answer is under
  // way, and a dictionary that does not load leaves the lookup in place
  // (its damaged words read as no word).
  std::FILE* out = owner.output.out;
  // The scratch buffer may hold part of the answer under way, so its bytes are saved and restored
  // around the load.
  std::vector<char> scratch(owner.output.scratch, owner.output.scratch + sizeof owner.output.scratch);
  char* printed = nullptr;
  std::size_t printedSize = 0;
  // Anything the loader prints goes to a memory stream that is thrown away. The stream is closed
  // before its buffer is freed, as open_memstream requires.
  owner.output.out = open_memstream(&printed, &printedSize);
  const bool loaded = owner.output.out != nullptr && LoadDictionary(owner) == 0;
  if (owner.output.out != nullptr) std::fclose(owner.output.out);
  std::free(printed);
  owner.output.out = out;
  std::memcpy(owner.output.scratch, scratch.data(), scratch.size());
  // Differing counts are treated as a failed load, because callers go on using word numbers they
  // got from the lookup.
  if (!loaded || ix.numEntries != entries || ix.numWords != words) {
    FreeDictionary(owner);
    kept.fallBackFailed = true;
    ix.lookup = kept;
    ix.numEntries = entries;
    ix.numWords = words;
    return false;
  }
  // Texts already handed out point into this mapping, so it is kept until CloseDictionaryLookup.
  // The block states can go at once, as no entry points into them.
  ix.retiredLookup = kept.map;
  std::free(kept.blockState);
  return true;
}

uint32_t VouchedPageRecordSize(const SearchEngine& engine) {
  const DictionaryLookup& lk = engine.index.lookup;
  const Settings& s = engine.settings;
  if (!lk.active) return 0;
  const uint32_t size = static_cast<uint32_t>(Field(lk.map, kLookupRecordSizeAt, 4));
  // A recorded size of 0 means there is nothing to vouch for. The page settings are compared here
  // and not in Validate, so a mismatch costs only this vouching, not the dictionary.
  if (size == 0 || FieldI32(lk.map, kLookupNumPagesAt) != s.NumPages ||
      FieldI32(lk.map, kLookupPageInfoBytesAt) != s.PageInfoSize) {
    return 0;
  }
  char path[kDirSize + 64];
  std::snprintf(path, sizeof path, "%s/%s", engine.request.dataDir, kPageInfoFile);
  if (!FileIsRecorded(path, Field(lk.map, kLookupPageInfoSizeAt, 8),
                      static_cast<int64_t>(Field(lk.map, kLookupPageInfoTimeAt, 8)),
                      Field(lk.map, kLookupPageInfoHashAt, 8),
                      static_cast<int64_t>(Field(lk.map, kLookupRecordedAt, 8)))) {
    return 0;
  }
  return size;
}

bool VouchedSpellingFile(const SearchEngine& engine, uint32_t* longestLine, uint32_t* lines) {
  const DictionaryLookup& lk = engine.index.lookup;
  if (!lk.active) return false;
  *longestLine = static_cast<uint32_t>(Field(lk.map, kLookupSpellingLongestAt, 4));
  *lines = static_cast<uint32_t>(Field(lk.map, kLookupSpellingLinesAt, 4));
  // Both outputs are already written at this point, so they count only when the result is true.
  if (*longestLine == 0) return false;
  char path[kDirSize + 64];
  std::snprintf(path, sizeof path, "%s/%s", engine.request.dataDir, kSpellingFile);
  return FileIsRecorded(path, Field(lk.map, kLookupSpellingSizeAt, 8),
                        static_cast<int64_t>(Field(lk.map, kLookupSpellingTimeAt, 8)),
                        Field(lk.map, kLookupSpellingHashAt, 8),
                        static_cast<int64_t>(Field(lk.map, kLookupRecordedAt, 8)));
}

DictionaryEntry LookupEntry(const IndexState& ix, int32_t d) {
  const DictionaryLookup& lk = ix.lookup;
  const uint8_t* r = lk.words + static_cast<std::size_t>(d) * kLookupWordSize;
  DictionaryEntry e;
  // A damaged record or text reads as no word.
  const char* text = Sound(lk, r, kLookupWordSize)
                         ? CheckedText(lk, LoadLittleEndian(r + kLookupWordTextAt, 4))
                         : nullptr;
  // The entry has an empty word, no page list and no variants, so callers need no separate error
  // path.
  if (text == nullptr) return DictionaryEntry{"", kNoWordMapOffset, 0, 0, nullptr};
  e.word = text;
  e.wordMapOffset = static_cast<int64_t>(LoadLittleEndian(r + kLookupWordMapOffsetAt, 8));
  e.variantCount = static_cast<uint32_t>(LoadLittleEndian(r + kLookupVariantCountAt, 4));
  e.storedVariants = static_cast<uint32_t>(LoadLittleEndian(r + kLookupStoredVariantsAt, 4));
  uint64_t at = LoadLittleEndian(r + kLookupVariantsOffsetAt, 4);
  uint64_t bytes = LoadLittleEndian(r + kLookupVariantBytesAt, 4);
  // Variants in a damaged block read as the base word.
  if (e.storedVariants > 0 && at < lk.variantsSize && bytes <= lk.variantsSize - at &&
      Sound(lk, lk.variants + at, static_cast<std::size_t>(bytes))) {
    e.variants = lk.variants + at;
  } else {
    // Only the stored count is cleared; variantCount keeps the number recorded for the word.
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
    // With "Bus" as word 3 and "bus" as word 7, a search for "bus" passes over 3, which matches
    // only under folding, and returns 7.
    if (d >= first && d < end && std::strcmp(word, text) == 0) return d;
  }
  return -1;
}

void LookupPrefixWords(const IndexState& ix, const char* prefix, std::size_t prefixLength,
                       int32_t first, int32_t end, std::vector<int32_t>* ids) {
  ids->clear();
  // The prefix comes with a length and need not end in a NUL, which LowerBound's comparison relies
  // on.
  std::string key(prefix, prefixLength);
  for (int32_t k = LowerBound(ix, key.c_str()); k < ix.numWords; ++k) {
    int32_t d = SortedId(ix, k);
    // An unreadable slot is skipped and the walk continues. An unreadable text reads as empty
    // instead and ends the walk for any non-empty prefix.
    if (d < 0) continue;
    if (!StartsWithFolded(TextOf(ix.lookup, d), prefix, prefixLength)) break;
    if (d >= first && d < end) ids->push_back(d);
  }
  // The walk yields alphabetical order, not number order: "car" as 9 and "cat" as 2 arrive as 9, 2
  // and leave as 2, 9.
  std::sort(ids->begin(), ids->end());
}

}  // namespace kerv
