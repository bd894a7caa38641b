#ifndef KERV_NAVIGATION_QUERY_STRING_H_
#define KERV_NAVIGATION_QUERY_STRING_H_

// The pieces the navigation links are made of (see search_link.h): the
// URL-encoded query and the meta-field parameters. Every link is written
// inside an HTML attribute, so parameters are separated by "&amp;".

#include <cstddef>

#include "engine.h"

namespace kerv {

// URL-encodes `text` in place: letters, digits, '-' and '_' stay, a space
// becomes '+', every other byte becomes '%' and two upper-case hex digits.
// `capacity` is the room of `text` in bytes (terminator included); encoding
// stops before the first byte whose encoding would not fit. The result is
// always NUL-terminated when capacity > 0.
void UrlEncodeQuery(char* text, std::size_t capacity);

// Encodes `text` (not changed) into `out` by the rule of UrlEncodeQuery,
// with the same cut at `outSize`. Returns the length written.
std::size_t UrlEncodeInto(const char* text, char* out, std::size_t outSize);

// Makes engine.nav.encodedQuery from the working query (the normalised query
// the terms were split from).
void BuildEncodedQuery(SearchEngine& engine, const char* workingQuery);

// Rebuilds engine.nav.metaParams from the request's meta-field values, in
// declaration order; empty when UseMetaFields is off. Returns false only
// when memory ran out (the text then holds the pieces that fitted).
bool BuildMetaParams(SearchEngine& engine);

// The meta-field parameters as a text, "" when empty.
const char* MetaParams(const SearchEngine& engine);

// The link base and the separator that follows it.
const char* LinkBase(const SearchEngine& engine);
const char* QuerySeparator(const SearchEngine& engine);

// Frees the storage of the link pieces (end of the run).
void ReleaseNavigation(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_NAVIGATION_QUERY_STRING_H_
