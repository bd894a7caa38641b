/*
 * Assembles one url by appending pieces to a text buffer. StartSearchLink resets the link and
 * writes its head, and the functions that add parameters all pass through Add, which checks the
 * limit and sets the dropped flag on the first failure. Since that flag stays set, callers append
 * without checking and test SearchLinkUrl once at the end.
 */
#include "navigation/search_link.h"

#include <cstdio>
#include <cstring>

#include "navigation/categories.h"
#include "navigation/query_string.h"

namespace kerv {
namespace {

const char* FormName(LinkParam param) {
  switch (param) {
    case LinkParam::kPage:
      return "kerv_page";
    case LinkParam::kPerPage:
      return "kerv_per_page";
    case LinkParam::kCategory:
      return "kerv_cat";
    case LinkParam::kAndMode:
      return "kerv_and";
    case LinkParam::kSortOrder:
      return "kerv_sort";
    case LinkParam::kXml:
      return "kerv_xml";
    case LinkParam::kUseEmbeddedWordMap:
      return "UseEmbeddedWordMap";
  }
  // Reached only for a value outside the enum; without a default case a compiler can warn about an
  // enumerator that has no name here.
  return "";
}

void Add(SearchLink* link, std::string_view text) {
  if (link->dropped || text.empty()) return;
  // Subtracting keeps the test from overflowing when limit is SIZE_MAX. With limit 100 and length
  // 95, five characters fit and six drop the link.
  if (text.size() > link->limit - link->url.length ||
      !AppendToTextBuffer(&link->url, text.data(), text.size())) {
    link->dropped = true;
  }
}

void AddNumber(SearchLink* link, int32_t value) {
  // The longest int32_t, "-2147483648", takes 11 characters and the NUL, so n is never a cut
  // length.
  char number[16];
  int n = std::snprintf(number, sizeof number, "%d", value);
  Add(link, std::string_view(number, static_cast<std::size_t>(n)));
}

}  // namespace

// The reset overwrites the buffer without freeing it, so restarting a link that still owns storage
// would leak it.
void StartSearchLink(const SearchEngine& engine, SearchLink* link, const char* encodedQuery,
                     std::size_t limit) {
  *link = SearchLink{};
  link->limit = limit;
  if (!CreateTextBuffer(&link->url, 256)) {
    link->dropped = true;
    return;
  }
  Add(link, LinkBase(engine));
  Add(link, QuerySeparator(engine));
  Add(link, "kerv_query=");
  Add(link, encodedQuery);
}

void AddParam(SearchLink* link, LinkParam param, int32_t value) {
  Add(link, "&amp;");
  Add(link, FormName(param));
  Add(link, "=");
  AddNumber(link, value);
}

void AddNamedParam(SearchLink* link, const char* name, std::string_view value) {
  Add(link, "&amp;");
  Add(link, name);
  Add(link, "=");
  Add(link, value);
}

void AddNamedParam(SearchLink* link, const char* name, int32_t value) {
  Add(link, "&amp;");
  Add(link, name);
  Add(link, "=");
  AddNumber(link, value);
}

void AddMetaParams(const SearchEngine& engine, SearchLink* link) {
  Add(link, MetaParams(engine));
}

void AddSelectedCategories(const SearchEngine& engine, SearchLink* link) {
  if (!CategoriesOn(engine) || AllCategoriesSelected(engine)) return;
  const RequestValues& r = engine.request;
  for (int32_t i = 0; i < r.numSelectedCats; ++i) {
    if (CategoryName(engine, r.cats[i]) == nullptr) continue;
    // The selection is a list field: its name carries "[]", encoded.
    Add(link, "&amp;kerv_cat%5B%5D=");
    AddNumber(link, r.cats[i]);
  }
}

void AddParamText(SearchLink* link, std::string_view text) { Add(link, text); }

const char* SearchLinkUrl(const SearchLink& link) {
  return link.dropped ? nullptr : link.url.data;
}

std::size_t SearchLinkLength(const SearchLink& link) {
  return link.dropped ? 0 : link.url.length;
}

void FreeSearchLink(SearchLink* link) {
  FreeTextBuffer(&link->url);
  // Keeps SearchLinkUrl from returning a stale pointer after the storage is gone.
  link->dropped = true;
}

}  // namespace kerv
