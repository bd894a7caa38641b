#ifndef KERV_TEXT_QUERY_COMPOUNDS_H_
#define KERV_TEXT_QUERY_COMPOUNDS_H_

// Compound terms: words that a programmer types joined by punctuation
// (f-string, os.path.join, snake_case, __init__, 10:30) are searched where
// they stand as written, not as separate words anywhere on a page.
//
// Only for an index whose settings ask for it (CompoundTerms 1, with
// AllowExactPhrase 1): the indexer then stores the punctuation inside a run
// of text as joiner tokens between the words (and an underscore run before
// or after a word as a mark of its own), so that the page text shows
// whether the words stood joined. On every other index the query is read
// exactly as before.
//
// A compound is a run of the query (outside double quotes) of words joined
// by runs of the joining characters - . _ ' $ , : & / \ + # (those not in
// WordJoinChars, which already belong to words), optionally wrapped in
// underscores: "__init__" is the word "init" with the marks "__" before and
// after it. Query normalisation leaves a compound's joining characters in
// place, so the query is shown and linked as typed; term lookup reads the
// compound as a phrase of its words that must stand with exactly these
// joiners between them.

#include <string>
#include <vector>

#include "engine.h"

namespace kerv {

// True when the index asks for compound terms.
bool CompoundTermsOn(const SearchEngine& engine);

// Marks the joining characters of every compound of `text` (the query
// during normalisation, NUL-terminated) so that normalisation passes over
// them; RestoreCompounds puts them back. The marks are control bytes, so
// nothing is marked in a text that already holds control bytes. Returns
// whether anything was marked.
bool ProtectCompounds(const SearchEngine& engine, char* text);
void RestoreCompounds(char* text);

// A compound term cut into its parts: words[0 .. n-1], joiners[k] the
// punctuation between words[k] and words[k + 1], and the underscore marks
// before the first and after the last word (empty when there are none).
struct CompoundParts {
  std::vector<std::string> words;
  std::vector<std::string> joiners;
  std::string before;
  std::string after;
};

// Cuts `term` (no spaces, exclusion '-' removed) into its parts. False when
// the term is not a compound: a plain word, a wildcard, or a text that does
// not follow the pattern above.
bool ParseCompound(const SearchEngine& engine, const char* term, CompoundParts* parts);

}  // namespace kerv

#endif  // KERV_TEXT_QUERY_COMPOUNDS_H_
