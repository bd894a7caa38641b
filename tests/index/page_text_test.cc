// The page text token reader.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/dictionary.h"
#include "index/page_text.h"
#include "index_test_util.h"

namespace kerv {
namespace {

// A page text file of raw bytes, opened as OpenIndexFiles leaves it.
struct TextFile {
  // Declared before the engine, which takes its path while being constructed. Members are
  // destroyed in reverse, so the directory also outlives the engine.
  test::TempDir dir;
  SiteEngine engine{dir.path()};

  // No settings file is written or read; the token width goes straight into the store, and the
  // page text is the only index file mapped.
  TextFile(const std::string& bytes, int dictIdLen) {
    EXPECT_TRUE(WriteStringToFile(dir.File(kPageTextFile), bytes));
    engine->settingsStore.DictIDLen = dictIdLen;
    EXPECT_TRUE(MapFile(dir.File(kPageTextFile).c_str(), MapAccess::kRandom,
                        &engine->index.pageText));
  }
  // Runs before the engine's own destructor, whose CloseIndexFiles then meets a page text that is
  // already unmapped.
  ~TextFile() { UnmapFile(&engine->index.pageText); }
  // A failed ASSERT leaves only this helper; the calling test carries on.
  void Seek(uint64_t offset) { ASSERT_EQ(SeekTextTokens(*engine, offset), 0); }
  // (bytes, id, variant) of every token up to the end.
  std::vector<std::vector<uint32_t>> ReadAll() {
    std::vector<std::vector<uint32_t>> out;
    for (;;) {
      // Start values no test token uses, so an output left untouched shows: the end clears the id
      // but not the variant, which gives the last row {0, 0, 77}.
      uint32_t id = 99, variant = 77;
      int n = ReadTextToken(*engine, &id, &variant);
      out.push_back({static_cast<uint32_t>(n), id, variant});
      // The end row is part of the result. The cap stops the loop should the reader never report
      // the end.
      if (n == 0 || out.size() > 1000) return out;
    }
  }
};

using Tokens = std::vector<std::vector<uint32_t>>;

TEST(ReadTextToken, DecodesTokensOfEachWidth) {
  // The length is passed because the bytes contain zeros. At width 3 the first two bytes are the
  // id, low byte first, and the third is the variant: 05 01 02 gives 5 + 256 = 261 and variant 2.
  TextFile t3(std::string("\x05\x01\x02" "\x07\x00\x00", 6), 3);
  t3.Seek(0);
  EXPECT_EQ(t3.ReadAll(), (Tokens{{3, 261, 2}, {3, 7, 0}, {0, 0, 77}}));

  TextFile t4(std::string("\x05\x01\x00\x00", 4), 4);
  t4.Seek(0);
  EXPECT_EQ(t4.ReadAll(), (Tokens{{4, 261, 0}, {0, 0, 77}}));
}

TEST(ReadTextToken, MisalignedSeekIsNotRealigned) {
  TextFile t(std::string("\x05\x01\x02" "\x07\x00\x00", 6), 3);
  t.Seek(1);
  // Bytes 01 02 07, then 00 00 and the end.
  EXPECT_EQ(t.ReadAll(), (Tokens{{3, 0x0201, 7}, {0, 0, 77}}));
}

TEST(ReadTextToken, PartialLastTokenIsNotReturned) {
  // Six bytes at width 4 are one whole token and two bytes that can never be completed.
  TextFile t(std::string("\x09\x00\x00\x01" "\x0a\x00", 6), 4);
  t.Seek(0);
  uint32_t id = 0, variant = 0;
  EXPECT_EQ(ReadTextToken(*t.engine, &id, &variant), 4);
  EXPECT_EQ(id, 9u);
  EXPECT_EQ(variant, 1u);
  EXPECT_TRUE(PageTextAtEnd(*t.engine));  // the refill reached the end
  EXPECT_EQ(ReadTextToken(*t.engine, &id, &variant), 0);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(variant, 1u);  // left as it was
}

TEST(ReadTextToken, EverySeekStartsAfresh) {
  std::string bytes;
  // Token i starts at byte 4 * i and has id i + 2, so the id tells which offset was read. Ids
  // start at 2, which keeps 0 free to mean the end.
  for (uint32_t i = 0; i < 100; ++i) bytes += std::string{static_cast<char>(i + 2), '\0', '\0', '\0'};
  TextFile t(bytes, 4);
  t.Seek(0);
  uint32_t id, variant;
  ASSERT_EQ(ReadTextToken(*t.engine, &id, &variant), 4);
  EXPECT_EQ(id, 2u);
  // Two seeks in a row: the buffered tokens of the first are never returned.
  t.Seek(40);
  t.Seek(80);
  ASSERT_EQ(ReadTextToken(*t.engine, &id, &variant), 4);
  // Byte 80 is token 20, hence id 22. The first seek, to byte 40, would have given 12.
  EXPECT_EQ(id, 22u);
  // From byte 80 there are 320 bytes left, more than one refill takes.
  EXPECT_FALSE(PageTextAtEnd(*t.engine));

  // 400 bytes read through refills of at most 128 bytes: the buffered
  // bytes never run more than 128 bytes ahead of the tokens read.
  t.Seek(0);
  for (uint32_t i = 0; i < 100; ++i) {
    ASSERT_EQ(ReadTextToken(*t.engine, &id, &variant), 4) << i;
    ASSERT_EQ(id, i + 2);
    long ahead = static_cast<long>(t.engine->index.tokenFill) - static_cast<long>(4 * (i + 1));
    // The token just read is already subtracted: a full refill of 128 bytes leaves 128 - 4 = 124
    // after the first token.
    ASSERT_LE(ahead, 128 - 4) << i;
  }
  EXPECT_EQ(ReadTextToken(*t.engine, &id, &variant), 0);
  EXPECT_TRUE(PageTextAtEnd(*t.engine));
  t.Seek(396);
  // The seek clears the end state reached above, although just one token is left from here.
  EXPECT_FALSE(PageTextAtEnd(*t.engine));
}

TEST(ReadTextToken, UnusableWidthOrNoFileReadsAsTheEnd) {
  // The three bytes would make a token at width 3. At width 1 nothing is read, yet the id is still
  // cleared.
  TextFile t(std::string("\x05\x01\x02", 3), 1);
  t.Seek(0);
  uint32_t id = 5, variant = 0;
  EXPECT_EQ(ReadTextToken(*t.engine, &id, &variant), 0);
  EXPECT_EQ(id, 0u);
  // The reader takes the width from the store at each call, so the change needs no new opening. 5
  // is just above the widths 2 to 4 read elsewhere.
  t.engine->settingsStore.DictIDLen = 5;
  EXPECT_EQ(ReadTextToken(*t.engine, &id, &variant), 0);

  // No index was opened on this engine, so a usable width alone must not lead to a read.
  test::TempDir dir;
  SiteEngine none(dir.path());
  none->settingsStore.DictIDLen = 4;
  EXPECT_EQ(ReadTextToken(*none, &id, &variant), 0);
}

TEST(ReadTextToken, FixturePositionsPointAtTheirTokens) {
  for (int width : {2, 3, 4}) {
    FixtureSite site;
    site.settings.DictIDLen = width;
    site.settings.DisplayContext = 1;
    site.AddPage({.url = "a.html", .body = "Red apples, green pears."});
    site.AddPage({.url = "b.html", .body = "green\ngrass"});
    LoadedSite s(site);
    ASSERT_TRUE(OpenIndexFiles(s.E())) << s.Printed();
    SearchEngine& e = s.E();
    // Page 1 is the last page, so reading to the end of the file gives its tokens alone. The line
    // break in the body becomes a token of its own.
    ASSERT_EQ(SeekTextTokens(e, site.TokenOffset(1, 0)), 0);
    uint32_t id, variant;
    std::vector<uint32_t> ids;
    while (ReadTextToken(e, &id, &variant) != 0) ids.push_back(id);
    uint32_t green = static_cast<uint32_t>(site.WordId("green"));
    uint32_t grass = static_cast<uint32_t>(site.WordId("grass"));
    EXPECT_EQ(ids, (std::vector<uint32_t>{green, kBlockBreakToken, grass, kEndOfPageToken}))
        << width;

    ASSERT_EQ(SeekTextTokens(e, site.TokenOffset(0, 0)), 0);
    ASSERT_EQ(ReadTextToken(e, &id, &variant), width);
    EXPECT_EQ(id, static_cast<uint32_t>(site.WordId("red")));
    // The id is that of the lower-case word; the variant brings back the capital as written on the
    // page.
    EXPECT_STREQ(WordText(e, id, variant), "Red");
    // Passes over "apples"; the next read gives the comma, which is a token like a word.
    ReadTextToken(e, &id, &variant);
    ReadTextToken(e, &id, &variant);
    EXPECT_EQ(id, static_cast<uint32_t>(site.PunctuationId(',')));
    EXPECT_STREQ(WordText(e, id, variant), ",");
  }
}

}  // namespace
}  // namespace kerv
