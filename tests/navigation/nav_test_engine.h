#ifndef KERV_TESTS_NAVIGATION_NAV_TEST_ENGINE_H_
#define KERV_TESTS_NAVIGATION_NAV_TEST_ENGINE_H_

// A SearchEngine prepared by hand for the navigation and rendering tests:
// output buffers created, every language text set to a short marker
// ("[results_for]" for STR_RESULTS_FOR, ...) so expected bytes read easily,
// printed output captured in memory.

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

namespace kerv {

class NavTestEngine {
 public:
  NavTestEngine() : engine_(std::make_unique<SearchEngine>()) {
    CreateOutputBuffers(*engine_);
    for (int i = 0; i < kNumLanguageTexts; ++i) {
      std::string name = kLanguageTextNames[i];
      std::string marker = "[";
      for (char c : name.substr(4)) marker += static_cast<char>(std::tolower(c));
      marker += "]";
      engine_->settingsStore.texts[i] = strdup(marker.c_str());
    }
    std::snprintf(engine_->settingsStore.LinkBackURL,
                  sizeof(engine_->settings.LinkBackURL), "search.cgi");
    out_ = open_memstream(&printed_, &printedSize_);
    engine_->output.out = out_;
  }
  ~NavTestEngine() {
    for (char*& t : engine_->settingsStore.texts) std::free(t);
    for (char* n : catNames_) std::free(n);
    delete[] engine_->settings.catNames;
    ReleaseNavigation(*engine_);
    FreeOutputBuffers(*engine_);
    std::fclose(out_);
    std::free(printed_);
  }
  NavTestEngine(const NavTestEngine&) = delete;
  NavTestEngine& operator=(const NavTestEngine&) = delete;

  SearchEngine& operator*() { return *engine_; }
  SearchEngine* operator->() { return engine_.get(); }

  // Categories on, with these names.
  void SetCategories(const std::vector<std::string>& names) {
    for (char* n : catNames_) std::free(n);
    catNames_.clear();
    for (const std::string& n : names) catNames_.push_back(strdup(n.c_str()));
    delete[] engine_->settings.catNames;
    engine_->settingsStore.catNames = new char*[names.size() + 1];
    for (std::size_t i = 0; i < names.size(); ++i) {
      engine_->settings.catNames[i] = catNames_[i];
    }
    engine_->settingsStore.UseCats = 1;
    engine_->settingsStore.NumCats = static_cast<int32_t>(names.size());
    engine_->settingsStore.numCatNames = static_cast<int32_t>(names.size());
  }

  // The request's category selection.
  void Select(const std::vector<int32_t>& cats) {
    selection_ = cats;
    engine_->request.cats = selection_.data();
    engine_->request.numSelectedCats = static_cast<int32_t>(selection_.size());
  }

  void SetLinkBackUrl(const char* url) {
    std::snprintf(engine_->settingsStore.LinkBackURL,
                  sizeof(engine_->settings.LinkBackURL), "%s", url);
    std::snprintf(engine_->settingsStore.querySeparator,
                  sizeof(engine_->settings.querySeparator), "%s",
                  std::strchr(url, '?') != nullptr ? "&amp;" : "?");
  }

  std::string Section(kerv::Section s) const {
    const TextBuffer& b = engine_->output.sections[SectionIndex(s)];
    return b.data != nullptr ? std::string(b.data, b.length) : std::string();
  }
  // The category parameters a link carries for the request's selection.
  std::string CategoryParams() {
    SearchLink link;
    StartSearchLink(*engine_, &link, "");
    const std::size_t start = SearchLinkLength(link);
    AddSelectedCategories(*engine_, &link);
    std::string params = SearchLinkUrl(link) != nullptr ? SearchLinkUrl(link) + start : "<dropped>";
    FreeSearchLink(&link);
    return params;
  }
  std::string Results() const {
    const TextBuffer& b = engine_->output.main;
    return b.data != nullptr ? std::string(b.data, b.length) : std::string();
  }
  std::string Printed() {
    std::fflush(out_);
    return std::string(printed_, printedSize_);
  }

 private:
  std::unique_ptr<SearchEngine> engine_;
  std::vector<char*> catNames_;
  std::vector<int32_t> selection_;
  std::FILE* out_ = nullptr;
  char* printed_ = nullptr;
  std::size_t printedSize_ = 0;
};

}  // namespace kerv

#endif  // KERV_TESTS_NAVIGATION_NAV_TEST_ENGINE_H_
