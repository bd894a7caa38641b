// End-to-end: whole result pages written by the built search.cgi for fixture
// sites, HTML through the template and RSS, compared byte for byte with the
// reviewed pages under tests/e2e/golden/. Every RSS response must be
// well-formed XML (checked with xmllint).
//
// KERV_UPDATE_GOLDEN=1 rewrites the golden files from the program's output;
// review every change against the documented formats before committing it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "support/cgi_runner.h"
#include "support/fixture_site.h"

namespace kerv {
namespace {

// Ends in the blank line that separates CGI headers from the body. WellFormedXml looks for the
// same "\n\n" to find where the document starts, and the HTML tests put this string in front of
// the body they expect.
const char kHtmlHeader[] = "Content-type: text/html; charset=utf-8\n\n";
const char kXmlHeader[] = "Content-type: text/xml; charset=utf-8\n\n";
constexpr int32_t kDay = 86400;
// Fixture dates are this value plus whole days in int32_t. The largest offset used here is 1,199
// days, or 103,593,600 seconds, which gives 1,340,028,309 and stays below the limit of
// 2,147,483,647.
constexpr int32_t kBaseDate = 1236434709;  // Sat, 07 Mar 2009 14:05:09 UTC

// The path leads into the source tree through a macro set at build time, so an update run changes
// the files under tests/e2e/golden/ themselves and not copies in a build directory.
std::string GoldenPath(const std::string& name) {
  return std::string(KERV_SOURCE_DIR) + "/tests/e2e/golden/" + name;
}

// In update mode the output is written first and then read back, so the comparison is with what
// was just stored: a passing update run says nothing about correctness. The variable counts as set
// with whatever value it has, even an empty one. The check is an EXPECT, so a test with two golden
// pages still reaches the second after the first differs.
void ExpectGolden(const std::string& name, const std::string& actual) {
  if (std::getenv("KERV_UPDATE_GOLDEN") != nullptr) {
    kerv::test::WriteFile(GoldenPath(name), actual);
  }
  EXPECT_EQ(actual, kerv::test::ReadFile(GoldenPath(name))) << "golden file " << name;
}

// Runs xmllint on the document after the CGI header.
bool WellFormedXml(const std::string& response, std::string* report) {
  // The first blank line ends the header; the document starts two characters later. A response
  // without a blank line counts as not well-formed, and the report then stays empty.
  std::size_t body = response.find("\n\n");
  if (body == std::string::npos) return false;
  kerv::test::TempDir dir;
  std::string path = dir.Write("response.xml", response.substr(body + 2));
  // With --noout xmllint does not print the document, so what comes back is its messages. They go
  // to standard error, which popen does not capture, hence the 2>&1. The single quotes keep a path
  // with spaces together as one argument.
  std::string command = "xmllint --noout '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  // The pipe is read to its end before pclose, so xmllint cannot block on a full pipe or be cut
  // off while writing. A message longer than 511 characters arrives in pieces that the appends
  // join again.
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) *report += buffer;
  // pclose gives a wait status, not an exit code, so it has to be unpacked with the W macros. When
  // xmllint is not installed, popen itself still succeeds; the shell exits with 127, the function
  // returns false, and the shell's message is in the report.
  int status = pclose(pipe);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Leaves a space after the last word as well: Repeat("item", 3) gives "item item item ". With
// times at 0 the text is empty.
std::string Repeat(const std::string& word, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += word + " ";
  return text;
}

class ResultPagesTest : public ::testing::Test {
 protected:
  // Switches on the parts of a result block that the golden pages show; tests that need a shorter
  // block switch some of them off again before the first request.
  ResultPagesTest() {
    SettingsInput& s = site.settings;
    s.LinkBackURL = "search.cgi";
    s.DisplayTitle = 1;
    s.DisplayNumber = 1;
    s.DisplayMetaDesc = 1;
    s.DisplayDate = 1;
    s.DisplayFilesize = 1;
    s.DisplayURL = 1;
    site.pageText = PageTextMode::kNone;
  }

  // Writes the site on the first call and reuses the directory afterwards, so several queries can
  // run against the same index. The checks are EXPECT because the ASSERT macros need a function
  // that returns void.
  kerv::test::CgiResult Get(const std::string& query) {
    if (!written_) {
      std::string error;
      EXPECT_TRUE(site.WriteTo(dir.path(), &error)) << error;
      // Set even when writing failed, so that the failure is reported once and not again for each
      // later query.
      written_ = true;
    }
    kerv::test::CgiResult r = kerv::test::RunGet(dir.path(), query);
    EXPECT_EQ(r.exitStatus, 0) << query;
    return r;
  }

  // rfind with position 0 can match at the start of the string and nowhere else, so this is a
  // prefix test. The whole response is added to the failure message because xmllint's line numbers
  // refer to the temporary document.
  void ExpectXml(const kerv::test::CgiResult& r) {
    EXPECT_EQ(r.out.rfind(kXmlHeader, 0), 0u);
    std::string report;
    EXPECT_TRUE(WellFormedXml(r.out, &report)) << report << r.out;
  }

  // Pages p0 .. p(n-1), page k holding the word `word` k + 1 times (so page
  // k ranks above page k - 1) and dated k days after the base date.
  void AddRankedPages(int n, const std::string& word) {
    // Page p2, for example, holds the word three times, has a size of 3,072 bytes and is dated
    // 1236434709 + 172,800 = 1236607509. Relevance order and newest-first order are therefore the
    // same for these pages.
    for (int k = 0; k < n; ++k) {
      std::string name = "p" + std::to_string(k);
      // The size is computed as an int and needs the explicit cast, because brace initialization
      // rejects a narrowing conversion.
      site.AddPage({.url = name + ".html",
                    .title = "Page " + std::to_string(k),
                    .date = kBaseDate + k * kDay,
                    .size = static_cast<uint32_t>(1024 * (k + 1)),
                    .body = Repeat(word, k + 1)});
    }
  }

  FixtureSite site;
  test::TempDir dir;

 private:
  // Private so that the tests, which are derived classes, cannot reset it; Get alone decides when
  // the site is written. A test that writes the files itself must call RunGet directly, or Get
  // would write the site again.
  bool written_ = false;
};

TEST_F(ResultPagesTest, OneWordInAllCategories) {
  SettingsInput& s = site.settings;
  s.FormFormat = 1;
  s.UseCats = 1;
  s.DisplayCatSummary = 1;
  s.catNames = {"Fruit", "Vegetables", "Recipes"};
  site.AddPage({.url = "apples.html",
                .title = "Apples",
                .description = "All about apples",
                .date = kBaseDate,
                .size = 3000,
                .categories = {0},
                .body = "apples apples apples are red"});
  site.AddPage({.url = "carrots.html",
                .title = "Carrots",
                .categories = {1},
                .body = "carrots are orange"});
  // In two categories at once, like the salad page. The three pages with "apples" in their text
  // make five category entries: two in Fruit, one in Vegetables and two in Recipes. The counts by
  // category can thus add up to more than the number of results.
  site.AddPage({.url = "recipes/pie.html",
                .title = "Apple pie",
                .description = "Bake it",
                .date = kBaseDate + 30 * kDay,
                .size = 500,
                .categories = {0, 2},
                .body = "apples apples and flour"});
  // Has no description, date or size, so the golden page also fixes how a block looks without
  // them. Its address already contains a question mark.
  site.AddPage({.url = "recipes/salad.html?v=2",
                .title = "Salad",
                .categories = {1, 2},
                .body = "apples with carrots"});
  ExpectGolden("one_word_all_categories.html", Get("kerv_query=apples").out);
}

TEST_F(ResultPagesTest, TwoWordsInAnyWordMode) {
  // The four bodies cover the cases of an any-word search: both words twice, one of the words
  // once, the other word three times, and neither. The plus sign in the query is an encoded space.
  site.AddPage({.url = "a.html", .title = "Red apples", .body = "red apples red apples"});
  site.AddPage({.url = "b.html", .title = "Green apples", .body = "green apples"});
  site.AddPage({.url = "c.html", .title = "Red roses", .body = "red red red roses"});
  site.AddPage({.url = "d.html", .title = "Pears", .body = "pears"});
  ExpectGolden("two_words_any_word.html", Get("kerv_query=red+apples&kerv_and=0").out);
}

TEST_F(ResultPagesTest, DateSortedWithTheSortToggle) {
  site.settings.UseDateTime = 1;
  site.settings.DisplayFilesize = 0;
  site.settings.DisplayURL = 0;
  // The newest page has the fewest occurrences: date order reverses the
  // relevance order.
  site.AddPage({.url = "old.html", .title = "Old", .date = kBaseDate,
                .body = "news news news"});
  site.AddPage({.url = "new.html", .title = "New", .date = kBaseDate + 400 * kDay,
                .body = "news"});
  site.AddPage({.url = "mid.html", .title = "Middle", .date = kBaseDate + 100 * kDay,
                .body = "news news"});
  ExpectGolden("date_sorted.html", Get("kerv_query=news&kerv_sort=1").out);
}

TEST_F(ResultPagesTest, PageFiveOfFortyFiveResults) {
  site.settings.DisplayDate = 0;
  site.settings.DisplayURL = 0;
  // Result n is page p(45 - n), since more occurrences rank higher. At ten results a page, page 5
  // starts at result 41 and is only half full: it shows p4 down to p0.
  AddRankedPages(45, "item");
  ExpectGolden("page_5_of_45.html", Get("kerv_query=item&kerv_page=5").out);
}

TEST_F(ResultPagesTest, PageNinetyFiveAtTheThousandResultLimit) {
  SettingsInput& s = site.settings;
  s.UseDateTime = 1;
  s.DisplayFilesize = 0;
  s.DisplayURL = 0;
  s.DisplayMetaDesc = 0;
  // The bodies are identical, so the date is what separates the notes, one day apart. Note 1199 is
  // the newest and comes first, which makes result r note 1200 - r. Page 95 starts at result 94 *
  // 10 + 1 = 941, which is note 259.
  for (int k = 0; k < 1200; ++k) {
    site.AddPage({.url = "n" + std::to_string(k) + ".html",
                  .title = "Note " + std::to_string(k),
                  .date = kBaseDate + k * kDay,
                  .body = "note"});
  }
  // Date order, newest first: results 941 to 950 are notes 259 down to 250.
  // The page row stops at page 100, the last page within 1,000 results.
  ExpectGolden("page_95_at_limit.html", Get("kerv_query=note&kerv_page=95&kerv_sort=1").out);
}

TEST_F(ResultPagesTest, NothingFoundWithTheWideningSuggestions) {
  SettingsInput& s = site.settings;
  s.UseCats = 1;
  s.catNames = {"Fruit", "Vegetables"};
  // "red" is on both pages and "zebra" on neither, so the all-words query fails while an any-word
  // query would find two pages. "apples" is in category 0 alone, so the search in category 1 fails
  // although the word is in the index.
  site.AddPage({.url = "a.html", .title = "Apples", .categories = {0}, .body = "red apples"});
  site.AddPage({.url = "b.html", .title = "Beets", .categories = {1}, .body = "red beets"});
  // All words, two terms: retry with any word.
  ExpectGolden("nothing_found_any_word.html",
               Get("kerv_query=red+zebra&kerv_and=1").out);
  // One term in one category: retry in all categories.
  ExpectGolden("nothing_found_all_categories.html",
               Get("kerv_query=apples&kerv_cat=1").out);
}

TEST_F(ResultPagesTest, TwoCategorySelectionWithItsSummary) {
  SettingsInput& s = site.settings;
  s.UseCats = 1;
  s.SearchMultiCats = 1;
  s.DisplayCatSummary = 1;
  s.DisplayDate = 0;
  s.DisplayFilesize = 0;
  // Category numbers in pages and in kerv_cat[] are positions in this list counted from 0: the
  // request for 1 and 3 means Sport and Travel, which leaves the News page out.
  s.catNames = {"News", "Sport", "Arts", "Travel"};
  site.AddPage({.url = "news.html", .title = "News", .categories = {0}, .body = "match"});
  site.AddPage({.url = "sport.html", .title = "Sport", .categories = {1},
                .body = "match match match"});
  site.AddPage({.url = "trip.html", .title = "Trip", .categories = {3}, .body = "match match"});
  // Belongs to both selected categories but is one result. Three pages match, while Sport and
  // Travel hold two of them each.
  site.AddPage({.url = "both.html", .title = "Both", .categories = {1, 3},
                .body = "match match match match"});
  ExpectGolden("two_categories.html",
               Get("kerv_query=match&kerv_cat[]=1&kerv_cat[]=3").out);
}

TEST_F(ResultPagesTest, XmlThirdPageStartsAtTwentyOne) {
  SettingsInput& s = site.settings;
  s.UseCats = 1;
  s.DisplayCatSummary = 1;
  s.catNames = {"Even", "Odd"};  // page k is in category k % 2
  s.XMLTitle = "Site search";
  s.XMLDesc = "Results of the site search";
  s.XMLURL = "http://example.com/";
  // Result r is page 25 - r, so the third page of ten starts at result 21 with page 4 and ends
  // with page 0. Page 0 has a size of 0, which puts that case into the golden file too.
  for (int k = 0; k < 25; ++k) {
    site.AddPage({.url = "p" + std::to_string(k) + ".html?id=" + std::to_string(k),
                  .title = "Page " + std::to_string(k),
                  .description = "About page " + std::to_string(k),
                  .date = kBaseDate + k * kDay,
                  .size = static_cast<uint32_t>(700 * k),
                  .categories = {k % 2},
                  .body = Repeat("item", k + 1)});
  }
  kerv::test::CgiResult r = Get("kerv_query=item&kerv_page=3&kerv_xml=1");
  ExpectXml(r);
  ExpectGolden("xml_page_3.xml", r.out);
}

// The meta-field values of the request travel in every navigation link,
// right after the query, and narrow the results.
TEST_F(ResultPagesTest, MetaValuesTravelInTheLinks) {
  SettingsInput& s = site.settings;
  s.UseMetaFields = 1;
  s.UseDateTime = 1;
  s.metaFields = {{.type = kMetaDropdown, .name = "colour", .displayName = "Colour",
                   .formLabel = "Colour", .options = {"red", "green"}}};
  // With these two placeholders as the whole template, the full response is short enough to be
  // written out in the test instead of a golden file.
  site.templateHtml = "<!--KERV_SHOW_SORTING-->\n<!--KERV_SHOW_PAGENUMBERS-->\n";
  for (int k = 0; k < 25; ++k) {
    MetaValueInput colour;
    // The option is a position in the options list, so 1 is green, the same number the request
    // sends as colour=1. The odd values of k from 1 to 23 give the 12 green pages.
    colour.option = static_cast<uint8_t>(k % 2);
    site.AddPage({.url = "p" + std::to_string(k) + ".html", .title = "P",
                  .meta = {colour}, .body = "thing"});
  }
  site.settings.KervInfo = 0;
  // 12 green pages: two result pages.
  kerv::test::CgiResult r = Get("kerv_query=thing&colour=1");
  // The start shared by the links. Ampersands are written as &amp; because the address stands
  // inside an HTML attribute.
  const std::string q = "search.cgi?kerv_query=thing&amp;colour=1";
  // Ends the links of the page row. The sort link cannot use it, because there kerv_xml comes
  // before kerv_sort, and the order of the parameters is part of the comparison.
  const std::string tail = "&amp;kerv_per_page=10&amp;kerv_and=0&amp;kerv_sort=0&amp;kerv_xml=0"
                           "&amp;UseEmbeddedWordMap=0\">";
  // The current page, 1, is plain text. The link on 2 and the Next link lead to the same address,
  // since there are just two pages.
  EXPECT_EQ(r.out, std::string(kHtmlHeader) +
                       "<div class=\"sorting\"><b>Sorted by relevance</b> / <a href=\"" + q +
                       "&amp;kerv_page=1&amp;kerv_per_page=10&amp;kerv_and=0&amp;kerv_xml=0"
                       "&amp;kerv_sort=1&amp;UseEmbeddedWordMap=0\">Sort by date</a></div>\n\n"
                       "<div class=\"result_pages\">Result pages: 1 <a href=\"" + q +
                       "&amp;kerv_page=2" + tail + "2</a> <a href=\"" + q + "&amp;kerv_page=2" +
                       tail + "Next &gt;&gt;</a> </div>\n");
}

// A page data file whose second line is cut, overlong or missing: the report
// stands before the page, the first block stays, and nothing follows the
// blocks (no page links, powered-by line or end of the results area).
TEST_F(ResultPagesTest, DamagedPageDataEndsTheRunWithTheReport) {
  site.settings.DisplayDate = 0;
  site.settings.DisplayFilesize = 0;
  site.settings.DisplayURL = 0;
  site.settings.DisplayMetaDesc = 0;
  site.templateHtml = "<p><!--KERV_SHOW_PAGENUMBERS--></p>\n<!--KERV_SHOW_RESULTS-->\n";
  site.AddPage({.url = "a.html", .title = "A", .body = "word word word"});
  site.AddPage({.url = "b.html", .title = "B", .body = "word word"});
  site.AddPage({.url = "c.html", .title = "C", .body = "word"});
  std::string error;
  // Build and WriteBuilt are called separately here, not through Get, so that the page data can be
  // changed in memory between the two.
  ASSERT_TRUE(site.Build(&error)) << error;
  // A copy is needed: the loop overwrites site.files.pageData, and each case has to start from the
  // undamaged text.
  const std::string data = site.files.pageData;
  // Offset of the second page's line. Cutting there keeps the line of a.html whole and drops the
  // line of c.html along with that of b.html.
  const std::size_t second = data.find("b.html");
  ASSERT_NE(second, std::string::npos);
  const std::string report =
      "Error: Corrupted or invalid index files. Please re-index your site and make sure to "
      "re-upload all Required Files listed at the end of indexing.";
  // The first line stops in the second field without a line end; the second is 7 + 8,000 + 4 =
  // 8,011 bytes long; the last is empty, so the data ends after a.html. The sizes 8, 8011 and 0 in
  // a failure message tell the cases apart.
  for (const std::string& line :
       {std::string("b.html|B"), std::string("b.html|") + std::string(8000, 'B') + "|||\n",
        std::string()}) {
    site.files.pageData = data.substr(0, second) + line;
    ASSERT_TRUE(site.WriteBuilt(dir.path(), &error)) << error;
    kerv::test::CgiResult r = kerv::test::RunGet(dir.path(), "kerv_query=word");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, std::string(kHtmlHeader) + report +
                         "<p></p>\n<!--Kerv Search Engine -->\n<div class=\"results\">\n"
                         "<div class=\"result_block\">\n<div class=\"result_title\"><b>1.</b>"
                         "&nbsp;<a href=\"a.html\" >A</a></div>\n<div class=\"infoline\"></div>\n"
                         "</div>\n\n")
        << line.size();
    // On the second page the failing result is the first one.
    r = kerv::test::RunGet(dir.path(), "kerv_query=word&kerv_per_page=1&kerv_page=2&kerv_xml=1");
    EXPECT_EQ(r.exitStatus, 0);
    // The error follows itemsPerPage directly, so no item was written before it. The channel and
    // rss elements are still closed, which is what lets the response pass ExpectXml.
    EXPECT_NE(r.out.find("<opensearch:itemsPerPage>1</opensearch:itemsPerPage>\n<kerv-error>" +
                         report + "</kerv-error>\n</channel>\n</rss>"),
              std::string::npos)
        << r.out;
    ExpectXml(r);
  }
}

TEST_F(ResultPagesTest, EveryXmlResponseIsWellFormed) {
  SettingsInput& s = site.settings;
  s.UseCats = 1;
  s.DisplayCatSummary = 1;
  s.DisplayTerms = 1;
  s.DisplayScore = 1;
  s.GotoHighlight = 1;
  s.UseKervImage = 1;
  // The name already contains an entity, so it checks that category names come out as valid XML in
  // that form too.
  s.catNames = {"Fruit &amp; Veg", "Other"};
  site.AddPage({.url = "a.html", .title = "Apples", .description = "Red apples",
                .image = "a.png", .date = kBaseDate, .size = 10, .categories = {0},
                .body = "red apples"});
  site.AddPage({.url = "b.html?x=1", .title = "Beets", .categories = {0, 1},
                .body = "red beets"});
  // The second query decodes to "red" & <apples>, which contains characters that XML reserves. The
  // others cover a word that is not found, a page number far beyond the two results, and an
  // all-words search.
  for (const char* query :
       {"kerv_query=red&kerv_xml=1", "kerv_query=%22red%22+%26+%3Capples%3E&kerv_xml=1",
        "kerv_query=zebra&kerv_xml=1&kerv_cat=1", "kerv_query=red&kerv_xml=1&kerv_page=500",
        "kerv_query=red+beets&kerv_and=1&kerv_xml=1&masternode=1"}) {
    // The checks sit in helpers whose line numbers are the same for each query; the trace adds the
    // query to a failure message.
    SCOPED_TRACE(query);
    kerv::test::CgiResult r = Get(query);
    ExpectXml(r);
  }
}

}  // namespace
}  // namespace kerv
