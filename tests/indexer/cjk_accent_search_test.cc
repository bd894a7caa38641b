// Chinese, Japanese and Korean text, and accent folding, end to end: small
// sites indexed by the indexer and searched through the built search.cgi,
// the results compared byte for byte. An index made without the new
// settings is answered as before.

#include <cstdio>
#include <filesystem>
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

std::string Page(const std::string& title, const std::string& body) {
  return "<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body +
         "</body></html>";
}

// Indexes `dir`/site into `dir`/`out` with the settings every test here
// uses (no form, dates, URLs or timing, which would vary) and `lines`.
void IndexSite(const test::TempDir& dir, const std::string& out,
               const std::vector<std::pair<std::string, std::string>>& lines) {
  IndexerConfig config;
  config.siteDir = dir.File("site");
  config.outputDir = dir.File(out);
  config.quiet = true;
  std::string error;
  std::vector<std::pair<std::string, std::string>> all = {
      {"form", "none"}, {"timing", "0"}, {"display_date", "0"}, {"display_url", "0"}};
  all.insert(all.end(), lines.begin(), lines.end());
  for (const auto& [key, value] : all) {
    ASSERT_TRUE(ApplyConfigValue(key, value, "", &config, &error)) << error;
  }
  std::FILE* devnull = std::fopen("/dev/null", "w");
  RunSummary summary;
  ASSERT_EQ(RunIndexer(config, devnull, devnull, &summary), 0);
  std::fclose(devnull);
}

// The part of a result page from the summary to the page links: the count,
// every result's title, snippet and info line.
std::string Results(const std::string& page) {
  const std::size_t from = page.find("<div class=\"summary\">");
  const std::size_t to = page.find("<nav aria-label=\"Result pages\">");
  if (from == std::string::npos || to == std::string::npos || to < from) return page;
  return page.substr(from, to - from);
}

std::string Search(const std::string& data, const std::string& query) {
  test::CgiResult r = RunGet(data, "kerv_query=" + query);
  EXPECT_EQ(r.exitStatus, 0) << query;
  return r.out;
}

std::string Block(const std::string& cls, const std::string& url, const std::string& title,
                  const std::string& context) {
  return "<div class=\"" + cls + "\">\n<div class=\"result_title\"><a href=\"" + url + "\" >" +
         title + "</a></div>\n<div class=\"context\">\n <b>...</b> " + context +
         " <b>...</b></div>\n<div class=\"infoline\"></div>\n</div>\n";
}

std::string Found(int count, const std::vector<std::string>& blocks) {
  std::string out = "<div class=\"summary\">\n" + std::to_string(count) +
                    (count == 1 ? " result" : " results") +
                    " found. <br />\n</div>\n\n\n\n\n\n<!--Kerv Search Engine 1.0-->\n"
                    "<div class=\"results\">\n";
  for (const std::string& b : blocks) out += b;
  return out + "</div>\n\n";
}

const char kNothing[] =
    "<div class=\"summary\">\nNo results found.<br />\n</div>\n\n\n\n\n\n"
    "<!--Kerv Search Engine 1.0-->\n<div class=\"results\">\n</div>\n\n";

std::string Mark(const std::string& text) {
  return "<span class=\"highlight\">" + text + "</span>";
}

class CjkSite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir();
    dir_->Write("site/tokyo.html", Page("東京大学の案内", "<p>東京大学は日本の大学です。</p>"));
    dir_->Write("site/weather.html", Page("今日の天気", "<p>明日の天気は雨。</p>"));
    dir_->Write("site/apart.html",
                Page("Places", "<p>京都 大学 東京 tower and 東京Tower.</p>"));
    // 京 stands alone here, not on apart.html: a page list of its own that
    // a phrase must not require.
    dir_->Write("site/cat.html",
                Page("Pets", "<p>猫 is a cat; 서울 대학교 in Korean; 京 and 都 apart.</p>"));
    IndexSite(*dir_, "data", {});
    IndexSite(*dir_, "plain", {{"cjk_bigrams", "0"}});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Data() { return dir_->File("data"); }
  static test::TempDir* dir_;
};

test::TempDir* CjkSite::dir_ = nullptr;

TEST_F(CjkSite, RunsAreFoundByTheirPairsAndShownAsWritten) {
  const std::string tokyo = "/tokyo.html";
  const std::string apart = "/apart.html";
  struct Case {
    const char* query;
    std::string results;
  } cases[] = {
      // A pair inside a longer run, in the title and the text; the page
      // where the pair stands alone twice comes second.
      {"東京", Found(2, {Block("result_block", tokyo, Mark("東京") + "大学の案内",
                               Mark("東京") + "大学は日本の大学です。"),
                         Block("result_altblock", apart, "Places",
                               Mark("東京") + " tower and " + Mark("東京") + "Tower.")})},
      {"天気", Found(1, {Block("result_block", "/weather.html", "今日の" + Mark("天気"),
                               "明日の" + Mark("天気") + "は雨。")})},
      {"大学", Found(2, {Block("result_block", tokyo, "東京" + Mark("大学") + "の案内",
                               "東京" + Mark("大学") + "は日本の" + Mark("大学") + "です。"),
                         Block("result_altblock", apart, "Places",
                               Mark("大学") + " 東京 tower and 東京Tower.")})},
      // A longer run must stand whole: apart.html holds 東京 and 大学, not
      // 東京大学.
      {"東京大学", Found(1, {Block("result_block", tokyo, Mark("東京大学") + "の案内",
                                   Mark("東京大学") + "は日本の大学です。")})},
      // A letter standing alone; the same letter inside a run is not it.
      {"猫", Found(1, {Block("result_block", "/cat.html", "Pets",
                             Mark("猫") + " is a cat; 서울 대학교 in Korean; 京 and 都 apart.")})},
      {"京", Found(1, {Block("result_block", "/cat.html", "Pets",
                             "is a cat; 서울 대학교 in Korean; " + Mark("京") + " and 都 apart.")})},
      // The pair, not its letters apart.
      {"京都", Found(1, {Block("result_block", apart, "Places",
                               Mark("京都") + " 大学 東京 tower and 東京Tower.")})},
      // Latin and CJK typed together: the run directly before the word.
      {"東京tower", Found(1, {Block("result_block", apart, "Places",
                                    Mark("東京 tower") + " and " + Mark("東京Tower") + ".")})},
      {"대학교", Found(1, {Block("result_block", "/cat.html", "Pets",
                                 "猫 is a cat; 서울 " + Mark("대학교") +
                                     " in Korean; 京 and 都 apart.")})},
      {"北京", kNothing},
  };
  for (const Case& c : cases) EXPECT_EQ(Results(Search(Data(), c.query)), c.results) << c.query;
}

TEST_F(CjkSite, AnIndexWithoutPairsReadsRunsAsWordsAsBefore) {
  const std::string plain = dir_->File("plain");
  EXPECT_EQ(test::ReadFile(plain + "/settings.kdat").find("CjkBigrams"), std::string::npos);
  // A run is one word: only the whole run is found.
  EXPECT_EQ(Results(Search(plain, "東京")),
            Found(1, {Block("result_block", "/apart.html", "Places",
                            Mark("東京") + " tower and 東京Tower.")}));
  EXPECT_EQ(Results(Search(plain, "天気")), kNothing);
}

// A site without CJK text gets the same index files whether pairs are on
// or off (the settings differ in their one line), and the same answers.
TEST(CjkPairsOff, ASiteWithoutCjkTextIsIndexedAndAnsweredTheSame) {
  test::TempDir dir;
  dir.Write("site/a.html", Page("Pruning apple trees", "<p>Prune in winter (November to March): "
                                                       "cut back to an outward-facing bud.</p>"));
  dir.Write("site/b.html", Page("Summer pruning", "<p>Plums are pruned in summer; cherries "
                                                  "too. Café au lait.</p>"));
  IndexSite(dir, "on", {{"language", "english"}});
  IndexSite(dir, "off", {{"language", "english"}, {"cjk_bigrams", "0"}});
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(dir.File("on"))) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name == "kerv_lookup.kdat") continue;  // records the files' times
    std::string on = test::ReadFile(entry.path().string());
    const std::string off = test::ReadFile(dir.File("off/" + name));
    if (name == "settings.kdat") {
      const std::string line = "CjkBigrams = 1\r\n";
      const std::size_t at = on.find(line);
      ASSERT_NE(at, std::string::npos);
      on.erase(at, line.size());
    }
    EXPECT_EQ(on, off) << name;
  }
  for (const char* q : {"pruning", "%22outward-facing+bud%22", "cafe", "plum*", "march+winter"}) {
    EXPECT_EQ(Search(dir.File("on"), q), Search(dir.File("off"), q)) << q;
  }
}

class AccentSite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir();
    dir_->Write("site/flore.html",
                Page("Café de Flore", "<p>The famous Café serves crème brûlée.</p>"));
    dir_->Write("site/corner.html", Page("A corner cafe", "<p>Our cafe sells coffee.</p>"));
    // Written decomposed: e and the combining acute accent.
    dir_->Write("site/cv.html", Page("Re\xcc\x81sume\xcc\x81", "<p>My re\xcc\x81sume\xcc\x81 "
                                                              "in one page.</p>"));
    IndexSite(*dir_, "data", {});
    IndexSite(*dir_, "unfolded", {{"accent_folding", "0"}});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static test::TempDir* dir_;
};

test::TempDir* AccentSite::dir_ = nullptr;

TEST_F(AccentSite, EitherSpellingFindsBothAndSnippetsKeepThePagesOwn) {
  const std::string data = dir_->File("data");
  const std::string corner = Block("result_block", "/corner.html", "A corner " + Mark("cafe"),
                                   Mark("cafe") + " sells coffee.");
  const std::string flore =
      Block("result_altblock", "/flore.html", Mark("Café") + " de Flore",
            "The famous " + Mark("Café") + " serves crème brûlée.");
  const std::string both = Found(2, {corner, flore});
  EXPECT_EQ(Results(Search(data, "cafe")), both);
  EXPECT_EQ(Results(Search(data, "Caf%C3%A9")), both);
  EXPECT_EQ(Results(Search(data, "CAF%C3%89")), both);
  // No suggestion to spell it with the accents: that is the same search.
  std::string one = Found(1, {Block("result_block", "/flore.html", "Café de Flore",
                                    "The famous Café serves " + Mark("crème") + " " +
                                        Mark("brûlée") + ". <b>...</b>  Café de Flore")});
  one.replace(one.find(" found. "), 8, " found containing all search terms. ");
  one.replace(one.find("\n\n\n\n\n\n"), 6,
              "\n\n<div class=\"suggestion\"><br />You can get more results by searching for "
              "<a href=\"search.cgi?kerv_query=creme+brulee&amp;kerv_per_page=10&amp;kerv_xml=0"
              "&amp;kerv_and=0&amp;kerv_sort=0&amp;UseEmbeddedWordMap=0\">any of the search "
              "words</a>.</div>\n\n\n\n");
  EXPECT_EQ(Results(Search(data, "creme+brulee")), one);
  EXPECT_EQ(Results(Search(data, "r%C3%A9sum%C3%A9")),
            Found(1, {Block("result_block", "/cv.html", Mark("Re\xcc\x81sume\xcc\x81"),
                            Mark("re\xcc\x81sume\xcc\x81") + " in one page.")}));
}

TEST_F(AccentSite, UnfoldedEachSpellingFindsOnlyItself) {
  const std::string unfolded = dir_->File("unfolded");
  const std::string cafe = Results(Search(unfolded, "cafe"));
  EXPECT_NE(cafe.find("1 result found."), std::string::npos) << cafe;
  EXPECT_NE(cafe.find("/corner.html"), std::string::npos) << cafe;
  EXPECT_NE(Results(Search(unfolded, "creme")).find("No results found."), std::string::npos);
  EXPECT_EQ(test::ReadFile(unfolded + "/settings.kdat").find("AccentFolding"), std::string::npos);
}

}  // namespace
}  // namespace kerv
