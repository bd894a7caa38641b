// The record layouts shared by the reader and the writer, on their worked
// examples and on truncated input.

#include <gtest/gtest.h>

#include <string>

#include "index/byte_cursor.h"
#include "index/page_info_format.h"
#include "index/page_text_format.h"
#include "index/word_map_format.h"

namespace kerv {
namespace {

// Pins the byte layouts of word map entries, page text tokens and stored meta values by checking
// fixed bytes against the encoders and decoders. Entries and tokens are decoded and encoded back
// to the same bytes. Meta values are encoded one after another and read through a single cursor,
// so they must be decoded in the order and with the types they were written.
TEST(WordMapFormat, PackedFieldDecodesToPageAndPosition) {
  uint8_t rec[kWordMapEntrySize] = {7, 0x81, 0x05, 0x00, 0x00, 0x34, 0x12, 0x00, 0x00, 0x00};
  // 0x0000_0012_3400_0005 little-endian.
  WordMapEntry e = DecodeWordMapEntry(rec);
  EXPECT_EQ(e.weight, 7);
  EXPECT_EQ(e.flags, 0x81);
  // The page is the 05 at offset 2; the position comes from 34 12 at offsets 5 and 6, bits 24 to
  // 39 of the packed field.
  EXPECT_EQ(e.pageIndex, 5u);
  EXPECT_EQ(e.position, 0x1234u);

  uint8_t again[kWordMapEntrySize];
  EncodeWordMapEntry(e, again);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), sizeof rec),
            std::string(reinterpret_cast<char*>(again), sizeof again));

  // With both parts at their maximum, a bit spilling from one into the other would change a value.
  WordMapEntry wide{255, 0, kMaxWordMapPage, kMaxWordMapPosition};
  EncodeWordMapEntry(wide, again);
  WordMapEntry back = DecodeWordMapEntry(again);
  EXPECT_EQ(back.pageIndex, kMaxWordMapPage);
  EXPECT_EQ(back.position, kMaxWordMapPosition);
}

TEST(PageTextFormat, TokenExamples) {
  struct Case {
    int width;
    std::string bytes;
    uint32_t id;
    uint32_t variant;
  } cases[] = {
      {3, std::string("\x05\x01\x02", 3), 261, 2},
      {4, std::string("\x05\x01\x00\x00", 4), 261, 0},
      {2, std::string("\xff\x07", 2), 255, 7},
  };
  for (const Case& c : cases) {
    uint32_t id = 0, variant = 0;
    DecodeTextToken(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.width, &id, &variant);
    EXPECT_EQ(id, c.id) << c.width;
    EXPECT_EQ(variant, c.variant) << c.width;
    uint8_t out[4];
    EncodeTextToken(c.id, static_cast<uint8_t>(c.variant), c.width, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(c.width)), c.bytes);
  }
  // The id has one byte less than the width.
  EXPECT_EQ(MaxTokenWordId(2), 255u);
  EXPECT_EQ(MaxTokenWordId(4), 0xFFFFFFu);
}

TEST(PageInfoFormat, MetaValuesRoundTripAndStopAtTheEnd) {
  const int32_t types[] = {0, 1, 2, 3, 4};
  MetaValueInput values[5];
  values[0].number = 42;
  values[1].text = "blue";
  values[2].option = 3;
  values[3].options = {0, 2};
  std::string bytes;
  for (int k = 0; k < 5; ++k) ASSERT_TRUE(EncodeStoredMetaValue(types[k], values[k], &bytes));
  // 4 + 5 + 1 + 3 + 4 = 17 bytes. The literal is split after \x04 because the b of "blue" would
  // otherwise join the hex escape. The untouched last value encodes as kNoMetaNumber.
  EXPECT_EQ(bytes, std::string("\x2a\0\0\0" "\x04" "blue" "\x03" "\x02\x00\x02" "\xff\xff\xff\xff", 17));

  ByteCursor c = MakeCursor(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  StoredMetaValue v;
  ASSERT_TRUE(DecodeStoredMetaValue(&c, 0, &v));
  EXPECT_EQ(v.number, 42u);
  ASSERT_TRUE(DecodeStoredMetaValue(&c, 1, &v));
  // Stored text has no terminating zero, so its length must be used.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.bytes), v.length), "blue");
  ASSERT_TRUE(DecodeStoredMetaValue(&c, 2, &v));
  EXPECT_EQ(v.option, 3);
  ASSERT_TRUE(DecodeStoredMetaValue(&c, 3, &v));
  ASSERT_EQ(v.length, 2u);
  EXPECT_EQ(v.bytes[1], 2);
  ASSERT_TRUE(DecodeStoredMetaValue(&c, 4, &v));
  EXPECT_EQ(v.number, kNoMetaNumber);
  EXPECT_EQ(CursorRemaining(c), 0u);

  // Every truncated prefix fails instead of reading past its end.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    ByteCursor t = MakeCursor(reinterpret_cast<const uint8_t*>(bytes.data()), cut);
    bool all = true;
    for (int k = 0; k < 5 && all; ++k) all = DecodeStoredMetaValue(&t, types[k], &v);
    EXPECT_FALSE(all) << cut;
    EXPECT_FALSE(t.ok);
  }

  MetaValueInput tooLong;
  // The length is stored in one byte, so 255 is the longest text.
  tooLong.text.assign(256, 'x');
  EXPECT_FALSE(EncodeStoredMetaValue(1, tooLong, &bytes));
}

}  // namespace
}  // namespace kerv
