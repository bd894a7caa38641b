// End-to-end: the built search.cgi on small data directories, compared byte
// for byte.

#include <gtest/gtest.h>

#include "support/cgi_runner.h"

namespace kerv::test {
namespace {

const char kPoweredBy[] =
    "\n<center><p><small>Search powered by <a href=\"https://www.kerv-search.org/\" "
    "target=\"_blank\"><b>Kerv Search Engine</b></a></small></p></center>\n";

TEST(RequestBasicsTest, QueryWithoutIndexPrintsFrameAndTemplate) {
  TempDir dir;
  dir.Write("settings.kdat", SettingsText({"Charset = \"UTF-8\"", "Version = \"5.0\""}));
  dir.Write("search_template.html",
            "<html>\n<!--KERV_SHOW_RESULTS-->|<!--KERV_SHOW_PAGENUMBERS-->\n</html>\n");
  CgiResult r = RunGet(dir.path(), "kerv_query=red");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, std::string("Content-type: text/html; charset=UTF-8\n\n"
                               "<html>\n<!--Kerv Search Engine 5.0-->\n</div>\n|") +
                       kPoweredBy + "\n</html>\n");
}

TEST(RequestBasicsTest, UndecodableRequestExitsWithStatusOne) {
  TempDir dir;
  CgiResult r = RunCgi({dir.path() + "/search.cgi", {{"REQUEST_METHOD", "PUT"}}, ""});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "Content-type: text/html\n\n<H3>Request method error</H3>\n");
}

TEST(RequestBasicsTest, PostBodyIsReadFromStandardInput) {
  TempDir dir;
  dir.Write("settings.kdat", SettingsText({"UseXML = 1"}));
  CgiResult r = RunPost(dir.path(), "kerv_query=");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out,
            "Content-type: text/xml; charset=\n\n"
            "<?xml version=\"1.0\" encoding=\"\"?>\n"
            "<!--Kerv Search Engine -->\n"
            "<rss version=\"2.0\" xmlns:opensearch=\"http://a9.com/-/spec/opensearch/1.1/\" "
            "xmlns:atom=\"http://www.w3.org/2005/Atom\" "
            "xmlns:kerv=\"https://www.kerv-search.org/ns/response/5.0/\">\n"
            "<channel>\n<title></title>\n<description></description>\n<link></link>\n"
            "</channel>\n</rss>");
}

}  // namespace
}  // namespace kerv::test
