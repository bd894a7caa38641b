#ifndef KERV_SEARCH_WILDCARD_MATCH_H_
#define KERV_SEARCH_WILDCARD_MATCH_H_

// Matching of a dictionary word against a query pattern with '*' and '?'.

namespace kerv {

// True when the whole of `word` matches the whole of `pattern`. Both are
// NUL-terminated byte strings. '*' matches any run of bytes (also none), '?'
// exactly one byte, every other pattern byte itself. When `caseSensitive` is
// false the ASCII letters A-Z compare as a-z on both sides; other bytes
// always compare exactly. Runs in O(|word| x |pattern|) at worst, without
// recursion.
bool WildcardMatch(const char* word, const char* pattern, bool caseSensitive);

}  // namespace kerv

#endif  // KERV_SEARCH_WILDCARD_MATCH_H_
