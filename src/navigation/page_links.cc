/*
 * Works out the page arithmetic of a result list and writes the page count, the sort toggle and
 * the row of page links. ComputeResultPages must run after the match total is known and before
 * WritePagesCount and WritePageLinks, which read its numbers from engine.nav and write nothing
 * while the page count is at most 1. The links repeat the current request with one value changed,
 * the page or the sort order. The three public writers do nothing in XML mode.
 */
#include "navigation/page_links.h"

#include <cmath>
#include <cstdio>

#include "navigation/categories.h"
#include "navigation/lang_text.h"
#include "navigation/search_link.h"
#include "output/writers.h"

namespace kerv {
namespace {

// One link of the page row to page `target`, showing `text`.
void WritePageLink(SearchEngine& engine, int32_t target, const char* text) {
  const RequestValues& r = engine.request;
  SearchLink link;
  StartSearchLink(engine, &link, engine.nav.encodedQuery);
  AddMetaParams(engine, &link);
  AddParam(&link, LinkParam::kPage, target);
  AddParam(&link, LinkParam::kPerPage, r.perPage);
  AddSelectedCategories(engine, &link);
  AddParam(&link, LinkParam::kAndMode, r.andMode);
  AddParam(&link, LinkParam::kSortOrder, r.sortOrder);
  AddParam(&link, LinkParam::kXml, r.xml);
  AddParam(&link, LinkParam::kUseEmbeddedWordMap, r.useEmbeddedWordMap);
  if (const char* url = SearchLinkUrl(link)) {
    AppendSection(engine, Section::kPageNumbers, "<a href=\"%s\">%s</a> ", url, text);
  }
  // Runs whether or not a URL came out, and only after url has been used.
  FreeSearchLink(&link);
}

// The sort toggle's link: this page again in `sortOrder`.
void StartSortLink(SearchEngine& engine, SearchLink* link, int32_t sortOrder) {
  const RequestValues& r = engine.request;
  StartSearchLink(engine, link, engine.nav.encodedQuery);
  AddMetaParams(engine, link);
  AddParam(link, LinkParam::kPage, r.page);
  AddParam(link, LinkParam::kPerPage, r.perPage);
  AddSelectedCategories(engine, link);
  AddParam(link, LinkParam::kAndMode, r.andMode);
  AddParam(link, LinkParam::kXml, r.xml);
  AddParam(link, LinkParam::kSortOrder, sortOrder);
  AddParam(link, LinkParam::kUseEmbeddedWordMap, r.useEmbeddedWordMap);
}

}  // namespace

// The result positions of a page, counted from 0 with the end not included: page 3 at 10 per page
// gives 20 to 30. The cast makes the product 64 bits wide, so a large page number cannot overflow
// it. The end is not cut to the number of matches, so a caller has to stop at the last match
// itself. With perPage below 1 the window keeps its default values.
ResultWindow ResultWindowOf(int32_t page, int32_t perPage) {
  ResultWindow w;
  if (perPage < 1) return w;
  w.first = page == 1 ? 0 : static_cast<int64_t>(page - 1) * perPage;
  w.end = w.first + perPage;
  return w;
}

void ComputeResultPages(SearchEngine& engine) {
  NavigationState& nav = engine.nav;
  const RequestValues& r = engine.request;
  nav.numResultPages = 0;
  nav.pageWindowFirst = 1;
  nav.pageWindowLast = 0;
  // Keeps the divisions below from meeting zero; the window 1 to 0 set above is empty, and a page
  // count of 0 suppresses the page row.
  if (r.perPage < 1) return;
  // Rounded up so that a part page counts: 23 matches at 10 per page make 3 pages.
  nav.numResultPages = static_cast<int64_t>(
      std::ceil(static_cast<double>(engine.search.totalMatches) / r.perPage));
  // Done in 64 bits, since page plus the spread could pass the 32-bit range for a huge page
  // number.
  int64_t first = static_cast<int64_t>(r.page) - kPageLinkSpread;
  nav.pageWindowFirst = static_cast<int32_t>(first < 1 ? 1 : first);
  int64_t last = static_cast<int64_t>(r.page) + kPageLinkSpread;
  if (nav.numResultPages < last) last = nav.numResultPages;
  // Integer division drops a part page: a limit of 1,000 results at 30 per page would allow 33
  // pages. The smallest of the three bounds becomes the last number.
  int64_t limit = kMaxResultsShown / r.perPage;
  if (limit < last) last = limit;
  nav.pageWindowLast = static_cast<int32_t>(last);
}

void WritePagesCount(SearchEngine& engine) {
  if (XmlMode(engine) || engine.nav.numResultPages <= 1) return;
  AppendSection(engine, Section::kPagesCount,
                "<div class=\"result_pagescount\"><br />%ld %s</div>\n",
                static_cast<long>(engine.nav.numResultPages),
                LangText(engine, STR_PAGES_OF_RESULTS));
}

void WriteSortLinks(SearchEngine& engine) {
  if (XmlMode(engine) || engine.search.totalMatches <= 1 ||
      engine.settings.UseDateTime != 1) {
    return;
  }
  AppendSection(engine, Section::kSorting, "<div class=\"sorting\">");
  SearchLink link;
  // Any order other than 1 is shown as relevance. The active order stands in bold and the other
  // one is the link.
  if (engine.request.sortOrder == 1) {
    StartSortLink(engine, &link, 0);
    if (const char* url = SearchLinkUrl(link)) {
      AppendSection(engine, Section::kSorting, "<a href=\"%s\">%s</a> / <b>%s</b>", url,
                    LangText(engine, STR_SORTBY_RELEVANCE), LangText(engine, STR_SORTEDBY_DATE));
    }
  } else {
    StartSortLink(engine, &link, 1);
    if (const char* url = SearchLinkUrl(link)) {
      AppendSection(engine, Section::kSorting, "<b>%s</b> / <a href=\"%s\">%s</a>",
                    LangText(engine, STR_SORTEDBY_RELEVANCE), url,
                    LangText(engine, STR_SORTBY_DATE));
    }
  }
  FreeSearchLink(&link);
  AppendSection(engine, Section::kSorting, "</div>\n");
}

void WritePageLinks(SearchEngine& engine) {
  const NavigationState& nav = engine.nav;
  if (XmlMode(engine) || nav.numResultPages <= 1) return;
  const int32_t page = engine.request.page;
  AppendSection(engine, Section::kPageNumbers, "<div class=\"result_pages\">%s ",
                LangText(engine, STR_RESULT_PAGES));
  if (page > 1) {
    char text[kMaxPieceLen / 2];
    std::snprintf(text, sizeof(text), "&lt;&lt; %s",
                  LangText(engine, STR_RESULT_PAGES_PREVIOUS));
    WritePageLink(engine, page - 1, text);
  }
  for (int32_t n = nav.pageWindowFirst; n <= nav.pageWindowLast; ++n) {
    if (n == page) {
      AppendSection(engine, Section::kPageNumbers, "%d ", n);
    } else {
      char number[16];
      std::snprintf(number, sizeof(number), "%d", n);
      WritePageLink(engine, n, number);
    }
  }
  // The current page need not be inside the window (a page past the last
  // one is allowed up to 1,000 results), so "next" is offered whenever the
  // page is not the window's last number.
  if (page != nav.pageWindowLast) {
    char text[kMaxPieceLen / 2];
    std::snprintf(text, sizeof(text), "%s &gt;&gt;",
                  LangText(engine, STR_RESULT_PAGES_NEXT));
    WritePageLink(engine, page + 1, text);
  }
  AppendSection(engine, Section::kPageNumbers, "</div>");
}

}  // namespace kerv
