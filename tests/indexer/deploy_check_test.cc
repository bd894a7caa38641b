// The data folder as the web server's user sees it: the log folder that
// kerv-index prepares, and what `kerv-index --check` asks to fix.

#include "deploy_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "indexer_config.h"
#include "indexer_run.h"
#include "support/cgi_runner.h"

namespace kerv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;

// Rewinds first, since the code under test leaves the position at the end of what it wrote. The
// file is closed here, and a std::tmpfile goes away with it, so a caller can read each one only
// once.
std::string ReadAll(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

// A user that owns none of the test's files and is in none of its groups,
// as the web server's user usually is.
WebUser Stranger() {
  WebUser user;
  user.name = "stranger";
  user.known = true;
  user.uid = 54321;
  // The sole group is its own number too, so for the test's files only the last digit of a mode
  // counts: 0644 lets this user read, 0600 nothing.
  user.groups = {54321};
  return user;
}

// A one-page site and a data folder that does not exist until Index() makes it. Tests change
// config_ or the files, call Index(), then have Check() judge the result as the stranger.
class DeployCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_.Write("site/a.html",
               "<!DOCTYPE html><html><head><title>A</title></head><body>apples</body></html>");
    data_ = tmp_.File("data");
    chmod(tmp_.path().c_str(), 0755);  // made private; a web server's folder is not
    config_.siteDir = tmp_.File("site");
    config_.outputDir = data_;
    config_.quiet = true;
  }
  // Runs the indexer inside the test process and returns what it printed. A failed run is reported
  // with its error output, but the test goes on.
  std::string Index() {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    RunSummary summary;
    EXPECT_EQ(RunIndexer(config_, out, err, &summary), 0) << ReadAll(err);
    return ReadAll(out);
  }
  // Returns the report; the status goes through the pointer: 1 while something is left to fix, 0
  // once the folder is ready.
  std::string Check(int* status) {
    std::FILE* out = std::tmpfile();
    *status = CheckDataFolder(data_, Stranger(), out);
    return ReadAll(out);
  }

  TempDir tmp_;
  std::string data_;
  IndexerConfig config_;
};

TEST_F(DeployCheck, ALogInTheSettingsGetsItsFolderAndASummaryLine) {
  config_.logging = 1;
  const std::string out = Index();
  EXPECT_TRUE(fs::is_directory(data_ + "/logs"));
  EXPECT_NE(out.find("Search log: " + data_ + "/logs/searchwords.log; " + data_ +
                     "/logs must be writable by the user that runs search.cgi (www-data"),
            std::string::npos)
      << out;
  // An absolute log file name is taken as it stands.
  config_.logFile = tmp_.File("var/kerv/words.log");
  EXPECT_NE(Index().find("Search log: " + tmp_.File("var/kerv") + "/words.log"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(tmp_.File("var/kerv")));
}

// One folder is repaired in steps, with the count in the report going from 4 to 1 to ready, so
// each step relies on the state the one before left.
TEST_F(DeployCheck, SaysWhatToFixUntilTheFolderIsReady) {
  config_.logging = 1;
  // The misspelled marker accounts for two of the four fixes: it is unknown, and the template is
  // left without a place for the results.
  tmp_.Write("t.html", "<html><body><!--KERV_SHOW_HEADNG--></body></html>\n");
  config_.templateFile = tmp_.File("t.html");
  Index();
  int status = 0;
  std::string report = Check(&status);
  EXPECT_EQ(status, 1);
  for (const std::string& fix :
       {"fix: no program " + data_ + "/search.cgi: copy it there",
        std::string("has no <!--KERVSEARCH--> and no <!--KERV_SHOW_RESULTS-->"),
        std::string("has the unknown marker <!--KERV_SHOW_HEADNG-->"),
        "fix: stranger cannot write the log " + data_ + "/logs/searchwords.log: chown stranger " +
            data_ + "/logs",
        std::string("4 things to fix.")}) {
    EXPECT_NE(report.find(fix), std::string::npos) << fix << "\n" << report;
  }

  tmp_.Write("data/search.cgi", ReadFile(KERV_SEARCH_CGI));
  chmod((data_ + "/search.cgi").c_str(), 0700);  // only its owner may run it
  tmp_.Write("t.html", "<html><body><!--KERVSEARCH--></body></html>\n");
  // Check() is given the data folder and not config_, so the corrected template has to be brought
  // there by another run.
  Index();
  // The log is to be created in this folder, so the stranger needs write permission on the folder
  // itself.
  chmod((data_ + "/logs").c_str(), 0777);
  report = Check(&status);
  EXPECT_NE(report.find("fix: stranger cannot run " + data_ + "/search.cgi: chmod a+rx"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("1 thing to fix."), std::string::npos) << report;

  chmod((data_ + "/search.cgi").c_str(), 0755);
  report = Check(&status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_NE(report.find("ok:  the search log " + data_ + "/logs/searchwords.log is writable"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(data_ + " is ready to serve."), std::string::npos) << report;
}

TEST_F(DeployCheck, PermissionsAreReadForTheWebServersUser) {
  const std::string file = tmp_.Write("d/f.txt", "x");
  const WebUser stranger = Stranger();
  chmod(file.c_str(), 0644);
  EXPECT_TRUE(MayAccess(stranger, file, R_OK));
  EXPECT_FALSE(MayAccess(stranger, file, W_OK));
  chmod(file.c_str(), 0600);
  EXPECT_FALSE(MayAccess(stranger, file, R_OK));
  // Readable again, so that the next refusal can come only from the folder's mode.
  chmod(file.c_str(), 0644);
  chmod(tmp_.File("d").c_str(), 0700);  // a folder on the way keeps it out
  EXPECT_FALSE(MayAccess(stranger, file, R_OK));
  chmod(tmp_.File("d").c_str(), 0755);
  WebUser owner = stranger;
  // The test process created the file, so its uid is the owner's. The groups stay the stranger's:
  // under 0600, which refused the stranger above, the uid alone makes the difference.
  owner.uid = getuid();
  chmod(file.c_str(), 0600);
  EXPECT_TRUE(MayAccess(owner, file, R_OK | W_OK));
}

}  // namespace
}  // namespace kerv
