#ifndef KERV_RENDER_PUBLICATION_LINKS_H_
#define KERV_RENDER_PUBLICATION_LINKS_H_

// The link forms of collections of scanned publications. Every page of a
// publication B is indexed as its own file B_Page_N.pdf (a path may come
// before it, a query part after it) with a thumbnail; the result links
// instead open the whole document B.pdf at page N, or the document viewer
// page of the server (SearchType 1) at page index N - 1. The publication's
// code ends the page's description ("...bookcode=X17").

#include <cstddef>
#include <string>

#include "engine.h"

namespace kerv {

// Publication mode: a page showing the generic thumbnail
// ("thumbs/image.jpg") gets its publication's own, "./thumbs/" followed by
// the url up to its first "_Page" and ".jpg". Other images stay.
void CorrectThumbnail(ResultTexts* block);

// Viewer mode: replaces block->url by the document viewer address
// strUrlPath + "/Webproject.asp?bookcode=CODE&amp;pageindex=N-1
// &amp;SearchType=1&amp;search=WORDS". N is read from the url after its
// last '_' up to ".pdf" (a url without '_' opens page index 0); CODE is the
// description after its last '=' (the whole description without one).
// WORDS are the matched words joined by spaces (after the words of this
// result's phrase matches have been collected, when the last term was a
// phrase), or the encoded query when there are none, with every "%22"
// removed. A longer address than the url field holds is cut.
void BuildViewerLink(SearchEngine& engine, const SearchResult& result,
                     ResultTexts* block);

// The document viewer address of BuildViewerLink for the publication page
// `url` described by `description`, searching for `search` (used as given).
std::string ViewerAddress(const SearchEngine& engine, const char* url, const char* description,
                          const std::string& search);

// PdfHighlight 1: a result link that names a PDF file (".pdf" in any letter
// case) becomes the url followed by a PDF open-parameter search for the
// working query: "#search=&quot;QUERY&quot;", the query without its double
// quotes and escaped for the attribute. Cut at the link's size.
void ApplyPdfHighlight(const SearchEngine& engine, ResultTexts* block);

// A link split into the document address and the page: cut at its last
// '?', its last four characters (".pdf") removed; then `page` is the text
// after the last '_' (empty without one) and the address is cut there; and
// the address is cut at its last "_Page".
struct DocumentAddress {
  std::string base;
  std::string page;
};
DocumentAddress SplitDocumentAddress(const char* link);

// The whole document of a page's result link: SplitDocumentAddress's base
// followed by ".pdf", written into `out` (cut at outSize).
void WholeDocumentLink(const char* link, char* out, std::size_t outSize);

}  // namespace kerv

#endif  // KERV_RENDER_PUBLICATION_LINKS_H_
