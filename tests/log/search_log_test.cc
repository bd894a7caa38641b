// The search log line and its file: the fields, appending, and the report
// of a log file that cannot be opened.

#include "log/search_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "navigation/nav_test_engine.h"
#include "support/fixture_site.h"

namespace kerv {
namespace {

// Checks the text FormatLogLine builds and what WriteLogLine does with the log file. The fixture
// fills an engine with a known request and search result, tests then change single fields, and
// Line() formats them at the fixed time from Noon(), so lines can be compared byte for byte.
// WriteLogLine takes no time argument, so the tests that write a file compare the text after the
// date and time. A failure to open the file is looked for in the results buffer or, with xml set,
// in the printed output.
std::tm Noon() {
  std::tm when{};
  when.tm_year = 2009 - 1900;
  // tm_mon counts from 0 and tm_year from 1900, so these values come out as 2009-03-07.
  when.tm_mon = 2;
  when.tm_mday = 7;
  when.tm_hour = 14;
  when.tm_min = 5;
  when.tm_sec = 9;
  return when;
}

class SearchLogTest : public ::testing::Test {
 protected:
  SearchLogTest() {
    RequestValues& r = e->request;
    std::snprintf(r.remoteAddr, sizeof r.remoteAddr, "10.0.0.1");
    std::snprintf(r.query, sizeof r.query, "red apples");
    r.perPage = 10;
    r.page = 2;
    e->search.totalMatches = 31;
    // Logged with three decimals, so 0.01234 reads as Time = 0.012.
    e->output.elapsedSeconds = 0.01234;
    e->suggest.shownRecommendations = 1;
  }
  std::string Line() { return FormatLogLine(*e, Noon()); }
  NavTestEngine e;
};

TEST_F(SearchLogTest, FieldsOfALine) {
  EXPECT_EQ(Line(),
            "2009-03-07, 14:05:09, 10.0.0.1, \"red apples\", Matches = 31, OR, PerPage = 10, "
            "PageNum = 2, No cats, Time = 0.012, Rec = 1\r\n");
  e->request.andMode = 1;
  // With pageDefaulted set the line shows PageNum = 0, although page itself holds 1.
  e->request.pageDefaulted = 1;
  e->request.page = 1;
  EXPECT_EQ(Line(),
            "2009-03-07, 14:05:09, 10.0.0.1, \"red apples\", Matches = 31, AND, PerPage = 10, "
            "PageNum = 0, No cats, Time = 0.012, Rec = 1\r\n");
}

TEST_F(SearchLogTest, QuotesAreDoubledAndControlCharactersBlanked) {
  // Each inner quote is doubled, so the field opens with three quotes in a row: its own and the
  // doubled first one. CR and LF each turn into one blank, which gives the two spaces before
  // "forged".
  std::snprintf(e->request.query, sizeof e->request.query, "\"red\" apples\r\nforged");
  std::snprintf(e->request.remoteAddr, sizeof e->request.remoteAddr, "a\nb");
  const std::string line = Line();
  EXPECT_NE(line.find(", a b, \"\"\"red\"\" apples  forged\", "), std::string::npos) << line;
  // The one line feed left is the line's own last character, so text from a request cannot begin a
  // second log entry.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
}

TEST_F(SearchLogTest, AQueryTooLongToDoubleIsLoggedAsItIs) {
  std::string query(2000, 'a');
  query += std::string(84, '"');  // doubled: 2,168 characters
  // The query field has to hold all 2,084 characters and the terminator, or snprintf would cut the
  // text and the search for it below would fail.
  std::snprintf(e->request.query, sizeof e->request.query, "%s", query.c_str());
  EXPECT_NE(Line().find(", \"" + query + "\", Matches"), std::string::npos);
  // This keeps the 2,000 letters and 42 of the quotes, which are then expected back as 84.
  query.resize(2000 + 84 / 2);  // doubled: 2,084, one short of the limit
  std::snprintf(e->request.query, sizeof e->request.query, "%s", query.c_str());
  EXPECT_NE(Line().find(", \"" + std::string(2000, 'a') + std::string(84, '"') + "\", Matches"),
            std::string::npos);
}

TEST_F(SearchLogTest, CategoryField) {
  // Five names make 0 to 4 valid numbers. The quotes in the third name show that this field
  // doubles them as well.
  e.SetCategories({"Fruit", "Veg", "Say \"hi\"", "Nuts", "Bread"});
  struct Case {
    std::vector<int32_t> selected;
    const char* field;
  } cases[] = {
      {{-1}, ", \"Cat = All\", "},
      {{2, 4}, ", \"Cat = Say \"\"hi\"\", Bread\", "},
      {{1}, ", \"Cat = Veg\", "},
      // Not a category of the site: never looked up, logged as the number.
      {{0, 9}, ", \"Cat = Fruit, 9\", "},
  };
  for (const Case& c : cases) {
    e.Select(c.selected);
    const std::string line = Line();
    EXPECT_NE(line.find(c.field), std::string::npos) << line;
  }
}

TEST(LogOpenErrorTextTest, TextsOfTheErrorCodes) {
  EXPECT_EQ(LogOpenErrorText(ENOENT), "No such file or directory. ");
  EXPECT_EQ(LogOpenErrorText(EACCES), "Permission denied. ");
  EXPECT_EQ(LogOpenErrorText(ENOSPC), "No space left on device. ");
  EXPECT_EQ(LogOpenErrorText(EDEADLK), "Resource deadlock. ");
  // A code without a text of its own is reported by its number.
  EXPECT_EQ(LogOpenErrorText(ELOOP), "Unknown file error: " + std::to_string(ELOOP) + ". ");
}

TEST_F(SearchLogTest, AppendsWholeLinesToTheFile) {
  test::TempDir dir;
  const std::string path = dir.File("search.log");
  ASSERT_TRUE(WriteStringToFile(path, "earlier line\r\n"));
  std::snprintf(e->settingsStore.LogFileName, sizeof e->settings.LogFileName, "%s", path.c_str());
  WriteLogLine(*e);
  WriteLogLine(*e);
  const std::string log = ReadFileToString(path);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // old line still opens the file.
  ASSERT_EQ(log.rfind("earlier line\r\n", 0), 0u) << log;
  // "earlier line" with its CR and LF is 14 bytes long.
  const std::string rest = log.substr(14);
  ASSERT_EQ(rest.size() % 2, 0u);
  // Two calls with the same request give two equal lines, so half of the rest is one line.
  const std::string first = rest.substr(0, rest.size() / 2);
  EXPECT_EQ(rest.substr(rest.size() / 2), first);
  EXPECT_NE(first.find(", 10.0.0.1, \"red apples\", Matches = 31, OR, PerPage = 10, PageNum = 2,"
                       " No cats, Time = 0.012, Rec = 1\r\n"),
            std::string::npos)
      << first;
  EXPECT_EQ(e.Printed(), "");
}

TEST_F(SearchLogTest, ARelativeNameIsRelativeToTheWorkingDirectory) {
  test::TempDir dir;
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  std::snprintf(e->settingsStore.LogFileName, sizeof e->settings.LogFileName, "./words.log");
  // A name resolved against the data directory would fail to open here, so the log can appear in
  // dir only through the working directory.
  std::snprintf(e->request.dataDir, sizeof e->request.dataDir, "/nonexistent");
  WriteLogLine(*e);
  // The working directory belongs to the whole process, so it is put back for later tests and
  // before dir goes out of scope.
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_NE(ReadFileToString(dir.File("words.log")).find("\"red apples\""), std::string::npos);
}

TEST_F(SearchLogTest, AFileThatCannotBeOpenedIsReported) {
  test::TempDir dir;
  // Nothing creates the logs directory, and opening a file does not create its parent, so the open
  // fails with ENOENT.
  const std::string path = dir.File("logs/search.log");
  std::snprintf(e->settingsStore.LogFileName, sizeof e->settings.LogFileName, "%s", path.c_str());
  WriteLogLine(*e);
  // In the page, after the results; nothing before the page.
  EXPECT_EQ(e.Results(), "No such file or directory. Log filename and path not found (" + path +
                             "). Check that you specified the correct log filename in your "
                             "Indexer settings.<br />");
  EXPECT_EQ(e.Printed(), "");
}

TEST_F(SearchLogTest, TheReportIsAnErrorElementInXml) {
  test::TempDir dir;
  // A directory in place of the file.
  std::snprintf(e->settingsStore.LogFileName, sizeof e->settings.LogFileName, "%s", dir.path().c_str());
  // Opening a directory for writing fails with EISDIR, which is reported by number. With xml set
  // the report is printed inside its own element and does not wait in the results buffer.
  e->request.xml = 1;
  WriteLogLine(*e);
  EXPECT_EQ(e.Printed(), "<kerv-error>Unknown file error: " + std::to_string(EISDIR) +
                             ". Log filename and path not found (" + dir.path() +
                             "). Check that you specified the correct log filename in your "
                             "Indexer settings.<br /></kerv-error>\n");
}

}  // namespace
}  // namespace kerv
