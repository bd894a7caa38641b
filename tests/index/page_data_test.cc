// Reading a page's URL, title, description and image.

#include <gtest/gtest.h>

#include <cstdio>

#include "index/page_data.h"
#include "index/page_info.h"
#include "index_test_util.h"

namespace kerv {
namespace {

// Reads single pages through ReadPageData and checks the URL, title, description and image it
// delivers. PageDataSite writes and opens an index for the given pages, and Read passes the four
// buffers of a Fields. A page's line is found by the offset in its page information record and
// split at its bars, as in "a.html|A|||". Some tests overwrite a file after opening, to see what a
// damaged line or offset gives.
struct Fields {
  char url[kPageFieldSize];
  char title[kPageFieldSize];
  char description[kPageFieldSize];
  char image[kPageImageSize];
};

struct PageDataSite {
  FixtureSite site;
  std::unique_ptr<LoadedSite> s;

  explicit PageDataSite(std::vector<FixturePage> pages) {
    for (FixturePage& p : pages) site.AddPage(std::move(p));
    // The pages have to be in the site by now, since LoadedSite writes the files at once; that is
    // why it is held by pointer and made last.
    s = std::make_unique<LoadedSite>(site);
    EXPECT_TRUE(OpenIndexFiles(s->E())) << s->Printed();
  }
  bool Read(int32_t page, Fields* f) {
    return ReadPageData(s->E(), page, f->url, f->title, f->description, f->image);
  }
};

TEST(ReadPageData, DeliversTheFourFields) {
  PageDataSite t({{.url = "http://x/a.html", .title = "Apples", .description = "Red ones",
                   .image = "img/a.png", .body = "apple"},
                  {.url = "b.html", .description = "no title", .body = "pear"}});
  Fields f;
  ASSERT_TRUE(t.Read(0, &f));
  EXPECT_STREQ(f.url, "http://x/a.html");
  EXPECT_STREQ(f.title, "Apples");
  EXPECT_STREQ(f.description, "Red ones");
  // SiteEngine sets relDataDir to "data", which is put before the image path. The URL gets no such
  // prefix.
  EXPECT_STREQ(f.image, "data/img/a.png");

  ASSERT_TRUE(t.Read(1, &f));
  EXPECT_STREQ(f.url, "b.html");
  EXPECT_STREQ(f.title, "");
  EXPECT_STREQ(f.description, "no title");
  EXPECT_STREQ(f.image, "");  // an empty field gets no directory prefix

  // Outputs may be left out.
  char url[kPageFieldSize];
  EXPECT_TRUE(ReadPageData(t.s->E(), 0, url, nullptr, nullptr, nullptr));
  EXPECT_STREQ(url, "http://x/a.html");
}

TEST(ReadPageData, LinesWithoutFourFieldsGiveNothing) {
  PageDataSite t({{.url = "a.html", .title = "A", .body = "apple"},
                  {.url = "b.html", .title = "B", .body = "pear"}});
  // Page 0's line loses its fourth bar (same length); page 1's gains fields
  // after the fourth, which are ignored.
  ASSERT_TRUE(WriteStringToFile(t.s->dir.File(kPageDataFile), "a.html|A|| \nb.html|B|||x|y\n"));
  Fields f;
  // A value from an earlier read must not survive a failed one: the outputs are cleared even when
  // the result is false.
  std::snprintf(f.url, sizeof f.url, "stale");
  EXPECT_FALSE(t.Read(0, &f));
  EXPECT_STREQ(f.url, "");
  EXPECT_STREQ(f.title, "");
  ASSERT_TRUE(t.Read(1, &f));
  EXPECT_STREQ(f.url, "b.html");
  EXPECT_STREQ(f.title, "B");
  EXPECT_STREQ(f.image, "");
  EXPECT_FALSE(t.Read(2, &f));  // no such page
  EXPECT_FALSE(t.Read(-1, &f));
}

TEST(ReadPageData, OffsetPastTheEndOfTheFile) {
  PageDataSite t({{.url = "a.html", .title = "A", .body = "apple"}});
  // dataOffset of page 0 set to 1,000,000.
  ASSERT_TRUE(PatchFileBytes(t.s->dir.File(kPageInfoFile), 2, std::string("\x40\x42\x0f\0\0", 5)));
  // Opening again reloads the patched record. The bytes follow the two-byte record size, low byte
  // first: 64 + 66 * 256 + 15 * 65536 = 1,000,000. Opening accepts such an offset; only the read
  // fails.
  ASSERT_TRUE(OpenIndexFiles(t.s->E()));
  EXPECT_EQ(PageDataOffset(t.s->E(), 0), 1000000u);
  Fields f;
  EXPECT_FALSE(t.Read(0, &f));
  EXPECT_STREQ(f.url, "");
}

TEST(ReadPageData, LongLineIsReadUpToItsLimit) {
  // A title as long as the whole limit pushes the bars after it out of reach, as "a.html|" already
  // takes 7 characters.
  std::string title(kPageDataLineLimit, 't');
  PageDataSite t({{.url = "a.html", .title = title, .body = "apple"},
                  {.url = "b.html", .title = "B", .body = "pear"}});
  Fields f;
  // The line's fourth bar lies beyond 7,260 characters.
  EXPECT_FALSE(t.Read(0, &f));
  // Page 1 is reached through its own offset, so the overlong line before it does no harm.
  ASSERT_TRUE(t.Read(1, &f));
  EXPECT_STREQ(f.title, "B");
}

}  // namespace
}  // namespace kerv
