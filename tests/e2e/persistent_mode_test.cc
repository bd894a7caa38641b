// The persistent mode over a life of many requests: every request through
// the support runner is answered by a fresh CGI process and by one
// long-lived program of the same path, which must give the same bytes
// (search time aside). These tests change what lies between two requests
// of that program: the index generation, the settings and template that
// come with it, the collection, and requests a visitor could send to upset
// the next one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/cgi_runner.h"
#include "support/fixture_site.h"
#include "support/persistent_runner.h"
#include "support/temp_dir.h"

namespace kerv::test {
namespace {

namespace fs = std::filesystem;

FixtureSite Site(const std::string& word, const std::string& templateMark) {
  FixtureSite site;
  site.settings.LinkBackURL = "search.cgi";
  site.settings.DisplayTitle = 1;
  site.settings.DisplayMetaDesc = 1;
  site.settings.DisplayURL = 1;
  site.settings.DisplayContext = 1;
  site.templateHtml = "<html><body>" + templateMark + "\n<!--KERVSEARCH-->\n</body></html>\n";
  site.AddPage({.url = "a.html", .title = "Orchard", .description = "Trees",
                .body = "red " + word + " grow in the orchard"});
  site.AddPage({.url = "b.html", .title = "Market", .description = "Stalls",
                .body = "the market sells " + word + " and pears"});
  return site;
}

// A data folder laid out as kerv-index leaves it: generations under
// .kerv-index, the link `current` naming one of them.
class Generations {
 public:
  explicit Generations(const std::string& data) : data_(data) {
    fs::create_directories(data_ + "/.kerv-index");
  }
  // Writes `site` as generation `name` and makes it current with one rename.
  void Publish(FixtureSite& site, const std::string& name) {
    std::string error;
    const std::string dir = data_ + "/.kerv-index/" + name;
    fs::create_directories(dir);
    ASSERT_TRUE(site.WriteTo(dir, &error)) << error;
    const std::string link = data_ + "/.kerv-index/current.next";
    std::error_code ec;
    fs::remove(link, ec);
    fs::create_symlink(name, link);
    fs::rename(link, data_ + "/.kerv-index/current");
  }
  void Remove(const std::string& name) { fs::remove_all(data_ + "/.kerv-index/" + name); }

 private:
  std::string data_;
};

TEST(PersistentMode, TheNextRequestAfterASwapReadsTheNewIndexSettingsAndTemplate) {
  TempDir tmp;
  const std::string data = tmp.MakeDir("data");
  Generations generations(data);
  FixtureSite first = Site("apples", "first");
  generations.Publish(first, "gen-1");
  CgiResult before = RunGet(data, "kerv_query=apples");
  EXPECT_NE(before.out.find("first"), std::string::npos);
  EXPECT_NE(before.out.find("2 results"), std::string::npos) << before.out;

  // The next index has other pages, other settings and another template.
  FixtureSite second = Site("plums", "second");
  second.settings.DisplayMetaDesc = 0;
  second.AddPage({.url = "c.html", .title = "Jam", .description = "Pots",
                  .body = "plums boiled into jam"});
  generations.Publish(second, "gen-2");
  CgiResult after = RunGet(data, "kerv_query=plums");
  EXPECT_NE(after.out.find("second"), std::string::npos);
  EXPECT_NE(after.out.find("3 results"), std::string::npos) << after.out;
  EXPECT_EQ(after.out.find("Stalls"), std::string::npos);  // no descriptions now
  EXPECT_NE(RunGet(data, "kerv_query=apples").out.find("No results"), std::string::npos);

  // A generation name used again for a new index (a folder made anew).
  generations.Remove("gen-1");
  FixtureSite third = Site("quinces", "third");
  generations.Publish(third, "gen-1");
  EXPECT_NE(RunGet(data, "kerv_query=quinces&kerv_xml=1").out.find("quinces"), std::string::npos);
  RunGet(data, "kerv_query=quinces&kerv_format=json");

  // The owner's own template beside the index wins at once.
  WriteFile(data + "/search_template.html", "<p>own</p><!--KERVSEARCH-->\n");
  EXPECT_NE(RunGet(data, "kerv_query=quinces").out.find("<p>own</p>"), std::string::npos);
}

// A file the keeper holds is rewritten where it lies: the next request
// sees what the file holds now.
TEST(PersistentMode, AnIndexRewrittenInPlaceIsReadAgain) {
  TempDir tmp;
  FixtureSite first = Site("apples", "first");
  ASSERT_TRUE(first.WriteTo(tmp.path()));
  RunGet(tmp.path(), "kerv_query=apples");
  FixtureSite second = Site("pears", "second");
  second.AddPage({.url = "c.html", .title = "Pie", .description = "Baked",
                  .body = "pears baked in a pie"});
  ASSERT_TRUE(second.WriteTo(tmp.path()));
  EXPECT_NE(RunGet(tmp.path(), "kerv_query=pears").out.find("3 results"), std::string::npos);
}

// Requests that end early, fail or ask for much, in turn with ordinary ones
// on one program: none of them changes what the next one gets.
TEST(PersistentMode, HostileAndFailingRequestsLeaveNothingForTheNext) {
  TempDir tmp;
  FixtureSite site = Site("apples", "t");
  ASSERT_TRUE(site.WriteTo(tmp.path()));
  const std::string dir = tmp.path();
  const std::string long_query = "kerv_query=" + std::string(5000, 'a') + "+apples";
  const std::string cases[] = {
      "kerv_query=apples",
      "kerv_query=%22red+apples%22&kerv_per_page=1000&kerv_page=2",
      long_query,
      "kerv_query=apples&kerv_page=1073741825&kerv_per_page=4",
      "kerv_query=appl*&kerv_format=json",
      "kerv_query=a&kerv_format=suggest",
      "search_type=html5&bookcode=..%2Fx&kerv_query=apples",
      "search_type=html5&kerv_query=apples",
      "kerv_query=*&kerv_cat=99&kerv_cat=-1&kerv_sort=1",
      "kerv_query=apples",
  };
  for (const std::string& query : cases) RunGet(dir, query);
  RunGet(dir, "", {{"REQUEST_METHOD", "PUT"}});
  // A body shorter than its length, then one that is not a form.
  RunPost(dir, "kerv_query=apples", {{"CONTENT_LENGTH", "100000"}});
  RunPost(dir, "kerv_query=apples", {{"CONTENT_TYPE", "text/plain"}});
  RunPost(dir, "kerv_query=apples");
  RunGet(dir, "kerv_query=apples");
}

// One program serving several collections (the html5 layout) alternately.
TEST(PersistentMode, CollectionsAnsweredInTurnByOneProgram) {
  TempDir tmp;
  const std::string app = tmp.MakeDir("app");
  FixtureSite a = Site("apples", "collection a");
  FixtureSite b = Site("plums", "collection b");
  ASSERT_TRUE(a.WriteTo(tmp.MakeDir("html5/data/a/kdat")));
  ASSERT_TRUE(b.WriteTo(tmp.MakeDir("html5/data/b/kdat")));
  for (int round = 0; round < 2; ++round) {
    EXPECT_NE(RunGet(app, "search_type=html5&bookcode=a&kerv_query=apples").out.find("collection a"),
              std::string::npos);
    EXPECT_NE(RunGet(app, "search_type=html5&bookcode=b&kerv_query=plums").out.find("collection b"),
              std::string::npos);
    RunGet(app, "search_type=html5&bookcode=c&kerv_query=plums");  // no such collection
  }
}

// A web server that keeps its connections to the program (nginx's
// fastcgi_keep_conn on) sends request after request on one connection: each
// is answered as a CGI process answers it, and the program closes the
// connection after the request that does not ask to keep it.
TEST(PersistentMode, SeveralRequestsOnOneConnection) {
  TempDir tmp;
  FixtureSite site = Site("apples", "t");
  ASSERT_TRUE(site.WriteTo(tmp.path()));
  const std::string dir = tmp.path();
  PersistentProgram program(dir + "/search.cgi");
  ASSERT_TRUE(program.running());
  const int fd = ConnectFastCgi(program.socketPath());
  ASSERT_GE(fd, 0);
  const struct {
    const char* method;
    const char* query;
    const char* body;
    bool keep;
    const char* shows;
  } requests[] = {
      {"GET", "kerv_query=apples", "", true, "Orchard"},
      {"POST", "", "kerv_query=pears", true, "Market"},
      {"GET", "kerv_query=appl*&kerv_format=json", "", true, "\"results\":[{"},
      {"GET", "kerv_query=%22red+apples%22", "", false, "Orchard"},
  };
  for (const auto& r : requests) {
    Params params = {{"REQUEST_METHOD", r.method}, {"QUERY_STRING", r.query}};
    if (std::string(r.method) == "POST") {
      params.push_back({"CONTENT_TYPE", "application/x-www-form-urlencoded"});
      params.push_back({"CONTENT_LENGTH", std::to_string(std::strlen(r.body))});
    }
    std::string out;
    std::string error;
    int status = -1;
    ASSERT_TRUE(FastCgiExchange(fd, params, r.body, &out, &status, &error, r.keep))
        << r.query << r.body << ": " << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(status, 0);
    const CgiResult cgi = std::string(r.method) == "POST" ? RunPost(dir, r.body)
                                                           : RunGet(dir, r.query);
    EXPECT_EQ(out, cgi.out) << r.query << r.body;
    EXPECT_NE(out.find(r.shows), std::string::npos) << out;
  }
  // The last request did not ask to keep the connection: it is closed.
  char byte = 0;
  EXPECT_EQ(read(fd, &byte, 1), 0);
  close(fd);
  std::string report;
  EXPECT_TRUE(program.Stop(&report)) << report;
}

// The mappings of replaced generations are let go once their files are gone,
// so that re-indexing a live site does not pin old indexes on disk.
TEST(PersistentMode, RemovedGenerationsAreNotKeptMapped) {
  TempDir tmp;
  const std::string data = tmp.MakeDir("data");
  Generations generations(data);
  PersistentProgram program(data + "/search.cgi");
  ASSERT_TRUE(program.running());
  const Params get = {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "kerv_query=apples"}};
  for (int n = 1; n <= 40; ++n) {
    FixtureSite site = Site("apples", "gen " + std::to_string(n));
    generations.Publish(site, "gen-" + std::to_string(n));
    if (n > 1) generations.Remove("gen-" + std::to_string(n - 1));
    CgiResult r = program.Request(get, "");
    ASSERT_NE(r.out.find("gen " + std::to_string(n)), std::string::npos) << r.out;
  }
  program.Request(get, "");  // after this one, gen-39's mappings are dropped
  std::ifstream maps("/proc/" + std::to_string(program.pid()) + "/maps");
  std::string line;
  int kept = 0;
  while (std::getline(maps, line)) {
    if (line.find(".kerv-index/") == std::string::npos) continue;
    EXPECT_NE(line.find(".kerv-index/gen-40/"), std::string::npos) << line;
    ++kept;
  }
  EXPECT_GT(kept, 0);
  std::string report;
  EXPECT_TRUE(program.Stop(&report)) << report;
}

}  // namespace
}  // namespace kerv::test
