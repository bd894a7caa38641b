// Searches over small sites whose index files are damaged on purpose, the
// score cap, and case-insensitive substring search.

#include <gtest/gtest.h>

#include <regex>

#include "output/error_report.h"
#include "search/contains_text.h"
#include "search/search_time.h"
#include "search_site.h"
#include "text/case_table.h"

namespace kerv::search_test {
namespace {

Query Text(const std::string& text) {
  Query q;
  q.text = text;
  return q;
}

FixtureSite TwoPhrasePages() {
  FixtureSite site;
  site.settings.AllowExactPhrase = 1;
  site.AddPage(Page("red apples"));
  site.AddPage(Page("more red apples"));
  return site;
}

TEST(DamagedIndexTest, EntriesBeyondNumPagesEndTheRequest) {
  FixtureSite site = TwoPhrasePages();
  test::TempDir dir;
  ASSERT_TRUE(site.WriteTo(dir.path()));
  // The word map names page 1, the settings admit only page 0.
  Query q = Text("apples");
  q.tweak = [](SearchEngine& e) { e.settingsStore.NumPages = 1; };
  Outcome o = RunQuery(dir.path(), q);
  EXPECT_FALSE(o.searched);
  EXPECT_EQ(o.printed, "Error in wordmap: page number is invalid.");
  q.tweak = [](SearchEngine& e) {
    e.settingsStore.NumPages = 1;
    e.request.xml = 1;
  };
  EXPECT_EQ(RunQuery(dir.path(), q).printed,
            "<kerv-error>Error in wordmap: page number is invalid.</kerv-error>\n");
}

TEST(DamagedIndexTest, WordMapNamingAPageThatDoesNotExist) {
  FixtureSite site = TwoPhrasePages();
  ASSERT_TRUE(site.Build());
  // "apples" is on pages 0 and 1; its second entry now names page 2 of 2.
  IndexWordInput& apples = site.index.words[static_cast<std::size_t>(site.WordId("apples"))];
  ASSERT_EQ(apples.postings.size(), 2u);
  apples.postings[1].page = 2;
  ASSERT_TRUE(BuildIndexFiles(site.index, &site.files, &site.summary, nullptr));
  test::TempDir dir;
  ASSERT_TRUE(site.WriteBuilt(dir.path()));
  Outcome o = RunQuery(dir.path(), Text("red apples"));
  EXPECT_FALSE(o.searched);
  EXPECT_EQ(o.printed, "Error in wordmap: page number is invalid.");
  // In a phrase, "apples" is only looked up for the pages of "red": its
  // damaged entry is never scored, and page 1 lost its "apples".
  Outcome phrase = RunQuery(dir.path(), Text("\"red apples\""));
  EXPECT_TRUE(phrase.searched);
  EXPECT_EQ(phrase.results, (PageScores{{0, 6}}));
  // Words on valid pages alone still search normally.
  EXPECT_EQ(RunQuery(dir.path(), Text("red")).results.size(), 2u);
}

TEST(DamagedIndexTest, PageTextCutShort) {
  FixtureSite site = TwoPhrasePages();
  test::TempDir dir;
  ASSERT_TRUE(site.Build());
  ASSERT_TRUE(site.WriteBuilt(dir.path()));
  Outcome whole = RunQuery(dir.path(), Text("\"red apples\""));
  EXPECT_EQ(Canonical(whole.results), (PageScores{{0, 6}, {1, 6}}));

  // Cut inside page 1's "apples" token: the partial token reads as the end
  // of the file, which ends the phrase there.
  std::string path = dir.File("kerv_pagetext.kdat");
  ASSERT_TRUE(TruncateFileTo(path, site.TokenOffset(1, 2) + 2));
  Outcome cut = RunQuery(dir.path(), Text("\"red apples\""));
  EXPECT_TRUE(cut.searched);
  EXPECT_EQ(cut.results, (PageScores{{0, 6}}));

  // Nothing left: every position lies past the end.
  ASSERT_TRUE(TruncateFileTo(path, 0));
  Outcome empty = RunQuery(dir.path(), Text("\"red apples\""));
  EXPECT_TRUE(empty.searched);
  EXPECT_TRUE(empty.results.empty());
  // Plain words do not read the page text.
  EXPECT_EQ(RunQuery(dir.path(), Text("apples")).results.size(), 2u);
}

// Replaces the first match of `pattern` in a file.
void EditFile(const std::string& path, const std::string& pattern, const std::string& with) {
  std::string text = ReadFileToString(path);
  std::string edited =
      std::regex_replace(text, std::regex(pattern), with, std::regex_constants::format_first_only);
  ASSERT_NE(edited, text) << pattern;
  ASSERT_TRUE(WriteStringToFile(path, edited));
}

TEST(DamagedIndexTest, ReservedLimitBeyondTheDictionary) {
  FixtureSite site = TwoPhrasePages();
  test::TempDir dir;
  ASSERT_TRUE(site.WriteTo(dir.path()));
  // The largest int, and a longer number that reads as it: the scan used to
  // start at word -2147483648.
  for (const char* limit : {"2147483647", "99999999999999999999"}) {
    EditFile(dir.File("settings.kdat"), "DictReservedLimit = [0-9]+",
             std::string("DictReservedLimit = ") + limit);
    for (const char* query : {"apples", "app*", "\"red apples\""}) {
      Outcome o = RunQuery(dir.path(), Text(query));
      EXPECT_FALSE(o.searched) << query;
      EXPECT_EQ(o.printed, std::string(kInvalidSettingsText) + "Failed to load dictionary file.<br />\n")
          << query;
    }
  }
}

TEST(DamagedIndexTest, VariantCountsBeyondTheStoredVariants) {
  FixtureSite site = TwoPhrasePages();
  test::TempDir dir;
  ASSERT_TRUE(site.WriteTo(dir.path()));
  const std::string clean = ReadFileToString(dir.File(kDictionaryFile));
  Outcome before = RunQuery(dir.path(), Text("apples"));
  ASSERT_TRUE(before.searched);
  // The lines after "apples" become its variants (those that fit the
  // store); the announced number used to drive a loop over every announced
  // variant (a minute for the largest int).
  for (const char* count : {"2147483647", "9999999999", "-2147483649", "4294967295"}) {
    ASSERT_TRUE(WriteStringToFile(dir.File(kDictionaryFile), clean));
    EditFile(dir.File(kDictionaryFile), "(\n|^)apples (-?[0-9]+) [0-9]+",
             std::string("$1apples $2 ") + count);
    Outcome o = RunQuery(dir.path(), Text("apples"));
    EXPECT_TRUE(o.searched) << count;
    EXPECT_EQ(o.results, before.results) << count;
    EXPECT_EQ(o.matchedWords, before.matchedWords) << count;
  }
}

// The scans whose length comes from the files stop at MaxSearchTime: here a
// wildcard over 3,000 words with no time left stops after one stretch of
// the dictionary between two clock readings.
TEST(SearchTimeTest, TheTimeLimitEndsALongDictionaryScan) {
  FixtureSite site;
  site.settings.MaxMatches = 100000;
  std::string body;
  for (int k = 0; k < 3000; ++k) body += "w" + std::to_string(k) + " ";
  site.AddPage(Page(body));
  test::TempDir dir;
  ASSERT_TRUE(site.WriteTo(dir.path()));
  Query q = Text("w*");
  Outcome all = RunQuery(dir.path(), q);
  EXPECT_FALSE(all.cutShort);
  EXPECT_EQ(all.matchedWords.size(), 3000u);
  q.tweak = [](SearchEngine& e) { e.settingsStore.MaxSearchTime = 0; };
  Outcome cut = RunQuery(dir.path(), q);
  EXPECT_TRUE(cut.cutShort);
  EXPECT_GT(cut.matchedWords.size(), 0u);
  EXPECT_LT(cut.matchedWords.size(), static_cast<std::size_t>(kStepsPerClockRead));
}

TEST(PhraseTest, PunctuationIsPassedOverUpToTheLastToken) {
  // The whole page text fits one refill of the token buffer, so the reader
  // meets the end of the file at once; the comma still does not break the
  // phrase.
  FixtureSite site;
  site.settings.AllowExactPhrase = 1;
  site.AddPage(Page("apples, red"));
  test::TempDir dir;
  ASSERT_TRUE(site.WriteTo(dir.path()));
  EXPECT_EQ(RunQuery(dir.path(), Text("\"apples red\"")).results, (PageScores{{0, 6}}));
}

TEST(PhraseTest, TheHighestReservedTokenIsPassedOver) {
  FixtureSite site;
  site.settings.AllowExactPhrase = 1;
  site.MakeHighestReserved('?');
  site.AddPage(Page("red? apples"));
  site.AddPage(Page("red apples"));
  ASSERT_TRUE(site.Build());
  ASSERT_EQ(site.PunctuationId('?'), site.settings.DictReservedLimit);
  test::TempDir dir;
  ASSERT_TRUE(site.WriteBuilt(dir.path()));
  EXPECT_EQ(Canonical(RunQuery(dir.path(), Text("\"red apples\"")).results),
            (PageScores{{0, 6}, {1, 6}}));
}

TEST(ScoreCapTest, AboveTenThousandAPageGainsOnePerEntry) {
  FixtureSite site;
  std::string body;
  for (const char* word : {"cap ", "top ", "mid "}) {
    for (int k = 0; k < 255; ++k) body += word;
  }
  site.AddPage(Page(body, {}, 255));
  test::TempDir dir;
  ASSERT_TRUE(site.WriteTo(dir.path()));
  // 6,503 + 6,503 passes 10,000; the third entry adds 1.
  Outcome o = RunQuery(dir.path(), Text("cap top mid"));
  uint32_t raw = 6503 + 6503 + 1;
  EXPECT_EQ(o.results, (PageScores{{0, (raw + 2 * raw) * 9}}));
}

TEST(ScoreCapTest, AtExactlyTenThousandAPageStillGainsTheWholeWeight) {
  FixtureSite site;
  std::string body;
  for (const char* word : {"cap ", "top "}) {
    for (int k = 0; k < 200; ++k) body += word;
  }
  site.AddPage(Page(body + "mid", {}, 250));
  test::TempDir dir;
  ASSERT_TRUE(site.WriteTo(dir.path()));
  // 200 x 25.0 twice is 10,000, which is not above the cap: "mid" adds its
  // whole 25.
  Outcome o = RunQuery(dir.path(), Text("cap top mid"));
  uint32_t raw = 5000 + 5000 + 25;
  EXPECT_EQ(o.results, (PageScores{{0, (raw + 2 * raw) * 9}}));
}

TEST(ContainsTextTest, LowerCasesBothSides) {
  auto engine = std::make_unique<SearchEngine>();
  SearchEngine& e = *engine;
  EXPECT_EQ(ContainsText(e, "Report", "PORT", 6), 2);
  EXPECT_EQ(ContainsText(e, "Report", "PORTS", 6), -1);
  EXPECT_EQ(ContainsText(e, "Reportage", "age", 6), -1);  // only the first 6 bytes
  EXPECT_EQ(ContainsText(e, "abc", "", 3), 0);
  // Single-byte sites fold ASCII only.
  EXPECT_EQ(ContainsText(e, "\xc3\x89" "cole", "\xc3\xa9" "co", 6), -1);
  e.settingsStore.UseUTF8 = 1;
  ASSERT_TRUE(LoadCaseTable(e));
  EXPECT_EQ(ContainsText(e, "\xc3\x89" "cole", "\xc3\xa9" "CO", 6), 0);
  // U+023A becomes three bytes: the copy has room for it.
  EXPECT_EQ(ContainsText(e, "\xc8\xba\xc8\xba" "B", "b", 5), 6);
}

}  // namespace
}  // namespace kerv::search_test
