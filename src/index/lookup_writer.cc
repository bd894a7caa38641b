/*
 * Turns a loaded dictionary into one flat, hashed image and puts it in the index directory.
 * WriteLookupFile removes the earlier file, has BuildLookupBytes make the bytes, and renames a
 * finished partial file into place. BuildLookupBytes starts from a zeroed header, appends the
 * sections behind it and patches their offsets into the header as it goes. The block hashes need
 * complete sections, and the header hash needs the page information and spelling fields to be in
 * place, so these steps cannot change order.
 */
#include "index/lookup_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "config/settings_reader.h"
#include "engine.h"
#include "index/byte_cursor.h"
#include "index/dictionary.h"
#include "index/file_map.h"
#include "index/lookup_format.h"
#include "index/page_info_format.h"

namespace kerv {
namespace {

// An engine over `dir` whose printed output is kept in memory.
struct QuietEngine {
  std::unique_ptr<SearchEngine> engine = std::make_unique<SearchEngine>();
  // open_memstream allocates this buffer, but the pointer and `length` are current only after a
  // flush or close of the stream.
  char* printed = nullptr;
  std::size_t length = 0;

  explicit QuietEngine(const std::string& dir) {
    std::snprintf(engine->request.dataDir, sizeof engine->request.dataDir, "%s", dir.c_str());
    engine->output.out = open_memstream(&printed, &length);
  }
  // The stream is closed before the buffer is freed, because fclose may still write to it and
  // update `printed`.
  ~QuietEngine() {
    FreeDictionary(*engine);
    FreeSettings(engine->settingsStore);
    if (engine->output.out != nullptr) std::fclose(engine->output.out);
    std::free(printed);
  }
  // The stream holds the addresses of `printed` and `length`, so a copy would leave it writing
  // into the first object.
  QuietEngine(const QuietEngine&) = delete;
  QuietEngine& operator=(const QuietEngine&) = delete;

  // Flushes first, since text still buffered does not show in `length`. Without a stream nothing
  // can be known about the output, so that counts as not silent.
  bool SilentSoFar() {
    if (engine->output.out == nullptr) return false;
    std::fflush(engine->output.out);
    return length == 0;
  }
};

// Overwrites bytes that must already be there: unlike AppendLittleEndian it does not grow the
// string.
void Put(std::string* out, std::size_t at, uint64_t value, std::size_t width) {
  StoreLittleEndian(reinterpret_cast<uint8_t*>(out->data()) + at, value, width);
}

int64_t TimeNs(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int64_t FileTimeNs(const struct stat& st) { return TimeNs(st.st_mtim); }

// A size of 13 gets 3 zero bytes; the outer remainder turns the 8 of an already aligned size, such
// as 16, into 0.
void PadTo8(std::string* out) { out->append((8 - out->size() % 8) % 8, '\0'); }

uint64_t RecordSizeAt(const uint8_t* p) { return LoadLittleEndian(p + kPageRecordSizeAt, 2); }

// The one size of the `pages` records back to back in the first `bytes`
// bytes of `data`, or 0 when their sizes differ or they do not fit.
uint32_t OneRecordSize(const uint8_t* data, std::size_t size, int32_t pages, int32_t bytes) {
  // The last condition makes sure that the size field of the first record lies inside the data
  // before it is read.
  if (pages <= 0 || bytes < 0 || static_cast<std::size_t>(bytes) > size ||
      static_cast<std::size_t>(bytes) < kPageRecordSizeAt + 2) {
    return 0;
  }
  const uint64_t stride = RecordSizeAt(data);
  const uint64_t count = static_cast<uint64_t>(pages);
  // The lower bound also keeps a zero stride out of the division. Dividing, rather than
  // multiplying count by stride, cannot overflow: 1000 bytes at stride 300 hold 3 records, so 4
  // pages give 0.
  if (stride < kPageRecordSizeAt + 2 || count > static_cast<uint64_t>(bytes) / stride) return 0;
  for (uint64_t p = 1; p < count; ++p) {
    if (RecordSizeAt(data + p * stride) != stride) return 0;
  }
  return static_cast<uint32_t>(stride);
}

// What the header records of kerv_pageinfo.kdat: its size, time and hash,
// and the size all its records share. A missing file is recorded as one
// that no later file matches (size and time 0, no record size).
void RecordPageInfo(const std::string& dir, const Settings& s, std::string* out) {
  std::string path = dir + "/" + kPageInfoFile;
  struct stat st;
  FileMap map;
  if (stat(path.c_str(), &st) != 0 || !MapFile(path.c_str(), MapAccess::kWhole, &map)) return;
  // stat and MapFile look the path up separately. When their sizes differ, the file changed in
  // between and the header fields stay zero, as for a missing file.
  if (map.size == static_cast<std::size_t>(st.st_size)) {
    Put(out, kLookupPageInfoSizeAt, map.size, 8);
    Put(out, kLookupPageInfoTimeAt, static_cast<uint64_t>(FileTimeNs(st)), 8);
    Put(out, kLookupPageInfoHashAt, LookupHash(map.data, map.size), 8);
    Put(out, kLookupRecordSizeAt, OneRecordSize(map.data, map.size, s.NumPages, s.PageInfoSize), 4);
    Put(out, kLookupNumPagesAt, static_cast<uint32_t>(s.NumPages), 4);
    Put(out, kLookupPageInfoBytesAt, static_cast<uint32_t>(s.PageInfoSize), 4);
  }
  UnmapFile(&map);
}

bool IsFieldSeparator(uint8_t c) { return c == ' ' || c == '\r' || c == '\n'; }

// The longest line of a spelling file whose lines a search may find by
// binary search (index/lookup_format.h), and their count; false for any
// other file.
bool SpellingLines(const uint8_t* data, std::size_t size, uint32_t* longest, uint32_t* lines) {
  *longest = 0;
  *lines = 0;
  // With a final LF guaranteed, the memchr below finds an end for each line. An empty file passes
  // with both counts 0.
  if (size > 0 && data[size - 1] != '\n') return false;
  std::string previous;
  std::size_t start = 0;
  while (start < size) {
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data + start, '\n', size - start));
    std::size_t stop = static_cast<std::size_t>(end - data);  // the last byte is an LF
    // The keys are compared with strcmp, which would stop at a NUL inside the line.
    if (std::memchr(data + start, '\0', stop - start) != nullptr) return false;
    int fields = 0;
    std::string key;
    for (std::size_t i = start; i < stop;) {
      while (i < stop && IsFieldSeparator(data[i])) ++i;
      if (i == stop) break;
      std::size_t from = i;
      while (i < stop && !IsFieldSeparator(data[i])) ++i;
      // Only the first field becomes the key, cut to kMaxSoundAlikeKeyLen, so the order check
      // below sees no more than that prefix. Later fields are just counted.
      if (fields++ == 0) {
        key.assign(reinterpret_cast<const char*>(data + from),
                   std::min<std::size_t>(i - from, kMaxSoundAlikeKeyLen));
      }
    }
    // A blank line or one with a lone key rejects the whole file. Equal neighbours are allowed:
    // keys ab, ab, b pass, while b, ab fails.
    if (fields < 2 || (*lines > 0 && std::strcmp(previous.c_str(), key.c_str()) > 0)) return false;
    // Both results are 32 bits wide; the length includes the LF.
    if (stop + 1 - start > UINT32_MAX || *lines == UINT32_MAX) return false;
    *longest = std::max(*longest, static_cast<uint32_t>(stop + 1 - start));
    ++*lines;
    previous = key;
    start = stop + 1;
  }
  return true;
}

void RecordSpelling(const std::string& dir, std::string* out) {
  std::string path = dir + "/" + kSpellingFile;
  struct stat st;
  FileMap map;
  if (stat(path.c_str(), &st) != 0 || !MapFile(path.c_str(), MapAccess::kWhole, &map)) return;
  uint32_t longest = 0;
  uint32_t lines = 0;
  if (map.size == static_cast<std::size_t>(st.st_size) && map.size > 0 &&
      SpellingLines(map.data, map.size, &longest, &lines)) {
    Put(out, kLookupSpellingSizeAt, map.size, 8);
    Put(out, kLookupSpellingTimeAt, static_cast<uint64_t>(FileTimeNs(st)), 8);
    Put(out, kLookupSpellingHashAt, LookupHash(map.data, map.size), 8);
    Put(out, kLookupSpellingLongestAt, longest, 4);
    Put(out, kLookupSpellingLinesAt, lines, 4);
  }
  UnmapFile(&map);
}

// The bytes the stored variants of an entry span in the variant store,
// as the reader walks them (index/dictionary.cc).
uint32_t VariantBytes(const uint8_t* first, const uint8_t* end, uint32_t stored) {
  // Each variant is a length byte followed by that many bytes, the last of them NUL. The bytes 3
  // 'a' 'b' 0 2 'c' 0 are two variants spanning 4 + 3 = 7. A zero length, one running past `end`
  // or a missing NUL stops the walk, and the span up to there is returned.
  const uint8_t* p = first;
  for (uint32_t k = 0; k < stored; ++k) {
    if (p >= end || p[0] == 0 || p[0] > end - p - 1 || p[p[0]] != '\0') break;
    p += 1 + p[0];
  }
  return static_cast<uint32_t>(p - first);
}

}  // namespace

namespace {

// Sleeps until the dictionary and page information of `dir` are older than
// LookupTimeWindowNs of their times.
void WaitUntilSettled(const std::string& dir) {
  int64_t wait = 0;
  // The spelling file is waited for too. One sleep, as long as the longest wait needed, serves all
  // three; missing files are skipped.
  for (const char* name : {kDictionaryFile, kPageInfoFile, kSpellingFile}) {
    struct stat st;
    struct timespec now;
    if (stat((dir + "/" + name).c_str(), &st) != 0) continue;
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t age = TimeNs(now) - FileTimeNs(st);
    int64_t window = LookupTimeWindowNs(FileTimeNs(st));
    // A time in the future would be as young when it comes: not waited for.
    if (age >= 0 && age <= window && window - age + 1'000'000 > wait) wait = window - age + 1'000'000;
  }
  if (wait <= 0) return;
  struct timespec pause = {static_cast<time_t>(wait / 1'000'000'000),
                           static_cast<long>(wait % 1'000'000'000)};
  // On a signal nanosleep stores the time left in `pause`, so the next round sleeps only the
  // remainder.
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

bool BuildLookupBytes(const std::string& dir, std::string* bytes) {
  // Cleared up front and filled only at the very end, so each failing return leaves it empty.
  bytes->clear();
  QuietEngine q(dir);
  SearchEngine& e = *q.engine;
  std::string settingsPath = dir + "/" + kSettingsFile;
  if (ReadSettingsFile(e.settingsStore, settingsPath.c_str()) != kSettingsLoaded) return false;
  FileMap dictionary;
  std::string dictionaryPath = dir + "/" + kDictionaryFile;
  struct stat st;
  // The time is taken before the contents. The other way round, a rewrite in between would pair
  // the new file's time with the old contents' hash.
  if (stat(dictionaryPath.c_str(), &st) != 0) return false;
  if (!MapFile(dictionaryPath.c_str(), MapAccess::kWhole, &dictionary)) return false;
  uint64_t dictionarySize = dictionary.size;
  uint64_t dictionaryHash = LookupHash(dictionary.data, dictionary.size);
  UnmapFile(&dictionary);
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  if (LoadDictionary(e) != 0 || !q.SilentSoFar()) return false;
  const IndexState& ix = e.index;
  const uint32_t words = static_cast<uint32_t>(ix.numWords);

  // Texts and their offsets; the variant store is copied as it is.
  std::string texts;
  std::vector<uint32_t> textAt(words);
  for (uint32_t d = 0; d < words; ++d) {
    // Checked before each offset is narrowed to 32 bits. The words "go" and "gone" get offsets 0
    // and 3, as each text keeps its NUL.
    if (texts.size() > UINT32_MAX) return false;
    textAt[d] = static_cast<uint32_t>(texts.size());
    texts.append(ix.dictionary[d].word);
    texts.push_back('\0');
  }
  if (texts.empty()) texts.push_back('\0');
  // Entries store their place in the variant store as a 4-byte offset.
  if (ix.variantStoreUsed > UINT32_MAX) return false;

  std::vector<uint32_t> sorted(words);
  for (uint32_t d = 0; d < words; ++d) sorted[d] = d;
  // Sorts entry numbers, not entries, so the word table keeps dictionary order. Being stable, it
  // leaves entries 3 and 7 in that order when their words compare equal.
  std::stable_sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
    return LookupCompare(ix.dictionary[a].word, ix.dictionary[b].word) < 0;
  });

  std::string out(kLookupHeaderSize, '\0');
  std::memcpy(out.data(), kLookupMagic, sizeof kLookupMagic);
  Put(&out, kLookupDictSizeAt, dictionarySize, 8);
  Put(&out, kLookupDictHashAt, dictionaryHash, 8);
  Put(&out, kLookupNumKeywordsAt, static_cast<uint32_t>(e.settings.NumKeywords), 4);
  Put(&out, kLookupNumVariantsAt, static_cast<uint32_t>(e.settings.NumVariants), 4);
  Put(&out, kLookupBaseBufferAt, static_cast<uint32_t>(e.settings.OutputBasewordBufferSize), 4);
  Put(&out, kLookupVariantBufferAt, static_cast<uint32_t>(e.settings.OutputVariantBufferSize),
      4);
  Put(&out, kLookupNumWordsAt, words, 4);
  Put(&out, kLookupNumEntriesAt, static_cast<uint32_t>(ix.numEntries), 4);
  Put(&out, kLookupReservedLimitAt, static_cast<uint32_t>(e.settings.DictReservedLimit), 4);
  Put(&out, kLookupDictTimeAt, static_cast<uint64_t>(FileTimeNs(st)), 8);
  Put(&out, kLookupRecordedAt, static_cast<uint64_t>(TimeNs(now)), 8);

  // Section offsets count from the start of the file, header included, and are noted just before
  // the section is appended. Each word record takes 28 bytes, so record 3 starts 84 bytes into the
  // table.
  Put(&out, kLookupWordsAt, out.size(), 8);
  for (uint32_t d = 0; d < words; ++d) {
    const DictionaryEntry& entry = ix.dictionary[d];
    AppendLittleEndian(&out, textAt[d], 4);
    AppendLittleEndian(&out, static_cast<uint64_t>(entry.wordMapOffset), 8);
    AppendLittleEndian(&out, entry.variantCount, 4);
    // An entry without a variant pointer gets 0 for stored count, offset and span, whatever its
    // own stored count says.
    uint32_t stored = entry.variants != nullptr ? entry.storedVariants : 0;
    AppendLittleEndian(&out, stored, 4);
    // A pointer means nothing outside this process, so the distance from the start of the store is
    // written.
    AppendLittleEndian(&out, stored > 0 ? static_cast<uint64_t>(entry.variants - ix.variantStore) : 0,
                       4);
    AppendLittleEndian(&out,
                       stored > 0 ? VariantBytes(entry.variants,
                                                 ix.variantStore + ix.variantStoreUsed, stored)
                                  : 0,
                       4);
  }
  PadTo8(&out);
  Put(&out, kLookupSortedAt, out.size(), 8);
  for (uint32_t d : sorted) AppendLittleEndian(&out, d, 4);
  PadTo8(&out);
  Put(&out, kLookupTextsAt, out.size(), 8);
  // This size leaves out the padding that follows the section; the variant size does the same.
  Put(&out, kLookupTextsSizeAt, texts.size(), 8);
  out.append(texts);
  PadTo8(&out);
  Put(&out, kLookupVariantsAt, out.size(), 8);
  Put(&out, kLookupVariantsSizeAt, ix.variantStoreUsed, 8);
  out.append(reinterpret_cast<const char*>(ix.variantStore), ix.variantStoreUsed);
  PadTo8(&out);

  // The body's blocks and their hashes.
  const std::size_t tableAt = out.size();
  const std::size_t body = tableAt - kLookupHeaderSize;
  // Rounds up so that a short tail gets its own hash: were the block size 4, a body of 10 bytes
  // would give blocks of 4, 4 and 2.
  const std::size_t blocks = (body + kLookupBlockSize - 1) / kLookupBlockSize;
  if (blocks > UINT32_MAX) return false;
  std::string table;
  for (std::size_t b = 0; b < blocks; ++b) {
    std::size_t at = kLookupHeaderSize + b * kLookupBlockSize;
    std::size_t n = tableAt - at < kLookupBlockSize ? tableAt - at : kLookupBlockSize;
    AppendLittleEndian(&table, LookupHash(reinterpret_cast<const uint8_t*>(out.data()) + at, n), 8);
  }
  // Appended only after the loop, so the table is not part of the blocks it describes. Its own
  // hash goes into the header.
  out.append(table);
  Put(&out, kLookupBlocksAt, blocks, 4);
  Put(&out, kLookupBlockTableAt, tableAt, 8);
  Put(&out, kLookupBlockTableHashAt,
      LookupHash(reinterpret_cast<const uint8_t*>(table.data()), table.size()), 8);
  // These two only patch the header and add nothing to the end, but they must run before the
  // header is hashed.
  RecordPageInfo(dir, e.settings, &out);
  RecordSpelling(dir, &out);

  Put(&out, kLookupFileSizeAt, out.size(), 8);
  // Must stay the last write: a later Put into the hashed range would leave the header not
  // matching its hash.
  Put(&out, kLookupHeaderHashAt,
      LookupHash(reinterpret_cast<const uint8_t*>(out.data()) + kLookupHashedFrom,
                 kLookupHeaderSize - kLookupHashedFrom),
      8);
  *bytes = std::move(out);
  return true;
}

bool WriteLookupFile(const std::string& dir, std::string* error, LookupTiming timing) {
  // An empty name would otherwise make the path start at the root directory.
  std::string base = dir.empty() ? std::string(".") : dir;
  if (timing == LookupTiming::kSettled) WaitUntilSettled(base);
  std::string path = base + "/" + kLookupFile;
  // An earlier lookup file must not outlive the dictionary it was made for.
  if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::string bytes;
  if (!BuildLookupBytes(base, &bytes)) return true;
  // Written whole under another name first, so a search never maps half of
  // it.
  std::string partial = path + ".part";
  std::FILE* f = std::fopen(partial.c_str(), "wb");
  if (f == nullptr) {
    *error = partial + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs even after a short write. Its result counts, as buffered
  // bytes may fail only when flushed here.
  ok = std::fclose(f) == 0 && ok;
  // Both names are in the same directory, so the rename replaces the name in one step.
  if (!ok || std::rename(partial.c_str(), path.c_str()) != 0) {
    *error = path + ": write failed";
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

}  // namespace kerv
