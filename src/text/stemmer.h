#ifndef KERV_TEXT_STEMMER_H_
#define KERV_TEXT_STEMMER_H_

// Stemming of query words with the Snowball stemmers (libstemmer). One
// stemmer is created per request, after the dictionary has been loaded, and
// only when UseStemming is 1.

#include <cstddef>

#include "engine.h"

namespace kerv {

// The algorithm names, indexed by StemmingAlgo (0 danish ... 15 turkish).
extern const char* const kStemmingAlgoNames[kNumStemmingAlgos];

// The characters that keep a word from being stemmed: the grave accent, the
// ten digits and 27 punctuation characters.
inline constexpr char kStemPreventingChars[] = "`1234567890-=[]\\;',./~!@#$%^&*_+|:\"<>?";
static_assert(sizeof kStemPreventingChars - 1 == 38);

// The character encoding asked for with algorithm `algo` (0..15): "UTF_8"
// for UTF-8 sites; otherwise "ISO_8859_2" for romanian, "KOI8_R" for russian
// and "ISO_8859_1" for the others.
const char* StemmerEncoding(int algo, bool useUtf8);

// Creates the Snowball stemmer for `algo` (0..15) and the site's character
// set, or returns null when the library has no such stemmer. Hungarian on a
// single-byte site is asked for in ISO_8859_1 first and, where the library
// has only its ISO_8859_2 form, in that (the Hungarian letters have the same
// bytes in both sets, so the stems are the same). Release the result with
// sb_stemmer_delete.
sb_stemmer* NewSnowballStemmer(int algo, bool useUtf8);

// Creates the request's stemmer (engine.query.stemmer) from StemmingAlgo
// and UseUTF8. Returns true to go on; on false the error has been written
// (wrapped as an error in XML mode) and the request ends:
//   StemmingAlgo outside 0..15: "Invalid stemming algorithm specified in
//     settings file.<br />\n"
//   no stemmer:                 "Failed to initialize stemmer.<br />\n"
bool CreateStemmer(SearchEngine& engine);

// Stems `word` (`length` bytes in a buffer of `capacity` bytes) in place.
// A word ending in a single '*' (and no other '*') has the part before the
// star stemmed and the star put back; any other word is stemmed only when
// it has none of kStemPreventingChars. Returns true when the word was
// replaced by its stem; false leaves it exactly as it was (no stemmer, a
// preventing character, no stem, or a stem of kMaxStemLen + 1 bytes or more,
// or one that would not fit the buffer).
bool StemWord(SearchEngine& engine, char* word, std::size_t length, std::size_t capacity);

// Releases the request's stemmer. Safe without one.
void ReleaseStemmer(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_TEXT_STEMMER_H_
