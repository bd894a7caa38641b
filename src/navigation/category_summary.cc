/*
 * Turns the per-category match counts left by the search into entries that narrow the same search
 * to one category. WriteCategorySummary lets WriteEntries read the counts and then releases them,
 * so it must run after the search and after any other reader of those counts. HTML entries are
 * links built with the SearchLink calls, while XML mode 1 prints its elements at once.
 */
#include "navigation/category_summary.h"

#include <cstdlib>

#include "navigation/categories.h"
#include "navigation/lang_text.h"
#include "navigation/search_link.h"
#include "output/writers.h"

namespace kerv {
namespace {

void WriteEntries(SearchEngine& engine) {
  const Settings& s = engine.settings;
  const SearchState& search = engine.search;
  if (s.UseCats != 1 || engine.choices.displayCatSummary != 1 ||
      !search.anyCategoryCounted || search.categoryCounts == nullptr) {
    return;
  }
  const uint32_t total = search.totalMatches;
  const bool html = !XmlMode(engine);
  if (html) {
    for (int32_t c = 0; c < s.NumCats; ++c) {
      // Checked before the list is opened, so returning here leaves no unclosed markup.
      if (search.categoryCounts[c] == total) {
        // One category holds every match: the summary would tell nothing.
        engine.choices.displayCatSummary = 0;
        return;
      }
    }
    AppendSection(engine, Section::kCatSummary,
                  "<div class=\"cat_summary\"><br />%s<ul>",
                  LangText(engine, STR_CAT_SUMMARY));
  }
  const RequestValues& r = engine.request;
  for (int32_t c = 0; c < s.NumCats; ++c) {
    uint32_t count = search.categoryCounts[c];
    // With a total of 12 and counts 12, 3 and 0, XML lists only the 3; HTML has already returned
    // above.
    if (count == 0 || count >= total) continue;
    const char* name = CategoryName(engine, c);
    if (r.xml == 1) {
      Print(engine, "<kerv-categorySummary>\n");
      Print(engine, "<kerv-categoryName>%s</kerv-categoryName>\n", name);
      Print(engine, "<kerv-categoryCount>%u</kerv-categoryCount>\n", count);
      Print(engine, "</kerv-categorySummary>\n");
    } else {
      SearchLink link;
      StartSearchLink(engine, &link, engine.nav.encodedQuery);
      AddMetaParams(engine, &link);
      // The link carries this one category in place of the request's selection, and no page
      // number, since the current page counts through the wider result.
      AddParam(&link, LinkParam::kCategory, c);
      AddParam(&link, LinkParam::kPerPage, r.perPage);
      AddParam(&link, LinkParam::kXml, r.xml);
      AddParam(&link, LinkParam::kAndMode, r.andMode);
      AddParam(&link, LinkParam::kSortOrder, r.sortOrder);
      AddParam(&link, LinkParam::kUseEmbeddedWordMap, r.useEmbeddedWordMap);
      if (const char* url = SearchLinkUrl(link)) {
        AppendSection(engine, Section::kCatSummary, "<li><a href=\"%s\">%s</a>", url, name);
      }
      FreeSearchLink(&link);
      AppendSection(engine, Section::kCatSummary, " (%u)</li>", count);
    }
  }
  if (html) AppendSection(engine, Section::kCatSummary, "</ul></div>");
}

}  // namespace

void WriteCategorySummary(SearchEngine& engine) {
  WriteEntries(engine);
  // The counts are needed by nothing after the summary.
  std::free(engine.search.categoryCounts);
  // Null makes a second call stop in WriteEntries instead of reading freed memory.
  engine.search.categoryCounts = nullptr;
}

}  // namespace kerv
