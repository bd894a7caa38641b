/*
 * Writes the opening pieces of a response and its search time. The CGI header and XML pieces are
 * printed straight to the response, while the HTML pieces are appended to the results or to a
 * template section. The CGI header has to come first, and the XML head directly after it.
 */
#include "output/page_frame.h"

#include "output/search_clock.h"
#include "output/settings_echo.h"
#include "output/writers.h"

namespace kerv {

void WriteHtmlHeader(SearchEngine& engine) {
  Print(engine, "Content-type: text/html\n\n");
}

// The double line end closes the header block, so no further header can follow this call.
void WriteCgiHeader(SearchEngine& engine) {
  if (engine.settings.NoCharset != 0) {
    Print(engine, "Content-type: %s;\n\n", engine.output.contentType);
  } else {
    Print(engine, "Content-type: %s; charset=%s\n\n", engine.output.contentType,
          engine.settings.Charset);
  }
}

// The XML declaration must be the first thing in the document body. The rss and channel elements
// are left open for a later step to close.
void WriteXmlEnvelopeHead(SearchEngine& engine) {
  const Settings& s = engine.settings;
  Print(engine, "<?xml version=\"1.0\" encoding=\"%s\"?>\n", s.Charset);
  if (s.XMLXSLTURL[0] != '\0') {
    Print(engine, "<?xml-stylesheet type=\"text/xsl\" href=\"%s\"?>\n",
          s.XMLXSLTURL);
  }
  Print(engine, "<!--Kerv Search Engine %s-->\n", s.Version);
  // Prefixes used further on have to be declared here: opensearch for the link below, kerv for the
  // search time.
  Print(engine,
        "<rss version=\"2.0\" xmlns:opensearch=\"%s\" xmlns:atom=\"%s\" "
        "xmlns:kerv=\"%s\">\n",
        kOpenSearchNamespace, kAtomNamespace, kResponseNamespace);
  Print(engine, "<channel>\n");
  Print(engine, "<title>%s</title>\n", s.XMLTitle);
  Print(engine, "<description>%s</description>\n", s.XMLDesc);
  Print(engine, "<link>%s</link>\n", s.XMLURL);
  if (s.XMLOpenSearchDescURL[0] != '\0') {
    Print(engine,
          "<opensearch:link rel=\"search\" href=\"%s\" "
          "type=\"application/opensearchdescription+xml\" />\n",
          s.XMLOpenSearchDescURL);
  }
  if (engine.request.masterNode == 1) WriteSettingsEcho(engine);
}

void WriteVersionComment(SearchEngine& engine) {
  AppendResults(engine, "<!--Kerv Search Engine %s-->\n",
                engine.settings.Version);
}

void WritePoweredBy(SearchEngine& engine) {
  AppendSection(engine, Section::kPageNumbers,
                "\n<center><p><small>%s <a href=\"%s\" target=\"_blank\">"
                "<b>Kerv Search Engine</b></a></small></p></center>\n",
                engine.settings.texts[STR_POWEREDBY], kProductUrl);
}

// Needs clockStart to have been read earlier from the same clock. With Logging alone the elapsed
// time is stored but not shown; a difference of 1,250,000,000 ticks shows as 1.250.
void WriteSearchTime(SearchEngine& engine) {
  const Settings& s = engine.settings;
  if (s.Timing != 1 && s.Logging != 1) return;
  OutputState& out = engine.output;
  out.clockEnd = ReadClock();
  out.elapsedSeconds = ElapsedSeconds(out.clockStart, out.clockEnd);
  if (s.Timing != 1) return;
  if (engine.request.xml != 0) {
    Print(engine, "<kerv-searchtime>%.3f</kerv-searchtime>\n",
          out.elapsedSeconds);
  } else {
    AppendSection(engine, Section::kSearchTime,
                  "<div class=\"searchtime\"><br /><br />%s %.3f %s</div>\n",
                  s.texts[STR_SEARCH_TOOK], out.elapsedSeconds,
                  s.texts[STR_SECONDS]);
  }
}

}  // namespace kerv
