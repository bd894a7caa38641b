#ifndef KERV_INDEX_INDEX_STATE_H_
#define KERV_INDEX_INDEX_STATE_H_

// Per-request state of the index store, held in the SearchEngine: the open
// index files, the page information buffer with its per-page tables, the
// dictionary with its stores, and the page text token buffer. Everything is
// released by CloseIndexFiles (index/index_files.h).

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "field_limits.h"

namespace kerv {

// One dictionary word, by word number. `word` points into the base word
// store; `variants` at the entry's first variant in the variant store.
struct DictionaryEntry {
  const char* word = nullptr;
  int64_t wordMapOffset = 0;
  uint32_t variantCount = 0;     // variants the file announced
  uint32_t storedVariants = 0;   // variants 1 .. storedVariants can be read
  const uint8_t* variants = nullptr;
};

// A page list read from the word map: `count` records of 10 bytes, owned by
// the caller of ReadPageList until FreePageList.
struct PageList {
  uint32_t count = 0;
  uint8_t* entries = nullptr;
};

struct IndexState {
  // Open files.
  std::FILE* pageData = nullptr;  // until the result blocks are written
  std::FILE* pageText = nullptr;  // when DisplayContext or AllowExactPhrase is 1
  std::FILE* wordMap = nullptr;   // until the last query term is looked up
  uint64_t wordMapSize = 0;       // bytes of the word map file

  // Page information: the file's first PageInfoSize bytes and a pointer per
  // page into them. Each record lies wholly inside the buffer. A record's
  // categoryBits and storedMetaValues stand at fixed distances from its
  // start (categoryBitsAt, metaValuesAt), so they need no tables of their own.
  uint8_t* pageInfo = nullptr;
  std::size_t pageInfoSize = 0;
  const uint8_t** pageRecords = nullptr;
  int32_t numPageRecords = 0;
  std::size_t categoryBitsAt = 0;  // 0: no category bits (UseCats is not 1)
  std::size_t metaValuesAt = 0;    // 0: no meta values (UseMetaFields is not 1)

  // Dictionary: NumKeywords + 1 entries; `numWords` of them loaded, the rest
  // hold the empty word without a page list.
  DictionaryEntry* dictionary = nullptr;
  int32_t numEntries = 0;
  int32_t numWords = 0;
  char* baseWords = nullptr;
  std::size_t baseWordsSize = 0;
  std::size_t baseWordsUsed = 0;
  uint8_t* variantStore = nullptr;
  std::size_t variantStoreSize = 0;
  std::size_t variantStoreUsed = 0;

  // Page text token buffer: the first kTokenBufferUsed bytes are filled.
  bool tokenBufferReady = false;
  uint8_t tokenBuffer[kTokenBufferSize] = {};
  std::size_t tokenRead = 0;
  std::size_t tokenFill = 0;
  bool pageTextEof = false;
};

}  // namespace kerv

#endif  // KERV_INDEX_INDEX_STATE_H_
