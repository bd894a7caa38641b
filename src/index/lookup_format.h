#ifndef KERV_INDEX_LOOKUP_FORMAT_H_
#define KERV_INDEX_LOOKUP_FORMAT_H_

// kerv_lookup.kdat: the dictionary of an index as the search loads it, laid
// out so that a request reads it in place: words by number, and word
// numbers sorted by word for binary search and prefix ranges. Written by
// the indexer beside the files the search reads (index/lookup_writer.h);
// optional: without it, or when it does not belong to the dictionary and
// settings at hand, the search loads kerv_dictionary.kdat as always.
//
// It belongs to the dictionary and settings when the size and modification
// time of kerv_dictionary.kdat and the five settings that shape the loaded
// dictionary are those recorded here, and its header hashes to headerHash.
// A dictionary changed in place within LookupTimeWindowNs of the moment it
// was recorded could keep its size and time (file times advance in coarse
// steps), so a dictionary that young when recorded must also hash to the
// recorded hash; an older one is never read. All numbers little-endian.
//
// The body, the bytes from kLookupHeaderSize up to the block table, is
// guarded in blocks of kLookupBlockSize bytes (the last one shorter), each
// with its hash in the table: a request checks the blocks it reads, when it
// first reads them, and a block whose bytes do not hash to its entry makes
// the request load the dictionary file in the lookup's place, from then on
// reading as a request without the lookup file. So the cost of opening the
// file does not grow with the site.
//
// The file also vouches for kerv_pageinfo.kdat, written before it in the
// same run: when that file keeps the recorded size and modification time
// (and, young when recorded, its hash), and the settings give the recorded
// NumPages and PageInfoSize, its first PageInfoSize bytes hold NumPages
// records of the recorded size each, back to back (0: not all one size), and
// the search need not walk them.
//
// Likewise kerv_spelling.kdat, when its longest line is recorded: every line
// ends with an LF, holds no NUL and at least two fields, and the lines are
// in ascending order of their keys (the first field cut to
// kMaxSoundAlikeKeyLen bytes). A search whose line buffer holds the longest
// line reads every line whole, so it can find a key by binary search.
//
// Header (kLookupHeaderSize bytes):
//   OFFSET  WIDTH  MEANING
//   0       8      magic "KERVLKP2"
//   8       8      headerHash: LookupHash of bytes [16, kLookupHeaderSize)
//   16      8      file size
//   24      8      dictionary file size
//   32      8      dictionary file hash: LookupHash of all its bytes
//   40      4      NumKeywords (i32)               the settings the tables
//   44      4      NumVariants (i32)               were loaded with
//   48      4      OutputBasewordBufferSize (i32)
//   52      4      OutputVariantBufferSize (i32)
//   56      4      numWords: words loaded, 0 .. numEntries
//   60      4      numEntries: the entries the loader made (NumKeywords + 1,
//                  cut to what the dictionary's size can hold)
//   64      8      words offset: numWords word records
//   72      8      sorted offset: numWords word numbers (u32), sorted
//   80      8      texts offset    \  the base word texts, each ended by
//   88      8      texts size      /  a NUL; the last byte is a NUL
//   96      8      variants offset \  the variant texts as the search keeps
//   104     8      variants size   /  them (index/dictionary_format.h)
//   112     8      dictionary modification time, ns since 1970 (i64)
//   120     8      recorded at: the writer's clock, ns since 1970 (i64)
//   128     4      DictReservedLimit (i32)
//   132     4      blocks: entries of the block table
//   136     8      block table offset: `blocks` hashes (u64) of the body's
//                  blocks; the table ends the file
//   144     8      LookupHash of the block table
//   152     8      page information file size
//   160     8      page information modification time, ns since 1970 (i64)
//   168     8      page information hash: LookupHash of all its bytes
//   176     4      page record size: the size of every record (0: sizes
//                  differ, or no records)
//   180     4      NumPages (i32)                  the settings the page
//   184     4      PageInfoSize (i32)              records were read with
//   188     4      reserved, 0
//   192     8      spelling file size
//   200     8      spelling file modification time, ns since 1970 (i64)
//   208     8      spelling file hash: LookupHash of all its bytes
//   216     4      longest spelling line, its LF included; 0: the file is
//                  not vouched for (see below)
//   220     4      spelling lines
//   224     32     reserved, 0
//
// Word record (kLookupWordSize bytes), one per loaded word by number:
//   OFFSET  WIDTH  MEANING
//   0       4      text: offset of the base word in the texts
//   4       8      wordMapOffset (i64; -1: no page list)
//   12      4      variantCount announced by the dictionary
//   16      4      storedVariants: variants 1 .. storedVariants readable
//   20      4      variants: offset of the first variant in the variants
//                  (0 when storedVariants is 0)
//   24      4      variant bytes: the bytes its stored variants span
//
// Sorted word numbers: ordered by the word's text with ASCII A-Z read as
// a-z, compared bytewise, then by word number. All spellings of a word, and
// all words with a prefix, are one run.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kerv {

inline constexpr char kLookupFile[] = "kerv_lookup.kdat";
inline constexpr char kLookupMagic[8] = {'K', 'E', 'R', 'V', 'L', 'K', 'P', '2'};
inline constexpr std::size_t kLookupHeaderSize = 256;
inline constexpr std::size_t kLookupWordSize = 28;
inline constexpr std::size_t kLookupHashedFrom = 16;
inline constexpr std::size_t kLookupBlockSize = 4096;

inline constexpr std::size_t kLookupHeaderHashAt = 8;
inline constexpr std::size_t kLookupFileSizeAt = 16;
inline constexpr std::size_t kLookupDictSizeAt = 24;
inline constexpr std::size_t kLookupDictHashAt = 32;
inline constexpr std::size_t kLookupNumKeywordsAt = 40;
inline constexpr std::size_t kLookupNumVariantsAt = 44;
inline constexpr std::size_t kLookupBaseBufferAt = 48;
inline constexpr std::size_t kLookupVariantBufferAt = 52;
inline constexpr std::size_t kLookupNumWordsAt = 56;
inline constexpr std::size_t kLookupNumEntriesAt = 60;
inline constexpr std::size_t kLookupWordsAt = 64;
inline constexpr std::size_t kLookupSortedAt = 72;
inline constexpr std::size_t kLookupTextsAt = 80;
inline constexpr std::size_t kLookupTextsSizeAt = 88;
inline constexpr std::size_t kLookupVariantsAt = 96;
inline constexpr std::size_t kLookupVariantsSizeAt = 104;
inline constexpr std::size_t kLookupDictTimeAt = 112;
inline constexpr std::size_t kLookupRecordedAt = 120;
inline constexpr std::size_t kLookupReservedLimitAt = 128;
inline constexpr std::size_t kLookupBlocksAt = 132;
inline constexpr std::size_t kLookupBlockTableAt = 136;
inline constexpr std::size_t kLookupBlockTableHashAt = 144;
inline constexpr std::size_t kLookupPageInfoSizeAt = 152;
inline constexpr std::size_t kLookupPageInfoTimeAt = 160;
inline constexpr std::size_t kLookupPageInfoHashAt = 168;
inline constexpr std::size_t kLookupRecordSizeAt = 176;
inline constexpr std::size_t kLookupNumPagesAt = 180;
inline constexpr std::size_t kLookupPageInfoBytesAt = 184;
inline constexpr std::size_t kLookupSpellingSizeAt = 192;
inline constexpr std::size_t kLookupSpellingTimeAt = 200;
inline constexpr std::size_t kLookupSpellingHashAt = 208;
inline constexpr std::size_t kLookupSpellingLongestAt = 216;
inline constexpr std::size_t kLookupSpellingLinesAt = 220;

// Well beyond the steps in which file times advance: a clock tick on file
// systems with fine times, a second (or two) on those that keep whole
// seconds, which shows as a time without nanoseconds.
inline int64_t LookupTimeWindowNs(int64_t fileTimeNs) {
  return fileTimeNs % 1'000'000'000 == 0 ? 2'500'000'000 : 200'000'000;
}

inline constexpr std::size_t kLookupWordTextAt = 0;
inline constexpr std::size_t kLookupWordMapOffsetAt = 4;
inline constexpr std::size_t kLookupVariantCountAt = 12;
inline constexpr std::size_t kLookupStoredVariantsAt = 16;
inline constexpr std::size_t kLookupVariantsOffsetAt = 20;
inline constexpr std::size_t kLookupVariantBytesAt = 24;

inline unsigned char LookupFold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Order of two NUL-terminated texts in the sorted word numbers, without the
// word numbers: negative, 0 or positive.
inline int LookupCompare(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    unsigned char cx = LookupFold(*x);
    unsigned char cy = LookupFold(*y);
    if (cx != cy || cx == 0) return static_cast<int>(cx) - static_cast<int>(cy);
  }
}

// The 64-bit hash that ties the lookup file to its dictionary and guards
// its own bytes: four interleaved multiply-rotate lanes, so that hashing a
// dictionary costs a small part of parsing it. Every single changed byte
// changes the hash; it is no defence against deliberate forgery, which
// needs write access to the index anyway.
inline uint64_t LookupHash(const uint8_t* p, std::size_t n) {
  constexpr uint64_t k1 = 0x9E3779B97F4A7C15ull;
  constexpr uint64_t k2 = 0xC2B2AE3D27D4EB4Full;
  uint64_t h[4] = {k1, k2, k1 ^ n, k2 ^ (n * k1)};
  std::size_t i = 0;
  for (; n - i >= 32; i += 32) {
    for (int j = 0; j < 4; ++j) {
      uint64_t v;
      std::memcpy(&v, p + i + 8 * j, sizeof v);
      if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
      h[j] = std::rotl((h[j] ^ v) * k1, 29);
    }
  }
  // The last 0 to 31 bytes, a word (the final one zero-padded) at a time.
  for (int j = 0; i < n; ++j, i += 8) {
    uint64_t v = 0;
    for (std::size_t k = 0; k < 8 && i + k < n; ++k) v |= static_cast<uint64_t>(p[i + k]) << (8 * k);
    h[j] = std::rotl((h[j] ^ v) * k1, 29);
  }
  uint64_t x = h[0] ^ std::rotl(h[1], 17) ^ std::rotl(h[2], 34) ^ std::rotl(h[3], 51);
  x ^= x >> 33;
  x *= k2;
  x ^= x >> 29;
  x *= k1;
  x ^= x >> 32;
  return x;
}

}  // namespace kerv

#endif  // KERV_INDEX_LOOKUP_FORMAT_H_
