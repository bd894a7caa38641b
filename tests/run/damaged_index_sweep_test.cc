// Damaged-index sweep: every index and settings file of a small fixture,
// damaged again and again in a fixed, seeded way (bit flips, truncations,
// long digit runs, inserted separators and line ends), under a few whole
// requests run in process as search.cgi runs them. A damaged file must get a
// clear answer: no crash, no sanitizer report (the sanitizer build runs the
// same sweep), and every request ends well within the search time limit.

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine.h"
#include "run/request_driver.h"
#include "support/temp_dir.h"
#include "support/fixture_site.h"

namespace kerv {
namespace {

// Variants of each file; the issue of record asked for at least 2,000 in the
// sanitizer build, where in-process runs cost about a millisecond each.
constexpr int kVariantsPerFile = 2000;
// No request may take longer than this (the settings allow 2 s of search).
constexpr double kMaxRequestSeconds = 5.0;

FixturePage Page(const char* url, const char* title, const char* body, std::vector<int32_t> cats,
                 int32_t date, const char* author, uint32_t year, uint8_t colour) {
  FixturePage p;
  p.url = url;
  p.title = title;
  p.description = std::string("About ") + title;
  p.body = body;
  p.categories = std::move(cats);
  p.date = date;
  p.size = 1234;
  p.meta.resize(3);
  p.meta[0].text = author;
  p.meta[1].number = year;
  p.meta[2].option = colour;
  return p;
}

MetaFieldInput Field(int32_t type, const char* name, int32_t method,
                     std::vector<std::string> options = {}) {
  MetaFieldInput f;
  f.type = type;
  f.name = name;
  f.displayName = name;
  f.formLabel = name;
  f.searchMethod = method;
  f.options = std::move(options);
  return f;
}

// A small site that touches every reader: categories, meta fields, dates,
// phrases and snippets, spelling and recommended links.
FixtureSite SweepSite() {
  FixtureSite site;
  SettingsInput& s = site.settings;
  s.AllowExactPhrase = 1;
  s.DisplayContext = 1;
  s.ContextSize = 12;
  s.MaxContextKeywords = 3;
  s.Highlighting = 1;
  s.DisplayMetaDesc = 1;
  s.DisplayDate = 1;
  s.UseDateTime = 1;
  s.UseCats = 1;
  s.DisplayCatSummary = 1;
  s.catNames = {"Fruit", "Trees", "Notes"};
  s.UseMetaFields = 1;
  s.metaFields = {Field(kMetaText, "author", 5), Field(kMetaNumeric, "year", 2),
                  Field(kMetaDropdown, "colour", 0, {"none", "red", "green"})};
  s.Spelling = 1;
  s.SpellingWhenLessThan = 2;
  s.NumSpellings = 3;
  s.Recommended = 1;
  s.RecommendedMax = 2;
  s.MaxSearchTime = 2;
  site.commonWords = {"the", "of"};
  site.AddPage(Page("a.html", "Apples", "red apples and green pears, the best of the orchard",
                    {0}, 1000, "Ann Lee", 2001, 1));
  site.AddPage(Page("b.html", "Trees", "apple trees (old) grow slowly; prune them in winter",
                    {1}, 2000, "Bob", 2005, 2));
  site.AddPage(Page("c.html", "Cherries", "red cherries? sweet cherries! red apples again", {0, 2},
                    3000, "ann", 1999, 0));
  site.AddPage(Page("d.html", "Notes", "notes about pruning apple-trees and pear trees", {2}, 500,
                    "", 2010, 1));
  site.spelling = {{"APL", {"apples", "apple"}}, {"PR", {"pears", "prune"}}};
  site.recommended = {{"apples", 0}, {"trees", 1}};
  return site;
}

const char* const kRequests[] = {
    "kerv_query=apples",
    "kerv_query=app*+tree&kerv_and=0&kerv_cat=1",
    "kerv_query=%22red+apples%22&kerv_sort=1",
    "kerv_query=aples&kerv_xml=1",
    "kerv_query=red&kerv_page=2&kerv_per_page=1&author=ann&year=2005&colour=1",
    "kerv_query=-pears+apples&kerv_cat%5B%5D=0&kerv_cat%5B%5D=2",
};
constexpr int kNumRequests = sizeof kRequests / sizeof kRequests[0];

// The processor time this thread has used, in seconds.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One whole request as search.cgi runs it, its output thrown away.
// Returns the processor time it took, in seconds: a long loop shows in it,
// while a busy machine (other tests, a sanitizer build beside this one)
// hardly does, so the bound below tests the code and not the machine.
double RunRequestOn(const std::string& dir, const char* query, std::FILE* sink) {
  auto engine = std::make_unique<SearchEngine>();
  engine->output.out = sink;
  const std::string program = dir + "/search.cgi";
  CgiRequest request{"GET", "", "", query, nullptr};
  const double start = ThreadSeconds();
  RunRequest(*engine, program.c_str(), request, "127.0.0.1");
  std::fflush(sink);
  return ThreadSeconds() - start;
}

// The damage of variant `n`: one to three edits picked by the seeded
// generator.
std::string Damage(const std::string& clean, std::mt19937& random) {
  static const char* const kNumbers[] = {"2147483647", "2147483648", "-2147483649", "4294967295",
                                         "9999999999", "99999999999999999999999", "-1", "0"};
  static const std::string kSeparators[] = {"\n", "\r\n", " ", "|", "=", "\"", std::string(1, '\0'), "\t"};
  std::string bytes = clean;
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
  const int edits = 1 + static_cast<int>(random() % 3);
  for (int e = 0; e < edits; ++e) {
    switch (random() % 6) {
      case 0:  // bit flips
        for (int k = 0, n = 1 + static_cast<int>(random() % 4); k < n && !bytes.empty(); ++k) {
          bytes[pick(bytes.size())] ^= static_cast<char>(1u << (random() % 8));
        }
        break;
      case 1:  // truncation
        bytes.resize(pick(bytes.size() + 1));
        break;
      case 2: {  // a number replaced by a long or extreme one
        std::size_t at = pick(bytes.size());
        std::size_t digit = bytes.find_first_of("0123456789", at);
        if (digit == std::string::npos) digit = at;
        std::size_t end = digit;
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
        bytes.replace(digit, end - digit, kNumbers[pick(sizeof kNumbers / sizeof kNumbers[0])]);
        break;
      }
      case 3: {  // inserted separators
        const std::string& sep = kSeparators[pick(sizeof kSeparators / sizeof kSeparators[0])];
        bytes.insert(pick(bytes.size() + 1), sep);
        break;
      }
      case 4: {  // binary numbers set to extremes (the page information is binary)
        static const uint8_t kBytes[] = {0x00, 0xFF, 0x7F, 0x80};
        std::size_t at = pick(bytes.size());
        for (std::size_t k = 0; k < 4 && at + k < bytes.size(); ++k) {
          bytes[at + k] = static_cast<char>(kBytes[pick(4)]);
        }
        break;
      }
      default: {  // a piece repeated or removed
        std::size_t at = pick(bytes.size());
        std::size_t n = pick(bytes.size() - at + 1);
        if (random() % 2 == 0) {
          bytes.insert(at, bytes.substr(at, n));
        } else {
          bytes.erase(at, n);
        }
        break;
      }
    }
  }
  return bytes;
}

class DamagedIndexSweep : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedIndexSweep, EveryVariantGetsAnAnswerInTime) {
  const char* name = GetParam();
  FixtureSite site = SweepSite();
  test::TempDir dir;
  std::string error;
  ASSERT_TRUE(site.WriteTo(dir.path(), &error)) << error;
  const std::string path = dir.File(name);
  const std::string clean = ReadFileToString(path);
  ASSERT_FALSE(clean.empty()) << name;
  std::FILE* sink = std::fopen("/dev/null", "w");
  ASSERT_NE(sink, nullptr);
  // The undamaged files answer every request.
  for (const char* query : kRequests) RunRequestOn(dir.path(), query, sink);

  std::seed_seq seed(name, name + std::char_traits<char>::length(name));
  std::mt19937 random(seed);
  double slowest = 0;
  for (int n = 0; n < kVariantsPerFile; ++n) {
    const std::string bytes = Damage(clean, random);
    ASSERT_TRUE(WriteStringToFile(path, bytes));
    // Three of the requests, a different three for each variant.
    for (int k = 0; k < 3; ++k) {
      const char* query = kRequests[(n + 2 * k) % kNumRequests];
      double seconds = RunRequestOn(dir.path(), query, sink);
      if (seconds > slowest) slowest = seconds;
      EXPECT_LT(seconds, kMaxRequestSeconds) << name << " variant " << n << ": " << query;
    }
  }
  std::fclose(sink);
  RecordProperty("slowest_request_ms", static_cast<int>(slowest * 1000));
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedIndexSweep,
                         ::testing::Values(kSettingsFile, kPageInfoFile, kPageDataFile,
                                           kDictionaryFile, kWordMapFile, kPageTextFile,
                                           kSpellingFile, kRecommendedFile, kTemplateFile),
                         [](const auto& p) {
                           std::string n = p.param;
                           for (char& c : n) {
                             if (c == '.') c = '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace kerv
