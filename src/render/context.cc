#include "render/context.h"

#include <cstring>
#include <string>

#include "index/dictionary.h"
#include "output/writers.h"
#include "render/context_coordinates.h"
#include "render/context_window.h"
#include "render/highlight_tokens.h"
#include "search/matched_words.h"

namespace kerv {
namespace {

// Writes a piece by the response mode: printed in XML, into the results in
// HTML.
void WritePiece(SearchEngine& engine, const char* text) {
  if (engine.request.xml != 0) {
    Print(engine, "%s", text);
  } else {
    AppendResults(engine, "%s", text);
  }
}

// Calls `visit` with each window of `result` that could be read, in order.
template <typename Visit>
void WalkContextWindows(SearchEngine& engine, const SearchResult& result, Visit visit) {
  ContextPlan plan;
  if (!PlanContext(engine, result, &plan)) return;
  ContextWindow window;
  if (!CreateContextWindow(&window, plan.slots, engine.choices.highlighting == 1)) return;
  ContextWalk walk;
  for (int32_t k = 0; k < plan.count; ++k) {
    if (!ReadContextWindow(engine, result, plan, k, &walk, &window)) break;
    visit(window);
  }
  FreeContextWindow(&window);
}

}  // namespace

void WriteContext(SearchEngine& engine, const SearchResult& result, const char* title) {
  const bool xml = engine.request.xml != 0;
  const bool publication = engine.request.useEmbeddedWordMap != 0 && !xml;
  WritePiece(engine, xml ? "<kerv-context>" : "<div class=\"context\">\n");
  bool shown = false;
  char text[kWindowTextSize];
  WalkContextWindows(engine, result, [&](const ContextWindow& window) {
    BuildWindowText(engine, window, text, sizeof text);
    if (!shown) {
      // The first passage is not shown when it says nothing new: empty, or
      // the title again (a page's text begins with its title).
      if (text[0] == '\0') return;
      TrimSpaces(text);
      if (std::strcmp(text, title) == 0) return;
    }
    if (text[0] == '\0') return;
    WritePiece(engine, xml ? " ... " : " <b>...</b> ");
    if (publication) RemoveCoordinateTokens(text);
    WritePiece(engine, text);
    shown = true;
  });
  if (shown) WritePiece(engine, xml ? " ..." : " <b>...</b>");
  WritePiece(engine, xml ? "</kerv-context>\n" : "</div>\n");
}

void CollectPhraseWords(SearchEngine& engine, const SearchResult& result) {
  const Settings& s = engine.settings;
  if (s.DisplayContext != 1 || engine.search.browseByMeta) return;
  WalkContextWindows(engine, result, [&](const ContextWindow& window) {
    if (engine.choices.highlighting != 1 || window.marks == nullptr) return;
    bool inPhrase = false;
    for (int32_t m = 0; m < window.length; ++m) {
      if (window.ids[m] == 0) continue;
      const uint8_t mark = window.marks[m];
      if (mark == kMarkNone && !inPhrase) continue;
      AddMatchedWord(engine, WordText(engine, window.ids[m], window.variants[m]));
      if (mark == kMarkWord || mark == kMarkPhraseLast) inPhrase = false;
      if (mark == kMarkPhraseFirst) inPhrase = true;
    }
  });
}

}  // namespace kerv
