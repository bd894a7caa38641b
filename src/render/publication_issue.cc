#include "render/publication_issue.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "field_limits.h"
#include "navigation/query_string.h"
#include "navigation/search_link.h"
#include "output/writers.h"
#include "render/publication_patterns.h"

namespace kerv {
namespace {

// Appends a text that may be longer than one formatted piece.
void AppendLongText(SearchEngine& engine, std::string_view text) {
  while (!text.empty()) {
    std::size_t n = text.size() < kMaxPieceLen ? text.size() : kMaxPieceLen;
    AppendResults(engine, "%.*s", static_cast<int>(n), text.data());
    text.remove_prefix(n);
  }
}

// "&amp;ORGname=value" when the filters already hold the date part (a
// filter on ORGname counts, as it contains "name="), else an empty ORGname
// followed by "&amp;name=value".
void AddDatePart(SearchLink* link, const std::string& filters, const char* name,
                 std::string_view value) {
  const std::string original = std::string("ORG") + name;
  if (filters.find(std::string(name) + "=") != std::string::npos) {
    AddNamedParam(link, original.c_str(), value);
  } else {
    AddNamedParam(link, original.c_str(), "");
    AddNamedParam(link, name, value);
  }
}

}  // namespace

void WriteIssueLink(SearchEngine& engine) {
  const RequestValues& r = engine.request;
  std::string filters(MetaParams(engine));
  static constexpr std::string_view kFull = "PDF_TYPE=Full";
  const std::size_t full = filters.find(kFull);
  if (r.xml != 0 || full == std::string::npos) return;
  filters.replace(full, kFull.size(), "PDF_TYPE=Single");

  TitleDate date;
  std::string_view month, day, year;
  if (MatchTitleDate(engine.render.block.title, &date)) {
    month = MonthNumberText(date.month);
    day = date.day;
    year = date.year;
  }
  // The filters can make the link longer than one formatted piece: it is
  // built without a bound and written in pieces.
  SearchLink link;
  StartSearchLink(engine, &link, engine.nav.encodedQuery, SIZE_MAX);
  AddParamText(&link, filters);
  AddParam(&link, LinkParam::kPerPage, r.perPage);
  AddSelectedCategories(engine, &link);
  AddParam(&link, LinkParam::kAndMode, r.andMode);
  AddParam(&link, LinkParam::kSortOrder, r.sortOrder);
  AddParam(&link, LinkParam::kXml, r.xml);
  AddDatePart(&link, filters, "MONTH", month);
  AddDatePart(&link, filters, "DAY", day);
  AddDatePart(&link, filters, "YEAR", year);
  AddParam(&link, LinkParam::kUseEmbeddedWordMap, r.useEmbeddedWordMap);
  if (const char* url = SearchLinkUrl(link)) {
    AppendResults(engine, "<div class=\"infoline\"><a href=\"");
    AppendLongText(engine, std::string_view(url, SearchLinkLength(link)));
    AppendResults(engine, "\">Click for Issue Specific Single Page Results</a> ");
    AppendResults(engine, "</div>\n");
  }
  FreeSearchLink(&link);
}

}  // namespace kerv
