/*
 * Keeps the matched words in two containers filled together: the list keeps order and repeats, the
 * set answers the already-listed test.
 */
#include "search/matched_words.h"

namespace kerv {

void AddMatchedWord(SearchEngine& engine, const std::string& word) {
  engine.search.matchedWords.push_back(word);
  engine.search.matchedWordSet.insert(word);
}

bool AddMatchedWordOnce(SearchEngine& engine, const std::string& word) {
  if (engine.search.matchedWordSet.count(word) != 0) return false;
  AddMatchedWord(engine, word);
  return true;
}

}  // namespace kerv
