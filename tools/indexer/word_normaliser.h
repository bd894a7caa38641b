#ifndef KERV_INDEXER_WORD_NORMALISER_H_
#define KERV_INDEXER_WORD_NORMALISER_H_

// The base form of a page word: the form search.cgi gives a query word, made
// with search.cgi's own functions (accent mapping, Unicode 5.0 lower-casing,
// the Snowball stemmer of the site's language), so every word a page shows
// can be found by typing it.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kerv {

struct SearchEngine;

struct NormaliserOptions {
  int stemmingAlgo = -1;  // 0..15, or -1 for no stemming
  // Accent pairs applied before lower-casing, in this order.
  std::vector<std::pair<std::string, std::string>> accents;
};

class WordNormaliser {
 public:
  WordNormaliser();
  ~WordNormaliser();
  WordNormaliser(const WordNormaliser&) = delete;
  WordNormaliser& operator=(const WordNormaliser&) = delete;

  // Prepares the settings and the stemmer. Returns false with `error` set
  // when the stemmer cannot be made.
  bool Init(const NormaliserOptions& options, std::string* error);

  // Sets `base` to the base form of `word` (UTF-8, no white space). Returns
  // false when the word has no usable base form (empty, or longer than a
  // query can be).
  bool Normalise(std::string_view word, std::string* base);

  // The engine whose settings drive the normalisation (UseUTF8 1,
  // ToLowerSearchWords 1, MapAccents and the stemmer as configured).
  SearchEngine& engine() { return *engine_; }

 private:
  std::unique_ptr<SearchEngine> engine_;
};

}  // namespace kerv

#endif  // KERV_INDEXER_WORD_NORMALISER_H_
