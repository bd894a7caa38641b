/*
 * Writes what was searched for and in which categories, as elements printed directly in XML mode
 * or as a division in the heading section otherwise. Both forms take the same route: the query
 * text first, nothing on categories when they are off, one fixed text when all are searched, and
 * otherwise the selected names in request order.
 */
#include "navigation/heading.h"

#include "navigation/categories.h"
#include "navigation/lang_text.h"
#include "output/writers.h"

namespace kerv {
namespace {

void WriteXmlHeading(SearchEngine& engine) {
  Print(engine, "<kerv-searchquery>%s</kerv-searchquery>\n",
        engine.output.displayQuery);
  if (!CategoriesOn(engine)) return;
  // Must come before the loop: without a selection r.cats may be null, and a leading -1 is no
  // category number.
  if (AllCategoriesSelected(engine)) {
    Print(engine, "<kerv-searchcategory>All</kerv-searchcategory>\n");
    return;
  }
  const RequestValues& r = engine.request;
  for (int32_t i = 0; i < r.numSelectedCats; ++i) {
    const char* name = CategoryName(engine, r.cats[i]);
    // Only a number out of range gives nullptr; a category whose name is missing still gets an
    // element, an empty one.
    if (name == nullptr) continue;
    Print(engine, "<kerv-searchcategory>%s</kerv-searchcategory>\n", name);
  }
}

void WriteHtmlHeading(SearchEngine& engine) {
  AppendSection(engine, Section::kHeading, "<div class=\"searchheading\">");
  AppendSection(engine, Section::kHeading, "%s %s",
                LangText(engine, STR_RESULTS_FOR), engine.output.displayQuery);
  if (CategoriesOn(engine)) {
    if (AllCategoriesSelected(engine)) {
      AppendSection(engine, Section::kHeading, " %s",
                    LangText(engine, STR_RESULTS_IN_ALL_CATEGORIES));
    } else {
      AppendSection(engine, Section::kHeading, " %s ",
                    LangText(engine, STR_RESULTS_IN_CATEGORY));
      const RequestValues& r = engine.request;
      int named = 0;
      for (int32_t i = 0; i < r.numSelectedCats; ++i) {
        const char* name = CategoryName(engine, r.cats[i]);
        if (name == nullptr) continue;
        // The comma goes between names actually written, so a skipped
        // entry never leaves a stray separator.
        if (named > 0) AppendSection(engine, Section::kHeading, ", ");
        AppendSection(engine, Section::kHeading, "\"%s\"", name);
        ++named;
      }
    }
  }
  AppendSection(engine, Section::kHeading, "<br /><br /></div>\n");
  // Left open here, so results appended later land inside this division; the heading therefore has
  // to come before them.
  AppendResults(engine, "<div class=\"results\">\n");
}

}  // namespace

void WriteHeading(SearchEngine& engine) {
  if (XmlMode(engine)) {
    WriteXmlHeading(engine);
  } else {
    WriteHtmlHeading(engine);
  }
}

}  // namespace kerv
