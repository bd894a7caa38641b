// The data folder across re-indexes: what kerv-index replaces, what it
// keeps, and searches that run while it swaps the index.

#include <chrono>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "indexer_config.h"
#include "indexer_run.h"
#include "output_dir.h"
#include "support/cgi_runner.h"

namespace kerv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunGet;
using test::TempDir;
using test::WriteFile;

std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head><body>" + body + "</body></html>\n";
}

int Index(const IndexerConfig& config, std::string* out = nullptr, std::string* err = nullptr) {
  std::FILE* o = std::tmpfile();
  std::FILE* e = std::tmpfile();
  RunSummary summary;
  const int status = RunIndexer(config, o, e, &summary);
  if (out != nullptr) {
    std::rewind(o);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, o)) > 0) out->append(buf, n);
  }
  if (err != nullptr) {
    std::rewind(e);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, e)) > 0) err->append(buf, n);
  }
  std::fclose(o);
  std::fclose(e);
  return status;
}

class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    site_ = tmp_.MakeDir("site");
    data_ = tmp_.File("data");
    config_.siteDir = site_;
    config_.outputDir = data_;
    config_.quiet = true;
  }

  TempDir tmp_;
  std::string site_, data_;
  IndexerConfig config_;
};

TEST_F(DataFolder, ReIndexingKeepsTheProgramTheLogAndTheOwnersFiles) {
  tmp_.Write("site/a.html", Page("First", "<p>apples</p>"));
  // The owner set the folder up before the first run: the program, a log
  // folder and a file of their own.
  tmp_.Write("data/search.cgi", ReadFile(KERV_SEARCH_CGI));
  chmod((data_ + "/search.cgi").c_str(), 0755);
  tmp_.Write("data/logs/searchwords.log", "an old line\r\n");
  tmp_.Write("data/notes.txt", "mine");
  // Every run writes a generation, also those that find nothing changed.
  config_.fullRun = true;
  ASSERT_EQ(Index(config_), 0);
  tmp_.Write("site/a.html", Page("Second", "<p>apples</p>"));
  ASSERT_EQ(Index(config_), 0);
  ASSERT_EQ(Index(config_), 0);
  // Three generations stand: a replaced one stays while searches that began
  // before it was replaced may still read it.
  auto generationCount = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(data_ + "/.kerv-index")) {
      n += e.path().filename().string().rfind("gen-", 0) == 0;
    }
    return n;
  };
  EXPECT_EQ(generationCount(), 3);
  // Once the generation that replaced the first has stood long enough, the
  // next run removes the first.
  fs::last_write_time(data_ + "/.kerv-index/gen-2",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  ASSERT_EQ(Index(config_), 0);

  EXPECT_EQ(ReadFile(data_ + "/search.cgi"), ReadFile(KERV_SEARCH_CGI));
  EXPECT_EQ(ReadFile(data_ + "/logs/searchwords.log"), "an old line\r\n");
  EXPECT_EQ(ReadFile(data_ + "/notes.txt"), "mine");
  EXPECT_NE(ReadFile(data_ + "/kerv_pagedata.kdat").find("Second"), std::string::npos);
  // The program in the folder answers from the new index.
  test::CgiCall call;
  call.programPath = data_ + "/search.cgi";
  call.env = {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "kerv_query=apples"}};
  test::CgiResult r = test::RunCgi(call);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.out.find(">Second</a>"), std::string::npos) << r.out;
  // gen-1 is gone; gen-2 (replaced by gen-3 moments ago), gen-3 and the
  // current gen-4 stay.
  EXPECT_FALSE(fs::exists(data_ + "/.kerv-index/gen-1"));
  EXPECT_EQ(generationCount(), 3);
}

TEST_F(DataFolder, AnEditedTemplateIsKeptAnUnchangedOneIsReplaced) {
  tmp_.Write("site/a.html", Page("A", "<p>apples</p>"));
  tmp_.Write("t1.html", "<html><body>one <!--KERVSEARCH--></body></html>\n");
  tmp_.Write("t2.html", "<html><body>two <!--KERVSEARCH--></body></html>\n");
  config_.templateFile = tmp_.File("t1.html");
  ASSERT_EQ(Index(config_), 0);
  config_.templateFile = tmp_.File("t2.html");
  ASSERT_EQ(Index(config_), 0);
  EXPECT_EQ(ReadFile(data_ + "/search_template.html"), ReadFile(tmp_.File("t2.html")));

  // Edited in place (a new file where the link was): kept from now on,
  // and searches use it at once.
  const std::string mine = "<html><body>mine <!--KERVSEARCH--></body></html>\n";
  fs::remove(data_ + "/search_template.html");
  WriteFile(data_ + "/search_template.html", mine);
  EXPECT_NE(RunGet(data_, "kerv_query=apples").out.find("mine "), std::string::npos);
  std::string out;
  config_.templateFile = tmp_.File("t1.html");
  ASSERT_EQ(Index(config_, &out), 0);
  EXPECT_NE(out.find("search_template.html was changed since kerv-index wrote it: kept"),
            std::string::npos)
      << out;
  ASSERT_EQ(Index(config_), 0);
  EXPECT_EQ(ReadFile(data_ + "/search_template.html"), mine);
  EXPECT_NE(RunGet(data_, "kerv_query=apples").out.find("mine "), std::string::npos);

  // Removed: the next run writes kerv-index's own again.
  fs::remove(data_ + "/search_template.html");
  ASSERT_EQ(Index(config_), 0);
  EXPECT_EQ(ReadFile(data_ + "/search_template.html"), ReadFile(tmp_.File("t1.html")));
}

TEST_F(DataFolder, AnIndexOfTheEarlierLayoutIsTakenOver) {
  // An earlier kerv-index wrote plain files into the folder.
  tmp_.Write("site/a.html", Page("New", "<p>apples</p>"));
  tmp_.Write("data/settings.kdat", "old");
  tmp_.Write("data/kerv_pagedata.kdat", "old");
  tmp_.Write("data/kerv_recommended.kdat", "old");
  tmp_.Write("data/search.cgi", "program");
  ASSERT_EQ(Index(config_), 0);
  EXPECT_NE(ReadFile(data_ + "/kerv_pagedata.kdat").find("New"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(data_ + "/settings.kdat"));
  // Not kerv-index's any more, but not the owner's either: left alone.
  EXPECT_EQ(ReadFile(data_ + "/kerv_recommended.kdat"), "old");
  EXPECT_EQ(ReadFile(data_ + "/search.cgi"), "program");
}

TEST_F(DataFolder, OneRunAtATimeWritesAFolder) {
  tmp_.Write("site/a.html", Page("A", "<p>apples</p>"));
  StagedOutput running;
  std::string error;
  ASSERT_TRUE(running.Begin(data_, &error)) << error;
  const std::string command = std::string(KERV_INDEXER) + " -q --output " + data_ + " " + site_ +
                              " 2>" + tmp_.File("err.txt");
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_NE(ReadFile(tmp_.File("err.txt")).find("another kerv-index run is writing"),
            std::string::npos);
}

// Two versions of a site, told apart in every file a search reads: the
// settings (category name), the page data (title), the page text (a word
// of the snippet) and the template.
struct SiteVersion {
  std::string tag;
  std::string templateFile;
};

TEST_F(DataFolder, SearchesDuringReIndexesAllSucceedAndSeeOneIndex) {
  // The index changes between any two runs of a request here.
  test::SingleRuns single;
  const SiteVersion versions[2] = {{"alpha", tmp_.File("ta.html")},
                                   {"omega", tmp_.File("tb.html")}};
  for (const SiteVersion& v : versions) {
    tmp_.Write(
        "t" + std::string(v.tag == "alpha" ? "a" : "b") + ".html",
        "<!DOCTYPE html><html><body>template-" + v.tag + " <!--KERVSEARCH--></body></html>\n");
  }
  auto useVersion = [&](const SiteVersion& v) {
    tmp_.Write("site/a.html", Page("Title-" + v.tag, "<p>apples from " + v.tag + "town</p>"));
    tmp_.Write("site/b.html", Page("Other-" + v.tag, "<p>pears and apples</p>"));
    config_.templateFile = v.templateFile;
    config_.categories = {{"Category-" + v.tag, {"*"}}};
  };
  useVersion(versions[0]);
  ASSERT_EQ(Index(config_), 0);

  std::atomic<bool> done{false};
  std::atomic<int> searches{0}, failures{0};
  std::string firstFailure;
  std::thread searcher([&] {
    while (!done.load()) {
      test::CgiResult r = RunGet(data_, "kerv_query=apples");
      ++searches;
      int seen[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        const std::string& t = versions[k].tag;
        for (const std::string& mark :
             {"template-" + t, "Category-" + t, "Title-" + t, t + "town"}) {
          seen[k] += r.out.find(mark) != std::string::npos;
        }
      }
      const bool whole = (seen[0] == 4 && seen[1] == 0) || (seen[0] == 0 && seen[1] == 4);
      if (r.exitStatus != 0 || !whole || r.out.find("Error") != std::string::npos) {
        if (failures++ == 0) firstFailure = r.out;
      }
    }
  });
  // Re-index at least 24 times, and on until the searcher has overlapped a
  // fair number of swaps however slow this machine or build is.
  int runs = 0;
  bool indexed = true;
  std::string err;
  for (; (runs < 24 || searches.load() < 12) && runs < 2000; ++runs) {
    useVersion(versions[(runs + 1) % 2]);
    if (Index(config_, nullptr, &err) != 0) {
      indexed = false;
      break;
    }
  }
  done = true;
  searcher.join();
  EXPECT_TRUE(indexed) << err;
  EXPECT_GE(searches.load(), 12);
  EXPECT_EQ(failures.load(), 0) << firstFailure;
}

}  // namespace
}  // namespace kerv
