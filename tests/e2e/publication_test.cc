// End-to-end: a collection of scanned publications searched through the
// built search.cgi: result blocks with the whole-document links, the page
// coordinates, the custom field values and the issue link.

#include <gtest/gtest.h>

#include <string>

#include "support/cgi_runner.h"
#include "support/fixture_site.h"

namespace kerv {
namespace {

// Searches a single scanned page, one page of a larger PDF, and checks the links and values
// derived from its URL, title, description, image path and body. The constructor sets up the page
// and two text fields through TextField and Text, whose values match the fields by position. A
// test may adjust site.settings before Get, which builds the index, pads its page text, writes it
// out and runs the query. The HTML test cuts the answer down to its result block with Blocks,
// while the XML tests look for fragments in the whole page.
MetaFieldInput TextField(const std::string& name, const std::string& label) {
  MetaFieldInput f;
  f.type = kMetaText;
  f.name = name;
  f.displayName = f.formLabel = label;
  return f;
}

MetaValueInput Text(const std::string& t) {
  MetaValueInput v;
  v.text = t;
  return v;
}

class PublicationTest : public ::testing::Test {
 protected:
  PublicationTest() {
    SettingsInput& s = site.settings;
    s.LinkBackURL = "search.cgi";
    s.DisplayTitle = 1;
    s.DisplayNumber = 1;
    s.DisplayContext = 1;
    s.ContextSize = 6;
    s.MaxContextKeywords = 1;
    s.Highlighting = 1;
    s.UseKervImage = 1;
    s.WordJoinChars = "_";
    s.UseMetaFields = 1;
    s.DisplayMetaFields = 1;
    s.metaFields = {TextField("PDF_TYPE", "Type"), TextField("EDITION", "Edition")};
    // Each part feeds an expected link: _Page_3 the page number, the title its issue date,
    // bookcode=G1 the viewer link, and the numbers in the body's long word the coordinates.
    site.AddPage({.url = "docs/gazette_Page_3.pdf",
                  .title = "Gazette - MARCH 5, 2009",
                  .description = "Weekly, bookcode=G1",
                  .image = "thumbs/image.jpg",
                  .meta = {Text("Full"), Text("Morning")},
                  .body = "fresh apple x_450_300_610_980_520_z pie"});
  }

  kerv::test::CgiResult Get(const std::string& query) {
    std::string error;
    // Build must come before the padding, which changes the built page text in memory, and
    // WriteBuilt after it, so that the padded text is what reaches the disk.
    EXPECT_TRUE(site.Build(&error)) << error;
    // The indexer pads the page text with breaks, so that the last page's
    // snippets are read whole.
    site.files.pageText.append(256, '\0');
    EXPECT_TRUE(site.WriteBuilt(dir.path(), &error)) << error;
    kerv::test::CgiResult r = kerv::test::RunGet(dir.path(), query);
    EXPECT_EQ(r.exitStatus, 0) << query;
    return r;
  }

  // The result blocks of an HTML page, up to the end of the results area.
  static std::string Blocks(const std::string& page) {
    std::size_t start = page.find("<div class=\"result_block\">");
    // The last such pair is the end of the final block followed by the end of the results area.
    // Adding 7, the length of one closing tag with its line break, keeps the first and drops the
    // second. If a marker is missing the whole page is returned, so a failed comparison shows it.
    std::size_t end = page.rfind("</div>\n</div>\n");
    if (start == std::string::npos || end == std::string::npos || end < start) return page;
    return page.substr(start, end + 7 - start);
  }

  FixtureSite site;
  test::TempDir dir;
};

TEST_F(PublicationTest, IssueSearchResultBlock) {
  const std::string page =
      Get("kerv_query=apple&UseEmbeddedWordMap=1&PDF_TYPE=Full").out;
  // The word x_450_300_610_980_520_z gives highlight=450,980,520,610, its first, fourth, fifth and
  // third numbers; the viewrect corner 250,100 is 450,300 less 200 each. The image and the first
  // link drop _Page_3, while the title link keeps it as page=3. In the issue link MARCH becomes
  // MONTH=2, counted from 0, and PDF_TYPE turns from the searched Full to Single. The long word
  // itself does not appear in the context.
  EXPECT_EQ(
      Blocks(page),
      "<div class=\"result_block\">\n"
      "<div class=\"result_image\"><a href=\"docs/gazette.pdf\" >"
      "<img src=\"./thumbs/docs/gazette.jpg\" alt=\"\" class=\"result_image\" /></a></div>"
      "<div class=\"result_title\"><b>1.</b>&nbsp;<a href=\"docs/gazette.pdf#page=3&viewrect="
      "250,100,500,500&highlight=450,980,520,610\" >Gazette - MARCH 5, 2009</a></div>\n"
      "<div class=\"result_custommeta\"><span class=\"result_metaname_PDF_TYPE\">Type: </span>"
      "<span class=\"result_metavalue_PDF_TYPE\">Full</span></div>"
      "<div class=\"result_custommeta\"><span class=\"result_metaname_EDITION\">Edition: </span>"
      "<span class=\"result_metavalue_EDITION\">Morning</span></div>"
      "<div class=\"context\">\n <b>...</b> <span class=\"highlight\">apple</span> pie"
      " <b>...</b></div>\n"
      "<div class=\"infoline\"><a href=\"search.cgi?kerv_query=apple&amp;PDF_TYPE=Single"
      "&amp;kerv_per_page=10&amp;kerv_and=0&amp;kerv_sort=0&amp;kerv_xml=0&amp;ORGMONTH=&amp;"
      "MONTH=2&amp;ORGDAY=&amp;DAY=5&amp;ORGYEAR=&amp;YEAR=2009&amp;UseEmbeddedWordMap=1\">"
      "Click for Issue Specific Single Page Results</a> </div>\n"
      "</div>\n")
      << page;
}

TEST_F(PublicationTest, ViewerLinksInXml) {
  site.settings.SearchType = 1;
  site.settings.strUrlPath = "http://viewer.example";
  const std::string page = Get("kerv_query=apple&UseEmbeddedWordMap=1&kerv_xml=1").out;
  // The page index counts from 0, so page 3 becomes pageindex=2, and the search word is passed in
  // capitals.
  EXPECT_NE(page.find("<item>\n<kerv-imageURL>./thumbs/docs/gazette.jpg</kerv-imageURL>"
                      "<title>Gazette - MARCH 5, 2009</title>\n"
                      "<link>http://viewer.example/Webproject.asp?bookcode=G1&amp;pageindex=2"
                      "&amp;SearchType=1&amp;search=APPLE</link>\n"
                      "<kerv-PDF_TYPE>Full</kerv-PDF_TYPE>\n<kerv-EDITION>Morning</kerv-EDITION>\n"),
            std::string::npos)
      << page;
}

TEST_F(PublicationTest, PdfSearchOfAQueryWithMarkupStaysText) {
  site.settings.PdfHighlight = 1;
  const std::string page = Get("kerv_query=apple+%3Cb%3E&kerv_xml=1").out;
  // Without UseEmbeddedWordMap the link keeps the page's own URL, _Page_3 included, and carries
  // the query as a PDF search fragment.
  EXPECT_NE(page.find("<link>docs/gazette_Page_3.pdf#search=&quot;apple &#60;b&#62;&quot;"
                      "</link>\n"),
            std::string::npos)
      << page;
  // Covers the whole response, so the query's markup may not come back raw in any other element
  // either.
  EXPECT_EQ(page.find("<b>"), std::string::npos);
}

}  // namespace
}  // namespace kerv
