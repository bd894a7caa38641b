// The index-writing library: settings and word lists read back by the
// search's own readers, and the fixture's computed index.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "config/settings.h"
#include "index/dictionary.h"
#include "index/index_writer.h"
#include "index/settings_writer.h"
#include "index/word_lists_writer.h"
#include "index_test_util.h"

namespace kerv {
namespace {

// A failed write names the file and the system's reason: a full disk, or a
// file-size limit of the account running the indexer.
TEST(WriteFileBytes, FailuresGiveTheReason) {
  std::string error;
  // /dev/full is the Linux device that answers writes with ENOSPC, so no real disk has to be
  // filled.
  EXPECT_FALSE(WriteFileBytes("/dev", "full", std::string(100000, 'x'), &error));
  EXPECT_EQ(error, std::string("/dev/full: cannot write: ") + std::strerror(ENOSPC));

  test::TempDir dir;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The limit and the ignored signal would stay with the whole test program, so a forked child
  // takes them on and reports by exit status.
  if (child == 0) {
    // By default SIGXFSZ ends the process at the limit; when it is ignored, the write fails with
    // EFBIG instead.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string childError;
    bool ok = WriteFileBytes(dir.path(), "big.kdat", std::string(100000, 'x'), &childError);
    // _exit runs no destructors or exit handlers, so the child leaves dir and gtest's state to the
    // parent.
    _exit(!ok && childError == dir.path() + "/big.kdat: cannot write: " + std::strerror(EFBIG) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SettingsWriter, EveryKeyAndBlockReadsBack) {
  SettingsInput in;
  in.UseUTF8 = 1;
  in.Charset = "utf-8";
  in.DictIDLen = 3;
  in.MaxSearchTime = -7;
  in.LogFileName = "logs/search.log";
  in.LinkBackURL = "search.cgi?site=2";
  in.XMLTitle = "My site";
  in.strUrlPath = "/viewer";
  in.texts[STR_OR] = "";
  in.texts[STR_RESULTS_FOR] = "Results for";
  in.catNames = {"Fruit", "Vegetables", "Nuts"};
  in.UseCats = 1;
  in.metaFields = {{.type = kMetaDropdown, .name = "colour", .displayName = "Colour",
                    .formLabel = "Pick a colour", .searchMethod = 2, .options = {"red", "green"}},
                   {.type = kMetaNumeric, .name = "price", .displayName = "Price",
                    .formLabel = "Price up to", .searchMethod = 1}};
  in.UseMetaFields = 1;
  in.MapAccents = 1;
  in.accentChars = {"\xc3\xa9", "\xc3\xa8"};
  in.normalChars = {"e", "e"};
  // Derives the counts from the lists, so it must come after they are filled: three names give
  // NumCats 3.
  ApplyListCounts(&in);
  EXPECT_EQ(in.NumCats, 3);
  EXPECT_EQ(in.NumCatBytes, 1);
  EXPECT_EQ(in.NumMetaFields, 2);

  test::TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteSettingsFile(in, dir.path(), &error)) << error;
  std::string bytes = ReadFileToString(dir.File(kSettingsFile));
  EXPECT_EQ(bytes.rfind("UseUTF8 = 1\r\nCharset = \"utf-8\"\r\n", 0), 0u);
  EXPECT_NE(bytes.find("\r\ncatnames\r\nFruit\r\nVegetables\r\nNuts\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\nmetafields\r\n2\r\ncolour\r\nColour\r\nPick a colour\r\n2\r\n2\r\nred\r\n"
                       "green\r\n0\r\nprice\r\n"),
            std::string::npos);
  EXPECT_NE(bytes.find("MapAccents = 1\r\nAccentChars =  \"\xc3\xa9\",\"\xc3\xa8\"\r\n"
                       "NormalChars =  \"e\",\"e\"\r\n"),
            std::string::npos);

  SiteEngine engine(dir.path());
  ASSERT_TRUE(engine.LoadSettings());
  const Settings& s = engine->settings;
  EXPECT_EQ(s.UseUTF8, 1);
  EXPECT_STREQ(s.Charset, "utf-8");
  EXPECT_EQ(s.DictIDLen, 3);
  EXPECT_EQ(s.MaxSearchTime, -7);
  // HighlightLimit, querySeparator and MetaMoneyCurrency are not set above, so these expectations
  // pin default values.
  EXPECT_EQ(s.HighlightLimit, 30);
  EXPECT_STREQ(s.LogFileName, "logs/search.log");
  EXPECT_STREQ(s.LinkBackURL, "search.cgi?site=2");
  EXPECT_STREQ(s.querySeparator, "&amp;");
  EXPECT_STREQ(s.XMLTitle, "My site");
  EXPECT_STREQ(s.strUrlPath, "/viewer");
  EXPECT_STREQ(s.MetaMoneyCurrency, "&#36;");
  for (int i = 0; i < kNumLanguageTexts; ++i) {
    // STR_OR was set to an empty text and must load as an empty string, not as a null pointer.
    ASSERT_NE(s.texts[i], nullptr) << kLanguageTextNames[i];
    EXPECT_STREQ(s.texts[i], in.texts[i].c_str()) << kLanguageTextNames[i];
  }
  EXPECT_STREQ(s.texts[STR_BACK_LINK], "Back");
  ASSERT_EQ(s.NumCats, 3);
  EXPECT_STREQ(s.catNames[2], "Nuts");
  ASSERT_EQ(s.NumMetaFields, 2);
  EXPECT_STREQ(s.metaFields[0].formLabel, "Pick a colour");
  EXPECT_EQ(s.metaFields[0].searchMethod, 2);
  ASSERT_EQ(s.metaFields[0].optionCount, 2);
  EXPECT_STREQ(s.metaFields[0].options[1], "green");
  EXPECT_EQ(s.metaFields[1].type, kMetaNumeric);
  EXPECT_STREQ(s.metaFields[1].displayName, "Price");
  ASSERT_EQ(s.numAccents, 2);
  EXPECT_STREQ(s.accentChars[1], "\xc3\xa8");
  EXPECT_STREQ(s.normalChars[0], "e");
}

TEST(SettingsWriter, OmittedAndExtraLines) {
  SettingsInput in;
  in.omitKeys = {"STR_OR"};
  in.extraLines = {"LinkBackURL = \"\"", "DictIDLen = 5"};
  std::string bytes, error;
  ASSERT_TRUE(BuildSettingsFile(in, &bytes, &error));
  EXPECT_EQ(bytes.find("STR_OR"), std::string::npos);
  // The first mention of LinkBackURL must be the extra line itself, with the second extra line
  // directly after it and no earlier line for that key.
  EXPECT_EQ(bytes.find("LinkBackURL"), bytes.find("LinkBackURL = \"\"\r\nDictIDLen = 5\r\n"));

  in.texts[STR_OR] = "say \"or\"";
  // STR_OR must be written again for its text to matter. The quotes inside would end the quoted
  // value early, so the build is refused.
  in.omitKeys.clear();
  EXPECT_FALSE(BuildSettingsFile(in, &bytes, &error));
  EXPECT_NE(error.find("STR_OR"), std::string::npos);
}

TEST(WordListsWriter, SpellingAndRecommendedBytes) {
  std::string bytes, error;
  // Lines come out sorted by code, and the two RT entries stay separate. Zeros at the end of a
  // list are dropped, but one before a later word is kept: {13, 0, 9} gives "RT 13 0 9".
  ASSERT_TRUE(BuildSpellingFile({{.code = "RT", .words = {12, 0, 0}},
                                 {.code = "APL", .words = {40, 41, 42}},
                                 {.code = "RT", .words = {13, 0, 9}}},
                                &bytes, &error));
  EXPECT_EQ(bytes, "APL 40 41 42\nRT 12\nRT 13 0 9\n");
  EXPECT_FALSE(BuildSpellingFile({{.code = "A B"}}, &bytes, &error));

  // The number comes last on its line, so the text before it may hold spaces and commas, but not a
  // line break.
  ASSERT_TRUE(BuildRecommendedFile({{"apple,pear", 12}, {"big red", 3}}, &bytes, &error));
  EXPECT_EQ(bytes, "apple,pear 12\nbig red 3\n");
  EXPECT_FALSE(BuildRecommendedFile({{"two\nlines", 1}}, &bytes, &error));
}

// Several cases sit one past a limit. With DictIDLen 2 a word id has one byte, so 255 is the
// highest; one category byte covers 0 to 7; 24 bits end at page 16777215. The bar and the space
// are separators in the files.
TEST(IndexWriter, RefusesValuesThatDoNotFit) {
  struct Case {
    const char* name;
    IndexInput in;
  } cases[] = {
      {"DictIDLen 5", {.dictIdLen = 5}},
      {"word id beyond DictIDLen 2",
       {.dictIdLen = 2, .words = {{.word = "a"}}, .pages = {{.tokens = {{256, 0}}}}}},
      {"bar in a title", {.words = {{.word = "a"}}, .pages = {{.title = "a|b"}}}},
      {"space in a word", {.words = {{.word = "a b"}}}},
      {"category beyond the bytes", {.useCats = true, .numCatBytes = 1, .pages = {{.categories = {8}}}}},
      {"page beyond 24 bits", {.words = {{.word = "a", .postings = {{.page = 1u << 24}}}}}},
  };
  for (const Case& c : cases) {
    IndexFiles files;
    IndexSummary summary;
    std::string error;
    EXPECT_FALSE(BuildIndexFiles(c.in, &files, &summary, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(IndexWriter, ExactBytesOfASmallIndex) {
  IndexInput in;
  in.dictIdLen = 2;
  // A word's id is its position in this list, so the tokens below, {3, 0} and {2, 1}, name c and
  // b.
  in.words = {{.word = "[eop]"},
              {.word = "[br]"},
              {.word = "b", .variants = {"bb", "bbb"},
               .postings = {{.page = 0, .weight = 3, .flags = 0x81, .token = 1}}},
              {.word = "c", .common = true}};
  in.pages = {{.url = "u", .title = "t", .fileSize = 0x01020304, .modifiedTime = -1, .boost = 10,
               .tokens = {{3, 0}, {2, 1}}}};
  IndexFiles f;
  IndexSummary summary;
  std::string error;
  ASSERT_TRUE(BuildIndexFiles(in, &f, &summary, &error)) << error;
  // Each token is two bytes, and the closing 00 00 carries the id of [eop], added after the page's
  // own tokens. The explicit length keeps the zero bytes from ending the string.
  EXPECT_EQ(f.pageText, std::string("\x03\x00\x02\x01\x00\x00", 6));
  EXPECT_EQ(f.pageData, "u|t|||\n");
  // The record opens with 0x11, which is 17, its own length. Size, time and boost close it, low
  // byte first: 0x01020304 becomes 04 03 02 01, and -1 becomes four ff bytes.
  EXPECT_EQ(f.pageInfo, std::string("\x11\x00" "\0\0\0\0\0" "\x04\x03\x02\x01" "\xff\xff\xff\xff"
                                    "\x0a\x00", 17));
  // After each word come the offset of its list in wordMap and its number of variants, which fill
  // the next lines. The two reserved words take 4 bytes each, so b starts at 8; the common word c
  // has no list and gets -1.
  EXPECT_EQ(f.dictionary, "[eop] 0 0\n[br] 4 0\nb 8 2\nbb\nbbb\nc -1 0\n");
  // Each list opens with a 4-byte count, zero for [eop] and [br]. The one posting of b takes 10
  // bytes: weight 03, flags 81, then 8 bytes whose 02 is where token 1 begins in pageText. In all,
  // 4 + 4 + 4 + 10 = 22.
  EXPECT_EQ(f.wordMap, std::string("\0\0\0\0" "\0\0\0\0" "\x01\0\0\0"
                                   "\x03\x81" "\x00\x00\x00\x02\x00\x00\x00\x00", 22));
  EXPECT_EQ(summary.numKeywords, 4);
  EXPECT_EQ(summary.numVariants, 2);
  EXPECT_EQ(summary.pageInfoSize, 17);
  // A base word counts its length plus one, so [eop] gives 6; a variant counts its length plus
  // two, so bbb gives 5.
  EXPECT_EQ(summary.basewordBufferSize, 6 + 5 + 2 + 2);
  EXPECT_EQ(summary.variantBufferSize, 4 + 5);
}

TEST(FixtureSite, ComputesWordsVariantsAndLists) {
  FixtureSite site;
  site.settings.UseStemming = 1;
  site.commonWords = {"and"};
  site.AddPage({.url = "a.html", .body = "Running and runs, RUN!"});
  site.AddPage({.url = "b.html", .body = "a (small) run-down"});
  ASSERT_TRUE(site.Build());
  int32_t run = site.WordId("run");
  ASSERT_GT(run, site.settings.DictReservedLimit);
  const IndexWordInput& w = site.index.words[static_cast<std::size_t>(run)];
  // Forms keep the page's own case and the order in which they appear. The plain "run" on the
  // second page is the base word itself, so it is no variant.
  EXPECT_EQ(w.variants, (std::vector<std::string>{"Running", "runs", "RUN"}));
  ASSERT_EQ(w.postings.size(), 2u);
  EXPECT_EQ(w.postings[0].weight, 3);
  EXPECT_EQ(w.postings[0].token, 0u);
  EXPECT_EQ(w.postings[1].page, 1u);
  EXPECT_EQ(w.postings[1].token, 4u);  // a ( small ) run - down
  EXPECT_TRUE(site.index.words[static_cast<std::size_t>(site.WordId("and"))].common);
  EXPECT_EQ(site.index.pages[1].tokens[5].wordId, static_cast<uint32_t>(site.PunctuationId('-')));

  // Spacing groups: suffix < prefix < joining < other reserved < words.
  EXPECT_LE(site.PunctuationId(','), site.settings.DictReservedSuffixes);
  // A limit is the highest id of its group, so a sign belongs when it is at most that limit and
  // above the one before.
  EXPECT_GT(site.PunctuationId('('), site.settings.DictReservedSuffixes);
  EXPECT_LE(site.PunctuationId('('), site.settings.DictReservedPrefixes);
  EXPECT_GT(site.PunctuationId('-'), site.settings.DictReservedPrefixes);
  EXPECT_LE(site.PunctuationId('-'), site.settings.DictReservedNoSpaces);
  EXPECT_GT(site.PunctuationId('+'), site.settings.DictReservedNoSpaces);
  EXPECT_LE(site.PunctuationId('+'), site.settings.DictReservedLimit);

  // With '-' joining words, "run-down" is one word.
  site.settings.WordJoinChars = "-";
  // The changed setting needs a new build to reach the index; run and w belong to the earlier one
  // and are not used again.
  ASSERT_TRUE(site.Build());
  EXPECT_GT(site.WordId("run-down"), 0);
}

TEST(FixtureSite, DataDirectoryLoadsEndToEnd) {
  FixtureSite site;
  site.settings.DisplayContext = 1;
  site.settings.UseCats = 1;
  site.settings.catNames = {"Fruit"};
  site.spelling = {{.code = "APLS", .words = {"apples", "Apple"}}};
  site.recommended = {{"apple", 0}};
  site.AddPage({.url = "a.html", .title = "Fruit", .categories = {0},
                .body = "Apple apples, green pears."});
  LoadedSite s(site);
  ASSERT_TRUE(OpenIndexFiles(s.E())) << s.Printed();
  SearchEngine& e = s.E();
  int32_t apple = site.WordId("apple");
  EXPECT_STREQ(DictEntry(e, apple).word, "apple");
  EXPECT_STREQ(FirstWordForm(e, apple), "Apple");
  // The words given in site.spelling become ids in the file, and "Apple" finds the id of "apple".
  EXPECT_EQ(ReadFileToString(s.dir.File(kSpellingFile)),
            "APLS " + std::to_string(site.WordId("apples")) + " " + std::to_string(apple) + "\n");
  EXPECT_EQ(ReadFileToString(s.dir.File(kRecommendedFile)), "apple 0\n");
  EXPECT_EQ(ReadFileToString(s.dir.File(kTemplateFile)), site.templateHtml);
  EXPECT_EQ(e.settings.NumKeywords, static_cast<int32_t>(site.index.words.size()));
}

}  // namespace
}  // namespace kerv
