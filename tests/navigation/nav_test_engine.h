/*
 * Gives the navigation tests an engine with output buffers, readable language texts and setters
 * for categories, selection and link address. The constructor allocates what the writers need and
 * the destructor releases it, so a test only sets fields, calls a writer and compares. Category
 * names and the selection are kept in members of this class while the engine holds pointers to
 * them, so they must outlive each call that reads them.
 */
#ifndef KERV_TESTS_NAVIGATION_NAV_TEST_ENGINE_H_
#define KERV_TESTS_NAVIGATION_NAV_TEST_ENGINE_H_

// The test engine prepared by hand for the navigation and rendering tests:
// output buffers created, every language text set to a short marker
// ("[results_for]" for STR_RESULTS_FOR, ...) so expected bytes read easily.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "navigation/query_string.h"
#include "navigation/search_link.h"
#include "output/output_buffers.h"
#include "support/test_engine.h"

namespace kerv {

class NavTestEngine : public test::TestEngine {
 public:
  NavTestEngine() {
    SearchEngine& e = **this;
    CreateOutputBuffers(e);
    for (int i = 0; i < kNumLanguageTexts; ++i) {
      std::string name = kLanguageTextNames[i];
      std::string marker = "[";
      // Skips the four characters of "STR_". tolower gives an int, hence the cast.
      for (char c : name.substr(4)) marker += static_cast<char>(std::tolower(c));
      marker += "]";
      e.settingsStore.texts[i] = strdup(marker.c_str());
    }
    std::snprintf(e.settingsStore.LinkBackURL, sizeof(e.settings.LinkBackURL), "search.cgi");
  }
  ~NavTestEngine() {
    SearchEngine& e = **this;
    for (char*& t : e.settingsStore.texts) std::free(t);
    for (char* n : catNames_) std::free(n);
    // The array comes from new[] and its strings from strdup, so each needs its own kind of
    // release.
    delete[] e.settings.catNames;
    ReleaseNavigation(e);
    FreeOutputBuffers(e);
  }
  NavTestEngine(const NavTestEngine&) = delete;
  NavTestEngine& operator=(const NavTestEngine&) = delete;

  // Categories on, with these names.
  void SetCategories(const std::vector<std::string>& names) {
    SearchEngine& e = **this;
    // Drops the names of an earlier call, so a test may set categories more than once.
    for (char* n : catNames_) std::free(n);
    catNames_.clear();
    for (const std::string& n : names) catNames_.push_back(strdup(n.c_str()));
    delete[] e.settingsStore.catNames;
    e.settingsStore.catNames = new char*[names.size() + 1];
    for (std::size_t i = 0; i < names.size(); ++i) {
      e.settings.catNames[i] = catNames_[i];
    }
    // A test that wants categories off must clear this after the call.
    e.settingsStore.UseCats = 1;
    e.settingsStore.NumCats = static_cast<int32_t>(names.size());
    e.settingsStore.numCatNames = static_cast<int32_t>(names.size());
  }

  // The request's category selection.
  void Select(const std::vector<int32_t>& cats) {
    SearchEngine& e = **this;
    selection_ = cats;
    // The pointer is taken after the assignment, which may move the vector's storage. The next
    // Select replaces what it points to.
    e.request.cats = selection_.data();
    e.request.numSelectedCats = static_cast<int32_t>(selection_.size());
  }

  void SetLinkBackUrl(const char* url) {
    SearchEngine& e = **this;
    std::snprintf(e.settingsStore.LinkBackURL, sizeof(e.settings.LinkBackURL), "%s", url);
    // An address that already has a query string goes on with an escaped ampersand, otherwise a
    // question mark starts one.
    std::snprintf(e.settingsStore.querySeparator, sizeof(e.settings.querySeparator), "%s",
                  std::strchr(url, '?') != nullptr ? "&amp;" : "?");
  }

  // The category parameters a link carries for the request's selection.
  std::string CategoryParams() {
    SearchLink link;
    StartSearchLink(**this, &link, "");
    // Measured before the categories are added, so that only their parameters are cut out below.
    const std::size_t start = SearchLinkLength(link);
    AddSelectedCategories(**this, &link);
    // A null address means the link was given up, which "<dropped>" makes visible in a failed
    // comparison. The text is copied before the link is freed.
    std::string params = SearchLinkUrl(link) != nullptr ? SearchLinkUrl(link) + start : "<dropped>";
    FreeSearchLink(&link);
    return params;
  }

 private:
  std::vector<char*> catNames_;
  std::vector<int32_t> selection_;
};

}  // namespace kerv

#endif  // KERV_TESTS_NAVIGATION_NAV_TEST_ENGINE_H_
