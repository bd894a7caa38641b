#ifndef KERV_SEARCH_META_CRITERIA_H_
#define KERV_SEARCH_META_CRITERIA_H_

// The custom meta-field criteria of a request, tested against one page's
// stored meta values.

#include <cstdint>

#include "engine.h"

namespace kerv {

// Walks the declared meta fields in order, stopping at the first that fails.
// A field without a criterion (empty request value, a drop-down value of -1,
// a multiple-choice list holding the any-value choice) passes. Returns true
// when every field passed; `fieldsPassed` (may be null) receives the number
// of fields that passed before the walk stopped. The page's stored values
// are read only inside its record: a value cut off by the record's end
// fails its criterion.
bool MetaCriteriaMatch(const SearchEngine& engine, uint32_t page, uint32_t* fieldsPassed);

// How a request value reads as a number (exposed for tests): optional
// spaces, an optional sign, decimal digits up to the first other byte; no
// digits read as 0.
int64_t ReadSignedNumber(const char* text);
// The same as an unsigned 32-bit number: a minus sign negates modulo 2^32,
// and a value too large for 32 bits reads as 0xFFFFFFFF.
uint32_t ReadUnsignedNumber(const char* text);
// A money request in cents when decimals are shown: trunc(float(x + 0.005)
// x 100) for the decimal fraction x; 0 when unreadable or negative,
// 0xFFFFFFFF when too large.
uint32_t ReadMoneyCents(const char* text);

}  // namespace kerv

#endif  // KERV_SEARCH_META_CRITERIA_H_
