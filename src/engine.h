#ifndef KERV_ENGINE_H_
#define KERV_ENGINE_H_

// The one SearchEngine of a request: settings, the request's values, output
// buffers, index data and search state. Every
// operation takes it explicitly; there is no other per-request state, so a
// test can build as many engines as it likes (they are large: allocate them
// on the heap).

#include <cstdint>

#include "cgi/request_values.h"
#include "config/run_choices.h"
#include "config/settings.h"
#include "field_limits.h"
#include "index/index_state.h"
#include "log/log_state.h"
#include "navigation/navigation_state.h"
#include "output/output_state.h"
#include "render/render_state.h"
#include "search/search_state.h"
#include "suggest/suggest_state.h"
#include "text/text_state.h"

namespace kerv {

// Fixed file names of the data directory.
inline constexpr const char kSettingsFile[] = "settings.kdat";
inline constexpr const char kTemplateFile[] = "search_template.html";
inline constexpr const char kPageDataFile[] = "kerv_pagedata.kdat";
inline constexpr const char kPageTextFile[] = "kerv_pagetext.kdat";
inline constexpr const char kPageInfoFile[] = "kerv_pageinfo.kdat";
inline constexpr const char kRecommendedFile[] = "kerv_recommended.kdat";
inline constexpr const char kWordMapFile[] = "kerv_wordmap.kdat";
inline constexpr const char kDictionaryFile[] = "kerv_dictionary.kdat";
inline constexpr const char kSpellingFile[] = "kerv_spelling.kdat";

struct SearchEngine {
  SearchEngine() = default;
  SearchEngine(const SearchEngine&) = delete;
  SearchEngine& operator=(const SearchEngine&) = delete;

  // The settings as read from the file. Only their reader (PrepareEngine,
  // tests that build an engine by hand) writes `settingsStore`; every step
  // reads `settings`, which the compiler keeps read-only.
  Settings settingsStore;  // config/
  const Settings& settings = settingsStore;
  RunChoices choices;      // config/: what this run decided
  RequestValues request;   // cgi/: paths, form values, selections
  OutputState output;      // output/
  IndexState index;        // index/
  QueryState query;        // text/
  SearchState search;      // search/
  NavigationState nav;     // navigation/
  RenderState render;      // render/
  SuggestState suggest;    // suggest/
  LogState log;            // log/
};

}  // namespace kerv

#endif  // KERV_ENGINE_H_
