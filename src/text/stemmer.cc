/*
 * Chooses a Snowball algorithm and encoding from the settings, keeps one stemmer for the request
 * and replaces words by their stems in place. CreateStemmer has to succeed before StemWord can
 * change anything; without a stemmer StemWord returns false. The last stem points into the
 * stemmer's own memory, so ReleaseStemmer clears both together.
 */
#include "text/stemmer.h"

#include <libstemmer.h>

#include <cstring>

#include "output/error_report.h"

namespace kerv {

const char* const kStemmingAlgoNames[kNumStemmingAlgos] = {
    "danish",  "dutch",     "english", "finnish",    "french",   "german",
    "hungarian", "italian", "norwegian", "porter",   "portuguese", "romanian",
    "russian", "spanish",   "swedish", "turkish",
};

namespace {

// Positions in kStemmingAlgoNames; they must change with the order of that table.
constexpr int kHungarian = 6;
constexpr int kRomanian = 11;
constexpr int kRussian = 12;

bool Stemmable(const char* word, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (word[i] == 0 || std::strchr(kStemPreventingChars, word[i]) != nullptr) return false;
  }
  return true;
}

}  // namespace

const char* StemmerEncoding(int algo, bool useUtf8) {
  if (useUtf8) return "UTF_8";
  if (algo == kRomanian) return "ISO_8859_2";
  if (algo == kRussian) return "KOI8_R";
  return "ISO_8859_1";
}

sb_stemmer* NewSnowballStemmer(int algo, bool useUtf8) {
  if (algo < 0 || algo >= kNumStemmingAlgos) return nullptr;
  sb_stemmer* stemmer = sb_stemmer_new(kStemmingAlgoNames[algo], StemmerEncoding(algo, useUtf8));
  if (stemmer == nullptr && algo == kHungarian && !useUtf8) {
    stemmer = sb_stemmer_new(kStemmingAlgoNames[algo], "ISO_8859_2");
  }
  return stemmer;
}

bool CreateStemmer(SearchEngine& engine) {
  const Settings& s = engine.settings;
  // A second call would otherwise leak the stemmer of the first.
  ReleaseStemmer(engine);
  if (s.StemmingAlgo < 0 || s.StemmingAlgo >= kNumStemmingAlgos) {
    ReportIndexError(engine, "Invalid stemming algorithm specified in settings file.<br />\n");
    return false;
  }
  engine.query.stemmer = NewSnowballStemmer(s.StemmingAlgo, s.UseUTF8 != 0);
  if (engine.query.stemmer == nullptr) {
    ReportIndexError(engine, "Failed to initialize stemmer.<br />\n");
    return false;
  }
  return true;
}

bool StemWord(SearchEngine& engine, char* word, std::size_t length, std::size_t capacity) {
  QueryState& q = engine.query;
  if (q.stemmer == nullptr || length == 0 || length >= capacity) return false;

  // A trailing '*' survives stemming when it is the word's only star.
  const bool star = word[length - 1] == '*';
  // running* is stemmed as its first 7 bytes and ends as run*. In a** the part before the last
  // star still holds a star, so Stemmable refuses it.
  const std::size_t stemmed = star ? length - 1 : length;
  if (!Stemmable(word, stemmed)) return false;
  // A lone * gets this far, because Stemmable accepts an empty range.
  if (stemmed == 0) return false;

  const sb_symbol* stem = sb_stemmer_stem(
      q.stemmer, reinterpret_cast<const sb_symbol*>(word), static_cast<int>(stemmed));
  q.lastStem = stem;
  q.lastStemLength = stem != nullptr ? sb_stemmer_length(q.stemmer) : 0;
  if (stem == nullptr || q.lastStemLength < 0) return false;

  std::size_t n = static_cast<std::size_t>(q.lastStemLength);
  // The strict comparison leaves a byte for the terminator besides the star. Every check comes
  // before the copy, so a false return has not touched the word.
  if (n > kMaxStemLen || n + (star ? 1 : 0) >= capacity) return false;
  std::memcpy(word, stem, n);
  if (star) word[n++] = '*';
  word[n] = 0;
  return true;
}

void ReleaseStemmer(SearchEngine& engine) {
  sb_stemmer_delete(engine.query.stemmer);
  engine.query.stemmer = nullptr;
  engine.query.lastStem = nullptr;
  engine.query.lastStemLength = 0;
}

}  // namespace kerv
