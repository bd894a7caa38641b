// kerv-index over a generated site of 20,000 pages (about 100 MB of HTML):
// pages per second and the peak memory of the indexer process. Targets: at
// least 2,000 pages/s on one core and a peak under 1 GB.
//
// The site is generated once per process into a temporary folder (removed at
// exit); each iteration runs the built kerv-index on it as a separate
// process, so the peak memory is the indexer's own (ru_maxrss of the child).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace kerv {
namespace {

constexpr int kPages = 20000;
constexpr std::size_t kPageBytes = 5000;

// A vocabulary of made-up words, used with Zipf's skew so that a few words
// are everywhere and most are rare, as in real text.
std::vector<std::string> MakeVocabulary(std::mt19937& rng, std::size_t n) {
  static const char* const kSyllables[] = {"ka", "ro", "mi", "te", "su", "la", "ven", "dor",
                                           "pi", "an", "el", "os", "ur", "im", "ta", "qu",
                                           "ber", "shi", "no", "gra", "ph", "ly", "st", "ex"};
  std::vector<std::string> words;
  std::uniform_int_distribution<int> syl(0, 23), len(1, 4);
  for (std::size_t i = 0; i < n; ++i) {
    std::string w;
    for (int k = len(rng); k > 0; --k) w += kSyllables[syl(rng)];
    words.push_back(w);
  }
  return words;
}

struct GeneratedSite {
  std::string root;
  uint64_t bytes = 0;

  bool keep = false;

  GeneratedSite() {
    // KERV_BENCH_SITE names a folder to generate into and keep (for
    // profiling kerv-index on its own).
    const char* given = std::getenv("KERV_BENCH_SITE");
    char tmpl[] = "/tmp/kerv-indexer-bench-XXXXXX";
    if (given != nullptr) {
      root = given;
      keep = true;
      std::filesystem::create_directories(root);
    } else {
      root = mkdtemp(tmpl);
    }
    std::mt19937 rng(7);
    const std::vector<std::string> vocab = MakeVocabulary(rng, 60000);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto word = [&]() -> const std::string& {
      // Zipf's law as in real text: the word of rank r is used about 1/r as
      // often as the commonest (a log-uniform rank).
      const double rank = std::pow(static_cast<double>(vocab.size()), u(rng));
      return vocab[static_cast<std::size_t>(rank) - 1];
    };
    static const char* const kMarks[] = {",", ".", ";", ":", " (see", ")", " -", "'s"};
    for (int p = 0; p < kPages; ++p) {
      const std::string dir = root + "/section" + std::to_string(p / 500);
      if (p % 500 == 0) std::filesystem::create_directories(dir);
      std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>";
      for (int k = 0; k < 5; ++k) html += (k ? " " : "") + word();
      html += "</title>\n<meta name=\"description\" content=\"";
      for (int k = 0; k < 15; ++k) html += (k ? " " : "") + word();
      html += "\">\n<meta name=\"date\" content=\"2024-0" + std::to_string(1 + p % 9) +
              "-1" + std::to_string(p % 10) + "\">\n</head>\n<body>\n<nav><a href=\"/\">Home</a></nav>\n<main>\n";
      while (html.size() < kPageBytes) {
        html += "<h2>" + word() + " " + word() + "</h2>\n<p>";
        for (int s = 0; s < 6; ++s) {
          std::string sentence = word();
          sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
          for (int k = 0; k < 12; ++k) {
            sentence += " " + word();
            if (u(rng) < 0.1) sentence += kMarks[static_cast<int>(u(rng) * 8)];
          }
          html += sentence + ". ";
        }
        html += "</p>\n<ul><li>" + word() + " &amp; " + word() + "</li><li><a href=\"x.html\">" +
                word() + "</a></li></ul>\n";
      }
      html += "</main>\n</body></html>\n";
      std::ofstream(dir + "/page" + std::to_string(p) + ".html") << html;
      bytes += html.size();
    }
  }
  ~GeneratedSite() {
    std::error_code ec;
    if (!keep) std::filesystem::remove_all(root, ec);
  }
};

GeneratedSite& Site() {
  static GeneratedSite site;
  return site;
}

void BM_IndexGeneratedSite(benchmark::State& state) {
  GeneratedSite& site = Site();
  const std::string out = site.root + "-index";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      freopen("/dev/null", "w", stdout);
      execl(KERV_INDEXER, "kerv-index", "--quiet", "--language", "english", "--output",
            out.c_str(), site.root.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("kerv-index failed");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["pages_per_s"] = kPages / seconds;
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["site_MB"] = static_cast<double>(site.bytes) / 1e6;
    state.counters["cpu_s"] = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
}
BENCHMARK(BM_IndexGeneratedSite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kerv
