// Results pages made from one of the site's own pages.

#include "site_template.h"

#include <string>

#include <gtest/gtest.h>

namespace kerv {
namespace {

std::string Make(const std::string& page, const std::string& path = "about/index.html",
                 bool options = true) {
  SiteTemplateInput in;
  in.page = page;
  in.pagePath = path;
  in.baseUrl = "/site/";
  in.style = ".x{}\n";
  in.options = options;
  std::string templ, error;
  EXPECT_TRUE(MakeSiteTemplate(in, &templ, &error)) << error;
  return templ;
}

const char kPage[] =
    "<!DOCTYPE html>\n<html><head><title>About - Orchard</title>\n"
    "<link rel=\"stylesheet\" href=\"../style.css\"></head>\n<body>\n"
    "<header><a href=\"../index.html\">Home</a> <a aria-current=\"page\" href=\"./\">About</a>"
    " <a href=\"https://example.org/x\">Out</a> <a href=\"#top\">Top</a>"
    " <img src='pics/logo.png?v=2' alt=\"\">\n"
    "<form action=\"/search.cgi\" role=\"search\"><input name=\"kerv_query\"></form></header>\n"
    "<MAIN class=\"c\">\n<h1>About us</h1><p>Our story.</p>\n</MAIN>\n"
    "<footer>Charity no. 1</footer>\n</body></html>\n";

TEST(SiteTemplate, KeepsThePageAroundTheResults) {
  const std::string t = Make(kPage);
  // The page's own content and search form are gone; the sections took
  // their places, the form where the site's form was.
  EXPECT_EQ(t.find("Our story"), std::string::npos) << t;
  EXPECT_EQ(t.find("name=\"kerv_query\""), std::string::npos) << t;
  const std::size_t form = t.find("<!--KERV_SHOW_SEARCHBOX-->");
  const std::size_t main = t.find("<MAIN class=\"c\" id=\"results\">");
  ASSERT_NE(form, std::string::npos);
  ASSERT_NE(main, std::string::npos) << t;
  EXPECT_LT(form, main);
  EXPECT_LT(t.find("<!--KERV_SHOW_RESULTSPERPAGE-->"), t.find("</details>"));
  EXPECT_LT(main, t.find("<!--KERV_SHOW_RESULTS-->"));
  EXPECT_LT(t.find("<!--KERV_SHOW_RESULTS-->"), t.find("</MAIN>"));
  EXPECT_NE(t.find("<footer>Charity no. 1</footer>"), std::string::npos);
  // The head: a title for the search, the style, a viewport, no indexing.
  EXPECT_NE(t.find("<title>Search: <!--KERV_SHOW_QUERY--> - Orchard</title>"), std::string::npos);
  EXPECT_NE(t.find("<style>\n.x{}\n</style>\n</head>"), std::string::npos) << t;
  EXPECT_NE(t.find("<meta name=\"viewport\""), std::string::npos);
  EXPECT_NE(t.find("<meta name=\"robots\" content=\"noindex\">"), std::string::npos);
  // Addresses relative to the page's folder now name the same files from
  // wherever search.cgi is served; the others stay as they were.
  for (const char* kept :
       {"href=\"/site/style.css\"", "href=\"/site/index.html\"", "href=\"/site/about/\">About",
        "src='/site/about/pics/logo.png?v=2'", "href=\"https://example.org/x\"", "href=\"#top\""}) {
    EXPECT_NE(t.find(kept), std::string::npos) << kept << "\n" << t;
  }
  EXPECT_EQ(t.find("aria-current"), std::string::npos);
}

TEST(SiteTemplate, WithoutASiteFormTheFormOpensTheContent) {
  const std::string page =
      "<html><head><title>Home</title></head><body><main><p>x</p></main></body></html>";
  std::string t = Make(page, "index.html");
  const std::size_t main = t.find("<main id=\"results\">");
  ASSERT_NE(main, std::string::npos) << t;
  EXPECT_LT(main, t.find("<!--KERV_SHOW_SEARCHBOX-->"));
  EXPECT_NE(t.find("<title>Search: <!--KERV_SHOW_QUERY--></title>"), std::string::npos);
  // A basic form has no choices: no disclosure for them.
  t = Make(page, "index.html", false);
  EXPECT_EQ(t.find("<details"), std::string::npos);
  EXPECT_NE(t.find("<!--KERV_SHOW_SEARCHBUTTON-->"), std::string::npos);
}

TEST(SiteTemplate, APageWithoutMainIsRefused) {
  SiteTemplateInput in;
  in.page = "<html><head></head><body><div>content</div></body></html>";
  in.pagePath = "a.html";
  std::string templ, error;
  EXPECT_FALSE(MakeSiteTemplate(in, &templ, &error));
  EXPECT_NE(error.find("a.html has no <main> element"), std::string::npos) << error;
}

}  // namespace
}  // namespace kerv
