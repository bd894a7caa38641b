#include "suggest/spelling.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "index/settings_writer.h"
#include "render/context_test_site.h"
#include "suggest/list_lines.h"
#include "suggest/sound_alike.h"
#include "suggest/spelling_list.h"

namespace kerv {
namespace {

constexpr Section kSection = Section::kSuggestion;

std::string Text(LanguageText id) { return DefaultLanguageText(id); }

// The link of a suggestion: kerv_and is 0 for the suggestion itself and the
// current match mode for the alternatives.
std::string Link(const std::string& query, int andMode = 0) {
  return "<a href=\"search.cgi?kerv_query=" + query +
         "&amp;kerv_per_page=10&amp;kerv_and=" + std::to_string(andMode) +
         "&amp;kerv_sort=0&amp;UseEmbeddedWordMap=0\">";
}

class SpellingTest : public ::testing::Test {
 protected:
  SpellingTest() {
    FixtureSite& s = t.site;
    s.settings.Spelling = 1;
    s.settings.SpellingWhenLessThan = 1;
    s.settings.NumSpellings = 10;
    s.settings.LinkBackURL = "search.cgi";
    s.AddPage({.url = "a.html", .title = "Knights", .body = "Knight night nit nut castle"});
  }
  // Runs the step for `query`; returns Section::kSuggestion.
  std::string Suggest(const char* query, bool expectOk = true) {
    t.Query(query);
    EXPECT_EQ(SuggestSpelling(*t.e), expectOk);
    return t.Section(kSection);
  }
  SearchSite t;
};

TEST_F(SpellingTest, OneWeakWordGetsASuggestionAndTwoAlternatives) {
  t.site.spelling = {{"NT", {"Knight", "night", "nit"}}};
  t.Open();
  // The link texts show the words as the page spelt them.
  EXPECT_EQ(Suggest("nite"), "<div class=\"suggestion\"><br />" + Text(STR_DIDYOUMEAN) + " " +
                                 Link("Knight") + "Knight</a> " + Text(STR_OR) + " " +
                                 Link("night") + "night</a> " + Text(STR_OR) + " " +
                                 Link("nit") + "nit</a>?</div>");
  EXPECT_EQ(t.e->choices.spelling, 1);
}

TEST_F(SpellingTest, SeveralWordsKeepTheStrongOnesAndGetNoAlternatives) {
  t.site.spelling = {{"NT", {"Knight", "night", "nit"}}};
  t.Open();
  EXPECT_EQ(Suggest("castle nite"), "<div class=\"suggestion\"><br />" + Text(STR_DIDYOUMEAN) +
                                        " " + Link("castle+Knight") +
                                        "castle Knight</a>?</div>");
}

TEST_F(SpellingTest, AWeakWordWithoutReplacementIsDropped) {
  t.site.spelling = {{"NT", {"Knight"}}};
  t.Open();
  // "1234" has no letters and so no key; the suggestion keeps the space of
  // its second word.
  EXPECT_EQ(Suggest("1234 nite"), "<div class=\"suggestion\"><br />" + Text(STR_DIDYOUMEAN) +
                                      " " + Link("+Knight") + " Knight</a>?</div>");
}

TEST_F(SpellingTest, TheQueryWordItselfIsPassedOver) {
  t.site.settings.SpellingWhenLessThan = 2;  // "nut" is on one page: weak
  // The walk goes on over the lines of the same key.
  t.site.spelling = {{"NT", {"nut"}}, {"NT", {"nut", "nit"}}, {"TT", {"castle"}}};
  t.Open();
  EXPECT_EQ(Suggest("nut"), "<div class=\"suggestion\"><br />" + Text(STR_DIDYOUMEAN) + " " +
                                Link("nit") + "nit</a>?</div>");
}

TEST_F(SpellingTest, WhenTheSecondWordWinsTheThirdIsStillOffered) {
  t.site.settings.SpellingWhenLessThan = 2;
  t.site.spelling = {{"NT", {"nut", "night", "nit"}}};
  t.Open();
  EXPECT_EQ(Suggest("nut"), "<div class=\"suggestion\"><br />" + Text(STR_DIDYOUMEAN) + " " +
                                Link("night") + "night</a> " + Text(STR_OR) + " " + Link("nit") +
                                "nit</a>?</div>");
}

TEST_F(SpellingTest, WhenTheThirdWordWinsThereIsNoAlternative) {
  t.site.settings.SpellingWhenLessThan = 2;
  t.site.spelling = {{"NT", {"nut", "nut", "nit"}}};
  t.Open();
  EXPECT_EQ(Suggest("nut"), "<div class=\"suggestion\"><br />" + Text(STR_DIDYOUMEAN) + " " +
                                Link("nit") + "nit</a>?</div>");
}

TEST_F(SpellingTest, NoWeakWordNoLookup) {
  t.site.settings.SpellingWhenLessThan = 0;
  t.Open();
  std::remove(t.dir.File(kSpellingFile).c_str());
  EXPECT_EQ(Suggest("nite"), "");
  EXPECT_EQ(t.Printed(), "");
  EXPECT_EQ(t.e->choices.spelling, 0);
}

TEST_F(SpellingTest, NoKeyInTheListNoSuggestion) {
  t.site.spelling = {{"AB", {"castle"}}, {"ZZ", {"nut"}}};
  t.Open();
  EXPECT_EQ(Suggest("nite"), "");
}

TEST_F(SpellingTest, AMissingSpellingFileEndsTheRun) {
  t.Open();
  std::remove(t.dir.File(kSpellingFile).c_str());
  EXPECT_EQ(Suggest("nite", /*expectOk=*/false), "");
  EXPECT_EQ(t.Printed(),
            "Can not find one or more of the Kerv index files.<br />Please make sure the "
            "generated index files are uploaded to the same path as this search script.<br />"
            "Also check file permissions have been set to allow reading.<br />\n");
}

TEST_F(SpellingTest, XmlListsTheSuggestionAndItsAlternatives) {
  t.site.spelling = {{"NT", {"Knight", "night"}}};
  t.Open(/*xml=*/true);
  EXPECT_EQ(Suggest("nite"), "");
  EXPECT_EQ(t.Printed(),
            "<kerv-spelling>Knight</kerv-spelling>\n<kerv-spelling>night</kerv-spelling>\n");
}

TEST_F(SpellingTest, WordNumbersOutsideTheDictionaryAreNoWords) {
  t.site.spelling = {{"NT", {"nit"}}};
  t.patch = [](FixtureSite& site) {
    int32_t nit = site.WordId("nit");
    site.spellingBytes = "NT -3 99999 " + std::to_string(nit) + "\nN\n";
  };
  t.Open();
  EXPECT_EQ(Suggest("nite"), "<div class=\"suggestion\"><br />" + Text(STR_DIDYOUMEAN) + " " +
                                 Link("nit") + "nit</a>?</div>");
}

TEST_F(SpellingTest, LongLinesAreReadInPieces) {
  t.site.settings.MaxKeyWordLineLen = 8;
  t.patch = [](FixtureSite& site) {
    int32_t nit = site.WordId("nit");
    // The first line arrives as "NT 0 0 " (no words) and "0 17\n" (key
    // "0", which sorts before "NT"); the second one whole.
    site.spellingBytes = "NT 0 0 0 17\nNT " + std::to_string(nit) + "\n";
  };
  t.Open();
  EXPECT_EQ(Suggest("nite"), "<div class=\"suggestion\"><br />" + Text(STR_DIDYOUMEAN) + " " +
                                 Link("nit") + "nit</a>?</div>");
}

TEST_F(SpellingTest, AHugeLineLengthSizesNoMoreThanTheFile) {
  // The settings file's figure is cut to the file's size: lines are read
  // whole as before, and a request does not allocate 2 GB for them.
  t.site.settings.MaxKeyWordLineLen = 2147483647;
  t.site.spelling = {{"NT", {"Knight", "night", "nit"}}};
  t.Open();
  EXPECT_EQ(ListLineBufferSize(*t.e, nullptr), 2147483647u);
  std::FILE* file = OpenListFile(*t.e, kSpellingFile);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ListLineBufferSize(*t.e, file), ReadFileToString(t.dir.File(kSpellingFile)).size() + 2);
  std::fclose(file);
  EXPECT_EQ(Suggest("nite"), "<div class=\"suggestion\"><br />" + Text(STR_DIDYOUMEAN) + " " +
                                 Link("Knight") + "Knight</a> " + Text(STR_OR) + " " +
                                 Link("night") + "night</a> " + Text(STR_OR) + " " +
                                 Link("nit") + "nit</a>?</div>");
}

TEST_F(SpellingTest, SuggestedWordsAreEncodedInTheLink) {
  t.site.settings.WordJoinChars = "+";
  t.site.AddPage({.url = "b.html", .title = "AB", .body = "a+b code"});
  t.site.spelling = {{"AB", {"a+b"}}};
  t.Open();
  // A '+' left as it is would read back as a space.
  EXPECT_EQ(Suggest("abb"), "<div class=\"suggestion\"><br />" + Text(STR_DIDYOUMEAN) + " " +
                                Link("a%2Bb") + "a+b</a>?</div>");
}

// The sorted spelling file read in place gives every suggestion the loaded
// list gives: keys on the first and last lines, keys over several lines
// whose first words are passed over, keys cut to four bytes, and keys
// between or beyond the lines.
TEST(SpellingLines, FindEveryKeyAsTheLoadedList) {
  const std::vector<std::string> terms = {"nite", "nit", "kasl", "apel", "zebr", "aaaa",
                                          "zzzz", "mmmm", "knight"};
  std::string answers[2];
  for (int withLookup = 0; withLookup < 2; ++withLookup) {
    for (const std::string& term : terms) {
      SearchSite t;
      FixtureSite& s = t.site;
      s.settings.Spelling = 1;
      s.settings.SpellingWhenLessThan = 1;
      s.settings.NumSpellings = 20;
      s.settings.LinkBackURL = "search.cgi";
      s.writeLookup = withLookup == 1;
      s.AddPage({.url = "a.html", .body = "Knight night nit nut castle apple zebra"});
      t.patch = [](FixtureSite& site) {
        auto id = [&](const char* w) { return std::to_string(site.WordId(w)); };
        std::vector<std::string> keys;
        for (const char* word : {"apel", "kasl", "nite", "zebr"}) {
          char key[kSoundAlikeKeySize];
          ASSERT_TRUE(SoundAlikeKey(word, key));
          keys.emplace_back(key);
        }
        // The first line's key; over four lines the key of "nite", whose
        // first words may be the query word itself (and once written
        // longer than four bytes); the last line's key.
        site.spellingBytes = keys[0] + " " + id("apple") + "\n" + keys[1] + " " + id("castle") +
                             " 0 0\n" + keys[2] + " " + id("nit") + "\n" + keys[2] + " " +
                             id("nit") + " " + id("nut") + "\n" + keys[2] + "\r " + id("night") +
                             " " + id("knight") + " " + id("nut") + " 7\n" + keys[2] + "XYZ " +
                             id("nut") + "\n" + keys[3] + " " + id("zebra") + "\n";
      };
      t.Open();
      SpellingLines in;
      EXPECT_EQ(OpenSpellingLines(*t.e, &in), withLookup == 1);
      CloseSpellingLines(&in);
      t.Query(term.c_str());
      EXPECT_TRUE(SuggestSpelling(*t.e)) << term;
      answers[withLookup] += term + ": " + t.Section(kSection) + "\n";
    }
  }
  EXPECT_EQ(answers[1], answers[0]);
  for (const char* word : {">apple<", ">castle<", ">nit<", ">zebra<"}) {
    EXPECT_NE(answers[0].find(word), std::string::npos) << word << "\n" << answers[0];
  }
}

}  // namespace
}  // namespace kerv
