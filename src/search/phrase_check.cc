#include "search/phrase_check.h"

#include <algorithm>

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

  const uint32_t numKeywords = s.NumKeywords > 0 ? static_cast<uint32_t>(s.NumKeywords) : 0;
  const uint32_t reservedLimit = s.DictReservedLimit > 0 ? static_cast<uint32_t>(s.DictReservedLimit) : 0;
  const uint32_t word0 = static_cast<uint32_t>(ids[0]);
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
    for (;;) {
      if (SearchTimeExceededAt(engine, tokensRead++)) {
        engine.search.searchCutShort = true;
        return PhraseFound::kNo;
      }
      uint32_t variant = 0;
      uint64_t tokenAt = at;
      int used = ReadTextToken(engine, &id, &variant);
      at += static_cast<uint64_t>(used > 0 ? used : 0);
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
