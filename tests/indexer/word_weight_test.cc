// The weight byte of a word on a page: what raises it and what lowers it.

#include "word_weight.h"

#include <gtest/gtest.h>

namespace kerv {
namespace {

const SiteWordStats kSite{.pages = 1000, .meanPageWords = 500};

int W(uint32_t occurrences, uint8_t places = 0, uint32_t pageWords = 500,
      uint32_t pagesWithWord = 10) {
  return WordWeight({.occurrences = occurrences,
                     .places = places,
                     .pageWords = pageWords,
                     .pagesWithWord = pagesWithWord},
                    kSite);
}

TEST(WordWeight, EachCauseRanksAsExpected) {
  struct Case {
    const char* what;
    int higher, lower;
  };
  const Case cases[] = {
      {"more occurrences", W(3), W(1)},
      {"a rarer word", W(1, 0, 500, 2), W(1, 0, 500, 200)},
      {"a shorter page", W(3, 0, 200), W(3, 0, 5000)},
      {"in the title", W(1, kInTitle), W(1)},
      // The title's own bonus is the location factor search.cgi applies;
      // a page's title usually stands in its first heading as well.
      {"in the title and the heading", W(1, kInTitle | kInHeading), W(1, kInHeading)},
      {"in a heading", W(1, kInHeading), W(1)},
      {"in the description", W(0, kInDescription), W(0)},
      {"in the address", W(1, kInUrl), W(1)},
      // A rare word mentioned once outweighs a word on most pages mentioned
      // many times: the query's words are summed.
      {"rarity over repetition", W(1, 0, 500, 3), W(40, 0, 500, 600)},
  };
  for (const Case& c : cases) EXPECT_GT(c.higher, c.lower) << c.what;
}

TEST(WordWeight, OccurrencesSaturate) {
  // The second mention adds more than the tenth to the twentieth.
  EXPECT_GT(W(2) - W(1), W(20) - W(10));
  EXPECT_LT(W(1000), 2 * W(5));
  // Stub pages count as half the average length: no saturation on one word.
  EXPECT_EQ(W(1, 0, 10), W(1, 0, 250));
}

TEST(WordWeight, StaysWithinOneByte) {
  // The scale's top: found once, in the title, on a single page.
  EXPECT_EQ(W(1, kInTitle, 500, 1), 255);
  EXPECT_EQ(W(500, kInTitle | kInHeading | kInDescription | kInUrl, 10, 1), 255);
  // A word on every page of a huge page still earns something.
  EXPECT_EQ(W(1, 0, 4000000, 1000), 1);
  EXPECT_GE(W(0, 0, 0, 0), 1);
  // A one-page site, and counts beyond the site's pages.
  EXPECT_GE(WordWeight({.occurrences = 1, .places = 0, .pageWords = 3, .pagesWithWord = 5},
                       {.pages = 1, .meanPageWords = 3}),
            1);
  EXPECT_GE(WordWeight({.occurrences = 1, .places = 0, .pageWords = 0, .pagesWithWord = 1},
                       {.pages = 0, .meanPageWords = 0}),
            1);
}

}  // namespace
}  // namespace kerv
