// The index store over a large generated index: 1,000,000 dictionary words
// (a third with variants) and 200,000 pages. Each load is timed against a
// plain read() of the same file from the page cache (counter "x_read":
// load time / read time), and its heap growth is compared with the file's
// size plus the entry tables it must build ("heap_MB" against "budget_MB").
// Targets: LoadDictionary within 4x of its read, LoadPageInfo within 1.5x.
//
// Both sides of the ratio are the best of several runs, so a load is not
// charged for its first, cold run (fresh pages for its tables) while the
// read is measured warm. "x_read_mean" divides the mean load time instead.
//
// The index is written once per process by the index-writing library into a
// temporary directory, which is removed at exit.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "index/dictionary.h"
#include "index/index_files.h"
#include "index/index_writer.h"
#include "index/page_info.h"
#include "index/page_text.h"
#include "index/word_map.h"
#include "support/fixture_site.h"

namespace kerv {
namespace {

constexpr uint32_t kWords = 1000000;
constexpr uint32_t kPages = 200000;
constexpr uint32_t kTokensPerPage = 20;
constexpr uint32_t kCommonPages = 100000;  // pages of the word "everywhere"
constexpr uint32_t kReserved = 34;          // breaks and punctuation
constexpr uint32_t kScanTokens = 10000;

using Clock = std::chrono::steady_clock;

struct BigIndex {
  test::TempDir dir;
  IndexSummary summary;
  int64_t everywhereOffset = 0;
  uint64_t scanStart = 0;
  std::string error;
  bool ok = false;
};

uint32_t NextRandom(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

// Distinct lower-case words of 3 to 12 letters: a random stem and the word
// number in base 26.
std::string MakeWord(uint32_t n, uint32_t* rng) {
  std::string w;
  uint32_t stem = NextRandom(rng) % 7;
  for (uint32_t i = 0; i < stem; ++i) w.push_back(static_cast<char>('a' + NextRandom(rng) % 26));
  do {
    w.push_back(static_cast<char>('a' + n % 26));
    n /= 26;
  } while (n > 0);
  return w;
}

const BigIndex& Index() {
  static std::unique_ptr<BigIndex> big = [] {
    auto b = std::make_unique<BigIndex>();
    IndexInput in;
    in.dictIdLen = 4;
    in.useCats = true;
    in.numCatBytes = 2;
    uint32_t rng = 12345;
    in.words.resize(kWords);
    for (uint32_t i = 0; i < kWords; ++i) {
      IndexWordInput& w = in.words[i];
      if (i < kReserved) {
        w.word = i < 2 ? (i == 0 ? "[eop]" : "[br]") : std::string(1, static_cast<char>('!' + i));
        w.common = true;
        continue;
      }
      w.word = i == kReserved ? "everywhere" : MakeWord(i, &rng);
      if (i % 3 == 0) {
        std::string cap = w.word;
        cap[0] = static_cast<char>(cap[0] - 'a' + 'A');
        w.variants.push_back(cap);
        if (i % 9 == 0) w.variants.push_back(w.word + "s");
      }
    }
    in.pages.resize(kPages);
    char text[160];
    for (uint32_t p = 0; p < kPages; ++p) {
      IndexPageInput& page = in.pages[p];
      std::snprintf(text, sizeof text, "https://www.example.org/archive/%u/page-%06u.html", p / 1000, p);
      page.url = text;
      std::snprintf(text, sizeof text, "Archive page %u of the example site", p);
      page.title = text;
      page.description = "A page of the generated benchmark site, with a short description.";
      page.fileSize = 1000 + p;
      page.modifiedTime = 1262304000 + static_cast<int32_t>(p) * 60;
      page.categories = {static_cast<int32_t>(p % 16)};
      page.tokens.resize(kTokensPerPage);
      for (uint32_t k = 0; k < kTokensPerPage; ++k) {
        uint32_t id = kReserved + 1 + NextRandom(&rng) % (kWords - kReserved - 1);
        page.tokens[k] = {id, 0};
      }
      if (p % 2 == 0) page.tokens[3] = {kReserved, 0};
    }
    // One entry per word on some page, and "everywhere" on every other page.
    for (uint32_t i = kReserved + 1; i < kWords; ++i) {
      in.words[i].postings.push_back({.page = i % kPages, .weight = 1, .token = 0});
    }
    for (uint32_t p = 0; p < kPages; p += 2) {
      in.words[kReserved].postings.push_back({.page = p, .weight = 2, .token = 3});
    }
    b->ok = WriteIndexFiles(in, b->dir.path(), &b->summary, &b->error);
    b->everywhereOffset = b->summary.wordMapOffsets[kReserved];
    b->scanStart = b->summary.pageTextStart[kPages / 2];
    return b;
  }();
  return *big;
}

std::unique_ptr<SearchEngine> MakeEngine(const BigIndex& b) {
  auto e = std::make_unique<SearchEngine>();
  std::snprintf(e->request.dataDir, sizeof e->request.dataDir, "%s", b.dir.path().c_str());
  Settings& s = e->settingsStore;
  s.NumKeywords = b.summary.numKeywords;
  s.NumPages = b.summary.numPages;
  s.NumVariants = b.summary.numVariants;
  s.PageInfoSize = b.summary.pageInfoSize;
  s.OutputBasewordBufferSize = b.summary.basewordBufferSize;
  s.OutputVariantBufferSize = b.summary.variantBufferSize;
  s.DictIDLen = 4;
  s.UseCats = 1;
  s.NumCatBytes = 2;
  s.DisplayContext = 1;
  return e;
}

uint64_t FileSize(const BigIndex& b, const char* name) {
  struct stat st;
  std::string path = b.dir.path() + "/" + name;
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Seconds for open + a fresh buffer + read() of `bytes` at `offset` + close,
// best of five (the file is in the page cache after the first). The buffer
// is new each time, as it is in every search process.
double PlainReadSeconds(const BigIndex& b, const char* name, uint64_t offset, uint64_t bytes) {
  std::string path = b.dir.path() + "/" + name;
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    auto t0 = Clock::now();
    char* buffer = static_cast<char*>(std::malloc(bytes));
    int fd = open(path.c_str(), O_RDONLY);
    uint64_t done = 0;
    while (buffer != nullptr && fd >= 0 && done < bytes) {
      ssize_t n = pread(fd, buffer + done, bytes - done, static_cast<off_t>(offset + done));
      if (n <= 0) break;
      done += static_cast<uint64_t>(n);
    }
    if (fd >= 0) close(fd);
    benchmark::DoNotOptimize(buffer);
    std::free(buffer);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

std::size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

constexpr double kMB = 1024.0 * 1024.0;

void ReportLoad(benchmark::State& state, double loadSeconds, double bestLoad, int64_t loads,
                double readSeconds, std::size_t heap, double budget) {
  double perLoad = loadSeconds / static_cast<double>(loads > 0 ? loads : 1);
  state.counters["x_read"] = bestLoad / readSeconds;
  state.counters["x_read_mean"] = perLoad / readSeconds;
  state.counters["best_ms"] = bestLoad * 1e3;
  state.counters["read_ms"] = readSeconds * 1e3;
  state.counters["heap_MB"] = static_cast<double>(heap) / kMB;
  state.counters["budget_MB"] = budget / kMB;
}

void BM_IndexLoadDictionary(benchmark::State& state) {
  const BigIndex& b = Index();
  if (!b.ok) return state.SkipWithError(b.error.c_str());
  uint64_t size = FileSize(b, kDictionaryFile);
  double read = PlainReadSeconds(b, kDictionaryFile, 0, size);
  auto e = MakeEngine(b);
  double total = 0;
  double best = 1e9;
  std::size_t heap = 0;
  for (auto _ : state) {
    FreeDictionary(*e);
    std::size_t before = HeapInUse();
    auto t0 = Clock::now();
    if (LoadDictionary(*e) != 0) return state.SkipWithError("LoadDictionary failed");
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    total += seconds;
    best = std::min(best, seconds);
    heap = HeapInUse() - before;
  }
  double entries = static_cast<double>(e->index.numEntries) * sizeof(DictionaryEntry);
  ReportLoad(state, total, best, state.iterations(), read, heap, static_cast<double>(size) + entries);
  state.counters["file_MB"] = static_cast<double>(size) / kMB;
  FreeDictionary(*e);
}
BENCHMARK(BM_IndexLoadDictionary)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IndexLoadPageInfo(benchmark::State& state) {
  const BigIndex& b = Index();
  if (!b.ok) return state.SkipWithError(b.error.c_str());
  uint64_t size = FileSize(b, kPageInfoFile);
  double read = PlainReadSeconds(b, kPageInfoFile, 0, size);
  auto e = MakeEngine(b);
  double total = 0;
  double best = 1e9;
  std::size_t heap = 0;
  for (auto _ : state) {
    FreePageInfo(*e);
    std::size_t before = HeapInUse();
    auto t0 = Clock::now();
    if (LoadPageInfo(*e) != 0) return state.SkipWithError("LoadPageInfo failed");
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    total += seconds;
    best = std::min(best, seconds);
    heap = HeapInUse() - before;
  }
  double tables = 1.0 * kPages * sizeof(const uint8_t*);  // the record table
  ReportLoad(state, total, best, state.iterations(), read, heap, static_cast<double>(size) + tables);
  state.counters["file_MB"] = static_cast<double>(size) / kMB;
  FreePageInfo(*e);
}
BENCHMARK(BM_IndexLoadPageInfo)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_IndexReadPageList(benchmark::State& state) {
  const BigIndex& b = Index();
  if (!b.ok) return state.SkipWithError(b.error.c_str());
  auto e = MakeEngine(b);
  e->settingsStore.DisplayContext = 0;
  std::FILE* sink = std::tmpfile();
  e->output.out = sink;
  MapFile((b.dir.path() + "/" + kWordMapFile).c_str(), MapAccess::kRandom, &e->index.wordMap);
  uint64_t bytes = 4 + uint64_t{kCommonPages} * kWordMapEntrySize;
  double read = PlainReadSeconds(b, kWordMapFile, static_cast<uint64_t>(b.everywhereOffset), bytes);
  double total = 0;
  for (auto _ : state) {
    PageList list;
    auto t0 = Clock::now();
    if (ReadPageList(*e, b.everywhereOffset, &list) != 0 || list.count != kCommonPages) {
      return state.SkipWithError("ReadPageList failed");
    }
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    uint64_t pages = 0;
    for (uint32_t k = 0; k < list.count; ++k) pages += PageListEntry(list, k).pageIndex;
    benchmark::DoNotOptimize(pages);
    FreePageList(&list);
  }
  state.counters["x_read"] = total / static_cast<double>(state.iterations()) / read;
  state.counters["entries"] = kCommonPages;
  CloseWordMap(*e);
  std::fclose(sink);
}
BENCHMARK(BM_IndexReadPageList)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_IndexScanTextTokens(benchmark::State& state) {
  const BigIndex& b = Index();
  if (!b.ok) return state.SkipWithError(b.error.c_str());
  auto e = MakeEngine(b);
  MapFile((b.dir.path() + "/" + kPageTextFile).c_str(), MapAccess::kRandom, &e->index.pageText);
  double read = PlainReadSeconds(b, kPageTextFile, b.scanStart, uint64_t{kScanTokens} * 4);
  double total = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    SeekTextTokens(*e, b.scanStart);
    uint32_t id = 0, variant = 0;
    uint64_t sum = 0;
    for (uint32_t k = 0; k < kScanTokens; ++k) {
      if (ReadTextToken(*e, &id, &variant) == 0) return state.SkipWithError("page text ended");
      sum += id;
    }
    benchmark::DoNotOptimize(sum);
    total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  state.counters["x_read"] = total / static_cast<double>(state.iterations()) / read;
  state.counters["tokens"] = kScanTokens;
  UnmapFile(&e->index.pageText);
}
BENCHMARK(BM_IndexScanTextTokens)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace
}  // namespace kerv
