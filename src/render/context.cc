#include "render/context.h"

#include <cstring>
#include <string>
#include <utility>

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

std::string Joined(const std::vector<SnippetPiece>& pieces) {
  std::string plain;
  for (const SnippetPiece& p : pieces) plain += p.text;
  return plain;
}

// Drops the byte `ranges` of the pieces' joined text, and the pieces left
// empty; plain pieces that come together are joined.
void DropRanges(const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                std::vector<SnippetPiece>* pieces) {
  if (ranges.empty()) return;
  std::vector<SnippetPiece> kept;
  std::size_t offset = 0;
  std::size_t r = 0;
  for (SnippetPiece& p : *pieces) {
    std::string text;
    for (std::size_t k = 0; k < p.text.size(); ++k) {
      const std::size_t at = offset + k;
      while (r < ranges.size() && ranges[r].second <= at) ++r;
      if (r < ranges.size() && ranges[r].first <= at) continue;
      text.push_back(p.text[k]);
    }
    offset += p.text.size();
    if (text.empty()) continue;
    if (!p.match && !kept.empty() && !kept.back().match) {
      kept.back().text += text;
    } else {
      kept.push_back(SnippetPiece{std::move(text), p.match});
    }
  }
  *pieces = std::move(kept);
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

void CollectSnippet(SearchEngine& engine, const SearchResult& result, const char* title,
                    std::vector<SnippetPiece>* pieces) {
  const bool publication = engine.request.useEmbeddedWordMap != 0;
  bool shown = false;
  std::vector<SnippetPiece> window_pieces;
  WalkContextWindows(engine, result, [&](const ContextWindow& window) {
    window_pieces.clear();
    // The same room as the page answers give a window's text.
    BuildWindowPieces(engine, window, kWindowTextSize - 1, &window_pieces);
    std::string plain = Joined(window_pieces);
    std::size_t first = plain.find_first_not_of(' ');
    if (first == std::string::npos) return;
    std::size_t last = plain.find_last_not_of(' ');
    if (!shown && plain.compare(first, last - first + 1, title) == 0) return;
    // Publication pages show their text without the coordinate tokens, as
    // the page answer does.
    if (publication) {
      DropRanges(CoordinateTokenRanges(plain), &window_pieces);
      plain = Joined(window_pieces);
      first = plain.find_first_not_of(' ');
      if (first == std::string::npos) return;
      last = plain.find_last_not_of(' ');
    }
    // Leading and trailing spaces are dropped; a piece that was only spaces
    // goes with them.
    if (!window_pieces.front().match) window_pieces.front().text.erase(0, first);
    const std::size_t trailing = plain.size() - 1 - last;
    if (!window_pieces.back().match) {
      std::string& end = window_pieces.back().text;
      end.erase(end.size() - trailing);
    }
    if (!pieces->empty() && !pieces->back().match) {
      pieces->back().text += "... ";
    } else {
      pieces->push_back(SnippetPiece{"... ", false});
    }
    for (SnippetPiece& p : window_pieces) {
      if (p.text.empty()) continue;
      if (!p.match && !pieces->back().match) {
        pieces->back().text += p.text;
      } else {
        pieces->push_back(std::move(p));
      }
    }
    if (!pieces->back().match) {
      pieces->back().text += " ";
    } else {
      pieces->push_back(SnippetPiece{" ", false});
    }
    shown = true;
  });
  if (shown) pieces->back().text += "...";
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
