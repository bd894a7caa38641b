#include "render/publication_title.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "index/dictionary.h"
#include "index/index_files.h"
#include "index/page_text.h"
#include "navigation/query_string.h"
#include "output/writers.h"
#include "render/context_window.h"
#include "render/highlight.h"
#include "render/publication_links.h"
#include "render/publication_patterns.h"

namespace kerv {
namespace {

// A coordinate token is at least "x_0_0_0_0_0_z" long.
constexpr std::size_t kMinCoordinateTokenLen = 13;

}  // namespace

bool FindPageCoordinates(SearchEngine& engine, const SearchResult& result,
                         PageCoordinates* coordinates) {
  if (engine.settings.DisplayContext != 1 || engine.search.browseByMeta ||
      !engine.index.pageText.mapped) {
    return false;
  }
  ContextPlan plan;
  if (!PlanContext(engine, result, &plan)) return false;
  // A failed seek has been reported; the tokens are then read from wherever
  // the file stands, as the context windows do.
  SeekTextTokens(engine, result.contextPos[0]);
  std::string copy;
  for (int32_t k = 0; k <= plan.length; ++k) {
    uint32_t id = 0;
    uint32_t variant = 0;
    ReadTextToken(engine, &id, &variant);
    copy = WordText(engine, id, variant);
    if (copy.size() < kMinCoordinateTokenLen) continue;
    for (char& c : copy) {
      if (static_cast<unsigned char>(c) >= 128) c = ' ';
    }
    CoordinateGroups groups;
    if (MatchCoordinateToken(copy, &groups)) {
      for (int g = 0; g < 5; ++g) coordinates->g[g] = std::string(groups.g[g]);
      return true;
    }
  }
  return false;
}

std::string ViewCorner(const std::string& digits) {
  std::string n = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  if (n.size() < 3 || (n.size() == 3 && n <= "200")) return "0";
  // Schoolbook subtraction of 200 from the decimal text.
  int borrow = 0;
  for (std::size_t k = 0; k < n.size(); ++k) {
    std::size_t at = n.size() - 1 - k;
    int d = n[at] - '0' - borrow - (k == 2 ? 2 : 0);
    borrow = d < 0 ? 1 : 0;
    n[at] = static_cast<char>('0' + (d + 10 * borrow));
    if (k >= 2 && borrow == 0) break;
  }
  std::size_t first = n.find_first_not_of('0');
  return first == std::string::npos ? "0" : n.substr(first);
}

PublicationLink PublicationTitleLink(SearchEngine& engine, const SearchResult& result,
                                     const char* link) {
  PageCoordinates at;
  const bool framed = FindPageCoordinates(engine, result, &at);
  DocumentAddress address = SplitDocumentAddress(link);
  PublicationLink href;
  href.base = std::move(address.base);
  href.fragment = ".pdf#page=" + address.page;
  if (framed) {
    href.fragment += "&viewrect=" + ViewCorner(at.g[0]) + "," + ViewCorner(at.g[1]) +
                     ",500,500&highlight=" + at.g[0] + "," + at.g[3] + "," + at.g[4] + "," +
                     at.g[2];
  } else {
    href.fragment += "&zoom=100";
  }
  return href;
}

void WritePublicationTitle(SearchEngine& engine, const SearchResult& result, int64_t i) {
  const Settings& s = engine.settings;
  ResultTexts& b = engine.render.block;
  AppendResults(engine, "<div class=\"result_title\">");
  if (s.DisplayNumber == 1) {
    AppendResults(engine, "<b>%lld.</b>&nbsp;", static_cast<long long>(i + 1));
  }
  const PublicationLink href = PublicationTitleLink(engine, result, b.link);
  // The address is written on its own: with the target attribute it could
  // exceed one formatted piece.
  AppendResults(engine, "<a href=\"");
  AppendResults(engine, "%s", href.base.c_str());
  AppendResults(engine, "%s\" ", href.fragment.c_str());
  AppendResults(engine, "%s>", b.target);
  if (s.DisplayTitle == 1) {
    // Issues list their pages as "Title - Page N"; a search within one
    // publication shows the title alone.
    if (std::strstr(MetaParams(engine), "PUB=1") != nullptr) {
      if (char* cut = std::strstr(b.title, " - Page"); cut != nullptr) *cut = '\0';
    }
    WriteHighlighted(engine, b.title);
  } else {
    AppendResults(engine, "%s", b.url);
  }
}

}  // namespace kerv
