/*
 * Runs a word through accent mapping, lower-casing and stemming, in that order, inside one stack
 * buffer. Init must be called once and succeed before Normalise: it writes the options to the
 * engine's settings store, and Normalise reads them through the engine's settings. The accent
 * tables are plain C arrays that this object fills in Init and frees in its destructor.
 */
#include "word_normaliser.h"

#include <cstdlib>
#include <cstring>

#include <libstemmer.h>

#include "engine.h"
#include "text/accent_map.h"
#include "text/lower_case.h"
#include "text/stemmer.h"

namespace kerv {
namespace {

// Allocates with malloc because the destructor releases the strings with free. Returns null when
// memory runs out.
char* CopyText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

WordNormaliser::WordNormaliser() : engine_(std::make_unique<SearchEngine>()) {}

// Also cleans up after a failed Init: numAccents covers just the pairs begun, and free accepts the
// null left by a failed copy or array.
WordNormaliser::~WordNormaliser() {
  Settings& s = engine_->settingsStore;
  for (int32_t i = 0; i < s.numAccents; ++i) {
    std::free(s.accentChars[i]);
    std::free(s.normalChars[i]);
  }
  std::free(s.accentChars);
  std::free(s.normalChars);
  ReleaseStemmer(*engine_);
}

bool WordNormaliser::Init(const NormaliserOptions& options, std::string* error) {
  Settings& s = engine_->settingsStore;
  s.UseUTF8 = 1;
  s.ToLowerSearchWords = 1;
  if (!options.accents.empty()) {
    const std::size_t n = options.accents.size();
    s.accentChars = static_cast<char**>(std::calloc(n, sizeof(char*)));
    s.normalChars = static_cast<char**>(std::calloc(n, sizeof(char*)));
    if (s.accentChars == nullptr || s.normalChars == nullptr) {
      *error = "out of memory";
      return false;
    }
    for (const auto& [accent, normal] : options.accents) {
      s.accentChars[s.numAccents] = CopyText(accent);
      s.normalChars[s.numAccents] = CopyText(normal);
      // Counted before the null check, so the destructor also frees the one string of a
      // half-copied pair.
      ++s.numAccents;
      if (s.accentChars[s.numAccents - 1] == nullptr ||
          s.normalChars[s.numAccents - 1] == nullptr) {
        *error = "out of memory";
        return false;
      }
    }
    s.MapAccents = 1;
  }
  if (options.stemmingAlgo >= 0) {
    if (options.stemmingAlgo >= kNumStemmingAlgos) {
      *error = "unknown stemming language";
      return false;
    }
    s.UseStemming = 1;
    s.StemmingAlgo = options.stemmingAlgo;
    engine_->query.stemmer = NewSnowballStemmer(options.stemmingAlgo, true);
    if (engine_->query.stemmer == nullptr) {
      *error = std::string("the Snowball library has no stemmer for ") +
               kStemmingAlgoNames[options.stemmingAlgo];
      return false;
    }
  }
  return true;
}

bool WordNormaliser::Normalise(std::string_view word, std::string* base) {
  // The limit keeps the word and its closing zero inside the buffer, which needs kTermSize to be
  // above kMaxQueryLen.
  if (word.empty() || word.size() > kMaxQueryLen) return false;
  char buffer[kTermSize];
  std::memcpy(buffer, word.data(), word.size());
  buffer[word.size()] = '\0';
  SearchEngine& engine = *engine_;
  if (engine.settings.MapAccents == 1) MapAccents(engine, buffer);
  std::size_t length = LowerUtf8(buffer, sizeof buffer);
  if (engine.settings.UseStemming == 1) {
    StemWord(engine, buffer, length, sizeof buffer);
    // Stemming rewrites the buffer in place, so the length from lower-casing no longer holds.
    length = std::strlen(buffer);
  }
  if (length == 0) return false;
  for (std::size_t i = 0; i < length; ++i) {
    // An accent replacement can bring in a space; such a base could never be
    // looked up as one term.
    if (buffer[i] == ' ' || buffer[i] == '\t') return false;
  }
  base->assign(buffer, length);
  return true;
}

}  // namespace kerv
