// Whole searches over a large generated index: 200,000 pages and 1,000,000
// dictionary words. Each search is reported with its time as a ratio to the
// time of LoadDictionary alone on the same index (counter "x_dict_load"),
// and the heap the search holds once its results are built (index data,
// accumulators and results together, counter "heap_MB") against the index
// files' sizes plus NumPages accumulators ("budget_MB").
//
// The index is generated once, by a child process, so that the memory the
// generation needs does not count in the searches' peak.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cgi/request_reader.h"
#include "engine.h"
#include "index/dictionary.h"
#include "index/index_files.h"
#include "index/index_writer.h"
#include "index/settings_writer.h"
#include "output/search_clock.h"
#include "run/engine_run.h"
#include "run/prepare_engine.h"
#include "search/search_release.h"
#include "search/select_results.h"
#include "search/term_lookup.h"
#include "text/query_normalise.h"
#include "text/query_terms.h"

namespace kerv {
namespace {

constexpr uint32_t kPages = 200000;
constexpr uint32_t kWords = 1000000;
constexpr uint32_t kReserved = 10;  // 0, 1 breaks; 2-9 punctuation
constexpr uint32_t kWildWords = 1000;
constexpr uint32_t kFillerPerPage = 5;

// Fixed word numbers.
constexpr uint32_t kCommon = kReserved;  // on every fourth page: 50,000
constexpr uint32_t kAlpha = kReserved + 1;
constexpr uint32_t kBeta = kReserved + 2;
constexpr uint32_t kGamma = kReserved + 3;
constexpr uint32_t kDelta = kReserved + 4;
constexpr uint32_t kFirstWild = kReserved + 5;
constexpr uint32_t kFirstFiller = kFirstWild + kWildWords;

void AddToken(IndexInput* in, uint32_t page, uint32_t word) {
  IndexPageInput& p = in->pages[page];
  uint32_t token = static_cast<uint32_t>(p.tokens.size());
  TextTokenInput t;
  t.wordId = word;
  p.tokens.push_back(t);
  PostingInput posting;
  posting.page = page;
  posting.weight = 1;
  posting.token = token;
  in->words[word].postings.push_back(posting);
}

// The site: every page has five filler words of its own; "common" is on
// every fourth page; "alpha" and "beta" on 20,000 pages each, together on
// 10,000; "gamma delta" stands as a phrase on 10,000 pages and the two words
// apart on 10,000 more; each "wildNNNN" word is on 10 pages.
bool Generate(const std::string& dir) {
  IndexInput in;
  in.dictIdLen = 4;
  in.words.resize(kWords);
  in.words[0].word = "[eop]";
  in.words[1].word = "[br]";
  const char* punct = ".,;:!?()";
  for (uint32_t k = 2; k < kReserved; ++k) {
    in.words[k].word = std::string(1, punct[k - 2]);
    in.words[k].common = true;
  }
  in.words[kCommon].word = "common";
  in.words[kAlpha].word = "alpha";
  in.words[kBeta].word = "beta";
  in.words[kGamma].word = "gamma";
  in.words[kDelta].word = "delta";
  char name[32];
  for (uint32_t k = 0; k < kWildWords; ++k) {
    std::snprintf(name, sizeof name, "wild%04u", k);
    in.words[kFirstWild + k].word = name;
  }
  for (uint32_t w = kFirstFiller; w < kWords; ++w) {
    std::snprintf(name, sizeof name, "w%07u", w);
    in.words[w].word = name;
  }
  in.pages.resize(kPages);
  uint32_t filler = kFirstFiller;
  for (uint32_t p = 0; p < kPages; ++p) {
    in.pages[p].url = "page.html";
    in.pages[p].title = "Page";
    for (uint32_t k = 0; k < kFillerPerPage && filler < kWords; ++k) AddToken(&in, p, filler++);
    if (p % 4 == 0) AddToken(&in, p, kCommon);
    uint32_t r = p % 20;
    if (r < 2) AddToken(&in, p, kAlpha);
    if (r >= 1 && r < 3) AddToken(&in, p, kBeta);
    if (r >= 5 && r < 6) {
      AddToken(&in, p, kGamma);
      AddToken(&in, p, kDelta);
    } else if (r >= 6 && r < 7) {
      AddToken(&in, p, kGamma);
      AddToken(&in, p, kFirstFiller);  // a word between: no phrase
      AddToken(&in, p, kDelta);
    }
    if (p < kWildWords * 10) AddToken(&in, p, kFirstWild + p / 10);
  }
  // Filler words beyond the pages still need a list.
  for (uint32_t w = filler; w < kWords; ++w) {
    PostingInput posting;
    posting.page = w % kPages;
    in.words[w].postings.push_back(posting);
  }
  IndexSummary summary;
  std::string error;
  if (!WriteIndexFiles(in, dir, &summary, &error)) {
    std::fprintf(stderr, "index: %s\n", error.c_str());
    return false;
  }
  SettingsInput s;
  ApplyIndexSummary(summary, &s);
  s.DictIDLen = 4;
  s.DictReservedLimit = static_cast<int32_t>(kReserved - 1);
  s.AllowExactPhrase = 1;
  s.ToLowerSearchWords = 1;
  s.MaxMatches = 10000;
  s.MaxContextSeeks = 1000000;
  s.MaxSearchTime = 60;
  s.Charset = "utf-8";
  if (!WriteSettingsFile(s, dir, &error)) {
    std::fprintf(stderr, "settings: %s\n", error.c_str());
    return false;
  }
  return WriteFileBytes(dir, kTemplateFile, "<!--KERVSEARCH-->\n", &error);
}

struct BigIndex {
  std::string dir;
  double filesMB = 0;
  double dictSeconds = 0;
  bool ok = false;
};

uint64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Bytes of heap in use, small and mapped blocks together.
double HeapBytes() {
  struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

std::unique_ptr<SearchEngine> Prepared(const std::string& dir, std::FILE* sink) {
  auto engine = std::make_unique<SearchEngine>();
  engine->output.out = sink;
  RequestValues& p = engine->request;
  std::snprintf(p.programName, sizeof p.programName, "search.cgi");
  std::snprintf(p.dataDir, sizeof p.dataDir, "%s", dir.c_str());
  std::snprintf(p.relDataDir, sizeof p.relDataDir, ".");
  if (!PrepareEngine(*engine)) return nullptr;
  return engine;
}

std::FILE* Sink() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

double TimeDictionaryLoad(const std::string& dir) {
  auto engine = Prepared(dir, Sink());
  if (engine == nullptr) return 0;
  double best = 1e9;
  for (int k = 0; k < 3; ++k) {
    auto start = std::chrono::steady_clock::now();
    LoadDictionary(*engine);
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    FreeDictionary(*engine);
    if (t < best) best = t;
  }
  ReleaseEngine(*engine);
  return best;
}

// The generated directory, removed at exit. Declared before `cleanup`, so
// it is still alive when that runs.
std::string generatedDir;

const BigIndex& Index() {
  static BigIndex index = [] {
    BigIndex b;
    char pattern[] = "/tmp/kerv-search-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return b;
    b.dir = pattern;
    pid_t child = fork();
    if (child == 0) _exit(Generate(b.dir) ? 0 : 1);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      return b;
    }
    for (const char* f : {kPageInfoFile, kPageDataFile, kPageTextFile, kWordMapFile, kDictionaryFile}) {
      b.filesMB += static_cast<double>(FileSize(b.dir + "/" + f)) / (1024.0 * 1024.0);
    }
    b.dictSeconds = TimeDictionaryLoad(b.dir);
    b.ok = b.dictSeconds > 0;
    return b;
  }();
  if (!index.dir.empty()) generatedDir = index.dir;
  return index;
}

struct IndexCleanup {
  ~IndexCleanup() {
    // Only the files this program wrote, then the directory.
    if (generatedDir.empty()) return;
    for (const char* f : {kPageInfoFile, kPageDataFile, kPageTextFile, kWordMapFile,
                          kDictionaryFile, kSettingsFile, kTemplateFile}) {
      std::remove((generatedDir + "/" + f).c_str());
    }
    rmdir(generatedDir.c_str());
  }
} cleanup;

// One whole search: settings, index files, query, lookup and scoring,
// selection and sorting, release. Returns the matches; `heapMB` receives
// the heap the search added, measured when its results are complete.
uint32_t Search(const std::string& dir, const char* query, int32_t andMode, double* heapMB) {
  double before = HeapBytes();
  auto engine = Prepared(dir, Sink());
  if (engine == nullptr) return 0;
  SearchEngine& e = *engine;
  RequestValues& p = e.request;
  p.hasQuery = 1;
  std::snprintf(p.query, sizeof p.query, "%s", query);
  p.andMode = andMode;
  ResolveRequest(e.settings, &p);
  e.output.clockStart = ReadClock();
  uint32_t matches = 0;
  if (OpenSearchData(e) == RunStatus::kContinue) {
    NormaliseQuery(e, e.request.query);
    if (TokeniseQuery(e) && PrepareTerms(e) && LookUpTerms(e) == RunStatus::kContinue &&
        SelectResults(e) == RunStatus::kContinue) {
      matches = e.search.totalMatches;
    }
    *heapMB = (HeapBytes() - before) / (1024.0 * 1024.0);
  }
  ReleaseSearch(e);
  ReleaseQueryText(e);
  CloseIndexFiles(e);
  ReleaseEngine(e);
  return matches;
}

void RunSearch(benchmark::State& state, const char* query, int32_t andMode, uint32_t expected) {
  const BigIndex& index = Index();
  if (!index.ok) {
    state.SkipWithError("index generation failed");
    return;
  }
  uint32_t matches = 0;
  double total = 0;
  double heapMB = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    matches = Search(index.dir, query, andMode, &heapMB);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(matches);
  }
  if (matches != expected) {
    state.SkipWithError(("unexpected number of matches: " + std::to_string(matches)).c_str());
    return;
  }
  double perSearch = total / static_cast<double>(state.iterations());
  state.counters["matches"] = matches;
  state.counters["x_dict_load"] = perSearch / index.dictSeconds;
  state.counters["heap_MB"] = heapMB;
  state.counters["budget_MB"] =
      index.filesMB + static_cast<double>(kPages) * sizeof(PageHit) / (1024.0 * 1024.0);
}

void BM_LoadDictionary(benchmark::State& state) {
  const BigIndex& index = Index();
  if (!index.ok) {
    state.SkipWithError("index generation failed");
    return;
  }
  auto engine = Prepared(index.dir, Sink());
  for (auto _ : state) {
    LoadDictionary(*engine);
    FreeDictionary(*engine);
  }
  ReleaseEngine(*engine);
  state.counters["files_MB"] = index.filesMB;
}
BENCHMARK(BM_LoadDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchCommonWord(benchmark::State& state) { RunSearch(state, "common", 0, 50000); }
BENCHMARK(BM_SearchCommonWord)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchAllWords(benchmark::State& state) { RunSearch(state, "alpha beta", 1, 10000); }
BENCHMARK(BM_SearchAllWords)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchPhrase(benchmark::State& state) { RunSearch(state, "\"gamma delta\"", 0, 10000); }
BENCHMARK(BM_SearchPhrase)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchWildcard(benchmark::State& state) { RunSearch(state, "wild*", 0, 10000); }
BENCHMARK(BM_SearchWildcard)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kerv
