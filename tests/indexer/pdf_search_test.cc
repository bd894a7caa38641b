// PDF documents indexed by kerv-index and searched through the built
// search.cgi: a document as one result, a publication page by page with its
// pictures, line positions and issue links, and damaged files reported.
// The documents are written at test time by scripts/make-pdf.py.

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "indexer_config.h"
#include "indexer_run.h"
#include "support/cgi_runner.h"

namespace kerv {
namespace {

using test::RunGet;

// Saves the layout as a JSON file beside the document it describes and has the script turn it into
// the PDF at dir/name. The name may hold folders, so docs/Notes.PDF gets its layout in
// docs/Notes.PDF.json, inside the site folder that is indexed later.
void MakePdf(const test::TempDir& dir, const std::string& name, const std::string& layout) {
  const std::string layoutPath = dir.Write(name + ".json", layout);
  const std::string out = dir.File(name);
  // KERV_SOURCE_DIR is a string literal joined to its neighbours when compiled. The single quotes
  // keep each path one shell argument even when it holds spaces.
  const std::string command =
      "python3 '" KERV_SOURCE_DIR "/scripts/make-pdf.py' '" + layoutPath + "' '" + out + "'";
  // An ASSERT leaves only this function, so after a failed script the set up goes on with the next
  // document and the later tests fail as well.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Runs the indexer on `site` into `data`; returns its warnings.
std::string Index(const test::TempDir& dir, const std::string& site, const std::string& data,
                  const std::vector<std::pair<const char*, const char*>>& lines) {
  // The settings come as a list of pairs, not a map, because a key such as meta_field may be given
  // several times and the lines are applied in the order written.
  IndexerConfig config;
  config.siteDir = dir.File(site);
  config.outputDir = dir.File(data);
  config.quiet = true;
  std::string error;
  for (const auto& [key, value] : lines) {
    EXPECT_TRUE(ApplyConfigValue(key, value, "", &config, &error)) << error;
  }
  // The warnings go to a file beside the data folder, not in it, so they do not mix with the index
  // that search.cgi reads.
  const std::string errPath = dir.File(data + ".err");
  std::FILE* err = std::fopen(errPath.c_str(), "w");
  std::FILE* devnull = std::fopen("/dev/null", "w");
  RunSummary summary;
  // The run must end with 0 even when it meets damaged documents: those are warnings, not a
  // failure of the whole run.
  EXPECT_EQ(RunIndexer(config, devnull, err, &summary), 0);
  std::fclose(devnull);
  // Closing the file writes out what stdio still buffers, so it has to come before the file is
  // read back.
  std::fclose(err);
  return test::ReadFile(errPath);
}

// From the first result block to the end of the results area.
std::string Blocks(const std::string& page) {
  // When either marker is missing, or they stand in the wrong order, the whole page is returned,
  // so that a failed comparison prints what the search really answered.
  const std::size_t start = page.find("<div class=\"result_block\">");
  // The marker begins at the tag that closes the results area, so the text returned still ends
  // with the last block's own closing tag and line break.
  const std::size_t end = page.find("</div>\n\n<nav");
  if (start == std::string::npos || end == std::string::npos || end < start) return page;
  return page.substr(start, end - start);
}

// The raw JSON text of the first string member `name` of `answer`, without
// its quotes; empty when there is none.
std::string JsonMember(const std::string& answer, const std::string& name) {
  // The search runs over the raw text from its start, so for a member that every result has, such
  // as link, this gives the first result's value.
  std::size_t at = answer.find("\"" + name + "\":\"");
  if (at == std::string::npos) return "";
  // Four characters surround the name: its two quotes, the colon and the value's opening quote.
  // For link that makes 8.
  at += name.size() + 4;
  // A backslash takes the character after it along, so an escaped quote inside the value does not
  // end it.
  std::size_t end = at;
  while (end < answer.size() && answer[end] != '"') end += answer[end] == '\\' ? 2 : 1;
  return answer.substr(at, end - at);
}

// An HTML attribute's link as the JSON answer writes it, once the browser
// has read the attribute.
std::string AsJson(std::string link) {
  // Quote entities go first: were the ampersands replaced before them, the entity's own ampersand
  // would be escaped and the quote never found. Neither replacement contains what its loop looks
  // for, so searching again from the same place comes to an end.
  for (std::size_t at = 0; (at = link.find("&quot;", at)) != std::string::npos;) {
    link.replace(at, 6, "\\\"");
  }
  for (std::size_t at = 0; (at = link.find('&', at)) != std::string::npos;) {
    link.replace(at, 1, "\\u0026");
  }
  return link;
}

// Two small sites, docs and pubs, are written and indexed once for all the tests here, into
// docdata and pubdata. The tests only search and read these folders, so they can run in any order;
// one that changed an index would disturb the others.
class PdfSite : public ::testing::Test {
 protected:
  // Runs once before the first test, since each document starts a Python process and each site a
  // full indexer run. The documents must all be written before their site is indexed.
  static void SetUpTestSuite() {
    tmp_ = new test::TempDir();
    const test::TempDir& d = *tmp_;
    // A document with its information, three pages, read as far as two.
    MakePdf(d, "docs/guides/calendar.pdf",
            R"({"info": {"Title": "Pruning calendar", "Season": "Winter"},
                "date": "2024-01-12",
                "pages": [["# January", "Prune apple trees while they are dormant."],
                          ["# February", "Graft scions onto M26 rootstock."],
                          ["# March", "Mulch the young trees."]]})");
    // No information at all: the first line is the title, the next ones
    // the description.
    MakePdf(d, "docs/Notes.PDF",
            R"({"pages": [["Orchard notes", "Kept by the volunteers.", "Quinces ripen late."]]})");
    // Two kinds of damage: a file that starts like a PDF but holds no usable document, and one
    // with no bytes at all. Both must be skipped by name while the documents beside them are still
    // indexed.
    d.Write("docs/broken.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog >> garbage");
    d.Write("docs/empty.pdf", "");
    // A publication, and a page of the site beside it.
    MakePdf(d, "pubs/news/spring.pdf",
            R"({"info": {"Title": "Orchard News", "Subject": "The spring newsletter"},
                "date": "2024-03-05",
                "pages": [["# Spring issue", "Blossom week starts in April."],
                          ["# Grafting day", "We graft Bramley scions.",
                           "Cleft grafting is shown too."]]})");
    // The limit of two pages cuts the calendar's third page, the one with the word mulch. The
    // category pattern takes in guides/calendar.pdf but not Notes.PDF, and the calendar's Season
    // entry fills the season field.
    docWarnings_ = new std::string(Index(d, "docs", "docdata",
                                         {{"category", "Guides | guides/*"},
                                          {"meta_field",
                                           "season | dropdown | Season | Season | = "
                                           "| Spring, Summer, Autumn, Winter"},
                                          {"pdf_max_pages", "2"},
                                          {"PdfHighlight", "1"},
                                          {"display_date", "0"},
                                          {"form", "none"},
                                          {"timing", "0"}}));
    // The publications pattern makes spring.pdf searchable both page by page and as a whole issue;
    // PDF_TYPE in a query chooses between them, as Single or Full. MONTH, DAY and YEAR let a
    // search be held to one issue.
    pubWarnings_ = new std::string(Index(d, "pubs", "pubdata",
                                         {{"publications", "news/*"},
                                          {"thumbnail_width", "60"},
                                          {"meta_field", "PDF_TYPE | text | Type | Type | exact"},
                                          {"meta_field", "MONTH | numeric | Month | Month | ="},
                                          {"meta_field", "DAY | numeric | Day | Day | ="},
                                          {"meta_field", "YEAR | numeric | Year | Year | ="},
                                          {"display_meta_fields", "0"},
                                          {"context_size", "8"},
                                          {"link_back_url", "search.cgi"},
                                          {"site_url", "https://example.org/"},
                                          {"form", "none"},
                                          {"timing", "0"}}));
  }
  static void TearDownTestSuite() {
    delete tmp_;
    delete docWarnings_;
    delete pubWarnings_;
  }
  // Takes the name of a data folder, docdata or pubdata, and returns everything the program
  // printed, with the header lines before the page or JSON.
  static std::string Search(const char* data, const std::string& query) {
    test::CgiResult r = RunGet(tmp_->File(data), query);
    EXPECT_EQ(r.exitStatus, 0);
    return r.out;
  }

  // Pointers, so that the objects live exactly from the suite's set up to its tear down.
  static test::TempDir* tmp_;
  // The indexer runs only in the set up, so its warnings are kept here for the tests that check
  // them.
  static std::string* docWarnings_;
  static std::string* pubWarnings_;
};
test::TempDir* PdfSite::tmp_ = nullptr;
std::string* PdfSite::docWarnings_ = nullptr;
std::string* PdfSite::pubWarnings_ = nullptr;

// The two unreadable files are skipped, while the calendar is only shortened; each warning must
// name its file and say which of these happened.
TEST_F(PdfSite, DamagedDocumentsAreReportedByName) {
  const std::string& w = *docWarnings_;
  EXPECT_NE(w.find("docs/broken.pdf: not a PDF document that can be read; document skipped"),
            std::string::npos)
      << w;
  EXPECT_NE(w.find("docs/empty.pdf: not a PDF document that can be read; document skipped"),
            std::string::npos)
      << w;
  EXPECT_NE(w.find("guides/calendar.pdf: 3 pages; only the first 2 are indexed (pdf_max_pages)"),
            std::string::npos)
      << w;
  // The word mulch stands only on the calendar's third page, so finding nothing shows that the
  // limit was applied and not just reported.
  EXPECT_NE(Search("docdata", "kerv_query=mulch").find("No results"), std::string::npos);
}

// The two words stand on different pages, dormant on page 1 and rootstock on page 2, yet they make
// one result with both terms matched. The first snippet is cut around rootstock, so the link has
// page=2. The layout's date has no time and comes out as noon UTC. The answer is compared whole,
// so a change in any value or in the order of members shows here.
TEST_F(PdfSite, ADocumentIsOneResultWithItsInformation) {
  EXPECT_EQ(Search("docdata", "kerv_query=rootstock+dormant&kerv_format=json"),
            "Content-type: application/json; charset=utf-8\n"
            "\n"
            "{\"query\":\"rootstock dormant\",\"searched\":\"rootstock dormant\","
            "\"match\":\"all\",\"sort\":\"relevance\",\"total\":1,\"all_terms\":1,"
            "\"cut_short\":false,\"page\":1,\"per_page\":10,\"page_count\":1,\"ranked\":1,"
            "\"skipped_words\":[],\"spelling\":null,\"recommended\":[],\"categories\":[{\"id\":0,"
            "\"name\":\"Guides\",\"count\":1}],\"facets\":{\"season\":{\"label\":\"Season\","
            "\"values\":[{\"value\":\"Spring\",\"count\":0},{\"value\":\"Summer\",\"count\":0},"
            "{\"value\":\"Autumn\",\"count\":0},{\"value\":\"Winter\",\"count\":1}]}},"
            "\"results\":[{\"position\":1,\"url\":\"/guides/calendar.pdf\","
            "\"link\":\"/guides/calendar.pdf#page=2\\u0026search=\\\"rootstock dormant\\\"\","
            "\"title\":\"Pruning calendar\","
            "\"description\":\"January Prune apple trees while they are dormant. February Graft "
            "scions onto M26 rootstock.\",\"date\":\"2024-01-12T12:00:00Z\",\"size\":1522,"
            "\"score\":2625,\"terms_matched\":2,\"categories\":[\"Guides\"],"
            "\"fields\":{\"season\":\"Winter\"},\"snippet\":\"... February Graft scions onto M26 "
            "rootstock. ... Prune apple trees while they are dormant. ...\","
            "\"snippet_pieces\":[{\"text\":\"... February Graft scions onto M26 \","
            "\"match\":false},{\"text\":\"rootstock\",\"match\":true},{\"text\":\". ... Prune "
            "apple trees while they are \",\"match\":false},{\"text\":\"dormant\","
            "\"match\":true},{\"text\":\". ...\",\"match\":false}]}]}\n");
}

// The link opens the document at the page of the first match (the one the
// first snippet is cut around), with the words for the viewer to find; the
// JSON answer gives the same link.
TEST_F(PdfSite, ALinkOpensThePageOfTheFirstMatch) {
  // The links are written as they stand in the HTML attribute; AsJson derives the JSON form, so
  // one expected value serves both answers. A plus in the query is a space between words, and the
  // link shows it as a space.
  const struct {
    const char* query;
    const char* link;
  } cases[] = {
      {"dormant", "/guides/calendar.pdf#page=1&search=&quot;dormant&quot;"},
      {"prune+rootstock", "/guides/calendar.pdf#page=1&search=&quot;prune rootstock&quot;"},
      {"rootstock", "/guides/calendar.pdf#page=2&search=&quot;rootstock&quot;"},
      // Only the title has it: the document opens at its start.
      {"calendar", "/guides/calendar.pdf#search=&quot;calendar&quot;"},
  };
  for (const auto& c : cases) {
    const std::string page = Search("docdata", std::string("kerv_query=") + c.query);
    // With the closing quote and the start of the title included, the link has to match to its
    // very end and be the title's own link.
    EXPECT_NE(page.find("<a href=\"" + std::string(c.link) + "\" >Pruning"), std::string::npos)
        << c.query << "\n" << Blocks(page);
    const std::string json =
        Search("docdata", std::string("kerv_query=") + c.query + "&kerv_format=json");
    EXPECT_EQ(JsonMember(json, "link"), AsJson(c.link)) << c.query;
  }
}

// The file has its extension in capitals and is indexed all the same. It lies outside guides, so
// its category span is empty. The searched word is marked in the description as well as in the
// snippet.
TEST_F(PdfSite, ADocumentWithoutInformationTakesItsFirstLines) {
  EXPECT_EQ(Blocks(Search("docdata", "kerv_query=quinces")),
            "<div class=\"result_block\">\n"
            "<div class=\"result_title\"><a href=\"/Notes.PDF#page=1&search=&quot;quinces&quot;\" "
            ">Orchard notes</a><span class=\"category\"></span></div>\n"
            "<div class=\"description\">Kept by the volunteers. <span "
            "class=\"highlight\">Quinces</span> ripen late.</div>\n"
            "<div class=\"context\">\n"
            " <b>...</b> <span class=\"highlight\">Quinces</span> ripen late. <b>...</b></div>\n"
            "<div class=\"infoline\">URL: /Notes.PDF</div>\n"
            "</div>\n");
}

// The picture links to the plain document, while the title's link adds the page and the area to
// highlight. That area comes from the matched line's position, so it moves when the layout written
// by the script does.
TEST_F(PdfSite, APublicationPageLinksIntoTheWholeDocument) {
  // An intact publication must be indexed without a single warning.
  EXPECT_EQ(*pubWarnings_, "");
  EXPECT_EQ(Blocks(Search("pubdata", "kerv_query=bramley&UseEmbeddedWordMap=1&PDF_TYPE=Single")),
            "<div class=\"result_block\">\n"
            "<div class=\"result_image\"><a href=\"https://example.org/news/spring.pdf\"  "
            "aria-hidden=\"true\" tabindex=\"-1\"><img src=\"./thumbs/news/spring_Page_2.png\" "
            "alt=\"\" class=\"result_image\" /></a></div><div class=\"result_title\"><a "
            "href=\"https://example.org/news/spring.pdf#page=2&viewrect=0,0,500,500&highlight=48,"
            "170,77,87\" >Orchard News - MARCH 5, 2024 - Page 2</a></div>\n"
            "<div class=\"description\">The spring newsletter code=spring</div>\n"
            "<div class=\"context\">\n"
            " <b>...</b> day We graft <span class=\"highlight\">Bramley</span> scions.  "
            "<b>...</b></div>\n"
            "</div>\n");
}

TEST_F(PdfSite, AnIssueLinksToItsOwnPages) {
  // The word stands on page 2, but an issue opens at page 1 and shows that page's picture. The
  // link below it leads to the single pages of the same issue. Its months count from zero, so
  // March is MONTH=2, while DAY=5 and YEAR=2024 are as written.
  EXPECT_EQ(Blocks(Search("pubdata", "kerv_query=grafting&UseEmbeddedWordMap=1&PDF_TYPE=Full")),
            "<div class=\"result_block\">\n"
            "<div class=\"result_image\"><a href=\"https://example.org/news/spring.pdf\"  "
            "aria-hidden=\"true\" tabindex=\"-1\"><img src=\"./thumbs/news/spring_Page_1.png\" "
            "alt=\"\" class=\"result_image\" /></a></div><div class=\"result_title\"><a "
            "href=\"https://example.org/news/spring.pdf#page=1&zoom=100\" >Orchard News - MARCH "
            "5, 2024</a></div>\n"
            "<div class=\"description\">The spring newsletter code=spring</div>\n"
            "<div class=\"context\">\n"
            " <b>...</b> <span class=\"highlight\">Grafting</span> day We graft Bramley scions. "
            "<b>...</b></div>\n"
            "<div class=\"infoline\"><a href=\"search.cgi?kerv_query=grafting&amp;PDF_TYPE=Single"
            "&amp;kerv_per_page=10&amp;kerv_and=1&amp;kerv_sort=0&amp;kerv_xml=0&amp;ORGMONTH="
            "&amp;MONTH=2&amp;ORGDAY=&amp;DAY=5&amp;ORGYEAR=&amp;YEAR=2024&amp;UseEmbeddedWordMap=1"
            "\">Click for Issue Specific Single Page Results</a> </div>\n"
            "</div>\n");
  // The same filters as in the issue's link, written out by hand: they must lead to page 2, the
  // page with the match. The highlight differs from the one for bramley because the word stands in
  // the heading, a line higher up.
  EXPECT_EQ(Blocks(Search("pubdata",
                          "kerv_query=grafting&PDF_TYPE=Single&MONTH=2&DAY=5&YEAR=2024"
                          "&UseEmbeddedWordMap=1")),
            "<div class=\"result_block\">\n"
            "<div class=\"result_image\"><a href=\"https://example.org/news/spring.pdf\"  "
            "aria-hidden=\"true\" tabindex=\"-1\"><img src=\"./thumbs/news/spring_Page_2.png\" "
            "alt=\"\" class=\"result_image\" /></a></div><div class=\"result_title\"><a "
            "href=\"https://example.org/news/spring.pdf#page=2&viewrect=0,0,500,500&highlight=48,"
            "135,58,72\" >Orchard News - MARCH 5, 2024 - Page 2</a></div>\n"
            "<div class=\"description\">The spring newsletter code=spring</div>\n"
            "<div class=\"context\">\n"
            " <b>...</b> <span class=\"highlight\">Grafting</span> day We graft Bramley scions "
            "<b>...</b></div>\n"
            "</div>\n");
}

// The JSON answer of a publication page: the title's link of the page
// answer, and the snippet without the line positions.
TEST_F(PdfSite, APublicationPageInJsonHasThePageAnswersLinkAndText) {
  // The same search as in the test of the HTML page, so the link must be the same one, with its
  // ampersands escaped for JSON.
  const std::string query = "kerv_query=bramley&UseEmbeddedWordMap=1&PDF_TYPE=Single";
  const std::string json = Search("pubdata", query + "&kerv_format=json");
  EXPECT_EQ(JsonMember(json, "link"),
            "https://example.org/news/spring.pdf#page=2\\u0026viewrect=0,0,500,500"
            "\\u0026highlight=48,170,77,87");
  // The HTML snippet has two spaces after the full stop; the JSON text has one.
  EXPECT_EQ(JsonMember(json, "snippet"), "... day We graft Bramley scions. ...");
  // Joined in order, the pieces give the snippet above, with only the matched word flagged.
  EXPECT_NE(json.find("\"snippet_pieces\":[{\"text\":\"... day We graft \",\"match\":false},"
                      "{\"text\":\"Bramley\",\"match\":true},{\"text\":\" scions. ...\","
                      "\"match\":false}]"),
            std::string::npos)
      << json;
  // The whole issue opens at its first page.
  EXPECT_EQ(JsonMember(Search("pubdata",
                              "kerv_query=grafting&UseEmbeddedWordMap=1&PDF_TYPE=Full"
                              "&kerv_format=json"),
                       "link"),
            "https://example.org/news/spring.pdf#page=1\\u0026zoom=100");
}

// The page pictures are PNG files of the width asked for, whole.
TEST_F(PdfSite, PagePicturesArePngFiles) {
  const std::string png = test::ReadFile(tmp_->File("pubdata/thumbs/news/spring_Page_2.png"));
  // A PNG file starts with an 8-byte signature and a 25-byte header chunk (length 4, type 4, data
  // 13, checksum 4), 33 bytes in all. The reads at fixed places below rely on there being more
  // than that.
  ASSERT_GT(png.size(), 33u);
  // The length is given because the text holds zero bytes, at which a plain C string would end.
  // The 16 bytes are the signature, the header's data length of 13 and its type.
  EXPECT_EQ(png.substr(0, 16), std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
  // PNG numbers are big-endian. Each byte passes through unsigned char first, since a plain char
  // of 0x80 or more may be negative and would spill ones into the higher bytes.
  auto be32 = [&](std::size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(png[at + 3]));
  };
  // The header's data starts at 16, after the signature (8), the length (4) and the type (4):
  // first the width, then the height.
  const uint32_t width = be32(16);
  const uint32_t height = be32(20);
  EXPECT_EQ(width, 60u);
  // The height follows from the page's shape: 60 * 595 / 420 = 85.
  EXPECT_EQ(height, 85u);  // A5: 420 x 595 points
  // The picture data must come straight after the header and in one chunk: its length is at 33,
  // its type at 37 and its data from 41. A stream split over several chunks would not unpack from
  // these bytes alone.
  const uint32_t idat = be32(33);
  ASSERT_EQ(png.substr(37, 4), "IDAT");
  // Each row is one filter byte and three bytes per pixel, so 60 by 85 pixels take (180 + 1) * 85
  // = 15385 bytes. The one byte to spare lets a stream that is a byte too long show up in the size
  // check below.
  std::string raw((width * 3 + 1) * height + 1, '\0');
  // Holds the room in the buffer before the call and the number of bytes unpacked after it.
  uLongf rawSize = raw.size();
  // Z_OK also means that the stream was complete and its checksum matched.
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                       reinterpret_cast<const Bytef*>(png.data() + 41), idat),
            Z_OK);
  EXPECT_EQ(rawSize, (width * 3 + 1) * height);
  // The closing chunk has no data, only length, type and checksum of 4 bytes each, so its type
  // starts 8 bytes before the end. Finding it there shows the file was not cut off.
  EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

}  // namespace
}  // namespace kerv
