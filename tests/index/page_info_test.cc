// Loading the page information and reading the per-page values.

#include <gtest/gtest.h>

#include "index/page_info.h"
#include "output/error_report.h"
#include "index_test_util.h"

namespace kerv {
namespace {

// Loads the page information file with LoadPageInfo and reads values back through the per-page
// accessors. LoadPageInfo returns 0 when the records are usable, and 1 with a printed text when
// the file or the settings do not fit. The tests that need bad input change the file or
// settingsStore after LoadedSite has written and loaded the fixture, then load. The accessors work
// on the loaded records, so a load has to come before them.
FixtureSite ThreePages() {
  FixtureSite site;
  site.AddPage({.url = "a.html", .title = "A", .date = 1262304000, .size = 1000, .boost = 25,
                .newWindow = 1, .body = "alpha"});
  // 70000 does not fit in 16 bits: a size cut to two bytes would read back as 4464. The page has
  // no date, which reads as 0.
  site.AddPage({.url = "b.html", .title = "B", .size = 70000, .body = "beta"});
  // A negative date shows that the time is kept as a signed value.
  site.AddPage({.url = "c.html", .title = "C", .date = -5, .body = "gamma"});
  return site;
}

TEST(LoadPageInfo, ReadsEveryRecord) {
  FixtureSite site = ThreePages();
  LoadedSite s(site);
  ASSERT_EQ(LoadPageInfo(s.E()), 0);
  EXPECT_EQ(s.E().index.numPageRecords, 3);
  EXPECT_EQ(PageFileSize(s.E(), 0), 1000u);
  EXPECT_EQ(PageModifiedTime(s.E(), 0), 1262304000);
  EXPECT_EQ(PageBoost(s.E(), 0), 25);
  EXPECT_EQ(PageNewWindow(s.E(), 0), 1);
  EXPECT_EQ(PageFileSize(s.E(), 1), 70000u);
  EXPECT_EQ(PageModifiedTime(s.E(), 1), 0);
  EXPECT_EQ(PageModifiedTime(s.E(), 2), -5);
  // Page 1's line starts right after page 0's, so its offset is the length of that line: URL,
  // title, two empty fields, four bars and the line break, 12 bytes.
  EXPECT_EQ(PageDataOffset(s.E(), 1), std::string("a.html|A|||\n").size());
  // Pages outside the records read as nothing.
  EXPECT_EQ(PageFileSize(s.E(), 3), 0u);
  EXPECT_EQ(PageFileSize(s.E(), -1), 0u);
  // Null here means that the index uses no categories, not that the page is unknown.
  EXPECT_EQ(PageCategoryBits(s.E(), 0), nullptr);
  EXPECT_EQ(s.Printed(), "");
}

TEST(LoadPageInfo, LongerFileIsAcceptedShorterIsNot) {
  FixtureSite site = ThreePages();
  LoadedSite s(site);
  std::string path = s.dir.File(kPageInfoFile);
  std::string bytes = ReadFileToString(path);
  // The expected size is a minimum, so bytes after the last record are tolerated.
  ASSERT_TRUE(WriteStringToFile(path, bytes + "trailing bytes"));
  EXPECT_EQ(LoadPageInfo(s.E()), 0);

  // The string still holds the original contents, so this removes the trailing text and one byte
  // of the last record.
  ASSERT_TRUE(TruncateFileTo(path, bytes.size() - 1));
  EXPECT_EQ(LoadPageInfo(s.E()), 1);
  EXPECT_EQ(s.Printed(), kPageInfoSizeMismatchText);
  // The earlier load on this engine succeeded; the failed one must not leave its records
  // reachable.
  EXPECT_EQ(PageRecord(s.E(), 0), nullptr);
}

// Records whose size field lies: none may point outside the buffer.
TEST(LoadPageInfo, RejectsRecordSizesThatLeaveTheBuffer) {
  struct Case {
    const char* name;
    // Replaces the two-byte size at the start of the first record. 16 is one less than the 17
    // fixed bytes, and 0 would keep a walk over the records on the same spot for ever.
    uint16_t firstRecordSize;
  } cases[] = {{"zero", 0}, {"below fixed fields", 16}, {"past the end", 0xFFFF}};
  for (const Case& c : cases) {
    FixtureSite site = ThreePages();
    LoadedSite s(site);
    std::string size(2, '\0');
    // Low byte first: 16 is written as 10 00. The file keeps its length, so the total size alone
    // cannot reveal the fault.
    size[0] = static_cast<char>(c.firstRecordSize & 0xFF);
    size[1] = static_cast<char>(c.firstRecordSize >> 8);
    ASSERT_TRUE(PatchFileBytes(s.dir.File(kPageInfoFile), 0, size));
    EXPECT_EQ(LoadPageInfo(s.E()), 1) << c.name;
    EXPECT_EQ(s.Printed(), kPageInfoSizeMismatchText) << c.name;
  }

  // NumPages larger than the records in the file.
  FixtureSite site = ThreePages();
  LoadedSite s(site);
  // Only three records were written, so a fourth would begin where they end.
  s.E().settingsStore.NumPages = 4;
  EXPECT_EQ(LoadPageInfo(s.E()), 1);
  EXPECT_EQ(s.Printed(), kPageInfoSizeMismatchText);
}

// Counts that could never fit the file are refused before they size the
// record table: every record holds at least its 17 fixed bytes.
TEST(LoadPageInfo, PageCountsBeyondWhatTheSizeCanHoldAreRefused) {
  // 4 is the nearest miss: it needs at least 4 * 17 = 68 bytes, more than the three records take.
  // For the largest count the same product no longer fits in 32 bits.
  for (int32_t pages : {4, 1000000, 2147483647}) {
    FixtureSite site = ThreePages();
    LoadedSite s(site);
    s.E().settingsStore.NumPages = pages;
    EXPECT_EQ(LoadPageInfo(s.E()), 1) << pages;
    EXPECT_EQ(s.Printed(), kPageInfoSizeMismatchText) << pages;
    EXPECT_EQ(s.E().index.pageRecords, nullptr);
  }
}

TEST(LoadPageInfo, FewerCategoryBytesThanCategoriesAreRefused) {
  FixtureSite site = ThreePages();
  site.settings.UseCats = 1;
  site.settings.catNames = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
  LoadedSite s(site);
  // Eight categories fill one byte, so the ninth needs a second one.
  ASSERT_EQ(s.E().settings.NumCatBytes, 2);
  ASSERT_EQ(LoadPageInfo(s.E()), 0);
  // Nine categories need two bytes of bits per record.
  s.E().settingsStore.NumCatBytes = 1;
  EXPECT_EQ(LoadPageInfo(s.E()), 1);
  // The settings contradict each other here, so the text blames them and not the size of the file.
  EXPECT_EQ(s.Printed(), kInvalidSettingsText);
}

TEST(LoadPageInfo, CategoryBitsAndMetaValuesFollowTheFixedFields) {
  for (int useCats : {0, 1}) {
    FixtureSite site;
    site.settings.UseCats = useCats;
    site.settings.UseMetaFields = 1;
    // Sixteen categories fill exactly two bytes, so numbers 0, 7, 8 and 15 lie on the byte edges.
    site.settings.catNames = {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9",
                              "c10", "c11", "c12", "c13", "c14", "c15"};
    site.settings.metaFields = {{.type = kMetaNumeric, .name = "price"},
                                {.type = kMetaText, .name = "colour"},
                                {.type = kMetaMulti, .name = "sizes", .options = {"S", "M", "L"}}};
    MetaValueInput price, colour, sizes;
    price.number = 1999;
    colour.text = "red";
    sizes.options = {0, 2};
    site.AddPage({.url = "a.html", .categories = {0, 8, 15}, .meta = {price, colour, sizes},
                  .body = "alpha"});
    // No meta values are given for this page. Its fields are still readable, as kNoMetaNumber for
    // the number and as length 0 for the text.
    site.AddPage({.url = "b.html", .categories = {7}, .body = "beta"});
    LoadedSite s(site);
    // The count is 2 even with UseCats 0, so it cannot tell whether a record holds category bytes;
    // UseCats decides that.
    ASSERT_EQ(s.E().settings.NumCatBytes, 2);
    ASSERT_EQ(LoadPageInfo(s.E()), 0) << useCats;

    // With categories the meta values start at 17 + 2 = 19, without them at 17.
    std::size_t metaAt = kPageFixedSize + (useCats == 1 ? 2 : 0);
    EXPECT_EQ(PageMetaValues(s.E(), 0).p, PageRecord(s.E(), 0) + metaAt);
    StoredMetaValue v;
    ASSERT_TRUE(PageMetaValue(s.E(), 0, 0, &v));
    EXPECT_EQ(v.number, 1999u);
    ASSERT_TRUE(PageMetaValue(s.E(), 0, 1, &v));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.bytes), v.length), "red");
    ASSERT_TRUE(PageMetaValue(s.E(), 0, 2, &v));
    // For a field with several options the length is the number chosen, here options 0 and 2.
    EXPECT_EQ(v.length, 2u);
    ASSERT_TRUE(PageMetaValue(s.E(), 1, 0, &v));
    EXPECT_EQ(v.number, kNoMetaNumber);
    ASSERT_TRUE(PageMetaValue(s.E(), 1, 1, &v));
    EXPECT_EQ(v.length, 0u);
    // Three fields are defined, so index 3 is the first that does not exist.
    EXPECT_FALSE(PageMetaValue(s.E(), 0, 3, &v));

    if (useCats == 1) {
      const uint8_t* bits = PageCategoryBits(s.E(), 0);
      ASSERT_NE(bits, nullptr);
      EXPECT_EQ(bits, PageRecord(s.E(), 0) + kPageFixedSize);
      EXPECT_EQ(bits[0], 0x01);  // category 0: bit 0 of byte 0
      EXPECT_EQ(bits[1], 0x81);  // categories 8 and 15: bits 0 and 7 of byte 1
      // Category c is bit c % 8 of byte c / 8. Category 14 is bit 6 of byte 1, which is clear in
      // 0x81 although its neighbour 15 is set.
      struct {
        int32_t c;
        bool page0;
        bool page1;
      } cats[] = {{0, true, false}, {7, false, true}, {8, true, false}, {14, false, false},
                  {15, true, false}};
      for (auto& k : cats) {
        EXPECT_EQ(InCategory(s.E(), k.c, bits) != 0, k.page0) << k.c;
        EXPECT_EQ(InCategory(s.E(), k.c, PageCategoryBits(s.E(), 1)) != 0, k.page1) << k.c;
      }
    }
  }
}

TEST(LoadPageInfo, MetaValueCutByTheRecordEndIsNotRead) {
  FixtureSite site;
  site.settings.UseMetaFields = 1;
  site.settings.metaFields = {{.type = kMetaText, .name = "colour"}};
  MetaValueInput colour;
  colour.text = "red";
  site.AddPage({.url = "a.html", .meta = {colour}, .body = "alpha"});
  LoadedSite s(site);
  // The text claims 200 bytes; the record (and the file) holds three.
  ASSERT_TRUE(PatchFileBytes(s.dir.File(kPageInfoFile), kPageFixedSize, "\xc8"));
  // Loading checks the record sizes but not the lengths inside the meta values, so it succeeds;
  // the accessor has to notice that 200 bytes run past the record.
  ASSERT_EQ(LoadPageInfo(s.E()), 0);
  StoredMetaValue v;
  EXPECT_FALSE(PageMetaValue(s.E(), 0, 0, &v));
}

using InCategoryDeathTest = ::testing::Test;

TEST(InCategoryDeathTest, CategoryBeyondTheBytesEndsTheProcess) {
  FixtureSite site;
  site.settings.UseCats = 1;
  site.settings.catNames = {"one", "two"};
  site.AddPage({.url = "a.html", .categories = {1}, .body = "alpha"});
  LoadedSite s(site);
  ASSERT_EQ(LoadPageInfo(s.E()), 0);
  const uint8_t* bits = PageCategoryBits(s.E(), 0);
  EXPECT_NE(InCategory(s.E(), 1, bits), 0);
  EXPECT_EQ(InCategory(s.E(), 7, bits), 0);  // inside the one category byte
  // The pattern is a regular expression, so the full stop and the question mark are escaped.
  const char* message = "Error: Category number is invalid\\. Incorrect settings file used\\?";
  // The statement runs in a child process, so closing and replacing the output there leaves this
  // process's engine as it was. Category 16 would lie in byte 2, but the record has only byte 0.
  EXPECT_EXIT(
      {
        std::fclose(s.E().output.out);  // the message goes where the death test reads it
        s.E().output.out = stderr;
        InCategory(s.E(), 16, bits);
      },
      ::testing::ExitedWithCode(1), message);
  // A negative number must end the same way and not index in front of the bytes.
  EXPECT_EXIT(
      {
        std::fclose(s.E().output.out);  // the message goes where the death test reads it
        s.E().output.out = stderr;
        InCategory(s.E(), -1, bits);
      },
      ::testing::ExitedWithCode(1), message);
}

}  // namespace
}  // namespace kerv
