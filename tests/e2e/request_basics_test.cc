// End-to-end: the built search.cgi on small data directories, compared byte
// for byte. These requests end before the index files are opened, so the
// data directories hold only settings.kdat and the template.

#include <gtest/gtest.h>

#include <string>

#include "support/cgi_runner.h"

namespace kerv::test {
namespace {

// Sends requests that are answered from the settings and the template alone and checks the
// headers, form, messages and XML frame they produce. The fixture writes both files anew for each
// test, and the expected pages are put together from the constants here and from Form. Requests
// with a query avoid a real search by asking for a page past the result limit, which still shows
// how each parameter was read. The two RequestEntryTest cases write settings of their own, and the
// undecodable requests go through RunCgi with a bare environment.
const char kHtmlHeader[] = "Content-type: text/html; charset=UTF-8\n\n";
// Expected on pages that end normally; the page refusing a result range stops before it.
const char kPoweredBy[] =
    "\n<center><p><small>Search powered by <a href=\"https://www.kerv-search.org/\" "
    "target=\"_blank\"><b>Kerv Search Engine</b></a></small></p></center>\n";
// The title and the version come from the XMLTitle and Version settings in SetUp; description and
// link stay empty because the settings give neither.
const char kRssHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!--Kerv Search Engine 5.0-->\n"
    "<rss version=\"2.0\" xmlns:opensearch=\"http://a9.com/-/spec/opensearch/1.1/\" "
    "xmlns:atom=\"http://www.w3.org/2005/Atom\" "
    "xmlns:kerv=\"https://www.kerv-search.org/ns/response/5.0/\">\n"
    "<channel>\n<title>Kerv</title>\n<description></description>\n<link></link>\n";
const char kRssTail[] = "</channel>\n</rss>";

// A site with a basic form and a template that shows every piece.
class RequestBasicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("settings.kdat", SettingsText({"Charset = \"UTF-8\"", "Version = \"5.0\"",
                                              "FormFormat = 1", "XMLTitle = \"Kerv\""}));
    // The second marker shows the query outside the form, so a test can still see how it was
    // decoded when the search box is missing.
    dir_.Write("search_template.html",
               "<html>\n<!--KERVSEARCH-->\n<p><!--KERV_SHOW_QUERY--></p></html>\n");
  }
  // Further CGI variables go in extra, such as the REQUEST_METHOD of the OPTIONS test.
  CgiResult Get(const std::string& query,
                std::vector<std::pair<std::string, std::string>> extra = {}) {
    return RunGet(dir_.path(), query, std::move(extra));
  }

  // The basic form for a query shown as `shown`, 10 per page, any words.
  static std::string Form(const std::string& shown) {
    // The caller passes the text already escaped, for instance red &#38; green, since it is
    // compared as it stands in the page.
    return "<form method=\"get\" action=\"search.cgi\" class=\"kerv_searchform\">\n"
           "<input type=\"hidden\" name=\"kerv_per_page\" value=\"10\" />\n"
           "<input type=\"hidden\" name=\"kerv_and\" value=\"0\" />\n"
           "<input type=\"hidden\" name=\"kerv_sort\" value=\"0\" />\n"
           "<input type=\"hidden\" name=\"kerv_xml\" value=\"0\" />\n"
           "Search for: <input type=\"text\" name=\"kerv_query\" size=\"20\" value=\"" +
           shown +
           "\" id=\"kerv_searchbox\" class=\"kerv_searchbox\" />\n"
           "<input type=\"submit\" value=\"Search\" class=\"kerv_button\" />\n"
           "</form>\n";
  }

  TempDir dir_;
};

// A parameter that is present but empty gets the summary line; the next test leaves the parameter
// out and gets none.
TEST_F(RequestBasicsTest, EmptyQueryShowsTheFormAndTheNoQueryText) {
  CgiResult r = Get("kerv_query=");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, std::string(kHtmlHeader) + "<html>\n" + Form("") +
                       "<div class=\"summary\">No search query entered.</div>\n"
                       "<!--Kerv Search Engine 5.0-->\n" +
                       kPoweredBy + "\n<p></p></html>\n");
}

TEST_F(RequestBasicsTest, NoQueryParameterShowsNoSummary) {
  CgiResult r = Get("");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, std::string(kHtmlHeader) + "<html>\n" + Form("") +
                       "<!--Kerv Search Engine 5.0-->\n" + kPoweredBy +
                       "\n<p></p></html>\n");
}

TEST_F(RequestBasicsTest, PageBeyondTheFirstThousandResultsIsRefused) {
  const std::string refused = std::string(kHtmlHeader) + "<html>\n" + Form("red &#38; green") +
                              "<!--Kerv Search Engine 5.0-->\n"
                              "Only the first 1000 results can be shown.<br />\n"
                              "<p>red &#38; green</p></html>\n";
  // Page 101 is the first one refused at 10 per page: (101 - 1) * 10 = 1000, while page 100 starts
  // at 990. Zero, negative and oversized numbers get the same answer instead of falling back to
  // the first page.
  for (const char* page : {"101", "0", "-5", "99999999999"}) {
    CgiResult r = Get(std::string("kerv_query=red+%26+green&kerv_page=") + page);
    EXPECT_EQ(r.exitStatus, 0) << page;
    EXPECT_EQ(r.out, refused) << page;
  }
  // A first result past 2^32 must not wrap round to an allowed one.
  CgiResult wrapped = Get("kerv_query=red+%26+green&kerv_page=1073741825&kerv_per_page=4");
  // (1073741825 - 1) * 4 is exactly 2^32, which would be 0 in 32 bits and look like the first
  // page.
  EXPECT_NE(wrapped.out.find("Only the first 1000 results"), std::string::npos);
  // kerv_per_page is capped at 1,000 first: page 2 starts at result 1,000.
  CgiResult r = Get("kerv_query=red+%26+green&kerv_page=2&kerv_per_page=99999999999");
  EXPECT_NE(r.out.find("Only the first 1000 results"), std::string::npos);
  // The form carries the capped value, not the one sent, so a search from this page stays within
  // the limit.
  EXPECT_NE(r.out.find("name=\"kerv_per_page\" value=\"1000\""), std::string::npos);
}

TEST_F(RequestBasicsTest, XmlResponseNeedsNoTemplate) {
  std::remove(dir_.File("search_template.html").c_str());
  CgiResult r = Get("kerv_query=&kerv_xml=1");
  EXPECT_EQ(r.exitStatus, 0);
  // The empty query gives just the empty channel here, without the message the HTML page shows.
  EXPECT_EQ(r.out, std::string("Content-type: text/xml; charset=UTF-8\n\n") + kRssHead + kRssTail);

  // The same refusal as in HTML, but as an element inside the channel, so the response stays
  // well-formed XML.
  r = Get("kerv_query=red&kerv_page=101&kerv_xml=1");
  EXPECT_EQ(r.out, std::string("Content-type: text/xml; charset=UTF-8\n\n") + kRssHead +
                       "<kerv-error>Only the first 1000 results can be shown.</kerv-error>" +
                       kRssTail);
}

TEST_F(RequestBasicsTest, MissingTemplate) {
  std::remove(dir_.File("search_template.html").c_str());
  CgiResult r = Get("kerv_query=");
  EXPECT_EQ(r.exitStatus, 0);
  // The header goes out before the error and the exit status stays 0, so the visitor sees a page
  // with the message.
  EXPECT_EQ(r.out, std::string(kHtmlHeader) + "Error: Could not open template file.");
}

TEST_F(RequestBasicsTest, HostileValuesAreCutOrDefaulted) {
  // A 100 KB query is cut to 2,085 characters; its escaped form fills the
  // search box and the query marker.
  std::string big(100 * 1024, '"');
  // Page 101 ends the request before any index file is needed. It is refused because
  // kerv_per_page=abc falls back to 10; kerv_xml=abc likewise leaves the response in HTML.
  CgiResult r = Get("kerv_query=" + big + "&kerv_page=101&kerv_per_page=abc&kerv_and=x&"
                    "kerv_sort=99999999999&kerv_xml=abc&masternode=%00");
  EXPECT_EQ(r.exitStatus, 0);
  std::string shown;
  // Each quote becomes five characters, so the shown query is 2085 * 5 = 10,425 long, just over
  // the limit for one piece of the form.
  for (int i = 0; i < 2085; ++i) shown += "&#34;";
  // The box's piece is longer than 10,240 characters and is dropped whole.
  EXPECT_EQ(r.out.find("kerv_searchbox"), std::string::npos);
  EXPECT_NE(r.out.find("<p>" + shown + "</p>"), std::string::npos);
  // 2147483647 is the largest 32-bit signed integer.
  EXPECT_NE(r.out.find("name=\"kerv_sort\" value=\"2147483647\""), std::string::npos);
  EXPECT_NE(r.out.find("name=\"kerv_and\" value=\"0\""), std::string::npos);

  // A NUL byte ends the decoded query; integers out of range are clamped,
  // text gives the default.
  r = Get("kerv_query=red%00green&kerv_page=101&kerv_per_page=-99999999999&kerv_and=2");
  EXPECT_NE(r.out.find("<p>red</p>"), std::string::npos);
  EXPECT_NE(r.out.find("name=\"kerv_per_page\" value=\"10\""), std::string::npos);
  EXPECT_NE(r.out.find("name=\"kerv_and\" value=\"1\""), std::string::npos);

  // The same through a POST body.
  r = RunPost(dir_.path(), "kerv_query=" + big + "&kerv_page=101");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.out.find("<p>" + shown + "</p>"), std::string::npos);
  // This NUL is a raw byte, not an escape. The explicit length of 28 keeps it and the b after it;
  // without a length the string would end at the a.
  r = RunPost(dir_.path(), std::string("kerv_page=101&kerv_query=a\0b", 28));
  EXPECT_NE(r.out.find("<p>a</p>"), std::string::npos);
}

TEST_F(RequestBasicsTest, UndecodableRequestsExitWithStatusOne) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    std::string body;
    const char* message;
  };
  // In order: an unsupported method, no method at all, a wrong content type, the right type with a
  // parameter added, and three lengths that the 3-byte body cannot satisfy, being too large, huge
  // or negative.
  const Case cases[] = {
      {{{"REQUEST_METHOD", "PUT"}}, "", "Request method error"},
      {{}, "", "Request method error"},
      {{{"REQUEST_METHOD", "POST"}, {"CONTENT_TYPE", "text/plain"}, {"CONTENT_LENGTH", "3"}},
       "a=1", "MIME content type error"},
      {{{"REQUEST_METHOD", "POST"},
        {"CONTENT_TYPE", "application/x-www-form-urlencoded; charset=UTF-8"},
        {"CONTENT_LENGTH", "3"}},
       "a=1", "MIME content type error"},
      {{{"REQUEST_METHOD", "POST"},
        {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
        {"CONTENT_LENGTH", "30"}},
       "a=1", "I/O error"},
      {{{"REQUEST_METHOD", "POST"},
        {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
        {"CONTENT_LENGTH", "99999999999999"}},
       "a=1", "I/O error"},
      {{{"REQUEST_METHOD", "POST"},
        {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
        {"CONTENT_LENGTH", "-1"}},
       "a=1", "I/O error"},
  };
  for (const Case& c : cases) {
    // RunCgi is called directly so that a case passes just the variables it lists; the second one
    // depends on having no REQUEST_METHOD.
    CgiResult r = RunCgi({dir_.path() + "/search.cgi", c.env, c.body});
    EXPECT_EQ(r.exitStatus, 1) << c.message;
    // This header names no charset, although the settings in the same folder define one.
    EXPECT_EQ(r.out, std::string("Content-type: text/html\n\n<H3>") + c.message + "</H3>\n");
  }
}

TEST_F(RequestBasicsTest, PostBodyIsReadFromStandardInput) {
  CgiResult r = RunPost(dir_.path(), "kerv_query=&kerv_xml=1");
  EXPECT_EQ(r.exitStatus, 0);
  // The same bytes as for the GET request with this query in XmlResponseNeedsNoTemplate.
  EXPECT_EQ(r.out, std::string("Content-type: text/xml; charset=UTF-8\n\n") + kRssHead + kRssTail);
}

TEST_F(RequestBasicsTest, OptionsIsAnsweredLikeGet) {
  CgiResult r = Get("kerv_query=&kerv_xml=1", {{"REQUEST_METHOD", "OPTIONS"}});
  EXPECT_EQ(r.out, std::string("Content-type: text/xml; charset=UTF-8\n\n") + kRssHead + kRssTail);
}

TEST(RequestEntryTest, SelectionsOutOfRangeShowAsAllValues) {
  TempDir dir;
  // Two categories and two size choices are defined, so 0 and 1 are the valid numbers for both
  // lists. No Charset is set, which leaves the value in the header empty.
  dir.Write("settings.kdat",
            SettingsText({"FormFormat = 2", "UseCats = 1", "NumCats = 2", "catnames", "A", "B",
                          "UseMetaFields = 1", "NumMetaFields = 1", "metafields", "3", "size",
                          "Size", "Size", "0", "2", "S", "M"}));
  // Without the KERVSEARCH marker neither the form nor the footer is printed, and the page is just
  // these two lists.
  dir.Write("search_template.html",
            "<!--KERV_SHOW_CATEGORIES--><!--KERV_SHOW_CUSTOMMETAOPTIONS-->");
  CgiResult r = RunGet(dir.path(), "kerv_cat[]=9&kerv_cat[]=1&size[]=5&size[]=-9");
  ASSERT_EQ(r.exitStatus, 0);
  // No option is marked as selected, not even B, although its number 1 was sent along with the 9.
  EXPECT_EQ(r.out,
            "Content-type: text/html; charset=\n\n"
            "<span class=\"kerv_categories\">\nCategory: <select name=\"kerv_cat[]\">"
            "<option value=\"-1\">All</option><option value=\"0\">A</option>"
            "<option value=\"1\">B</option></select>&nbsp;&nbsp;\n</span>\n"
            "<span class=\"kerv_metaform\">\n"
            "Size: <select multiple name=\"size[]\" class=\"kerv_metaform_multi\">\n"
            "<option value=\"-1\">All</option>"  // the any-value choice is never marked
            "<option value=\"0\">S</option><option value=\"1\">M</option>"
            "</select>&nbsp;&nbsp;\n</span>\n");
}

TEST(RequestEntryTest, XmlDefaultsHeaderAndSettingsEcho) {
  TempDir dir;
  // No template is written for this test: the first request answers in XML and does without one,
  // and the second relies on its absence.
  dir.Write("settings.kdat",
            SettingsText({"UseXML = 1", "NoCharset = 1", "UseCats = 1", "NumCats = 1",
                          "catnames", "Fruit"}));
  // There is no kerv_xml here, so the XML answer comes from UseXML = 1; masternode=1 adds the list
  // of settings at the end of the channel.
  CgiResult r = RunGet(dir.path(), "kerv_query=&masternode=1");
  ASSERT_EQ(r.exitStatus, 0);
  // NoCharset drops the charset from the header but keeps the semicolon, and the XML declaration
  // still has its encoding, empty because no Charset is set.
  EXPECT_EQ(r.out.rfind("Content-type: text/xml;\n\n<?xml version=\"1.0\" encoding=\"\"?>\n", 0), 0u);
  EXPECT_NE(r.out.find("<kerv-setting name=\"UseCats\" value=\"1\" />\n"
                       "<kerv-setting name=\"SearchMultiCats\" value=\"0\" />\n"
                       "<kerv-setting name=\"NumCats\" value=\"1\" />\n"
                       "<kerv-category>Fruit</kerv-category>\n"
                       "<kerv-setting name=\"MapAccents\" value=\"0\" />\n</channel>\n</rss>"),
            std::string::npos);

  // kerv_xml=0 overrides UseXML; without a template the page is the error.
  r = RunGet(dir.path(), "kerv_query=&kerv_xml=0");
  EXPECT_EQ(r.out, "Content-type: text/html;\n\nError: Could not open template file.");
}

}  // namespace
}  // namespace kerv::test
