// Query text on the longest query (2,085 bytes): normalising and splitting
// it into terms, and lower-casing it as UTF-8. Each should take
// microseconds.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine.h"
#include "text/case_table.h"
#include "text/lower_case.h"
#include "text/query_normalise.h"
#include "text/query_terms.h"

namespace kerv {
namespace {

// A realistic mix: words, separators the normaliser rewrites, an excluded
// term, a phrase and a wildcard, repeated to exactly 2,085 bytes.
std::string LongAsciiQuery() {
  // The piece is 63 bytes long, so 33 copies make 2,079 bytes and the 34th is cut to "Red-ap" by
  // the resize below.
  const std::string piece = "Red-apples, k++ (fresh) \"green pears\" -rotten e-mail c# ban*na ";
  std::string query;
  while (query.size() < kMaxQueryLen) query += piece;
  query.resize(kMaxQueryLen);
  return query;
}

// Capitals of several scripts (2- and 3-byte characters, and one that
// grows), cut to whole characters within 2,085 bytes.
std::string LongUtf8Query() {
  // The literal is split after \x89 and \x9F because a hex escape takes in every hex digit that
  // follows, and the C of "COLE" and the last "e" would count as such.
  const std::string piece =
      "\xC3\x89" "COLE \xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91 \xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A"
      "\xD0\x92\xD0\x90 \xC8\xBA\xE2\x84\xAA Stra\xC3\x9F" "e ";
  std::string query;
  while (query.size() + piece.size() <= kMaxQueryLen) query += piece;
  // With 45 bytes to a piece, 46 copies fit and the query is 2,070 bytes; a 47th would reach
  // 2,115.
  return query;
}

void BM_NormaliseAndTokenise(benchmark::State& state) {
  auto engine = std::make_unique<SearchEngine>();
  Settings& s = engine->settingsStore;
  s.AllowExactPhrase = 1;
  s.ToLowerSearchWords = 1;
  std::strcpy(s.WordJoinChars, "-");
  const std::string query = LongAsciiQuery();
  for (auto _ : state) {
    // NormaliseQuery rewrites the buffer in place, so each pass starts from a fresh copy, with the
    // + 1 bringing the terminating NUL. The copy is part of the measured time.
    std::memcpy(engine->request.query, query.c_str(), query.size() + 1);
    NormaliseQuery(*engine, engine->request.query);
    TokeniseQuery(*engine);
    benchmark::DoNotOptimize(engine->query.qt.termCount);
    // Releases this pass's terms before the next split; the time reported therefore includes the
    // release.
    FreeQueryTerms(*engine);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * query.size()));
}
BENCHMARK(BM_NormaliseAndTokenise);

// The two halves on their own.
void BM_Normalise(benchmark::State& state) {
  auto engine = std::make_unique<SearchEngine>();
  engine->settingsStore.AllowExactPhrase = 1;
  engine->settingsStore.ToLowerSearchWords = 1;
  std::strcpy(engine->settingsStore.WordJoinChars, "-");
  const std::string query = LongAsciiQuery();
  for (auto _ : state) {
    std::memcpy(engine->request.query, query.c_str(), query.size() + 1);
    NormaliseQuery(*engine, engine->request.query);
    benchmark::DoNotOptimize(engine->request.query[0]);
  }
}
BENCHMARK(BM_Normalise);

void BM_Tokenise(benchmark::State& state) {
  auto engine = std::make_unique<SearchEngine>();
  engine->settingsStore.AllowExactPhrase = 1;
  std::strcpy(engine->settingsStore.WordJoinChars, "-");
  std::string query = LongAsciiQuery();
  std::memcpy(engine->request.query, query.c_str(), query.size() + 1);
  // Normalised once, ahead of the loop, so that the timing covers only splitting and releasing the
  // terms.
  NormaliseQuery(*engine, engine->request.query);
  query = engine->request.query;
  for (auto _ : state) {
    TokeniseQuery(*engine);
    benchmark::DoNotOptimize(engine->query.qt.termCount);
    FreeQueryTerms(*engine);
  }
  state.counters["terms"] = 0;
  // Every pass has released its terms, so the query is split once more, outside the timing, and
  // the count is read before the release.
  TokeniseQuery(*engine);
  state.counters["terms"] = engine->query.qt.termCount;
  FreeQueryTerms(*engine);
}
BENCHMARK(BM_Tokenise);

void BM_LowerUtf8(benchmark::State& state) {
  auto engine = std::make_unique<SearchEngine>();
  LoadCaseTable(*engine);
  const std::string query = LongUtf8Query();
  char text[kQueryTextSize];
  for (auto _ : state) {
    // Without a new copy, every pass after the first would find the text already in lower case.
    std::memcpy(text, query.c_str(), query.size() + 1);
    // The whole buffer size is passed, not the text length, since lower-casing can lengthen the
    // text.
    benchmark::DoNotOptimize(LowerUtf8(text, sizeof text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * query.size()));
}
BENCHMARK(BM_LowerUtf8);

// The only capital here is the R of "Red-apples", so this times text that hardly changes, one byte
// to a character.
void BM_LowerUtf8Ascii(benchmark::State& state) {
  const std::string query = LongAsciiQuery();
  char text[kQueryTextSize];
  for (auto _ : state) {
    std::memcpy(text, query.c_str(), query.size() + 1);
    benchmark::DoNotOptimize(LowerUtf8(text, sizeof text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * query.size()));
}
BENCHMARK(BM_LowerUtf8Ascii);

}  // namespace
}  // namespace kerv
