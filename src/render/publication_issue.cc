#include "render/publication_issue.h"

#include <cstring>
#include <string>
#include <string_view>

#include "field_limits.h"
#include "navigation/query_string.h"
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
void AddDatePart(std::string* extra, const std::string& filters, const char* name,
                 std::string_view value) {
  *extra += "&amp;ORG";
  *extra += name;
  *extra += '=';
  if (filters.find(std::string(name) + "=") == std::string::npos) {
    *extra += "&amp;";
    *extra += name;
    *extra += '=';
  }
  *extra += value;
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
  std::string extra;
  AddDatePart(&extra, filters, "MONTH", month);
  AddDatePart(&extra, filters, "DAY", day);
  AddDatePart(&extra, filters, "YEAR", year);

  AppendResults(engine, "<div class=\"infoline\"><a href=\"%s%skerv_query=%s", LinkBase(engine),
                QuerySeparator(engine), engine.nav.encodedQuery);
  AppendLongText(engine, filters);
  AppendResults(engine, "&amp;kerv_per_page=%d", r.perPage);
  AppendLongText(engine, CatParams(engine));
  AppendResults(engine, "&amp;kerv_and=%d&amp;kerv_sort=%d&amp;kerv_xml=%d", r.andMode,
                r.sortOrder, r.xml);
  AppendLongText(engine, extra);
  AppendResults(engine,
                "&amp;UseEmbeddedWordMap=%d\">Click for Issue Specific Single Page "
                "Results</a> ",
                r.useEmbeddedWordMap);
  AppendResults(engine, "</div>\n");
}

}  // namespace kerv
