#include "search/phrase_check.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>

#include "index/index_files.h"
#include "index/page_text.h"
#include "index/word_map.h"
#include "search/search_time.h"

namespace kerv {

void IndexPhraseLists(SearchEngine& engine) {
  PhraseLists& ph = engine.search.phrase;
  ph.firstEntry.assign(ph.lists.size(), {});
  for (std::size_t k = 1; k < ph.lists.size(); ++k) {
    const PageList& list = ph.lists[k];
    auto& index = ph.firstEntry[k];
    index.reserve(list.count);
    for (uint32_t e = 0; e < list.count; ++e) {
      index.emplace_back(PageListEntry(list, e).pageIndex, e);
    }
    // Sorted by page, then entry number: the first pair of a page is the
    // page's first entry in the list.
    std::sort(index.begin(), index.end());
  }
}

void ReleasePhraseLists(SearchEngine& engine) {
  PhraseLists& ph = engine.search.phrase;
  for (PageList& list : ph.lists) FreePageList(&list);
  ph.lists.clear();
  ph.firstEntry.clear();
  ph.wordCount = 0;
  ph.compound = false;
  ph.joiners.clear();
  ph.before.clear();
  ph.after.clear();
  FreePageList(&ph.joined);
  ph.joinedEntry.clear();
  ph.weighted = false;
}

bool PrecheckPhrase(const SearchEngine& engine, const WordMapEntry& entry, uint64_t* maxPos,
                    int32_t* maxIdx, uint32_t* weight) {
  const PhraseLists& ph = engine.search.phrase;
  uint8_t f0 = entry.flags;
  *maxPos = entry.position;
  *maxIdx = 0;
  for (std::size_t k = 1; k < ph.lists.size(); ++k) {
    const PageList& list = ph.lists[k];
    // A common word has no list to check against; the page text must still
    // hold it in place.
    if (list.count == 0) continue;
    const auto& index = ph.firstEntry[k];
    auto it = std::lower_bound(index.begin(), index.end(),
                               std::pair<uint32_t, uint32_t>(entry.pageIndex, 0));
    if (it == index.end() || it->first != entry.pageIndex) return false;
    WordMapEntry other = PageListEntry(list, it->second);
    uint8_t fk = other.flags;
    // The words must share a location, or word k must sit in the location
    // right after one of word 0's.
    if ((f0 & fk) == 0 && (f0 & static_cast<uint8_t>(fk << 1)) == 0) return false;
    if (other.position > *maxPos) {
      *maxPos = other.position;
      *maxIdx = static_cast<int32_t>(k);
    }
    *weight += other.weight;
  }
  return true;
}

namespace {

// The page text as the phrase scan reads it: the token at `at` when a whole
// token lies inside the file, else the end (word id 0), as the token reader
// reads the end of the file.
struct TextScan {
  const uint8_t* data;
  uint64_t size;
  uint64_t width;

  uint32_t IdAt(uint64_t at) const {
    if (at > size || size - at < width) return kEndOfPageToken;
    return static_cast<uint32_t>(LoadLittleEndian(data + at, static_cast<std::size_t>(width - 1)));
  }

  // The position of the first token from `at` on whose word id is `word`
  // or the end-of-page break, or where the file has no whole token left.
  uint64_t SkipTo(uint64_t at, uint32_t word) const {
#if defined(__SSE2__)
    if (width == 4) {
      // Four tokens at a time: the three id bytes of each compared at once.
      const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
      const __m128i wanted = _mm_set1_epi32(static_cast<int>(word));
      const __m128i zero = _mm_setzero_si128();
      while (at <= size && size - at >= 16) {
        __m128i v = _mm_and_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), mask);
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi32(v, wanted), _mm_cmpeq_epi32(v, zero));
        int bits = _mm_movemask_epi8(hit);
        if (bits != 0) return at + static_cast<uint64_t>(std::countr_zero(static_cast<unsigned>(bits)));
        at += 16;
      }
    }
#endif
    for (;;) {
      uint32_t id = IdAt(at);
      if (id == word || id == kEndOfPageToken) return at;
      at += width;
    }
  }
};

}  // namespace

PhraseFound VerifyPhrase(SearchEngine& engine, int32_t term, uint64_t pos, uint64_t maxPos,
                         int32_t maxIdx, uint32_t weight, uint64_t* phraseStart) {
  const Settings& s = engine.settings;
  const PhraseLists& ph = engine.search.phrase;
  const int32_t* ids = engine.query.qt.phraseWordIds[term];
  int32_t n = ph.wordCount;
  if (!engine.index.pageText.mapped || ids == nullptr || n <= 0) return PhraseFound::kNo;

  // Start a few tokens before the furthest word, but never before word 0's
  // own occurrence.
  uint64_t back = static_cast<uint64_t>(maxIdx + 3) * static_cast<uint64_t>(s.DictIDLen);
  uint64_t start = maxPos < back ? pos : maxPos - back;
  if (start < pos) start = pos;
  if (SeekTextTokens(engine, start) != 0) return PhraseFound::kFailed;
  if (!IsValidDictIdLen(s.DictIDLen)) return PhraseFound::kNo;
  // The tokens are read straight from the mapping; the token reader stays
  // where the seek left it.
  const TextScan text{engine.index.pageText.data, engine.index.pageText.size,
                      static_cast<uint64_t>(s.DictIDLen)};

  const uint32_t numKeywords = s.NumKeywords > 0 ? static_cast<uint32_t>(s.NumKeywords) : 0;
  const uint32_t reservedLimit = s.DictReservedLimit > 0 ? static_cast<uint32_t>(s.DictReservedLimit) : 0;
  const uint32_t word0 = static_cast<uint32_t>(ids[0]);
  // Looking for a first word, every other token ends the pass or is passed
  // over, and the next pass goes on behind it: a scan can step straight to
  // the next first word or end-of-page break. Only for a first word that is
  // neither a break nor reserved nor out of range, which the scan treats
  // otherwise.
  const bool skipToFirst =
      word0 > kBlockBreakToken && word0 > reservedLimit && word0 < numKeywords;
  uint64_t at = start;  // position of the next token
  uint32_t firstSeen = 0;
  uint64_t candidate = 0;
  // A damaged page text may lack the end-of-page breaks, and then one check
  // reads to the end of the file: the time limit also bounds that walk.
  uint64_t tokensRead = 0;
  for (;;) {
    // One pass: follow the phrase from a first word as far as it goes.
    int32_t k = 0;
    uint32_t id = 0;
    if (skipToFirst) {
      // The tokens stepped over count towards the next reading of the clock.
      const uint64_t from = at;
      at = text.SkipTo(at, word0);
      const uint64_t skipped = (at - from) / text.width;
      if ((tokensRead & (kStepsPerClockRead - 1)) + skipped >= kStepsPerClockRead &&
          SearchTimeExceeded(engine)) {
        engine.search.searchCutShort = true;
        return PhraseFound::kNo;
      }
      tokensRead += skipped;
    }
    for (;;) {
      if (SearchTimeExceededAt(engine, tokensRead++)) {
        engine.search.searchCutShort = true;
        return PhraseFound::kNo;
      }
      uint64_t tokenAt = at;
      id = text.IdAt(at);
      if (id != kEndOfPageToken || (at <= text.size && text.size - at >= text.width)) {
        at += text.width;
      }
      if (id == kEndOfPageToken || id == kBlockBreakToken || id >= numKeywords) break;
      // Punctuation between the words does not break a phrase.
      if (id <= reservedLimit) continue;
      if (id == static_cast<uint32_t>(ids[k])) {
        if (k == 0) {
          ++firstSeen;
          candidate = tokenAt;
        }
        if (++k == n) {
          *phraseStart = candidate;
          return PhraseFound::kYes;
        }
        continue;
      }
      if (k == 0) break;
      if (id == word0) {
        ++firstSeen;
        candidate = tokenAt;
        k = 1;
        if (k == n) {
          *phraseStart = candidate;
          return PhraseFound::kYes;
        }
        continue;
      }
      break;
    }
    // The end of the page (or of the file, which reads as it) ends the
    // search; otherwise the next pass starts after the token that ended
    // this one, until more first words were seen than the entry has
    // occurrences. An index whose weights are not occurrence counts asks
    // for every occurrence up to the page's end.
    if (id == kEndOfPageToken) return PhraseFound::kNo;
    if (s.PhraseAllOccurrences == 0 && firstSeen > weight) return PhraseFound::kNo;
  }
}

}  // namespace kerv
