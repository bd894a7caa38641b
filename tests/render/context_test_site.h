#ifndef KERV_TESTS_RENDER_CONTEXT_TEST_SITE_H_
#define KERV_TESTS_RENDER_CONTEXT_TEST_SITE_H_

// A fixture site loaded into an engine the way a search run prepares it:
// settings read from the written settings.kdat, output buffers created,
// index files opened, and a query normalised, split, prepared and looked up
// by the program's own code. Used by the snippet, highlighting and
// suggestion tests; they then call one step and compare its exact output.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "config/settings_reader.h"
#include "engine.h"
#include "index/index_files.h"
#include "navigation/query_string.h"
#include "output/output_buffers.h"
#include "run/engine_run.h"
#include "search/search_release.h"
#include "search/term_lookup.h"
#include "suggest/recommended_list.h"
#include "support/fixture_site.h"
#include "support/test_engine.h"
#include "text/query_normalise.h"
#include "text/query_terms.h"
#include "text/stemmer.h"

namespace kerv {

class SearchSite {
 public:
  SearchSite() {
    FixtureSite& s = site;
    s.settings.DisplayContext = 1;
    s.settings.Highlighting = 1;
    s.settings.ContextSize = 20;
    s.settings.MaxContextKeywords = 3;
  }
  ~SearchSite() {
    ReleaseSearch(*e);
    ReleaseQueryText(*e);
    ReleaseSuggestions(*e);
    CloseIndexFiles(*e);
    ReleaseNavigation(*e);
    FreeOutputBuffers(*e);
    FreeSettings(e->settingsStore);
  }
  SearchSite(const SearchSite&) = delete;
  SearchSite& operator=(const SearchSite&) = delete;

  // Builds and writes the site (the page text padded with end-of-page
  // breaks as the indexer writes it, unless `padPageText` is false), loads
  // its settings and opens the index files. `xml` selects the response
  // mode.
  void Open(bool xml = false, bool padPageText = true) {
    std::string error;
    ASSERT_TRUE(site.Build(&error)) << error;
    if (padPageText && !site.files.pageText.empty()) site.files.pageText.append(256, '\0');
    if (patch) patch(site);
    ASSERT_TRUE(site.WriteBuilt(dir.path(), &error)) << error;
    std::snprintf(e->request.dataDir, sizeof e->request.dataDir, "%s", dir.path().c_str());
    std::snprintf(e->request.relDataDir, sizeof e->request.relDataDir, "%s", "data");
    std::string path = dir.File(kSettingsFile);
    ASSERT_EQ(ReadSettingsFile(e->settingsStore, path.c_str()), kSettingsLoaded);
    ASSERT_TRUE(CreateOutputBuffers(*e));
    e->request.xml = xml ? 1 : 0;
    e->request.perPage = 10;
    StartRunChoices(e->settings, e->request.xml, &e->choices);
    ASSERT_EQ(OpenSearchData(*e), RunStatus::kContinue) << Printed();
  }

  // Prepares and looks up `query` as the run does before the results.
  void Query(const char* query) {
    StartRunChoices(e->settings, e->request.xml, &e->choices);
    std::snprintf(e->request.query, kMaxQueryLen + 1, "%s", query);
    NormaliseQuery(*e, e->request.query);
    ASSERT_TRUE(TokeniseQuery(*e));
    ASSERT_TRUE(PrepareTerms(*e));
    BuildEncodedQuery(*e, e->query.searchQuery);
    ASSERT_EQ(LookUpTerms(*e), RunStatus::kContinue) << Printed();
  }

  // Prepares `query` without looking it up (the recommendation step runs
  // before the lookup).
  void PrepareOnly(const char* query) {
    StartRunChoices(e->settings, e->request.xml, &e->choices);
    std::snprintf(e->request.query, kMaxQueryLen + 1, "%s", query);
    NormaliseQuery(*e, e->request.query);
    ASSERT_TRUE(TokeniseQuery(*e));
    ASSERT_TRUE(PrepareTerms(*e));
    BuildEncodedQuery(*e, e->query.searchQuery);
  }

  // A result for `page` with its match at body token `token` (and further
  // matches at the other tokens given).
  SearchResult ResultAt(int32_t page, uint32_t termsMatched, uint32_t token0,
                        uint32_t token1 = 0, uint32_t token2 = 0) const {
    SearchResult r{};
    r.pageIndex = static_cast<uint32_t>(page);
    r.termsMatched = termsMatched;
    r.contextPos[0] = site.TokenOffset(page, token0);
    r.contextPos[1] = site.TokenOffset(page, token1);
    r.contextPos[2] = site.TokenOffset(page, token2);
    return r;
  }

  std::string Main() const { return e.Results(); }
  std::string Section(kerv::Section s) const { return e.Section(s); }
  std::string Printed() { return e.Printed(); }
  void ClearOutput() { e.ClearOutput(); }

  FixtureSite site;
  test::TempDir dir;
  // Called after the build, before the files are written (damaged files).
  std::function<void(FixtureSite&)> patch;
  test::TestEngine e;
};

}  // namespace kerv

#endif  // KERV_TESTS_RENDER_CONTEXT_TEST_SITE_H_
