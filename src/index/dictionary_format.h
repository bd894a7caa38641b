#ifndef KERV_INDEX_DICTIONARY_FORMAT_H_
#define KERV_INDEX_DICTIONARY_FORMAT_H_

// kerv_dictionary.kdat: text, lines ended by LF (a CR before the LF is
// tolerated). The base word lines, counted from 0, give the word numbers;
// each is followed by exactly as many variant lines as it announces.
//
//   LINE          FIELDS (separated by spaces)
//   base word     word, wordMapOffset (signed decimal, -1: common word with
//                 no page list), variant count (decimal)
//   variant       the variant text (first token, at most 69 bytes stored)
//
// A final line without LF is not part of the file. Example (five lines):
//   a 0 0 / b 40 2 / bb / bbb / c -1 0
// gives 0 "a", 1 "b" with variants "bb" and "bbb", 2 "c" without a list.
//
// In memory the words live in two stores sized by the settings:
//   base word store   each word: its bytes and a NUL (length + 1)
//   variant store     each variant: a length byte holding length + 1, its
//                     bytes and a NUL (length + 2); a word's variants lie one
//                     after another

#include <cstddef>
#include <cstring>

#include "field_limits.h"

namespace kerv {

inline constexpr char kDictLineEnd = '\n';

inline std::size_t BaseWordStoreBytes(std::size_t wordLength) { return wordLength + 1; }
inline std::size_t VariantStoreBytes(std::size_t variantLength) { return variantLength + 2; }

}  // namespace kerv

#endif  // KERV_INDEX_DICTIONARY_FORMAT_H_
