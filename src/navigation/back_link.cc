#include "navigation/back_link.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "navigation/lang_text.h"
#include "navigation/query_string.h"
#include "navigation/search_link.h"
#include "output/bounded_text.h"
#include "output/writers.h"

namespace kerv {
namespace {

// Month numbers as the publication filters count them, from 0.
constexpr const char* kMonthLabels[12] = {
    "Month: January", "Month: February", "Month: March",
    "Month: April",   "Month: May",      "Month: June",
    "Month: July",    "Month: August",   "Month: September",
    "Month: October", "Month: November", "Month: December"};

// The text after the first '=' of a piece, or nullptr when there is none or
// the '=' ends the piece.
const char* ValueOf(const char* piece) {
  const char* eq = std::strchr(piece, '=');
  if (eq == nullptr || eq[1] == '\0') return nullptr;
  return eq + 1;
}

void SetText(char* out, std::size_t size, const char* label, const char* value) {
  std::snprintf(out, size, "%s%s", label, value);
}

const char* MonthText(const char* value) {
  for (int m = 0; m < 12; ++m) {
    char number[12];
    std::snprintf(number, sizeof(number), "%d", m);
    if (std::strcmp(value, number) == 0) return kMonthLabels[m];
  }
  return nullptr;
}

// Appends `text` and a space, when `text` is not empty.
void AppendWord(BoundedText* words, const char* text) {
  if (text[0] == '\0') return;
  AppendBounded(words, text);
  AppendBounded(words, " ");
}

}  // namespace

void WriteBackLink(SearchEngine& engine) {
  const char* meta = MetaParams(engine);
  if (std::strstr(meta, "PDF_TYPE=") == nullptr) return;
  AppendSection(engine, Section::kBack, "<div class=\"back\">\n");
  const RequestValues& r = engine.request;
  if (std::strstr(meta, "PDF_TYPE=Single") != nullptr &&
      !engine.nav.backLinkShown) {
    // The single-page filter and its dates are replaced by PDF_TYPE=Full
    // and the dates the user came from.
    SearchLink link;
    StartSearchLink(engine, &link, engine.nav.encodedQuery);
    AddParam(&link, LinkParam::kPerPage, r.perPage);
    AddSelectedCategories(engine, &link);
    AddParam(&link, LinkParam::kAndMode, r.andMode);
    AddParam(&link, LinkParam::kSortOrder, r.sortOrder);
    AddParam(&link, LinkParam::kXml, r.xml);
    AddNamedParam(&link, "PDF_TYPE", "Full");
    if (r.orgMonth != 0) AddNamedParam(&link, "MONTH", r.orgMonth);
    if (r.orgDay != 0) AddNamedParam(&link, "DAY", r.orgDay);
    if (r.orgYear != 0) AddNamedParam(&link, "YEAR", r.orgYear);
    AddParam(&link, LinkParam::kUseEmbeddedWordMap, r.useEmbeddedWordMap);
    if (const char* url = SearchLinkUrl(link)) {
      AppendSection(engine, Section::kBack, "<a href=\"%s\"><p>%s</p></a>\n", url,
                    LangText(engine, STR_BACK_LINK));
    }
    FreeSearchLink(&link);
    engine.nav.backLinkShown = true;
  }
  AppendSection(engine, Section::kBack, "</div> \n");
}

void FilterSummary(const SearchEngine& engine, char* out, std::size_t outSize) {
  if (outSize == 0) return;
  out[0] = '\0';
  const char* meta = MetaParams(engine);
  std::size_t len = std::strlen(meta);
  char* s = static_cast<char*>(std::malloc(len + 1));
  if (s == nullptr) return;
  std::memcpy(s, meta, len + 1);

  char year[kFilterSummarySize] = {};
  char month[kFilterSummarySize] = {};
  char day[kFilterSummarySize] = {};
  // Pieces are taken from the end, so for a name given twice the first
  // piece is the one that stays.
  while (char* amp = std::strrchr(s, '&')) {
    const char* piece = amp;
    if (std::strstr(piece, "YEAR") != nullptr) {
      if (const char* v = ValueOf(piece)) SetText(year, sizeof(year), "Year: ", v);
    } else if (std::strstr(piece, "DAY") != nullptr) {
      if (const char* v = ValueOf(piece)) SetText(day, sizeof(day), "Day: ", v);
    }
    if (std::strstr(piece, "MONTH") != nullptr) {
      if (const char* v = ValueOf(piece)) {
        const char* label = MonthText(v);
        SetText(month, sizeof(month), "", label != nullptr ? label : v);
      }
    }
    *amp = '\0';
  }
  std::free(s);

  char storage[kFilterSummarySize];
  BoundedText words = EmptyBoundedText(storage, sizeof storage, Overflow::kCut);
  AppendWord(&words, year);
  AppendWord(&words, month);
  AppendWord(&words, day);
  if (words.length > 0) std::snprintf(out, outSize, "(Filters applied: %s)", words.data);
}

}  // namespace kerv
