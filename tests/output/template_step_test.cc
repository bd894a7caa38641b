#include "output/template_step.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "output/writers.h"
#include "output_test_engine.h"

namespace kerv {
namespace {

// Fills every section i with "[i]" and the results with "{R}".
void FillBuffers(SearchEngine& engine) {
  for (int i = 0; i < kNumSections; ++i) AppendSection(engine, static_cast<Section>(i), "[%d]", i);
  AppendResults(engine, "{R}");
}

std::string Merge(test::OutputTestEngine& e, const std::string& tmpl) {
  std::FILE* f = tmpfile();
  std::fwrite(tmpl.data(), 1, tmpl.size(), f);
  std::rewind(f);
  MergeTemplate(*e, f);
  std::fclose(f);
  return e.Printed();
}

TEST(TemplateStepTest, Markers) {
  struct Case {
    std::string tmpl;
    std::string page;
  };
  const Case cases[] = {
      {"<p><!--KERV_SHOW_HEADING--><!--KERV_SHOW_SUMMARY--></p>\n", "<p>[8][9]</p>\n"},
      {"<!--KERV_SHOW_RESULTS-->\n<!--KERV_SHOW_RESULTS-->\n", "{R}\n{R}\n"},
      {"no markers\n", "no markers\n"},
      {"<!--KERV_SHOW_SEARCHFORM-->\n", "[0][2][3][4][5][6][7][1]\n"},
      {"<!--KERVSEARCH-->\n",
       "[0][2][3][4][5][6][7][1][8][9][16][10][11][14][12]{R}[15][13]\n"},
      {"<!--KERV_SHOW_BACK-->|<!--KERV_SHOW_CATSUMMARY-->\n", "[17]|[16]\n"},
      // An unknown marker: the rest of the line is printed unprocessed.
      {"a<!--KERV_UNKNOWN--> <!--KERV_SHOW_RESULTS-->\nb<!--KERV_SHOW_RESULTS-->\n",
       "a<!--KERV_UNKNOWN--> <!--KERV_SHOW_RESULTS-->\nb{R}\n"},
      {"<!--KERV_SHOW_RESULTS--></body></html>", "{R}</body></html>"},  // no line end
      {"<!--KERV_SHOW_QUERY-->\n", "a&#38;b\n"},
      {"<!--KERV_SHOW_PAGENUMBERS--><!--KERV_SHOW_SEARCHTIME--><!--KERV_SHOW_RECOMMENDED-->"
       "<!--KERV_SHOW_SORTING--><!--KERV_SHOW_PAGESCOUNT--><!--KERV_SHOW_SUGGESTION-->"
       "<!--KERV_SHOW_FORMSTART--><!--KERV_SHOW_FORMEND--><!--KERV_SHOW_SEARCHBOX-->"
       "<!--KERV_SHOW_SEARCHBUTTON--><!--KERV_SHOW_RESULTSPERPAGE-->"
       "<!--KERV_SHOW_MATCHOPTIONS--><!--KERV_SHOW_CATEGORIES-->"
       "<!--KERV_SHOW_CUSTOMMETAOPTIONS-->\n",
       "[15][13][14][12][11][10][0][1][2][3][4][5][6][7]\n"},
      {"<!--KERV", "<!--KERV"},
      {std::string("a\0b<!--KERV_SHOW_RESULTS-->\n", 28), std::string("a\0b{R}\n", 7)},
  };
  for (const Case& c : cases) {
    test::OutputTestEngine e;
    FillBuffers(*e);
    std::strcpy(e->output.displayQuery, "a&#38;b");
    EXPECT_EQ(Merge(e, c.tmpl), c.page) << c.tmpl;
  }
}

TEST(TemplateStepTest, LongLinesArriveInPieces) {
  test::OutputTestEngine e;
  FillBuffers(*e);
  // A marker inside the first 1,023 characters is found; one split across
  // the piece boundary is printed as text.
  std::string lead(1023 - 10, 'x');
  std::string tmpl = lead + "<!--KERV_SHOW_RESULTS-->" + std::string(900, 'y') +
                     "<!--KERV_SHOW_HEADING--> tail\n";
  std::string page = Merge(e, tmpl);
  std::string expected = lead + "<!--KERV_SHOW_RESULTS-->" + std::string(900, 'y') +
                         "[8] tail\n";
  // The first piece ends inside the results marker, so it stays text; the
  // heading marker lies whole inside the second piece.
  EXPECT_EQ(page, expected);

  test::OutputTestEngine e2;
  FillBuffers(*e2);
  std::string whole = std::string(999, 'x') + "<!--KERV_SHOW_RESULTS-->\n";
  EXPECT_EQ(Merge(e2, whole), std::string(999, 'x') + "{R}\n");
}

TEST(TemplateStepTest, MissingTemplateAndXmlClose) {
  test::OutputTestEngine e;
  std::strcpy(e->request.dataDir, "/nonexistent/kerv");
  FillBuffers(*e);
  RunTemplateStep(*e);
  EXPECT_EQ(e.Printed(), "Error: Could not open template file.");

  test::OutputTestEngine x;
  x->request.xml = 1;
  FillBuffers(*x);
  RunTemplateStep(*x);
  EXPECT_EQ(x.Printed(), "</channel>\n</rss>");
}

}  // namespace
}  // namespace kerv
