#ifndef KERV_OUTPUT_PAGE_FRAME_H_
#define KERV_OUTPUT_PAGE_FRAME_H_

// The fixed pieces of every response: CGI header, XML envelope head,
// version comment, powered-by line and search time.

#include "engine.h"

namespace kerv {

// The product's web page (powered-by link) and the namespace of the
// response's own XML elements.
inline constexpr const char kProductUrl[] = "https://www.kerv-search.org/";
inline constexpr const char kResponseNamespace[] =
    "https://www.kerv-search.org/ns/response/5.0/";
inline constexpr const char kOpenSearchNamespace[] =
    "http://a9.com/-/spec/opensearch/1.1/";
inline constexpr const char kAtomNamespace[] = "http://www.w3.org/2005/Atom";

// Prints the plain HTML header of the messages written before the engine
// runs (form, directory, settings and memory failures).
void WriteHtmlHeader(SearchEngine& engine);

// Prints the CGI header with engine.output.contentType and, unless NoCharset
// is set, the configured Charset.
void WriteCgiHeader(SearchEngine& engine);

// XML mode: prints the XML declaration, the optional style-sheet line, the
// version comment, the rss and channel starts with the channel texts, the
// OpenSearch description link, the settings echo when masternode is 1, and
// switches Highlighting on when XMLHighlight is 1.
void WriteXmlEnvelopeHead(SearchEngine& engine);

// HTML mode: appends the version comment to the results.
void WriteVersionComment(SearchEngine& engine);

// Appends the powered-by line to Section::kPageNumbers.
void WritePoweredBy(SearchEngine& engine);

// Takes the end reading of the clock and the elapsed seconds when Timing or
// Logging is on, and writes the search time when Timing is on (printed in
// XML mode, Section::kSearchTime in HTML mode).
void WriteSearchTime(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_OUTPUT_PAGE_FRAME_H_
