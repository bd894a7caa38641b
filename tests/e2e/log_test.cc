// End-to-end: the search log line written by the built search.cgi for a
// fixture site, the requests that write none, and the page of a request
// whose log file cannot be opened.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <sys/stat.h>

#include "support/cgi_runner.h"
#include "support/fixture_site.h"

namespace kerv {
namespace {

// Runs searches on a two-page fixture site and compares what ends up in the log file, or in the
// page when that file cannot be opened. A test changes site.settings and then calls Get, which
// writes the whole site out again before the request, so a change counts from the next Get on. Log
// lines gather in one file during a test, so expected lines stand in the order of the Get calls.
// LoggedLines masks the parts that differ from run to run.
const char kHtmlHeader[] = "Content-type: text/html; charset=utf-8\n\n";

class LogTest : public ::testing::Test {
 protected:
  LogTest() {
    SettingsInput& s = site.settings;
    s.LinkBackURL = "search.cgi";
    s.DisplayTitle = 1;
    s.AllowExactPhrase = 1;
    s.Logging = 1;
    s.Timing = 0;
    logPath = logDir.path() + "/search.log";
    s.LogFileName = logPath;
    site.AddPage({.url = "a.html", .title = "Red apples", .categories = {2},
                  .body = "red apples"});
    site.AddPage({.url = "b.html", .title = "Apples", .categories = {4}, .body = "apples"});
  }

  kerv::test::CgiResult Get(const std::string& query) {
    std::string error;
    EXPECT_TRUE(site.WriteTo(dir.path(), &error)) << error;
    kerv::test::CgiResult r =
        kerv::test::RunGet(dir.path(), query, {{"REMOTE_ADDR", "192.0.2.7"}});
    EXPECT_EQ(r.exitStatus, 0) << query;
    return r;
  }

  std::string Log() const { return ReadFileToString(logPath); }

  // The lines of the log with their local date and time and the measured
  // seconds replaced by fixed marks.
  std::string LoggedLines() const {
    // Text that does not fit a pattern stays as it is, so a wrong date layout or a time without
    // three decimals still fails the comparison.
    static const std::regex kStamp("\\d{4}-\\d\\d-\\d\\d, \\d\\d:\\d\\d:\\d\\d, ");
    static const std::regex kTime("Time = \\d+\\.\\d{3}, ");
    std::string lines = std::regex_replace(Log(), kStamp, "DATE, TIME, ");
    return std::regex_replace(lines, kTime, "Time = S, ");
  }

  FixtureSite site;
  test::TempDir dir;
  // Kept apart from dir, which Get writes the site into before each request.
  test::TempDir logDir;
  std::string logPath;
};

TEST_F(LogTest, OneLinePerSearch) {
  Get("kerv_query=%22red+apples%22&kerv_per_page=5000");
  Get("kerv_query=apples&kerv_page=1&kerv_and=1");
  // The query is a quoted field with its own quotes doubled, hence three at each end. The 5000 per
  // page is logged as the capped 1000, and a request without kerv_page logs page 0.
  EXPECT_EQ(LoggedLines(),
            "DATE, TIME, 192.0.2.7, \"\"\"red apples\"\"\", Matches = 1, OR, PerPage = 1000, "
            "PageNum = 0, No cats, Time = S, Rec = 0\r\n"
            "DATE, TIME, 192.0.2.7, \"apples\", Matches = 2, AND, PerPage = 10, PageNum = 1, "
            "No cats, Time = S, Rec = 0\r\n");
}

TEST_F(LogTest, SelectedCategoriesByName) {
  site.settings.UseCats = 1;
  site.settings.catNames = {"Fruit", "Vegetables", "Recipes", "Drinks", "Nuts"};
  // Category numbers count from 0 in catNames: 2 is Recipes and 4 is Nuts, the categories the two
  // pages were given.
  Get("kerv_query=apples&kerv_cat[]=2&kerv_cat[]=4");
  Get("kerv_query=apples");
  EXPECT_EQ(LoggedLines(),
            "DATE, TIME, 192.0.2.7, \"apples\", Matches = 2, OR, PerPage = 10, PageNum = 0, "
            "\"Cat = Recipes, Nuts\", Time = S, Rec = 0\r\n"
            "DATE, TIME, 192.0.2.7, \"apples\", Matches = 2, OR, PerPage = 10, PageNum = 0, "
            "\"Cat = All\", Time = S, Rec = 0\r\n");
}

TEST_F(LogTest, RequestsThatEndEarlyWriteNoLine) {
  Get("kerv_query=");
  // At 10 per page, page 200 would start at result 1990, beyond the 1000 that can be shown.
  Get("kerv_query=apples&kerv_page=200");
  struct stat st;
  // A failing stat means the file was never created, not just that it is empty.
  EXPECT_NE(stat(logPath.c_str(), &st), 0);
  // Without logging nothing is written either.
  site.settings.Logging = 0;
  Get("kerv_query=apples");
  EXPECT_NE(stat(logPath.c_str(), &st), 0);
}

TEST_F(LogTest, AMissingLogFolderIsReportedInsideThePageAfterTheResults) {
  site.settings.Logging = 0;
  const std::string page = Get("kerv_query=apples").out;
  ASSERT_EQ(page.rfind(kHtmlHeader, 0), 0u);
  ASSERT_NE(page.find("<a href=\"b.html\" >Apples</a>"), std::string::npos) << page;
  const std::string missing = logDir.path() + "/logs/search.log";
  site.settings.Logging = 1;
  site.settings.LogFileName = missing;
  const std::string report = "No such file or directory. Log filename and path not found (" +
                             missing +
                             "). Check that you specified the correct log filename in your "
                             "Indexer settings.<br />";
  std::string logged = Get("kerv_query=apples").out;
  const std::size_t at = logged.find(report);
  // Must stop the test here: erase with npos as its position would throw.
  ASSERT_NE(at, std::string::npos) << logged;
  EXPECT_GT(at, logged.find("<a href=\"b.html\" >Apples</a>"));
  // With the report cut out, the page must equal the one made without logging, so nothing after
  // the report is lost.
  EXPECT_EQ(logged.erase(at, report.size()), page);
}

}  // namespace
}  // namespace kerv
