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
#include "index/file_map.h"

namespace kerv {

struct SearchEngine;

// One dictionary word, by word number. `word` points into the base word
// store; `variants` at the entry's first variant in the variant store.
struct DictionaryEntry {
  const char* word = nullptr;
  int64_t wordMapOffset = 0;
  uint32_t variantCount = 0;     // variants the file announced
  uint32_t storedVariants = 0;   // variants 1 .. storedVariants can be read
  const uint8_t* variants = nullptr;
};

// A page list of the word map: `count` records of 10 bytes, borrowed from
// the word map's mapping (valid until CloseWordMap). FreePageList forgets it.
struct PageList {
  uint32_t count = 0;
  const uint8_t* entries = nullptr;
};

// The dictionary served from kerv_lookup.kdat (index/dictionary_lookup.h)
// instead of being loaded: the spans below lie in `map` and have been
// checked against it. The body's blocks are checked against their hashes
// when first read: blockState[b] is 0 (not yet), 1 (sound) or 2 (damaged).
// A read that meets a damaged block sets `sawDamage`; the reader then loads
// the dictionary file in the lookup's place (index/dictionary_lookup.h),
// through `owner`, the engine that opened it.
struct DictionaryLookup {
  FileMap map;
  bool active = false;
  mutable bool sawDamage = false;
  bool fallBackFailed = false;  // the dictionary file did not load quietly
  SearchEngine* owner = nullptr;
  const uint8_t* words = nullptr;   // numWords records of kLookupWordSize
  const uint8_t* sorted = nullptr;  // numWords word numbers of 4 bytes
  const char* texts = nullptr;      // ends with a NUL
  std::size_t textsSize = 0;
  const uint8_t* variants = nullptr;
  std::size_t variantsSize = 0;
  std::size_t bodyEnd = 0;  // where the block table starts
  const uint8_t* blockHashes = nullptr;
  uint8_t* blockState = nullptr;
  std::size_t blocks = 0;
};

struct IndexState {
  // Open files. The page text and the word map are read-only mappings.
  std::FILE* pageData = nullptr;  // until the result blocks are written
  FileMap pageText;               // when DisplayContext or AllowExactPhrase is 1
  FileMap wordMap;                // until the last query term is looked up

  // Page information: the file's first PageInfoSize bytes (in its mapping,
  // `pageInfoMap`) and a pointer per page into them. Each record lies wholly inside the buffer. A record's
  // categoryBits and storedMetaValues stand at fixed distances from its
  // start (categoryBitsAt, metaValuesAt), so they need no tables of their own.
  FileMap pageInfoMap;
  const uint8_t* pageInfo = nullptr;
  std::size_t pageInfoSize = 0;
  // When every record has the same size (the indexer writes them so),
  // record p starts at p * recordStride and there is no table.
  const uint8_t** pageRecords = nullptr;
  std::size_t recordStride = 0;
  int32_t numPageRecords = 0;
  std::size_t categoryBitsAt = 0;  // 0: no category bits (UseCats is not 1)
  std::size_t metaValuesAt = 0;    // 0: no meta values (UseMetaFields is not 1)

  // Dictionary: NumKeywords + 1 entries; `numWords` of them loaded, the rest
  // hold the empty word without a page list. Either loaded into the tables
  // below or served from the lookup file (then `dictionary` is null); read
  // it through index/dictionary.h.
  DictionaryLookup lookup;
  // The mapping of a lookup file given up for a damaged block: the words
  // read from it before stay readable until the dictionary is freed.
  FileMap retiredLookup;
  DictionaryEntry* dictionary = nullptr;
  int32_t numEntries = 0;
  int32_t numWords = 0;
  char* baseWords = nullptr;
  std::size_t baseWordsSize = 0;
  std::size_t baseWordsUsed = 0;
  uint8_t* variantStore = nullptr;
  std::size_t variantStoreSize = 0;
  std::size_t variantStoreUsed = 0;

  // Page text token reader over the mapping. It reads as a buffered file
  // reader does, refilling kTokenBufferUsed bytes at a time: the tokens
  // [tokenRead, tokenFill) of the file are "in the buffer", the file stands
  // at tokenFill, and pageTextEof is set once a refill reached the end.
  bool tokenBufferReady = false;
  uint64_t tokenRead = 0;
  uint64_t tokenFill = 0;
  bool pageTextEof = false;
};

}  // namespace kerv

#endif  // KERV_INDEX_INDEX_STATE_H_
