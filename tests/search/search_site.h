#ifndef KERV_TESTS_SEARCH_SEARCH_SITE_H_
#define KERV_TESTS_SEARCH_SEARCH_SITE_H_

// The fixture site of the search tests and a runner that takes one query
// through the engine's search steps in process: settings, index files,
// query text, term lookup with scoring, selection and sorting. Results are
// compared as (page, score) lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cgi/request_reader.h"
#include "engine.h"
#include "index/index_files.h"
#include "output/search_clock.h"
#include "run/engine_run.h"
#include "run/prepare_engine.h"
#include "search/search_release.h"
#include "search/select_results.h"
#include "search/skipped_words.h"
#include "search/term_lookup.h"
#include "support/fixture_site.h"
#include "text/query_normalise.h"
#include "text/query_terms.h"

namespace kerv::search_test {

using PageScores = std::vector<std::pair<uint32_t, uint32_t>>;

// Page numbers of the fixture site.
enum SitePage : uint32_t {
  kRedApplesGreenPears = 0,  // "red apples and green pears"
  kRedApplesRedCherries,     // "red apples, red cherries"
  kGreenApplesBoosted,       // "green apples", boost 25
  kTheApplesOfTheOrchard,    // "the apples of the orchard" (the, of common)
  kApplesDashRed,            // "apples — red" (the dash is a word token)
  kFruitOfParadise,          // "fruit of paradise"
  kFruitAndParadise,         // "fruit and paradise, paradise fruit"
  kPortWords,                // "port report portal"
  kMorePortWords,            // "import sport airport passport"
  kItemAnn,                  // meta-field pages, each "item"
  kItemAnnLower,
  kItemBob,
  kItemNoAuthor,
  kFirstBulkPage,            // 1,500 pages of "bulk", weights 250 down to 1
};
inline constexpr uint32_t kBulkPages = 1500;

// Meta fields of the site, in declaration order.
enum SiteField : int {
  kAuthor = 0,   // text, exact
  kKeywords,     // text, contains (search method 5)
  kYearBelow,    // numeric, method 1 (<)
  kYearAtMost,   // numeric, method 2 (<=)
  kYearAbove,    // numeric, method 3 (>)
  kYearAtLeast,  // numeric, method 4 (>=)
  kYearEqual,    // numeric, method 0 (=)
  kPrice,        // money, method 2 (<=), in cents
  kColour,       // drop-down
  kSizes,        // multiple choice
  kNumFields,
};

inline MetaFieldInput Field(int32_t type, const char* name, int32_t method,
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

struct ItemMeta {
  std::string author;
  std::string keywords;
  uint32_t year = kNoMetaNumber;
  uint32_t price = kNoMetaNumber;
  uint8_t colour = 0;
  std::vector<uint8_t> sizes;
};

inline std::vector<MetaValueInput> MetaOf(const ItemMeta& m) {
  std::vector<MetaValueInput> v(kNumFields);
  v[kAuthor].text = m.author;
  v[kKeywords].text = m.keywords;
  for (int f = kYearBelow; f <= kYearEqual; ++f) v[f].number = m.year;
  v[kPrice].number = m.price;
  v[kColour].option = m.colour;
  v[kSizes].options = m.sizes;
  return v;
}

inline FixturePage Page(const std::string& body, std::vector<int32_t> cats = {}, uint8_t boost = 0,
                        int32_t date = 0, const ItemMeta& meta = ItemMeta{}) {
  FixturePage p;
  p.url = "page.html";
  p.title = "Page";
  p.body = body;
  p.categories = std::move(cats);
  p.boost = boost;
  p.date = date;
  p.meta = MetaOf(meta);
  return p;
}

inline void DescribeSite(FixtureSite* site) {
  SettingsInput& s = site->settings;
  s.AllowExactPhrase = 1;
  s.MaxContextKeywords = 3;
  s.UseCats = 1;
  s.catNames = {"Fruit", "Veg", "Misc"};
  s.UseMetaFields = 1;
  s.MetaMoneyShowDec = 1;
  s.UseDateTime = 1;
  s.metaFields = {
      Field(kMetaText, "author", 0),        Field(kMetaText, "keywords", 5),
      Field(kMetaNumeric, "year_lt", 1),    Field(kMetaNumeric, "year_le", 2),
      Field(kMetaNumeric, "year_gt", 3),    Field(kMetaNumeric, "year_ge", 4),
      Field(kMetaNumeric, "year_eq", 0),    Field(kMetaMoney, "price", 2),
      Field(kMetaDropdown, "colour", 0, {"none", "red", "green"}),
      Field(kMetaMulti, "sizes", 0, {"S", "M", "L"}),
  };
  site->commonWords = {"the", "of"};
  site->AddPage(Page("red apples and green pears", {0}, 0, 1000));
  site->AddPage(Page("red apples, red cherries", {0, 2}, 0, 3000));
  site->AddPage(Page("green apples", {1}, 25, 2000));
  site->AddPage(Page("the apples of the orchard", {2}, 0, 500));
  site->AddPage(Page("apples \xe2\x80\x94 red", {}, 0, 4000));
  site->AddPage(Page("fruit of paradise"));
  site->AddPage(Page("fruit and paradise, paradise fruit"));
  site->AddPage(Page("port report portal"));
  site->AddPage(Page("import sport airport passport"));
  ItemMeta ann;
  ann.author = "Ann Lee";
  ann.keywords = "Fresh Red Fruit";
  ann.year = 2001;
  ann.price = 1000;
  ann.colour = 1;
  ann.sizes = {0, 2};
  site->AddPage(Page("item", {0}, 0, 0, ann));
  ItemMeta annLower;
  annLower.author = "ann lee";
  annLower.keywords = "dried fruit";
  annLower.year = 2005;
  annLower.price = 1001;
  annLower.colour = 2;
  annLower.sizes = {1};
  site->AddPage(Page("item", {0, 1}, 0, 0, annLower));
  ItemMeta bob;
  bob.author = "Bob";
  bob.price = 999;
  bob.colour = 1;
  site->AddPage(Page("item", {1}, 0, 0, bob));
  ItemMeta none;
  none.keywords = "red";
  none.year = 2010;
  none.sizes = {2, 200};
  site->AddPage(Page("item", {2}, 0, 0, none));
  // Six pages for each weight from 250 down to 1 (weight = occurrences).
  for (uint32_t k = 0; k < kBulkPages; ++k) {
    uint32_t weight = 250 - k / 6;
    std::string body;
    for (uint32_t n = 0; n < weight; ++n) body += "bulk ";
    site->AddPage(Page(body));
  }
}

// One search request and what it is to change before the search.
struct Query {
  std::string text;
  int32_t sortOrder = 0;
  int32_t andMode = 0;
  std::vector<int32_t> cats = {-1};
  // Request values of the meta fields by field number; multi values as
  // their list of option bytes.
  std::vector<std::pair<int, std::string>> meta;
  std::vector<std::pair<int, std::vector<uint8_t>>> multi;
  bool hasQuery = true;
  std::function<void(SearchEngine&)> tweak;  // settings changed after loading
};

struct Outcome {
  bool searched = false;  // LookUpTerms and SelectResults both went on
  PageScores results;     // stored order
  std::vector<std::vector<uint64_t>> contextPositions;  // of each result, stored order
  uint32_t totalMatches = 0;
  uint32_t allTermsMatches = 0;
  uint32_t resultSlots = 0;
  uint32_t resultCount = 0;
  bool cutShort = false;
  bool capped = false;
  std::vector<uint32_t> categoryCounts;
  bool anyCategoryCounted = false;
  int32_t displayCatSummary = 0;
  std::vector<std::string> matchedWords;
  std::vector<uint32_t> termHits;
  std::string printed;   // straight to the output (errors)
  std::string section9;  // skipped words block
  uint32_t accumulators = 0;     // pages given an accumulator
  std::size_t listsInPlace = 0;  // page lists the selection read in place
};

// Results sorted by score descending, ties by page, for comparison where
// the order of equal scores is not fixed.
inline PageScores Canonical(PageScores r) {
  std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return r;
}

inline Outcome RunQuery(const std::string& dir, const Query& q) {
  Outcome out;
  auto engine = std::make_unique<SearchEngine>();
  SearchEngine& e = *engine;
  char* printed = nullptr;
  std::size_t printedLength = 0;
  std::FILE* stream = open_memstream(&printed, &printedLength);
  e.output.out = stream;

  RequestValues& p = e.request;
  std::snprintf(p.programName, sizeof p.programName, "search.cgi");
  std::snprintf(p.dataDir, sizeof p.dataDir, "%s", dir.c_str());
  std::snprintf(p.relDataDir, sizeof p.relDataDir, ".");
  EXPECT_TRUE(PrepareEngine(e));
  p.hasQuery = q.hasQuery ? 1 : 0;
  std::snprintf(p.query, sizeof p.query, "%s", q.text.c_str());
  p.sortOrder = q.sortOrder;
  p.andMode = q.andMode;
  std::vector<int32_t> cats = q.cats;
  p.cats = cats.data();
  p.numSelectedCats = static_cast<int32_t>(cats.size());
  int32_t numFields = e.settings.NumMetaFields;
  std::vector<std::vector<char>> buffers(static_cast<std::size_t>(numFields),
                                         std::vector<char>(kMetaValueSize, '\0'));
  std::vector<char*> values;
  for (auto& b : buffers) values.push_back(b.data());
  for (const auto& [f, v] : q.meta) std::snprintf(values[f], kMetaValueSize, "%s", v.c_str());
  for (const auto& [f, list] : q.multi) {
    values[f][0] = static_cast<char>(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) values[f][k + 1] = static_cast<char>(list[k]);
  }
  p.metaValues = values.data();
  p.numMetaValues = numFields;
  ResolveRequest(e.settings, &p);
  StartRunChoices(e.settings, p.xml, &e.choices);
  if (q.tweak) q.tweak(e);
  e.output.clockStart = ReadClock();
  if (e.request.query[0] == '\0') e.search.browseByMeta = e.settings.UseMetaFields != 0 && q.hasQuery;

  if (OpenSearchData(e) == RunStatus::kContinue) {
    NormaliseQuery(e, e.request.query);
    EXPECT_TRUE(TokeniseQuery(e));
    EXPECT_TRUE(PrepareTerms(e));
    if (LookUpTerms(e) == RunStatus::kContinue) {
      WriteSkippedSummary(e);
      out.searched = SelectResults(e) == RunStatus::kContinue;
    }
  }
  const SearchState& st = e.search;
  for (uint32_t k = 0; k < st.resultCount && st.results != nullptr; ++k) {
    out.results.emplace_back(st.results[k].pageIndex, st.results[k].score);
    out.contextPositions.emplace_back(st.results[k].contextPos, st.results[k].contextPos + 3);
  }
  out.totalMatches = st.totalMatches;
  out.allTermsMatches = st.allTermsMatches;
  out.resultSlots = st.resultSlots;
  out.resultCount = st.resultCount;
  out.cutShort = st.searchCutShort;
  out.capped = st.resultsCapped;
  if (st.categoryCounts != nullptr) {
    out.categoryCounts.assign(st.categoryCounts, st.categoryCounts + e.settings.NumCats);
  }
  out.anyCategoryCounted = st.anyCategoryCounted;
  out.displayCatSummary = e.choices.displayCatSummary;
  out.matchedWords = st.matchedWords;
  out.accumulators = st.hits.count;
  out.listsInPlace = st.inPlace.lists.size();
  if (st.termHits != nullptr) out.termHits.assign(st.termHits, st.termHits + st.numTermHits);
  const TextBuffer& s9 = e.output.sections[SectionIndex(Section::kSummary)];
  if (s9.data != nullptr) out.section9.assign(s9.data, s9.length);

  ReleaseSearch(e);
  ReleaseQueryText(e);
  CloseIndexFiles(e);
  ReleaseEngine(e);
  std::fclose(stream);
  out.printed.assign(printed, printedLength);
  std::free(printed);
  return out;
}

}  // namespace kerv::search_test

#endif  // KERV_TESTS_SEARCH_SEARCH_SITE_H_
