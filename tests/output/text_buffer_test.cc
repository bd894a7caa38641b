/*
 * Appends three pieces to one buffer and checks the capacity after each, covering the three
 * outcomes: enough room, growth by half, and growth to the new length plus one where half is too
 * little.
 */
#include "output/text_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace kerv {
namespace {

TEST(TextBufferTest, GrowsByHalfOrToFit) {
  TextBuffer b;
  ASSERT_TRUE(CreateTextBuffer(&b, 100));
  std::string piece(99, 'x');
  ASSERT_TRUE(AppendToTextBuffer(&b, piece.data(), piece.size()));
  EXPECT_EQ(b.capacity, 100u);  // 99 < 100: no growth
  ASSERT_TRUE(AppendToTextBuffer(&b, "y", 1));
  EXPECT_EQ(b.capacity, 150u);  // 100 >= 100: grows by half
  std::string big(1000, 'z');
  ASSERT_TRUE(AppendToTextBuffer(&b, big.data(), big.size()));
  EXPECT_EQ(b.capacity, 1101u);  // 1100 + 1 beats 225
  EXPECT_EQ(b.length, 1100u);
  EXPECT_EQ(std::string(b.data), piece + "y" + big);
  FreeTextBuffer(&b);
}

}  // namespace
}  // namespace kerv
