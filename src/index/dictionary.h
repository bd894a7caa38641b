#ifndef KERV_INDEX_DICTIONARY_H_
#define KERV_INDEX_DICTIONARY_H_

// The dictionary of a search: kerv_dictionary.kdat loaded whole into
// NumKeywords + 1 entries and two word stores (layout:
// index/dictionary_format.h). Entries are engine.index.dictionary[0 ..
// numEntries - 1]; the loaded words are 0 .. numWords - 1. An entry the file
// did not fill reads as the empty word without a page list (wordMapOffset -1),
// so a scan over all NumKeywords entries never meets a null word.

#include <cstdint>

#include "engine.h"

namespace kerv {

// Loads the dictionary. Returns 0 on success, 1 on failure; the failure's own
// message has been printed (unwrapped) and the caller reports the load as
// failed. Store overflows and over-long variants are reported or skipped and
// loading goes on; a line longer than kDictMaxLineLen ends loading there, and
// so does a base word line when all NumKeywords + 1 entries are filled. Any
// previous dictionary is freed first.
int LoadDictionary(SearchEngine& engine);

// Releases the loaded dictionary, or the lookup file serving it.
void FreeDictionary(SearchEngine& engine);

// What LoadDictionary allocates for a dictionary file of `fileSize` bytes:
// NumKeywords + 1 entries (0 when NumKeywords is negative) and the two
// stores as the settings size them, each cut to what a file of that size can
// fill. A figure below 0 makes the load fail.
struct DictionarySizes {
  int64_t entries = 0;
  int64_t baseWordBytes = 0;
  int64_t variantBytes = 0;
};
DictionarySizes SizeDictionary(const Settings& settings, uint64_t fileSize);

// True when a dictionary is loaded or served from the lookup file.
bool DictionaryReady(const SearchEngine& engine);

// Entry `index` (0 .. numEntries - 1) of the dictionary, however it is
// held; outside the entries, or beyond the loaded words, the empty word
// without a page list. The pointers stay valid until the dictionary is
// released.
DictionaryEntry DictEntry(const SearchEngine& engine, int64_t index);

// The text of word `index` as spelled by `variant`: the variant-th variant
// when the entry has that many stored variants, otherwise the base word.
// Never null: a word number outside the entries gives "".
const char* WordText(const SearchEngine& engine, int64_t index, uint32_t variant);

// The first variant of word `index` when it has one, else its base word;
// null when the word number has no loaded word.
const char* FirstWordForm(const SearchEngine& engine, int64_t index);

}  // namespace kerv

#endif  // KERV_INDEX_DICTIONARY_H_
