// The fixed opening order of the index files and its failure reports.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "index/dictionary.h"
#include "index/page_info.h"
#include "index_test_util.h"
#include "output/error_report.h"

namespace kerv {
namespace {

// Opens whole indexes built from a fixture and checks what OpenIndexFiles leaves in the engine's
// index state, or what it prints when it refuses. Each test adjusts a FixtureSite first, because
// LoadedSite writes the files and reads the settings back when it is constructed; later changes to
// the site reach neither. Damage comes after that, as a removed file or a changed value in
// settingsStore, and then the index is opened.
FixtureSite SmallSite() {
  FixtureSite site;
  site.AddPage({.url = "a.html", .title = "Fruit", .body = "red apples, green pears."});
  return site;
}

// The C library's text for ENOENT. The open errors quote it between two line breaks, so the
// expected messages depend on the platform's wording.
const std::string kNoFile = "No such file or directory";

TEST(OpenIndexFiles, OpensEverythingOfAGoodIndex) {
  FixtureSite site = SmallSite();
  // Makes the page text needed; otherwise the check on pageText.mapped below would not hold.
  site.settings.DisplayContext = 1;
  LoadedSite s(site);
  ASSERT_TRUE(OpenIndexFiles(s.E()));
  EXPECT_EQ(s.Printed(), "");
  IndexState& ix = s.E().index;
  EXPECT_NE(ix.pageData, nullptr);
  EXPECT_TRUE(ix.pageText.mapped);
  EXPECT_TRUE(ix.wordMap.mapped);
  EXPECT_EQ(ix.numPageRecords, 1);
  EXPECT_EQ(ix.numWords, s.E().settings.NumKeywords);
  EXPECT_TRUE(ix.tokenBufferReady);
  EXPECT_EQ(ix.tokenRead, ix.tokenFill);  // nothing buffered

  // The word map can be released ahead of the other files, so the full close after it has to cope
  // with a map that is already gone.
  CloseWordMap(s.E());
  EXPECT_FALSE(ix.wordMap.mapped);
  CloseIndexFiles(s.E());
  CloseIndexFiles(s.E());  // twice is harmless
  EXPECT_EQ(ix.pageData, nullptr);
  EXPECT_EQ(ix.dictionary, nullptr);
  EXPECT_EQ(ix.pageInfo, nullptr);
}

// A placeholder page text makes it visible whether the file was consulted: opening fails as soon
// as the file is needed, and succeeds when both settings are 0.
TEST(OpenIndexFiles, PageTextIsOpenedOnlyWhenNeeded) {
  struct Case {
    int displayContext;
    int exactPhrase;
    bool opened;
  } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
  for (const Case& c : cases) {
    FixtureSite site = SmallSite();
    site.settings.DisplayContext = c.displayContext;
    site.settings.AllowExactPhrase = c.exactPhrase;
    site.pageText = PageTextMode::kPlaceholder;  // would fail the test if read
    LoadedSite s(site);
    EXPECT_EQ(OpenIndexFiles(s.E()), !c.opened) << s.Printed();
    // Holds for both outcomes: the file is either not opened at all, or let go again after the
    // refusal.
    EXPECT_FALSE(s.E().index.pageText.mapped);
  }
}

TEST(OpenIndexFiles, ReportsEachMissingFile) {
  const std::string config =
      "<b>Kerv config error:</b> The \"kerv_page.kdat\" file is not properly created for the "
      "search settings specified in \"setting.php\"<br />Please check that you have re-indexed "
      "your site and the search settings selected in the configuration window, and try again.";
  struct Case {
    const char* removed;
    std::string html;
  } cases[] = {
      {kPageDataFile, "Unable to open kerv_pagedata.kdat<br />" + kNoFile +
                          "<br />Check file permissions and that file exists"},
      {kPageInfoFile, "Unable to open kerv_pageinfo.kdat<br />" + kNoFile +
                          "<br />Check file permissions and that file exists"},
      {kPageTextFile, "Unable to open kerv_pagetext.kdat<br />" + kNoFile +
                          "<br />Check file permissions and that file exists"},
      {kWordMapFile, kMissingIndexFilesText},
      {kDictionaryFile, std::string(kMissingIndexFilesText) + "Failed to load dictionary file.<br />\n"},
  };
  for (int xml : {0, 1}) {
    for (const Case& c : cases) {
      FixtureSite site = SmallSite();
      // Without this the page text would not be needed, and the case that removes it would open
      // without an error.
      site.settings.AllowExactPhrase = 1;
      LoadedSite s(site);
      // The fixture writes all its files in LoadedSite, so a file can only be taken away
      // afterwards.
      ASSERT_EQ(unlink(s.dir.File(c.removed).c_str()), 0);
      s.E().request.xml = xml;
      EXPECT_FALSE(OpenIndexFiles(s.E())) << c.removed;
      std::string expected = c.html;
      if (xml == 1) {
        // The dictionary's own message stands outside the wrapping.
        std::string own = c.removed == kDictionaryFile ? kMissingIndexFilesText : "";
        // For most files own is empty and the whole text is wrapped. For the dictionary,
        // kMissingIndexFilesText stays in front and only the "Failed to load dictionary file" part
        // goes inside the element.
        expected = own + "<kerv-error>" + c.html.substr(own.size()) + "</kerv-error>\n";
      }
      EXPECT_EQ(s.Printed(), expected) << c.removed << " xml " << xml;
      EXPECT_EQ(s.E().index.pageData, nullptr);  // everything released
      EXPECT_EQ(s.E().index.pageInfo, nullptr);
    }
  }

  // Here the page text exists but is a placeholder, so the report blames the configuration and
  // quotes no system error.
  FixtureSite site = SmallSite();
  site.settings.DisplayContext = 1;
  site.pageText = PageTextMode::kPlaceholder;
  LoadedSite s(site);
  s.E().request.xml = 1;
  EXPECT_FALSE(OpenIndexFiles(s.E()));
  EXPECT_EQ(s.Printed(), "<kerv-error>" + config + "</kerv-error>\n");
}

TEST(OpenIndexFiles, ShortPageInfoShowsBothTexts) {
  FixtureSite site = SmallSite();
  LoadedSite s(site);
  // The file stays as written; expecting one byte more makes it one byte too short.
  s.E().settingsStore.PageInfoSize += 1;
  s.E().request.xml = 1;
  // The report quotes a system error text, and a leftover errno from an earlier call could colour
  // it. The words between the two checked parts are left open for that reason.
  errno = 0;
  EXPECT_FALSE(OpenIndexFiles(s.E()));
  std::string out = s.Printed();
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test. The size text comes first and unwrapped, the XML element after it.
  EXPECT_EQ(out.rfind(std::string(kPageInfoSizeMismatchText) +
                          "<kerv-error>Unable to open kerv_pageinfo.kdat<br />",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("<br />Check file permissions and that file exists</kerv-error>\n"),
            std::string::npos);
}

TEST(OpenIndexFiles, DictIdLenBelowTwoMattersOnlyForThePageText) {
  const std::string invalid =
      "Unable to load settings.kdat file.<br />The file appears to be invalid and may have been "
      "corrupted.";
  for (int width : {0, 1}) {
    FixtureSite site = SmallSite();
    LoadedSite s(site);
    s.E().settingsStore.DictIDLen = width;
    EXPECT_TRUE(OpenIndexFiles(s.E())) << s.Printed();
    // The same engine is opened a second time with only this value changed, so the refusal comes
    // from the page text now being needed together with a width of 0 or 1.
    s.E().settingsStore.DisplayContext = 1;
    EXPECT_FALSE(OpenIndexFiles(s.E()));
    EXPECT_EQ(s.Printed(), invalid);
  }
}

TEST(OpenIndexFiles, EmptyPageTextIsNotAPlaceholder) {
  FixtureSite site;  // no pages at all
  site.settings.AllowExactPhrase = 1;
  // Real tokens are asked for, but without pages there are none to write. Opening has to tell that
  // apart from a placeholder and succeed with zero records.
  site.pageText = PageTextMode::kTokens;
  LoadedSite s(site);
  EXPECT_TRUE(OpenIndexFiles(s.E())) << s.Printed();
  EXPECT_EQ(s.E().index.numPageRecords, 0);
}

}  // namespace
}  // namespace kerv
