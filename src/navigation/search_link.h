#ifndef KERV_NAVIGATION_SEARCH_LINK_H_
#define KERV_NAVIGATION_SEARCH_LINK_H_

// The one builder of links back to the search program: the page row, the
// sort toggle, the summaries' retry links, the category summary, the
// spelling suggestions, the publication back link and issue link.
//
// A link is LinkBackURL + query separator + "kerv_query=" + the encoded
// query, then the parameters in the order they are added: that order is the
// order of the bytes, so each writer adds its parameters in the order its
// link has always had. Every link is written inside an HTML attribute, so
// parameters are separated by "&amp;".
//
//   SearchLink link;
//   StartSearchLink(engine, &link, engine.nav.encodedQuery);
//   AddMetaParams(engine, &link);
//   AddParam(&link, LinkParam::kPage, page);
//   if (const char* url = SearchLinkUrl(link)) AppendSection(..., url, ...);
//   FreeSearchLink(&link);

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine.h"
#include "output/text_buffer.h"

namespace kerv {

// The request parameters a link carries, each written under its form name.
enum class LinkParam {
  kPage,                // kerv_page
  kPerPage,             // kerv_per_page
  kCategory,            // kerv_cat: one category, or -1 for all
  kAndMode,             // kerv_and
  kSortOrder,           // kerv_sort
  kXml,                 // kerv_xml
  kUseEmbeddedWordMap,  // UseEmbeddedWordMap
};

// A link under construction. Once a piece does not fit (or memory runs out)
// the link is dropped: later additions do nothing and SearchLinkUrl gives
// nullptr, so a link is written whole or not at all.
struct SearchLink {
  TextBuffer url;
  std::size_t limit = 0;  // most characters the url may have
  bool dropped = false;
};

// The room of a link written as one formatted piece: a longer link could not
// be written anyway, its piece would be dropped by the writer.
inline constexpr std::size_t kSearchLinkLimit = kMaxPieceLen;

// Starts `link` (which must be new or freed) with the link base, the query
// separator and kerv_query set to `encodedQuery` (already URL-encoded).
// `limit` bounds the url's length; pass SIZE_MAX for a link written in
// several pieces.
void StartSearchLink(const SearchEngine& engine, SearchLink* link, const char* encodedQuery,
                     std::size_t limit = kSearchLinkLimit);

// "&amp;<form name>=value".
void AddParam(SearchLink* link, LinkParam param, int32_t value);

// "&amp;name=value" for a parameter that is no form field of the search
// itself (the publication filters PDF_TYPE, MONTH, ORGMONTH, ...). `value` is
// written as it is: it must not need encoding.
void AddNamedParam(SearchLink* link, const char* name, std::string_view value);
void AddNamedParam(SearchLink* link, const char* name, int32_t value);

// The request's meta-field values (engine.nav.metaParams, see
// BuildMetaParams).
void AddMetaParams(const SearchEngine& engine, SearchLink* link);

// One "&amp;kerv_cat%5B%5D=c" per category of the request's selection that
// the heading names: nothing when categories are off or all are searched,
// and entries that are no category number are left out.
void AddSelectedCategories(const SearchEngine& engine, SearchLink* link);

// Already formed parameters, written as they are (each starting "&amp;").
void AddParamText(SearchLink* link, std::string_view text);

// The finished url, or nullptr when the link was dropped. Valid until the
// link is changed or freed.
const char* SearchLinkUrl(const SearchLink& link);
std::size_t SearchLinkLength(const SearchLink& link);

void FreeSearchLink(SearchLink* link);

}  // namespace kerv

#endif  // KERV_NAVIGATION_SEARCH_LINK_H_
