// The pieces of the information line: dates, file sizes, shortened URLs.

#include <gtest/gtest.h>

#include <string>

#include "render/info_line.h"

namespace kerv {
namespace {

// 86399 is the last second of the first day, so a shift to local time east of UTC would change its
// date. 2147483647 is the largest int32_t.
TEST(InfoLineTest, DatesAreUtcWithFixedEnglishNames) {
  struct Case {
    int32_t t;
    const char* shortDate;
    const char* pubDate;
  } cases[] = {
      {1236434709, "07 Mar 2009", "Sat, 07 Mar 2009 14:05:09 UTC"},
      {1700000000, "14 Nov 2023", "Tue, 14 Nov 2023 22:13:20 UTC"},
      {86399, "01 Jan 1970", "Thu, 01 Jan 1970 23:59:59 UTC"},
      {2147483647, "19 Jan 2038", "Tue, 19 Jan 2038 03:14:07 UTC"},
  };
  for (const Case& c : cases) {
    char out[64];
    ASSERT_TRUE(FormatShortDate(c.t, out, sizeof(out)));
    EXPECT_STREQ(out, c.shortDate);
    ASSERT_TRUE(FormatPubDate(c.t, out, sizeof(out)));
    EXPECT_STREQ(out, c.pubDate);
  }
}

TEST(InfoLineTest, FileSizesInWholeKilobytesAtLeastOne) {
  // Sizes are rounded down, then raised to at least 1: 2047 gives 1, 2048 gives 2. The largest
  // uint32_t must not wrap on the way.
  const uint32_t cases[][2] = {{0, 1},    {500, 1},     {1023, 1},       {1024, 1},
                               {2047, 1}, {2048, 2},    {10 * 1024 + 5, 10},
                               {0xFFFFFFFFu, 4194303}};
  for (const auto& c : cases) EXPECT_EQ(FileSizeKb(c[0]), c[1]) << c[0];
}

// The dots come on top of the limit: "abcdef" cut at 1 shows four characters. A limit of zero or
// below turns cutting off.
TEST(InfoLineTest, ShownUrlIsCutToTheSetLength) {
  struct Case {
    const char* url;
    int32_t truncateAt;
    const char* shown;
  } cases[] = {
      {"http://example.com/a/b/c/d/page.htm", 20, "http://example.com/a..."},  // 35 characters
      {"http://example.com/a", 20, "http://example.com/a"},                   // exactly 20
      {"http://example.com/a/b", 0, "http://example.com/a/b"},
      {"http://example.com/a/b", -5, "http://example.com/a/b"},
      {"abcdef", 1, "a..."},
  };
  for (const Case& c : cases) {
    char url[64];
    std::snprintf(url, sizeof(url), "%s", c.url);
    ShortenShownUrl(url, sizeof(url), c.truncateAt);
    EXPECT_STREQ(url, c.shown) << c.url << " at " << c.truncateAt;
  }
  // Near the end of the working text there is no room left for the dots.
  std::string longUrl(2500, 'u');
  // The array is larger than needed, so its size is not what stops the dots: 2079 + 3 = 2082
  // characters still fit, 2080 + 3 do not. The text is refilled in between because the cut is made
  // in place.
  char big[2600];
  std::snprintf(big, sizeof(big), "%s", longUrl.c_str());
  ShortenShownUrl(big, sizeof(big), 2080);
  EXPECT_EQ(std::string(big), std::string(2080, 'u'));
  std::snprintf(big, sizeof(big), "%s", longUrl.c_str());
  ShortenShownUrl(big, sizeof(big), 2079);
  EXPECT_EQ(std::string(big), std::string(2079, 'u') + "...");
}

TEST(InfoLineTest, PiecesAreJoinedWithTheSeparator) {
  char line[40] = "";
  AddInfoPiece(line, sizeof(line), "A 1");
  EXPECT_STREQ(line, "A 1");
  AddInfoPiece(line, sizeof(line), "2k");
  EXPECT_STREQ(line, "A 1&nbsp; - &nbsp;2k");
  // The line holds 20 characters and the separator adds 15, so only "a pi" of the new piece fits
  // before the terminator at byte 40.
  AddInfoPiece(line, sizeof(line), "a piece that does not fit");
  EXPECT_EQ(std::string(line).size(), sizeof(line) - 1);  // cut, terminated
}

}  // namespace
}  // namespace kerv
