/*
 * Marks the terms of a prepared query in short strings and compares the exact output. Settings and
 * extra pages have to be set before OpenSite, which builds and opens the site, and Query has to
 * run before Highlight, because it supplies the terms. The strings need not occur on a page.
 * Highlight clears the output first, so one test can call it repeatedly.
 */
#include "render/highlight.h"

#include <gtest/gtest.h>

#include <string>

#include "render/context_test_site.h"

namespace kerv {
namespace {

constexpr char kOpen[] = "<span class=\"highlight\">";
constexpr char kClose[] = "</span>";

std::string Marked(const std::string& text) { return kOpen + text + kClose; }

// A site whose dictionary knows the words the queries below use.
class HighlightTest : public ::testing::Test {
 protected:
  void OpenSite() {
    t.site.AddPage({.url = "a.html",
                    .title = "New York",
                    .body = "new york new jersey apples apps e-mail"});
    t.Open();
  }
  std::string Highlight(const char* text) {
    t.ClearOutput();
    WriteHighlighted(*t.e, text);
    return t.Main();
  }
  SearchSite t;
};

TEST_F(HighlightTest, MarksEachTermSeparately) {
  OpenSite();
  t.Query("new york");
  EXPECT_EQ(Highlight("New York"), Marked("New") + " " + Marked("York"));
  EXPECT_EQ(Highlight("Visit NEW york, now"), "Visit " + Marked("NEW") + " " + Marked("york") +
                                                  ", now");
}

TEST_F(HighlightTest, MarksAPhraseAsOneSpan) {
  t.site.settings.AllowExactPhrase = 1;
  OpenSite();
  t.Query("\"new york\"");
  struct Case {
    const char* text;
    std::string expected;
  } cases[] = {
      {"New York", Marked("New York")},
      {"New, York!", Marked("New, York") + "!"},
      // A failed attempt goes back to the word that started it.
      {"New Jersey", "New Jersey"},
      {"York is New", "York is New"},
      {"New New York times", "New " + Marked("New York") + " times"},
  };
  // In "New New York" the attempt begun at the first word fails at the second, which must then be
  // tried as a start itself or the phrase would be missed.
  for (const Case& c : cases) EXPECT_EQ(Highlight(c.text), c.expected) << c.text;
}

TEST_F(HighlightTest, WildcardTermsMatchWithoutCase) {
  OpenSite();
  t.Query("app*");
  EXPECT_EQ(Highlight("Apples and apps, not map"),
            Marked("Apples") + " and " + Marked("apps") + ", not map");
}

TEST_F(HighlightTest, JoinCharactersJoinWordsAndAreWrittenAsReferences) {
  t.site.settings.WordJoinChars = "-";
  OpenSite();
  t.Query("e-mail");
  EXPECT_EQ(Highlight("e-mail"), Marked("e&#45;mail"));
  EXPECT_EQ(Highlight("your e&#45;mail address"), "your " + Marked("e&#45;mail") + " address");
  // A join character becomes a reference in unmarked words too; one that is already a reference,
  // as above, is not encoded twice.
  EXPECT_EQ(Highlight("mail-box"), "mail&#45;box");
}

TEST_F(HighlightTest, Utf8SitesCompareTheLowerCasedWord) {
  t.site.settings.UseUTF8 = 1;
  // The literal is split because c is a hex digit and would otherwise be read as part of the
  // escape.
  t.site.AddPage({.url = "b.html", .title = "Ecole", .body = "\xc3\xa9" "cole"});
  OpenSite();
  t.Query("\xc3\x89" "cole");
  // E-acute upper case is lower-cased before the comparison.
  EXPECT_EQ(Highlight("\xc3\x89" "COLE \xc3\xa9" "colier"),
            Marked("\xc3\x89" "COLE") + " \xc3\xa9" "colier");
}

TEST_F(HighlightTest, WritesTheTextAsStoredWithoutHighlighting) {
  t.site.settings.Highlighting = 0;
  OpenSite();
  t.Query("new");
  std::string stored = "New &#38; " + std::string(90, 'x');
  // The run of 90 characters passes uncut: the limit of 70 bytes belongs to the marking path.
  EXPECT_EQ(Highlight(stored.c_str()), stored);
}

TEST_F(HighlightTest, CutsAnUnbrokenRunAfterSeventyBytes) {
  OpenSite();
  t.Query("new");
  // Output stops at the cut, so the matching word behind it is lost too.
  EXPECT_EQ(Highlight((std::string(90, 'x') + " New").c_str()), std::string(70, 'x'));
  EXPECT_EQ(Highlight(""), "");
}

TEST_F(HighlightTest, WritesIntoATemplateSection) {
  OpenSite();
  t.Query("york");
  WriteHighlighted(*t.e, "New York", Section::kRecommended);
  EXPECT_EQ(t.Section(Section::kRecommended), "New " + Marked("York"));
  EXPECT_EQ(t.Main(), "");
}

TEST_F(HighlightTest, LongTextsAreWrittenWhole) {
  OpenSite();
  t.Query("new");
  // More than one formatted piece after marking.
  std::string text;
  for (int i = 0; i < 600; ++i) text += "new ";
  std::string expected;
  // Each marked word with its space takes 35 characters, 21,000 in all, well over the 10,240 that
  // one formatted write accepts.
  for (int i = 0; i < 600; ++i) expected += Marked("new") + " ";
  EXPECT_EQ(Highlight(text.c_str()), expected);
}

}  // namespace
}  // namespace kerv
