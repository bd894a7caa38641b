#ifndef KERV_INDEX_INDEX_FILES_H_
#define KERV_INDEX_INDEX_FILES_H_

// Opening the index files of a search, in their fixed order, and releasing
// them at the end of the run.

#include <cstdint>
#include <cstdio>

#include "engine.h"

namespace kerv {

inline constexpr char kSeekErrorText[] =
    "Error seeking in file. This may be due to an incompatible CGI build for your operating "
    "system. Please contact Brindlex for help.";

// The index files open in a fixed order, and the run loads the recommended
// list between the first and the rest (its failure report must come before
// theirs): OpenPageDataFile, then OpenLookupFiles. Each returns true when the
// search can go on; on false the failure has been reported, every index
// resource is released, and the request ends without a results page.

// Opens the page data file (kept open for ReadPageData), releasing whatever
// an earlier opening left.
bool OpenPageDataFile(SearchEngine& engine);

// Opens, in this order: the page information (LoadPageInfo), the page text
// file when DisplayContext or AllowExactPhrase is 1 (with the placeholder
// test), the word map, the dictionary (served from the lookup file when it
// belongs to the dictionary, OpenDictionaryLookup; else LoadDictionary) and
// the page text token buffer.
bool OpenLookupFiles(SearchEngine& engine);

// Both of the above, for a caller that needs no recommended list.
bool OpenIndexFiles(SearchEngine& engine);

// Positions an index file read through stdio (the page data) at `offset`
// from its start. Returns 0 on success;
// otherwise prints kSeekErrorText (unwrapped) and returns nonzero.
int SeekIndexFile(SearchEngine& engine, std::FILE* file, uint64_t offset);

// Closes the word map once the last query term has been looked up. The page
// lists borrowed from it are then gone.
void CloseWordMap(SearchEngine& engine);

// Releases the page text once the result blocks are written.
void ClosePageText(SearchEngine& engine);

// Releases everything OpenIndexFiles opened or loaded. Safe to call more
// than once and on an engine whose files were never opened.
void CloseIndexFiles(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_INDEX_INDEX_FILES_H_
