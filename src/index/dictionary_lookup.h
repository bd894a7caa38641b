#ifndef KERV_INDEX_DICTIONARY_LOOKUP_H_
#define KERV_INDEX_DICTIONARY_LOOKUP_H_

// The dictionary served in place from kerv_lookup.kdat (layout:
// index/lookup_format.h), so that a request touches only the words it looks
// up instead of loading every word of the site.

#include <cstdint>
#include <vector>

#include "engine.h"
#include "index/index_state.h"

namespace kerv {

// Opens the lookup file when it belongs to the dictionary file and the
// settings at hand: its own bytes, the dictionary's size and hash, and the
// settings that shape the loaded dictionary all as recorded. On true the
// dictionary reads as LoadDictionary would have loaded it (numEntries,
// numWords, entries through index/dictionary.h), and nothing was printed.
// On false (no lookup file, another run's, or a damaged one) nothing is
// held and nothing printed: the caller loads the dictionary file.
bool OpenDictionaryLookup(SearchEngine& engine);

void CloseDictionaryLookup(SearchEngine& engine);

// The size of every page record as the open lookup file vouches for
// kerv_pageinfo.kdat: its first PageInfoSize bytes hold NumPages records of
// that size. 0 when it does not vouch (no open lookup, a page information
// file or settings other than those recorded, records of differing sizes).
// The caller still checks the size against the settings and the file.
uint32_t VouchedPageRecordSize(const SearchEngine& engine);

// True when the open lookup file vouches for kerv_spelling.kdat as it is:
// its `lines` lines each end with an LF, hold no NUL and at least two
// fields, are sorted by key, and none is longer than `longestLine` bytes
// with its LF (index/lookup_format.h).
bool VouchedSpellingFile(const SearchEngine& engine, uint32_t* longestLine, uint32_t* lines);

// After a read from the open lookup met a damaged block (its words read as
// no word): loads the dictionary file in the lookup's place, as a request
// without the lookup file would have loaded it, and returns true; the
// caller then reads again, from the loaded dictionary. Word numbers and
// counts stay as they were, and what was read from the lookup before stays
// readable. Prints nothing. False when nothing was damaged, or when the
// dictionary file does not load (then the lookup stays, damaged words
// reading as no word).
bool LeaveDamagedLookup(const SearchEngine& engine);

// Entry `d` (below numWords) of an open lookup.
DictionaryEntry LookupEntry(const IndexState& ix, int32_t d);

// The first word number in [first, end) whose word is `text` byte for
// byte, or -1.
int32_t LookupExactWord(const IndexState& ix, const char* text, int32_t first, int32_t end);

// The word numbers in [first, end) whose word starts with `prefix` (ASCII
// A-Z read as a-z on both sides), in increasing order, into `ids`.
void LookupPrefixWords(const IndexState& ix, const char* prefix, std::size_t prefixLength,
                       int32_t first, int32_t end, std::vector<int32_t>* ids);

}  // namespace kerv

#endif  // KERV_INDEX_DICTIONARY_LOOKUP_H_
