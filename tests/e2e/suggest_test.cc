// End-to-end: spelling suggestions, recommended links and context snippets
// written by the built search.cgi for a fixture site, compared byte for
// byte. The templates show only the pieces under test.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "index/settings_writer.h"
#include "support/cgi_runner.h"
#include "support/fixture_site.h"

namespace kerv {
namespace {

const char kHeader[] = "Content-type: text/html; charset=utf-8\n\n";

// Expected wording comes from the default language table, so the tests fix the markup and order
// around the texts without repeating them.
std::string Text(LanguageText id) { return DefaultLanguageText(id); }

// True when xmllint accepts the document after the CGI header.
bool WellFormedXml(const std::string& response, std::string* report) {
  // Skips the CGI header, which is not XML and would make xmllint fail at the first character.
  std::size_t body = response.find("\n\n");
  if (body == std::string::npos) return false;
  kerv::test::TempDir dir;
  std::string path = dir.Write("response.xml", response.substr(body + 2));
  // Standard error is merged into the pipe because xmllint reports there, and the caller prints
  // the report when the check fails.
  std::string command = "xmllint --noout '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) *report += buffer;
  // A wait status: the document passes only if xmllint ended normally with exit code 0.
  int status = pclose(pipe);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sets up a three-page site that the tests narrow with their own template and settings. Get builds
// and writes the site anew on each call, so a change made between two requests takes effect.
class SuggestEndToEndTest : public ::testing::Test {
 protected:
  SuggestEndToEndTest() {
    SettingsInput& s = site.settings;
    s.LinkBackURL = "search.cgi";
    s.Spelling = 1;
    // With the limit at 1, a word that finds one page is already good enough: "castle" gets no
    // suggestion, while "Nite", which finds nothing, does.
    s.SpellingWhenLessThan = 1;
    s.NumSpellings = 2;
    s.Recommended = 1;
    s.NumRecommended = 2;
    s.RecommendedMax = 3;
    site.AddPage({.url = "index.html",
                  .title = "Welcome",
                  .body = "Welcome to our small site about old things and the people there"});
    site.AddPage({.url = "castle.html",
                  .title = "The Castle",
                  .description = "Walls and towers",
                  .body = "The Knight rode to the castle, (at night) by a well-kept road."});
    site.AddPage({.url = "road.html", .title = "Roads", .body = "A road: long; wide!"});
    // The query "Nite" reaches this entry, and its words are suggested in the order given here.
    site.spelling = {{"NT", {"Knight", "night"}}};
    // Several keywords share one string, separated by commas. The number is the page's position in
    // the order of the AddPage calls, counted from 0, so 1 is castle.html; a page added before it
    // would shift the target.
    site.recommended = {{"knights,nite", 1}};
  }

  kerv::test::CgiResult Get(const std::string& query) {
    std::string error;
    // Must come before the page text is extended, because Build is what fills site.files;
    // WriteBuilt then writes the changed text.
    EXPECT_TRUE(site.Build(&error)) << error;
    // The indexer ends the page text with end-of-page breaks.
    site.files.pageText.append(512, '\0');
    EXPECT_TRUE(site.WriteBuilt(dir.path(), &error)) << error;
    return kerv::test::RunGet(dir.path(), query);
  }

  FixtureSite site;
  test::TempDir dir;
};

TEST_F(SuggestEndToEndTest, AWeakWordGetsASpellingSuggestionAndTheKeywordItsPage) {
  // The brackets mark where each piece begins and ends, so a stray character, or a piece that
  // should be empty, shows up in the comparison.
  site.templateHtml = "[<!--KERV_SHOW_SUGGESTION-->]\n[<!--KERV_SHOW_RECOMMENDED-->]\n";
  // Written with a capital, while the keyword list has "nite": the match must ignore case.
  kerv::test::CgiResult r = Get("kerv_query=Nite");
  EXPECT_EQ(r.exitStatus, 0);
  // The tail is shared by both suggestion links. They repeat the search settings with the
  // suggested word in place of the query and carry no page number.
  const std::string link = "&amp;kerv_per_page=10&amp;kerv_and=0&amp;kerv_sort=0"
                           "&amp;UseEmbeddedWordMap=0\">";
  EXPECT_EQ(r.out,
            std::string(kHeader) + "[<div class=\"suggestion\"><br />" + Text(STR_DIDYOUMEAN) +
                " <a href=\"search.cgi?kerv_query=Knight" + link + "Knight</a> " + Text(STR_OR) +
                " <a href=\"search.cgi?kerv_query=night" + link + "night</a>?</div>]\n"
                "[<div class=\"recommended\">\n<div class=\"recommended_heading\">" +
                Text(STR_RECOMMENDED) +
                "</div>\n<div class=\"recommend_block\">\n<div class=\"recommend_title\">"
                "<a href=\"castle.html\" >The Castle</a></div>\n"
                "<div class=\"recommend_description\">Walls and towers</div>\n"
                "<div class=\"recommend_infoline\">castle.html</div>\n</div></div>\n]\n");
}

TEST_F(SuggestEndToEndTest, RssCarriesTheRecommendationBeforeTheTotalsAndTheSpelling) {
  kerv::test::CgiResult r = Get("kerv_query=Nite&kerv_xml=1");
  EXPECT_EQ(r.exitStatus, 0);
  std::size_t recommended = r.out.find(
      "<kerv-recommended>\n<title>The Castle</title>\n<link>castle.html</link>\n"
      "<description>Walls and towers</description>\n</kerv-recommended>\n");
  std::size_t totals = r.out.find("<opensearch:totalResults>");
  std::size_t spelling = r.out.find(
      "<kerv-spelling>Knight</kerv-spelling>\n<kerv-spelling>night</kerv-spelling>\n");
  // find returns npos, the largest value, when the text is absent, so a lost spelling element
  // would pass the order check below. The totals need no such guard: at npos they could not be
  // less than the spelling's offset.
  ASSERT_NE(recommended, std::string::npos) << r.out;
  ASSERT_NE(spelling, std::string::npos) << r.out;
  EXPECT_LT(recommended, totals) << r.out;
  EXPECT_LT(totals, spelling) << r.out;
  std::string report;
  EXPECT_TRUE(WellFormedXml(r.out, &report)) << report << r.out;
}

TEST_F(SuggestEndToEndTest, AWordThatFindsPagesGetsNoSuggestion) {
  // "castle" is the name of the recommended page but not one of its keywords, so both placeholders
  // must leave nothing between the brackets.
  site.templateHtml = "[<!--KERV_SHOW_SUGGESTION-->][<!--KERV_SHOW_RECOMMENDED-->]\n";
  kerv::test::CgiResult r = Get("kerv_query=castle");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, std::string(kHeader) + "[][]\n");
}

TEST_F(SuggestEndToEndTest, SnippetsReadNaturallyWithTheWordsMarked) {
  site.settings.DisplayContext = 1;
  // Half of this, 15 tokens, lies before the match, which is more than the page has there.
  site.settings.ContextSize = 30;
  site.settings.MaxContextKeywords = 2;
  site.settings.Highlighting = 1;
  site.templateHtml = "<!--KERV_SHOW_RESULTS-->";
  // The window starts 15 tokens before the match, in the page before; it
  // begins again behind the page's end and stops at the next one.
  kerv::test::CgiResult r = Get("kerv_query=castle");
  EXPECT_EQ(r.exitStatus, 0);
  // Looks for the snippet alone, as the rest of the result block is not under test. Punctuation
  // and the hyphen must come out as in the page, with the space before the bracket kept.
  EXPECT_NE(r.out.find("<div class=\"context\">\n <b>...</b> The Knight rode to the "
                       "<span class=\"highlight\">castle</span>, (at night) by a well-kept "
                       "road. <b>...</b></div>\n"),
            std::string::npos)
      << r.out;
  // Two pages contain this word; the snippet expected here is that of road.html. It is the last
  // page, so the text after the match runs into the zero bytes that Get appends, and the window
  // has to stop there.
  r = Get("kerv_query=road");
  EXPECT_NE(r.out.find("<div class=\"context\">\n <b>...</b> A "
                       "<span class=\"highlight\">road</span>: long; wide! <b>...</b></div>\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace kerv
