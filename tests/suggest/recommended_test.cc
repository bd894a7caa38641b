/*
 * Runs the recommendation step on small generated sites and compares its output exactly: the HTML
 * collected in the recommended section, or the printed text for XML and error messages. A test
 * first sets up pages, settings and keyword lines on the fixture's site, then calls Open, and then
 * runs one or more queries through Show. Changes wanted after Open are made on the opened engine,
 * t.e. The last tests damage or remove the index files to separate faults the step survives from
 * those that end the run.
 */
#include "suggest/recommended_links.h"

#include <gtest/gtest.h>

#include <string>

#include "index/settings_writer.h"
#include "render/context_test_site.h"
#include "suggest/recommended_list.h"

namespace kerv {
namespace {

constexpr Section kSection = Section::kRecommended;

// The outer div stays open here. Expected strings add the closing "</div>\n" themselves, so a run
// that fails after the heading can be compared with the heading alone.
std::string Heading() {
  return std::string("<div class=\"recommended\">\n<div class=\"recommended_heading\">") +
         DefaultLanguageText(STR_RECOMMENDED) + "</div>\n";
}

// One recommendation block with the given link, title and url.
std::string Block(const std::string& link, const std::string& title, const std::string& desc,
                  const std::string& url) {
  // No newline follows the last tag, so consecutive blocks join directly. The url argument is the
  // visible info line and can differ from link, which may carry highlight parameters.
  return "<div class=\"recommend_block\">\n<div class=\"recommend_title\"><a href=\"" + link +
         "\" >" + title + "</a></div>\n<div class=\"recommend_description\">" + desc +
         "</div>\n<div class=\"recommend_infoline\">" + url + "</div>\n</div>";
}

// Keyword lines name pages by their position here: 0 is apple.html, 1 is pear.html, 2 is big.html.
// Highlighting starts off so that titles and descriptions come out as plain text.
class RecommendedTest : public ::testing::Test {
 protected:
  RecommendedTest() {
    FixtureSite& s = t.site;
    s.settings.Recommended = 1;
    s.settings.RecommendedMax = 5;
    s.settings.NumRecommended = 20;
    s.settings.Highlighting = 0;
    s.AddPage({.url = "apple.html", .title = "Apples", .description = "All about apples",
               .body = "apple apples"});
    s.AddPage({.url = "pear.html", .title = "Pears", .description = "Pear trees",
               .body = "pear pears"});
    // The empty title exercises the fall-back to the URL, and the URL has both a query part and a
    // fragment to test where parameters are inserted.
    s.AddPage({.url = "big.html?x=1#top", .title = "", .description = "Red things",
               .body = "big red"});
  }
  // The recommendation step for `query`; returns Section::kRecommended.
  std::string Show(const char* query, bool expectOk = true) {
    t.ClearOutput();
    // One opened engine serves several queries in a test, so the count of shown blocks must start
    // again from zero for each.
    t.e->suggest.shownRecommendations = 0;
    t.PrepareOnly(query);
    EXPECT_EQ(ShowRecommendations(*t.e), expectOk);
    return t.Section(kSection);
  }
  SearchSite t;
};

// A comma separates the keywords of one line. "apple pear" matches both of them but still gives a
// single block, and a query without a match writes no heading either.
TEST_F(RecommendedTest, OneBlockPerLineForTheFirstMatchingKeyword) {
  t.site.recommended = {{"apple,pear", 1}};
  t.Open();
  std::string pear = Heading() + Block("pear.html", "Pears", "Pear trees", "pear.html") + "</div>\n";
  EXPECT_EQ(Show("pear"), pear);
  EXPECT_EQ(Show("apple pear"), pear);
  EXPECT_EQ(Show("plum"), "");
}

TEST_F(RecommendedTest, KeywordsMatchTermsWholeQueriesAndPatterns) {
  // The query "apple" matches "app*" as a pattern and "APPLE" regardless of case. Both lines point
  // to page 0, and its block appears twice: repeated pages are not merged.
  t.site.recommended = {{"big red", 2}, {"app*", 0}, {"pear", 1}, {"APPLE", 0}};
  t.Open();
  std::string big = Block("big.html?x=1#top", "big.html?x=1#top", "Red things", "big.html?x=1#top");
  std::string apple = Block("apple.html", "Apples", "All about apples", "apple.html");
  std::string pear = Block("pear.html", "Pears", "Pear trees", "pear.html");
  struct Case {
    const char* query;
    std::string expected;
  } cases[] = {
      // A keyword with a space matches only the whole query (any case); a
      // page without a title shows its URL.
      {"big red", Heading() + big + "</div>\n"},
      {"red", ""},
      // The keyword as a pattern, and the term as a pattern.
      {"apple", Heading() + apple + apple + "</div>\n"},
      {"pe?r", Heading() + pear + "</div>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.query), c.expected) << c.query;
}

TEST_F(RecommendedTest, SubstringSearchFindsTheTermInsideTheKeyword) {
  t.site.settings.SearchAsSubstring = 1;
  t.site.recommended = {{"pineapple", 0}};
  t.Open();
  EXPECT_EQ(Show("apple"),
            Heading() + Block("apple.html", "Apples", "All about apples", "apple.html") + "</div>\n");
}

TEST_F(RecommendedTest, AtMostRecommendedMaxInFileOrder) {
  t.site.settings.RecommendedMax = 2;
  // File order decides, not page number: page 1 comes first, then page 0, and the third line falls
  // beyond the limit of 2.
  t.site.recommended = {{"pear", 1}, {"pear", 0}, {"pear", 2}};
  t.Open();
  std::string out = Show("pear");
  EXPECT_EQ(out, Heading() + Block("pear.html", "Pears", "Pear trees", "pear.html") +
                     Block("apple.html", "Apples", "All about apples", "apple.html") + "</div>\n");
  // A limit of zero suppresses the heading as well, while the three loaded lines stay in the list.
  t.e->settingsStore.RecommendedMax = 0;
  EXPECT_EQ(Show("pear"), "");
  EXPECT_EQ(t.e->suggest.recommendedCount, 3);
}

// A parameter placed after "#top" would belong to the fragment and never reach the server. It is
// joined with "&amp;" when the URL already has a query, as in big.html, and with "?" otherwise, as
// in pear.html. In this mode the title fall-back and the info line lose the fragment too.
TEST_F(RecommendedTest, HighlightLinksCarryTheQueryBeforeTheFragment) {
  t.site.settings.GotoHighlight = 1;
  t.site.recommended = {{"red", 2}, {"pear", 1}};
  t.Open();
  EXPECT_EQ(Show("red"), Heading() +
                             Block("big.html?x=1&amp;kerv_highlight=red#top", "big.html?x=1",
                                   "Red things", "big.html?x=1") +
                             "</div>\n");
  // Substring mode changes the parameter's name to kerv_highlightsub.
  t.e->settingsStore.SearchAsSubstring = 1;
  EXPECT_EQ(Show("pear"), Heading() +
                              Block("pear.html?kerv_highlightsub=pear", "Pears", "Pear trees",
                                    "pear.html") +
                              "</div>\n");
}

// The viewer address replaces the page's own URL in both the link and the info line. Its bookcode,
// X17, comes from the page description.
TEST_F(RecommendedTest, PublicationPagesLinkIntoTheViewer) {
  t.site.settings.SearchType = 1;
  t.site.settings.strUrlPath = "http://docs.example";
  t.site.pages[1].url = "docs/ab_3.pdf";
  t.site.pages[1].description = "Issue bookcode=X17";
  t.site.recommended = {{"pear", 1}};
  t.Open();
  std::string viewer =
      "http://docs.example/Webproject.asp?bookcode=X17&amp;pageindex=2&amp;SearchType=1"
      "&amp;search=pear";
  EXPECT_EQ(Show("pear"),
            Heading() + Block(viewer, "Pears", "Issue bookcode=X17", viewer) + "</div>\n");
}

TEST_F(RecommendedTest, PdfLinksSearchForTheQuery) {
  t.site.settings.PdfHighlight = 1;
  t.site.settings.GotoHighlight = 1;
  t.site.settings.AllowExactPhrase = 1;
  // The upper-case extension followed by a query string must still be recognised as a PDF.
  t.site.pages[1].url = "report.PDF?x=1";
  t.site.recommended = {{"pear trees", 1}};
  t.Open();
  // The highlight parameter is not part of a PDF link.
  EXPECT_EQ(Show("\"pear trees\""),
            Heading() + Block("report.PDF?x=1#search=&quot;pear trees&quot;", "Pears",
                              "Pear trees", "report.PDF?x=1") +
                "</div>\n");
}

TEST_F(RecommendedTest, PdfSearchQueryIsEscaped) {
  t.site.settings.PdfHighlight = 1;
  t.site.pages[1].url = "report.pdf";
  t.site.recommended = {{"pear", 1}};
  t.Open();
  std::string out = Show("pear <i>");
  // The query has no quotes of its own, so the &quot; pair is added by the link. The angle
  // brackets must arrive as character references.
  EXPECT_NE(out.find("report.pdf#search=&quot;pear &#60;i&#62;&quot;"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("<i>"), std::string::npos) << out;
}

TEST_F(RecommendedTest, TitlesAndDescriptionsAreHighlighted) {
  t.site.settings.Highlighting = 1;
  t.site.recommended = {{"pear", 1}};
  t.Open();
  // Only the whole word is marked: "Pear" in the description is wrapped with its capital kept,
  // while "Pears" in the title is left alone.
  EXPECT_EQ(Show("pear"), Heading() +
                              Block("pear.html", "Pears",
                                    "<span class=\"highlight\">Pear</span> trees", "pear.html") +
                              "</div>\n");
}

TEST_F(RecommendedTest, XmlWritesRecommendedElements) {
  t.site.settings.UseKervImage = 1;
  t.site.pages[1].image = "pear.jpg";
  t.site.recommended = {{"pear", 1}};
  t.Open(/*xml=*/true);
  // XML is printed directly, so the HTML section stays empty.
  EXPECT_EQ(Show("pear"), "");
  EXPECT_EQ(t.Printed(),
            "<kerv-recommended>\n<kerv-imageURL>data/pear.jpg</kerv-imageURL>"
            "<title>Pears</title>\n<link>pear.html</link>\n<description>Pear trees</description>\n"
            "</kerv-recommended>\n");
}

TEST_F(RecommendedTest, ImagesGoBeforeTheTitleInHtml) {
  t.site.settings.UseKervImage = 1;
  t.site.pages[1].image = "pear.jpg";
  t.site.recommended = {{"pear", 1}};
  t.Open();
  // Written out in full because Block has no place for an image. The image links to the same
  // target as the title.
  EXPECT_EQ(Show("pear"),
            Heading() +
                "<div class=\"recommend_block\">\n<div class=\"recommend_image\"><a href=\"pear.html\" >"
                "<img src=\"data/pear.jpg\" alt=\"\" class=\"recommend_image\"></a></div>"
                "<div class=\"recommend_title\"><a href=\"pear.html\" >Pears</a></div>\n"
                "<div class=\"recommend_description\">Pear trees</div>\n"
                "<div class=\"recommend_infoline\">pear.html</div>\n</div></div>\n");
}

TEST_F(RecommendedTest, UnusableLinesAreSkipped) {
  t.patch = [](FixtureSite& site) {
    // These raw bytes stand in for the generated list. The page number is what follows the last
    // space; of the six lines, only the last two are kept.
    site.recommendedBytes = std::string("nospace\n") +
                            " 1\n"              // nothing before the last space
                            "pear 7\n"          // no such page
                            "pear -1\n"         // no such page
                            "pear 4294967297\n" +  // low 32 bits: page 1
                            std::string(150, 'k') + " 0\n";
  };
  // The last line is 153 bytes long with its newline, so a limit of 200 lets it be read whole. The
  // keyword is then cut to 103 characters, not rejected.
  t.site.settings.MaxKeyWordLineLen = 200;
  t.Open();
  EXPECT_EQ(Show("pear"),
            Heading() + Block("pear.html", "Pears", "Pear trees", "pear.html") + "</div>\n");
  ASSERT_EQ(t.e->suggest.recommendedCount, 2);
  EXPECT_EQ(std::string(t.e->suggest.recommended[1].keyword), std::string(103, 'k'));
}

TEST_F(RecommendedTest, AMissingFileIsReportedAndTheSearchGoesOn) {
  t.Open();
  std::remove(t.dir.File(kRecommendedFile).c_str());
  // Loading still returns true after printing the message: a missing list costs the
  // recommendations, not the search.
  ASSERT_TRUE(LoadRecommendedList(*t.e));
  EXPECT_EQ(t.Printed(),
            "Can not find one or more of the Kerv index files.<br />Please make sure the "
            "generated index files are uploaded to the same path as this search script.<br />"
            "Also check file permissions have been set to allow reading.<br />\n");
  EXPECT_EQ(Show("pear"), "");
}

TEST_F(RecommendedTest, AnUnreadablePageLineEndsTheRun) {
  // The block and its heading are opened before the page is read, so they
  // stand above the failure; the block is closed only when one was shown.
  std::string apple = Block("apple.html", "Apples", "All about apples", "apple.html");
  struct Case {
    const char* query;
    std::string section;
  } cases[] = {
      {"pear", Heading()},
      {"apple pear", Heading() + apple + "</div>\n"},
  };
  // Each case needs its own site, because the page data on disk is damaged below.
  for (const Case& c : cases) {
    SearchSite site;
    site.site = t.site;
    site.site.recommended = {{"apple", 0}, {"pear", 1}};
    site.Open();
    // The data line of page 1 loses its field separators.
    std::string data = ReadFileToString(site.dir.File(kPageDataFile));
    std::size_t at = data.find("pear.html");
    ASSERT_NE(at, std::string::npos);
    // Replacing separators one for one keeps the file's length and line starts unchanged. Stopping
    // at the newline leaves page 0 readable, which the "apple pear" case needs.
    for (std::size_t i = at; i < data.size() && data[i] != '\n'; ++i) {
      if (data[i] == '|') data[i] = '_';
    }
    ASSERT_TRUE(WriteStringToFile(site.dir.File(kPageDataFile), data));
    // The engine already holds this file open, so the handle is replaced to make it read the
    // changed bytes.
    std::fclose(site.e->index.pageData);
    site.e->index.pageData = std::fopen(site.dir.File(kPageDataFile).c_str(), "r");
    site.ClearOutput();
    site.PrepareOnly(c.query);
    EXPECT_FALSE(ShowRecommendations(*site.e)) << c.query;
    EXPECT_EQ(site.Section(kSection), c.section) << c.query;
    EXPECT_EQ(site.Printed(),
              "Error: Corrupted or invalid index files. Please re-index your site and make sure "
              "to re-upload all Required Files listed at the end of indexing.")
        << c.query;
  }
}

}  // namespace
}  // namespace kerv
