#include "index/dictionary.h"

#include <fcntl.h>
#include <sys/stat.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "index/dictionary_format.h"
#include "index/dictionary_lookup.h"
#include "index/word_map_format.h"
#include "output/error_report.h"
#include "output/writers.h"

namespace kerv {
namespace {

// The file is read in chunks into one buffer, and every complete line is
// parsed in place. Each line is first tried on a fast path that handles the
// lines the indexer writes ("word offset count" and "variant", single
// spaces, LF or CR LF); any other line goes to the general line readers
// below, which define the behaviour. Both see only lines whose LF lies in the
// buffer, so every scan stops at that LF.
//
// The fast path classifies the 32 bytes from a line's start at once and
// copies a short word as one 32-byte move. Those reads can run up to 31 bytes
// past the line's LF, so the buffer keeps kScanSlack zeroed bytes behind the
// data it holds.
constexpr std::size_t kScanWindow = 32;
constexpr std::size_t kScanSlack = kScanWindow;
constexpr std::size_t kChunkCapacity = kDictReadBufferSize - 1;

// Loader state across lines. `next` is the entry the next base word fills
// (its number e is next - entries); v counts the variant lines still
// expected, and is only ever positive after an entry was filled. The parsing
// loop keeps a copy in locals (stores through char pointers would otherwise
// make the compiler reload every field), so the line readers get and return
// it whole.
struct LoadState {
  DictionaryEntry* entries = nullptr;
  DictionaryEntry* next = nullptr;
  DictionaryEntry* entriesEnd = nullptr;
  int64_t v = 0;
  bool gapInVariants = false;  // a variant of the current entry was not stored
  char* baseNext = nullptr;    // free part of the base word store
  char* baseEnd = nullptr;
  uint8_t* variantNext = nullptr;  // free part of the variant store
  uint8_t* variantEnd = nullptr;
};

enum class LineResult { kNext, kStop, kFail };

void FillEntry(DictionaryEntry* entry, const char* word, uint64_t offset, int32_t variants) {
  entry->word = word;
  entry->wordMapOffset = static_cast<int64_t>(offset);
  entry->variantCount = variants > 0 ? static_cast<uint32_t>(variants) : 0;
  entry->storedVariants = 0;
  entry->variants = nullptr;
}

// Copies `len` bytes, as one fixed-size move of kScanWindow bytes when
// `wide`: the source then has that many readable bytes and the destination
// room for them; the bytes past `len` are overwritten later or never read.
inline void CopyText(char* dst, const char* src, std::size_t len, bool wide) {
  if (wide) {
    std::memcpy(dst, src, kScanWindow);
  } else {
    std::memcpy(dst, src, len);
  }
}

// Stores a variant text of `len` bytes (at most kMaxVariantLen, and known to
// fit) for the current entry. Later variants stay reachable only while none
// before them was lost, so a variant number never reads another variant's
// text.
inline void AddVariant(LoadState& st, const char* text, std::size_t len, bool wideCopy) {
  uint8_t* stored = st.variantNext;
  stored[0] = static_cast<uint8_t>(len + 1);
  CopyText(reinterpret_cast<char*>(stored + 1), text, len, wideCopy);
  stored[1 + len] = '\0';
  st.variantNext += VariantStoreBytes(len);
  if (!st.gapInVariants) {
    DictionaryEntry& entry = st.next[-1];
    if (entry.storedVariants == 0) entry.variants = stored;
    ++entry.storedVariants;
  }
}

// Stores a base word of `len` bytes (known to fit) as the next entry.
inline void AddBaseWord(LoadState& st, const char* word, std::size_t len, bool wideCopy,
                        uint64_t offset, uint64_t count) {
  char* stored = st.baseNext;
  CopyText(stored, word, len, wideCopy);
  stored[len] = '\0';
  st.baseNext += BaseWordStoreBytes(len);
  int32_t variants = static_cast<int32_t>(static_cast<uint32_t>(count));
  FillEntry(st.next, stored, offset, variants);
  ++st.next;
  st.v = variants;
  st.gapInVariants = false;
}

// ---- General line readers -------------------------------------------------

// Optional spaces, an optional '-', then decimal digits up to the first other
// byte; no digits read as 0. Wraps instead of overflowing. `*p` moves to the
// end of the token: the next space or LF (or CR, when `stopAtCr`).
uint64_t ParseNumberToken(const char** p, bool stopAtCr) {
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

const char* LineEnd(const char* s) {
  while (*s != '\n') ++s;
  return s;
}

// A variant line: its first token, cut at a space, CR or LF.
const char* StoreVariant(SearchEngine& engine, LoadState& st, const char* line) {
  --st.v;
  const char* text = line;
  while (*text == ' ') ++text;
  const char* e = text;
  while (*e != ' ' && *e != '\r' && *e != '\n') ++e;
  const char* lf = LineEnd(e);
  std::size_t len = static_cast<std::size_t>(e - text);
  if (len > kMaxVariantLen) {
    st.gapInVariants = true;
  } else if (VariantStoreBytes(len) > static_cast<std::size_t>(st.variantEnd - st.variantNext)) {
    Print(engine, "Error: Out of memory for storing word variants. Settings file have been "
                  "modified or invalid.<br />");
    st.gapInVariants = true;
  } else {
    AddVariant(st, text, len, false);
  }
  return lf;
}

// A base word line: word, offset, variant count. `*lf` receives its LF.
LineResult StoreBaseWord(SearchEngine& engine, LoadState& st, const char* line, const char** lf) {
  st.v = 0;
  *lf = nullptr;
  if (st.next == st.entriesEnd) return LineResult::kStop;  // the table is full
  // The word is the first token; the line holds a space when one comes
  // before or after it.
  const char* p = line;
  while (*p == ' ') ++p;
  const char* wordBegin = p;
  while (*p != ' ' && *p != '\n') ++p;
  if (*p == '\n' && wordBegin == line) {
    Print(engine, "Error: Corrupted dictionary data. Invalid dictionary entry at record #%d<br />",
          static_cast<int>(st.next - st.entries));
    return LineResult::kFail;
  }
  std::size_t len = static_cast<std::size_t>(p - wordBegin);
  uint64_t offset = ParseNumberToken(&p, false);
  uint64_t count = ParseNumberToken(&p, true);
  *lf = LineEnd(p);
  if (BaseWordStoreBytes(len) > static_cast<std::size_t>(st.baseEnd - st.baseNext)) {
    Print(engine, "Error: Out of memory for storing base words. Settings file have been "
                  "modified or invalid.<br />");
    return LineResult::kNext;
  }
  AddBaseWord(st, wordBegin, len, false, offset, count);
  return LineResult::kNext;
}

// Handles the line at `line`, whose LF lies in the buffer; `*lf` receives it.
LineResult ProcessLine(SearchEngine& engine, LoadState& st, const char* line, const char** lf) {
  if (st.v > 0) {
    *lf = StoreVariant(engine, st, line);
    return LineResult::kNext;
  }
  return StoreBaseWord(engine, st, line, lf);
}

// ---- Fast path --------------------------------------------------------------

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

inline uint64_t Load64(const char* p) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// The bytes where a token can end, and the digits, among p[0 .. 31]: bit k
// of `blanks` is set when byte k is a space or a control byte (<= 0x20), of
// `digits` when it is '0' to '9'. BlankMask gives `blanks` alone.
struct WindowMasks {
  uint32_t blanks;
  uint32_t digits;
};

inline uint32_t BlankMask(const char* p) {
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi8(0x20);
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(a, limit), a))) |
         static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(b, limit), b))) << 16;
#else
  uint32_t m = 0;
  for (unsigned k = 0; k < kScanWindow; ++k) {
    m |= static_cast<uint32_t>(static_cast<unsigned char>(p[k]) <= ' ') << k;
  }
  return m;
#endif
}

inline WindowMasks ScanWindow(const char* p) {
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi8(0x20);
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  __m128i da = _mm_sub_epi8(a, zero);
  __m128i db = _mm_sub_epi8(b, zero);
  auto bits = [](__m128i v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); };
  return WindowMasks{bits(_mm_cmpeq_epi8(_mm_min_epu8(a, limit), a)) |
                         bits(_mm_cmpeq_epi8(_mm_min_epu8(b, limit), b)) << 16,
                     bits(_mm_cmpeq_epi8(_mm_min_epu8(da, nine), da)) |
                         bits(_mm_cmpeq_epi8(_mm_min_epu8(db, nine), db)) << 16};
#else
  WindowMasks m{0, 0};
  for (unsigned k = 0; k < kScanWindow; ++k) {
    unsigned char c = static_cast<unsigned char>(p[k]);
    m.blanks |= static_cast<uint32_t>(c <= ' ') << k;
    m.digits |= static_cast<uint32_t>(c - '0' <= 9) << k;
  }
  return m;
#endif
}

// Up to eight digits (`len` 1 .. 8) at `p`, known to be digits.
inline uint64_t ShortNumber(const char* p, std::size_t len) {
  if constexpr (kLittleEndian) {
    uint64_t x = Load64(p);
    x <<= 8 * (8 - len);  // the digits as the low end of eight
    x &= 0x0F0F0F0F0F0F0F0Full;
    x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFull;
    x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFull;
    return (x * 10000 + (x >> 32)) & 0xFFFFFFFFull;
  } else {
    uint64_t v = 0;
    for (std::size_t k = 0; k < len; ++k) v = v * 10 + static_cast<uint64_t>(p[k] - '0');
    return v;
  }
}

// The value of `len` digits (1 .. 31) at `p`, wrapping as ParseNumberToken
// does.
inline uint64_t DigitsValue(const char* p, std::size_t len) {
  if (len <= 8) return ShortNumber(p, len);
  uint64_t v = ShortNumber(p, 8);
  for (std::size_t k = 8; k < len; ++k) v = v * 10 + static_cast<uint64_t>(p[k] - '0');
  return v;
}

// A variant line of the usual form: a first token of 1 to 31 bytes ended by
// a space, CR or LF, that fits the variant store. Stores it and sets `*lf`;
// false (nothing changed) for any other line.
inline bool FastVariant(LoadState& st, const char* p, const char* last, const char** lf) {
  uint32_t blanks = BlankMask(p);
  if ((blanks & 1) != 0 || blanks == 0) return false;
  std::size_t len = static_cast<std::size_t>(std::countr_zero(blanks));
  std::size_t room = static_cast<std::size_t>(st.variantEnd - st.variantNext);
  char stop = p[len];
  if (VariantStoreBytes(len) > room) return false;
  if (stop == '\n') {
    *lf = p + len;
  } else if (stop == ' ' || stop == '\r') {
    *lf = static_cast<const char*>(
        std::memchr(p + len, kDictLineEnd, static_cast<std::size_t>(last + 1 - (p + len))));
  } else {
    return false;
  }
  --st.v;
  AddVariant(st, p, len, room > kScanWindow);
  return true;
}

// A base word line of the usual form, within 32 bytes: word, one space,
// offset (optionally negative), one space, count, LF or CR LF; the word fits
// the store and the table has room. Stores it and sets `*lf`; false (nothing
// changed) for any other line.
inline bool FastBaseWord(LoadState& st, const char* p, const char** lf) {
  WindowMasks m = ScanWindow(p);
  uint32_t afterWord = m.blanks & (m.blanks - 1);
  uint32_t afterOffset = afterWord & (afterWord - 1);
  if ((m.blanks & 1) != 0 || afterOffset == 0) return false;
  std::size_t wordEnd = static_cast<std::size_t>(std::countr_zero(m.blanks));
  std::size_t offsetEnd = static_cast<std::size_t>(std::countr_zero(afterWord));
  std::size_t countEnd = static_cast<std::size_t>(std::countr_zero(afterOffset));
  const char* end = p + countEnd;
  if ((p[wordEnd] != ' ') | (p[offsetEnd] != ' ') |
      (*end != '\n' && !(*end == '\r' && end[1] == '\n'))) {
    return false;
  }
  bool negative = p[wordEnd + 1] == '-';
  std::size_t offsetBegin = wordEnd + 1 + negative;
  // Both numbers hold at least one digit and nothing else: every byte from
  // the offset's first digit to the count's end is a digit but the space.
  uint32_t beginBit = (m.blanks & (0u - m.blanks)) << (1 + negative);
  uint32_t spaceBit = afterWord & (0u - afterWord);
  uint32_t endBit = afterOffset & (0u - afterOffset);
  uint32_t wanted = (endBit - beginBit) & ~spaceBit;
  if ((m.digits & wanted) != wanted || spaceBit <= beginBit || endBit <= spaceBit << 1) {
    return false;
  }
  std::size_t room = static_cast<std::size_t>(st.baseEnd - st.baseNext);
  if (BaseWordStoreBytes(wordEnd) > room || st.next == st.entriesEnd) return false;
  uint64_t offset = DigitsValue(p + offsetBegin, offsetEnd - offsetBegin);
  std::size_t countLength = countEnd - offsetEnd - 1;
  uint64_t count = countLength == 1 ? static_cast<uint64_t>(p[offsetEnd + 1] - '0')
                                    : DigitsValue(p + offsetEnd + 1, countLength);
  AddBaseWord(st, p, wordEnd, room >= kScanWindow, negative ? ~offset + 1 : offset, count);
  *lf = end + (*end == '\r');
  return true;
}

// Parses the lines from `p` up to the one ending at `last` (an LF), which
// must be followed by kScanSlack readable bytes. `*next` receives where
// parsing stopped.
LineResult ParseLines(SearchEngine& engine, LoadState* state, const char* p, const char* last,
                      const char** next) {
  LoadState st = *state;
  LineResult result = LineResult::kNext;
  while (p <= last) {
    const char* lf = nullptr;
    bool done = st.v > 0 ? FastVariant(st, p, last, &lf) : FastBaseWord(st, p, &lf);
    if (!done) {
      *state = st;
      result = ProcessLine(engine, *state, p, &lf);
      st = *state;
      if (result != LineResult::kNext) break;
    }
    p = lf + 1;
  }
  *state = st;
  *next = p;
  return result;
}

// ---- Reading ----------------------------------------------------------------

// Reads up to `want` bytes, retrying after signals. Returns the bytes read
// (0 at the end of the file) or -1 on a read error.
ssize_t ReadSome(int fd, char* at, std::size_t want) {
  for (;;) {
    ssize_t got = read(fd, at, want);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Reads the file in chunks and parses every complete line; an incomplete
// last line moves to the front and the next chunk follows it. Returns 0 when
// the file was read (or loading ended early without error), 1 on failure.
int ReadLines(SearchEngine& engine, LoadState* state, int fd, char* buffer) {
  std::size_t have = 0;
  for (;;) {
    ssize_t got = ReadSome(fd, buffer + have, kChunkCapacity - have);
    if (got < 0) return 1;
    have += static_cast<std::size_t>(got);
    std::memset(buffer + have, 0, kScanSlack);
    const char* end = buffer + have;
    const char* last = static_cast<const char*>(memrchr(buffer, kDictLineEnd, have));
    const char* p = buffer;
    if (last != nullptr) {
      // Only a line that starts the chunk can be longer than the limit.
      if (have > kDictMaxLineLen && std::memchr(buffer, kDictLineEnd, kDictMaxLineLen) == nullptr) {
        return 0;
      }
      LineResult r = ParseLines(engine, state, p, last, &p);
      if (r == LineResult::kFail) return 1;
      if (r == LineResult::kStop) return 0;
    }
    std::size_t rest = static_cast<std::size_t>(end - p);
    if (rest >= kDictMaxLineLen) return 0;  // no LF can end this line in time
    if (got == 0) return 0;                 // a final line without LF is not loaded
    std::memmove(buffer, p, rest);
    have = rest;
  }
}

void FillUnloadedEntries(IndexState& ix) {
  for (int32_t i = ix.numWords; i < ix.numEntries; ++i) FillEntry(&ix.dictionary[i], "", -1, 0);
}

void* AllocateStore(int64_t size) {
  if (size < 0) return nullptr;
  return std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
}

}  // namespace

DictionarySizes SizeDictionary(const Settings& s, uint64_t fileSize) {
  DictionarySizes z;
  // A loaded base word line holds a space and its LF besides the word, a
  // variant line at least its LF: a file of n bytes has at most n / 2 base
  // words, needs at most n bytes of base word store (a word and its NUL) and
  // 2n of variant store (a length byte, the text and its NUL). Larger
  // figures could never be used, so they are cut to these, and a file that
  // lies about its size costs no more than its bytes.
  const int64_t fileBound =
      fileSize > static_cast<uint64_t>(INT32_MAX) ? int64_t{INT32_MAX} : static_cast<int64_t>(fileSize);
  if (s.NumKeywords >= 0) {
    int64_t words = int64_t{s.NumKeywords};
    if (words > fileBound / 2) words = fileBound / 2;
    z.entries = words + 1;
  }
  z.baseWordBytes = s.OutputBasewordBufferSize != 0
                        ? int64_t{s.OutputBasewordBufferSize}
                        : int64_t{s.NumKeywords} * static_cast<int64_t>(kBaseWordBytesPerWord);
  if (z.baseWordBytes > fileBound) z.baseWordBytes = fileBound;
  z.variantBytes = s.OutputVariantBufferSize != 0
                       ? int64_t{s.OutputVariantBufferSize}
                       : int64_t{s.NumVariants} * static_cast<int64_t>(kVariantBytesPerVariant);
  if (z.variantBytes > 2 * fileBound) z.variantBytes = 2 * fileBound;
  return z;
}

int LoadDictionary(SearchEngine& engine) {
  IndexState& ix = engine.index;
  const Settings& s = engine.settings;
  FreeDictionary(engine);

  // Entries 0 .. DictReservedLimit are reserved tokens: a limit past the
  // last entry describes another dictionary.
  if (s.NumKeywords >= 0 && int64_t{s.DictReservedLimit} > int64_t{s.NumKeywords}) {
    Print(engine, "%s", kInvalidSettingsText);
    return 1;
  }

  char path[kDirSize + sizeof kDictionaryFile + 1];
  std::snprintf(path, sizeof path, "%s/%s", engine.request.dataDir, kDictionaryFile);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Print(engine, "%s", kMissingIndexFilesText);
    return 1;
  }
  // The counts and store sizes of the settings are only trusted as far as
  // the file can use them (DictionarySizes).
  struct stat info;
  uint64_t fileSize = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0
                          ? static_cast<uint64_t>(info.st_size)
                          : UINT64_MAX;
  DictionarySizes sizes = SizeDictionary(s, fileSize);

  char* buffer = static_cast<char*>(std::malloc(kDictReadBufferSize + kScanSlack));
  // Every entry is written: by its base word line or as an unloaded entry.
  if (sizes.entries > 0) {
    ix.dictionary = static_cast<DictionaryEntry*>(
        std::malloc(static_cast<std::size_t>(sizes.entries) * sizeof(DictionaryEntry)));
  }
  if (buffer == nullptr || ix.dictionary == nullptr) {
    Print(engine, "Error: out of memory");
    std::free(buffer);
    close(fd);
    FreeDictionary(engine);
    return 1;
  }
  ix.numEntries = static_cast<int32_t>(sizes.entries);

  ix.baseWords = static_cast<char*>(AllocateStore(sizes.baseWordBytes));
  if (ix.baseWords == nullptr) {
    Print(engine, "Error: Could not allocate memory for storing base words.<br />");
    std::free(buffer);
    close(fd);
    FreeDictionary(engine);
    return 1;
  }
  ix.baseWordsSize = static_cast<std::size_t>(sizes.baseWordBytes);

  ix.variantStore = static_cast<uint8_t*>(AllocateStore(sizes.variantBytes));
  if (ix.variantStore == nullptr) {
    Print(engine, "Error: Out of memory for storing word variants.<br />");
    std::free(buffer);
    close(fd);
    FreeDictionary(engine);
    return 1;
  }
  ix.variantStoreSize = static_cast<std::size_t>(sizes.variantBytes);

  LoadState st;
  st.entries = ix.dictionary;
  st.next = ix.dictionary;
  st.entriesEnd = ix.dictionary + ix.numEntries;
  st.baseNext = ix.baseWords;
  st.baseEnd = ix.baseWords + ix.baseWordsSize;
  st.variantNext = ix.variantStore;
  st.variantEnd = ix.variantStore + ix.variantStoreSize;
  int result = ReadLines(engine, &st, fd, buffer);
  std::free(buffer);
  close(fd);
  ix.numWords = static_cast<int32_t>(st.next - st.entries);
  ix.baseWordsUsed = static_cast<std::size_t>(st.baseNext - ix.baseWords);
  ix.variantStoreUsed = static_cast<std::size_t>(st.variantNext - ix.variantStore);
  if (result != 0) {
    FreeDictionary(engine);
    return 1;
  }
  FillUnloadedEntries(ix);
  return 0;
}

void FreeDictionary(SearchEngine& engine) {
  CloseDictionaryLookup(engine);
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

bool DictionaryReady(const SearchEngine& engine) {
  return engine.index.dictionary != nullptr || engine.index.lookup.active;
}

DictionaryEntry DictEntry(const SearchEngine& engine, int64_t index) {
  const IndexState& ix = engine.index;
  if (index < 0 || index >= ix.numEntries) return DictionaryEntry{"", kNoWordMapOffset, 0, 0, nullptr};
  if (ix.lookup.active && index < ix.numWords) {
    const DictionaryEntry e = LookupEntry(ix, static_cast<int32_t>(index));
    // A damaged block gives way to the dictionary file.
    if (!LeaveDamagedLookup(engine)) return e;
  }
  if (ix.dictionary != nullptr) return ix.dictionary[index];
  return DictionaryEntry{"", kNoWordMapOffset, 0, 0, nullptr};
}

const char* WordText(const SearchEngine& engine, int64_t index, uint32_t variant) {
  const IndexState& ix = engine.index;
  if (!DictionaryReady(engine) || index < 0 || index >= ix.numEntries) return "";
  const DictionaryEntry entry = DictEntry(engine, index);
  const char* base = entry.word != nullptr ? entry.word : "";
  if (variant != 0 && variant <= entry.storedVariants && entry.variants != nullptr) {
    const uint8_t* end = ix.dictionary != nullptr ? ix.variantStore + ix.variantStoreUsed
                                                  : ix.lookup.variants + ix.lookup.variantsSize;
    const uint8_t* p = entry.variants;
    // Each stored variant: length + 1, the bytes, a NUL. A variant that does
    // not lie whole in the store reads as the base word.
    for (uint32_t k = 1;; ++k) {
      if (p >= end || p[0] == 0 || p[0] > end - p - 1 || p[p[0]] != '\0') return base;
      if (k == variant) return reinterpret_cast<const char*>(p + 1);
      p += 1 + p[0];
    }
  }
  return base;
}

const char* FirstWordForm(const SearchEngine& engine, int64_t index) {
  const IndexState& ix = engine.index;
  if (!DictionaryReady(engine) || index < 0 || index >= ix.numWords) return nullptr;
  const DictionaryEntry entry = DictEntry(engine, index);
  if (entry.storedVariants > 0 && entry.variants != nullptr) return WordText(engine, index, 1);
  return entry.word;
}

}  // namespace kerv
