#ifndef KERV_TESTS_RENDER_RENDER_TEST_SITE_H_
#define KERV_TESTS_RENDER_RENDER_TEST_SITE_H_

// Page records and data lines written by the index writer into a temporary
// directory and loaded into a hand-prepared engine, for the result block
// tests. No dictionary or word map: the blocks only read page information
// and page data.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "index/index_files.h"
#include "index/index_writer.h"
#include "index/page_info.h"
#include "navigation/nav_test_engine.h"
#include "support/temp_dir.h"

namespace kerv {

class RenderTestSite {
 public:
  RenderTestSite() {
    std::snprintf(e->request.dataDir, sizeof(e->request.dataDir), "%s", dir_.path().c_str());
  }
  ~RenderTestSite() { CloseIndexFiles(*e); }

  // Writes the pages (categories need numCatBytes > 0) and loads them.
  void Load(const std::vector<IndexPageInput>& pages, int32_t numCatBytes = 0) {
    IndexInput in;
    in.useCats = numCatBytes > 0;
    in.numCatBytes = numCatBytes;
    in.words.resize(2);  // the two reserved break entries
    in.words[0].word = "<eop>";
    in.words[1].word = "<br>";
    in.pages = pages;
    in.pageText = PageTextMode::kNone;
    IndexFiles files;
    IndexSummary summary;
    std::string error;
    ASSERT_TRUE(BuildIndexFiles(in, &files, &summary, &error)) << error;
    ASSERT_TRUE(WriteIndexFileSet(files, false, dir_.path(), &error)) << error;
    pageData_ = files.pageData;
    Settings& s = e->settingsStore;
    s.NumPages = summary.numPages;
    s.PageInfoSize = summary.pageInfoSize;
    s.NumCatBytes = numCatBytes;
    if (numCatBytes == 0) s.UseCats = 0;
    ASSERT_EQ(LoadPageInfo(*e), 0);
    e->index.pageData = std::fopen((dir_.path() + "/" + kPageDataFile).c_str(), "r");
    ASSERT_NE(e->index.pageData, nullptr);
  }

  // Rewrites the page data file with other bytes (the records keep their
  // offsets into it).
  void ReplacePageData(const std::string& bytes) {
    std::string error;
    ASSERT_TRUE(WriteFileBytes(dir_.path(), kPageDataFile, bytes, &error)) << error;
    if (e->index.pageData != nullptr) std::fclose(e->index.pageData);
    e->index.pageData = std::fopen((dir_.path() + "/" + kPageDataFile).c_str(), "r");
  }
  const std::string& pageData() const { return pageData_; }

  NavTestEngine e;

 private:
  test::TempDir dir_;
  std::string pageData_;
};

// Results in the given page order, with score 100 - position and one term.
inline std::vector<SearchResult> ResultsFor(const std::vector<uint32_t>& pages) {
  std::vector<SearchResult> results;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SearchResult r{};
    r.pageIndex = pages[i];
    r.score = static_cast<uint32_t>(100 - i);
    r.termsMatched = 1;
    results.push_back(r);
  }
  return results;
}

}  // namespace kerv

#endif  // KERV_TESTS_RENDER_RENDER_TEST_SITE_H_
