/*
 * Compares the fixed parts around a result page with their exact text: the CGI header, the XML
 * head, the settings echo, the credit line, the version comment and the search time. Each test
 * loads its settings as raw lines into a new engine, calls a writer and reads back what it
 * produced. Some writers print directly, which Printed() shows, while others fill a page section
 * or the results buffer, so a test must look in the right place. The timing tests move the stored
 * start of the clock back instead of waiting.
 */
#include "output/page_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "output/search_clock.h"
#include "output/settings_echo.h"
#include "output_test_engine.h"

namespace kerv {
namespace {

// The blank line ends the CGI header block, so both newlines belong to the expected text in each
// variant.
TEST(PageFrameTest, CgiHeader) {
  test::OutputTestEngine html({"Charset = \"UTF-8\""});
  WriteCgiHeader(*html);
  EXPECT_EQ(html.Printed(), "Content-type: text/html; charset=UTF-8\n\n");

  // NoCharset wins over a Charset that is set, and the semicolon after the type stays.
  test::OutputTestEngine bare({"Charset = \"UTF-8\"", "NoCharset = 1"});
  WriteCgiHeader(*bare);
  EXPECT_EQ(bare.Printed(), "Content-type: text/html;\n\n");

  test::OutputTestEngine no_charset;
  // The type comes from the engine's output state and can be replaced before the header is
  // written. Without a Charset setting the parameter is still printed, with an empty value.
  std::strcpy(no_charset->output.contentType, "text/xml");
  WriteCgiHeader(*no_charset);
  EXPECT_EQ(no_charset.Printed(), "Content-type: text/xml; charset=\n\n");
}

// Sets each optional part so that the order of the whole head is fixed by one comparison. The
// Version setting shows up twice, in the comment and at the end of the kerv namespace address,
// whereas the rss version stays 2.0.
TEST(PageFrameTest, XmlEnvelopeHeadWithEveryPart) {
  test::OutputTestEngine e({"Charset = \"ISO-8859-1\"", "Version = \"5.0\"",
                            "XMLTitle = \"Site & search\"", "XMLDesc = \"Desc\"",
                            "XMLURL = \"http://example.com/\"",
                            "XMLXSLTURL = \"style.xsl\"",
                            "XMLOpenSearchDescURL = \"osd.xml\"", "XMLHighlight = 1"});
  e->request.masterNode = 0;
  WriteXmlEnvelopeHead(*e);
  EXPECT_EQ(e.Printed(),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
            "<?xml-stylesheet type=\"text/xsl\" href=\"style.xsl\"?>\n"
            "<!--Kerv Search Engine 5.0-->\n"
            "<rss version=\"2.0\" xmlns:opensearch=\"http://a9.com/-/spec/opensearch/1.1/\" "
            "xmlns:atom=\"http://www.w3.org/2005/Atom\" "
            "xmlns:kerv=\"https://www.kerv-search.org/ns/response/5.0/\">\n"
            "<channel>\n"
            "<title>Site & search</title>\n"  // channel texts as stored
            "<description>Desc</description>\n"
            "<link>http://example.com/</link>\n"
            "<opensearch:link rel=\"search\" href=\"osd.xml\" "
            "type=\"application/opensearchdescription+xml\" />\n");
  // XMLHighlight switches highlighting on for the XML response.
  StartRunChoices(e->settings, 1, &e->choices);
  // The Highlighting setting is not given here, and the echo test below shows that it is then 0,
  // so the 1 comes from XMLHighlight.
  EXPECT_EQ(e->choices.highlighting, 1);
}

// Category names follow NumCats as elements of their own, and the accent lists are joined without
// a separator, so the two lists must keep the same order: the first accented letter belongs to
// "e", the second to "a".
TEST(PageFrameTest, SettingsEchoWithCategoriesAndAccents) {
  test::OutputTestEngine e({"UseCats = 1", "NumCats = 2", "catnames", "Fruit", "Nuts",
                            "MapAccents = 1", "AccentChars = \"\xC3\xA9\" \"\xC3\xA0\"",
                            "NormalChars = \"e\" \"a\"", "LinkTarget = \"_top\"",
                            "Version = \"5.0\"", "WordJoinChars = \"-\"", "DisplayNumber = 1"});
  WriteSettingsEcho(*e);
  // The comparison covers order as well as content, so a newly echoed setting needs its line at
  // the right place here. DisplayNumber is set above but has no line, which shows that not every
  // setting is echoed. HighlightLimit and MaxSearchTime come out as 30 without being set.
  const std::string expected =
      "<kerv-setting name=\"UseUTF8\" value=\"0\" />\n"
      "<kerv-setting name=\"MinWordLen\" value=\"0\" />\n"
      "<kerv-setting name=\"Highlighting\" value=\"0\" />\n"
      "<kerv-setting name=\"HighlightLimit\" value=\"30\" />\n"
      "<kerv-setting name=\"GotoHighlight\" value=\"0\" />\n"
      "<kerv-setting name=\"PdfHighlight\" value=\"0\" />\n"
      "<kerv-setting name=\"DisplayMetaDesc\" value=\"0\" />\n"
      "<kerv-setting name=\"DisplayCatSummary\" value=\"0\" />\n"
      "<kerv-setting name=\"UseDateTime\" value=\"0\" />\n"
      "<kerv-setting name=\"DisplayDate\" value=\"0\" />\n"
      "<kerv-setting name=\"DisplayContext\" value=\"0\" />\n"
      "<kerv-setting name=\"DisplayTitle\" value=\"0\" />\n"
      "<kerv-setting name=\"DisplayTerms\" value=\"0\" />\n"
      "<kerv-setting name=\"DisplayScore\" value=\"0\" />\n"
      "<kerv-setting name=\"DisplayURL\" value=\"0\" />\n"
      "<kerv-setting name=\"DisplayFilesize\" value=\"0\" />\n"
      "<kerv-setting name=\"LinkTarget\" value=\"_top\" />\n"
      "<kerv-setting name=\"UseKervImage\" value=\"0\" />\n"
      "<kerv-setting name=\"Version\" value=\"5.0\" />\n"
      "<kerv-setting name=\"WordSplit\" value=\"0\" />\n"
      "<kerv-setting name=\"SearchAsSubstring\" value=\"0\" />\n"
      "<kerv-setting name=\"ToLowerSearchWords\" value=\"0\" />\n"
      "<kerv-setting name=\"ContextSize\" value=\"0\" />\n"
      "<kerv-setting name=\"MaxContextKeywords\" value=\"0\" />\n"
      "<kerv-setting name=\"AllowExactPhrase\" value=\"0\" />\n"
      "<kerv-setting name=\"MaxContextSeeks\" value=\"0\" />\n"
      "<kerv-setting name=\"MaxSearchTime\" value=\"30\" />\n"
      "<kerv-setting name=\"WordJoinChars\" value=\"-\" />\n"
      "<kerv-setting name=\"Spelling\" value=\"0\" />\n"
      "<kerv-setting name=\"SpellingWhenLessThan\" value=\"0\" />\n"
      "<kerv-setting name=\"Recommended\" value=\"0\" />\n"
      "<kerv-setting name=\"RecommendedMax\" value=\"0\" />\n"
      "<kerv-setting name=\"UseCats\" value=\"1\" />\n"
      "<kerv-setting name=\"SearchMultiCats\" value=\"0\" />\n"
      "<kerv-setting name=\"NumCats\" value=\"2\" />\n"
      "<kerv-category>Fruit</kerv-category>\n"
      "<kerv-category>Nuts</kerv-category>\n"
      "<kerv-setting name=\"MapAccents\" value=\"1\" />\n"
      "<kerv-setting name=\"AccentChars\">\xC3\xA9\xC3\xA0</kerv-setting>\n"
      "<kerv-setting name=\"NormalChars\">ea</kerv-setting>\n";
  EXPECT_EQ(e.Printed(), expected);
}

TEST(PageFrameTest, PoweredByAndVersionComment) {
  test::OutputTestEngine e({"Version = \"5.1\""});
  WritePoweredBy(*e);
  WriteVersionComment(*e);
  // The credit line is appended to the page number section and has none of its own, while the
  // version comment goes to the results.
  EXPECT_EQ(e.Section(Section::kPageNumbers),
            "\n<center><p><small>Search powered by <a href=\"https://www.kerv-search.org/\" "
            "target=\"_blank\"><b>Kerv Search Engine</b></a></small></p></center>\n");
  EXPECT_EQ(e.Results(), "<!--Kerv Search Engine 5.1-->\n");
}

TEST(PageFrameTest, SearchTimeHasThreeDecimals) {
  test::OutputTestEngine html({"Timing = 1"});
  // Moving the start back gives a known duration without sleeping; the short time until the write
  // is expected to disappear in the rounding to three decimals.
  html->output.clockStart = ReadClock() - kClockFrequency / 2;  // half a second ago
  WriteSearchTime(*html);
  EXPECT_EQ(html.Section(Section::kSearchTime),
            "<div class=\"searchtime\"><br /><br />Search took 0.500 seconds</div>\n");

  // In XML mode the time is printed directly as an element and does not go through the section.
  test::OutputTestEngine xml({"Timing = 1"});
  xml->request.xml = 1;
  xml->output.clockStart = ReadClock() - kClockFrequency / 2;
  WriteSearchTime(*xml);
  EXPECT_EQ(xml.Printed(), "<kerv-searchtime>0.500</kerv-searchtime>\n");

  // With Logging but no Timing the time is still measured, though no text is written.
  test::OutputTestEngine log_only({"Logging = 1"});
  log_only->output.clockStart = ReadClock() - kClockFrequency;
  WriteSearchTime(*log_only);
  EXPECT_EQ(log_only.Section(Section::kSearchTime), "");
  // A lower bound is enough, because time passing during the test can only add to the one second.
  EXPECT_GE(log_only->output.elapsedSeconds, 1.0);  // measured for the log
}

TEST(PageFrameTest, ElapsedSeconds) {
  EXPECT_DOUBLE_EQ(ElapsedSeconds(0, kClockFrequency / 4), 0.25);
  // An end before the start gives zero, not a negative time.
  EXPECT_DOUBLE_EQ(ElapsedSeconds(10, 5), 0.0);
}

}  // namespace
}  // namespace kerv
