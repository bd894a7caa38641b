#include "output/bounded_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kerv {
namespace {

TEST(BoundedTextTest, CutAndDropWholeModes) {
  struct Case {
    Overflow mode;
    const char* pieces[3];
    const char* text;
    bool overflowed;
  } cases[] = {
      // Room for 5 characters and the terminator.
      {Overflow::kCut, {"abc", "de", nullptr}, "abcde", false},
      {Overflow::kCut, {"abc", "defg", "h"}, "abcde", true},
      {Overflow::kDropWhole, {"abc", "de", nullptr}, "abcde", false},
      // A piece that does not fit is left out; a later one that fits goes in,
      // but the overflow stays noted.
      {Overflow::kDropWhole, {"abc", "defg", "d"}, "abcd", true},
      {Overflow::kDropWhole, {"abcdef", nullptr, nullptr}, "", true},
  };
  for (const Case& c : cases) {
    char storage[6];
    std::memset(storage, 'x', sizeof storage);
    BoundedText t = EmptyBoundedText(storage, sizeof storage, c.mode);
    for (const char* piece : c.pieces) {
      if (piece != nullptr) AppendBounded(&t, piece);
    }
    EXPECT_STREQ(t.data, c.text);
    EXPECT_EQ(t.length, std::strlen(c.text));
    EXPECT_EQ(t.overflowed, c.overflowed) << c.text;
  }
}

TEST(BoundedTextTest, ContinuesAfterTheTextItHoldsAndReportsWholePieces) {
  char storage[8] = "ab";
  BoundedText t = ContinueBoundedText(storage, sizeof storage, Overflow::kCut);
  EXPECT_EQ(t.length, 2u);
  EXPECT_TRUE(FitsWhole(t, 5));
  EXPECT_FALSE(FitsWhole(t, 6));
  EXPECT_TRUE(AppendBounded(&t, "cde"));
  EXPECT_FALSE(AppendBounded(&t, "fghij"));  // cut to "fg"
  EXPECT_STREQ(storage, "abcdefg");
  ClearBoundedText(&t);
  EXPECT_STREQ(storage, "");
  EXPECT_FALSE(t.overflowed);

  // Storage without a terminator is read up to its last byte.
  char full[4] = {'w', 'x', 'y', 'z'};
  BoundedText f = ContinueBoundedText(full, sizeof full, Overflow::kDropWhole);
  EXPECT_EQ(f.length, 3u);
  EXPECT_STREQ(full, "wxy");
  EXPECT_FALSE(AppendBounded(&f, "a"));

  // No storage at all: nothing is written, every piece overflows.
  BoundedText none = EmptyBoundedText(nullptr, 0, Overflow::kCut);
  EXPECT_FALSE(AppendBounded(&none, "a"));
  EXPECT_TRUE(AppendBounded(&none, ""));
  EXPECT_TRUE(none.overflowed);
}

}  // namespace
}  // namespace kerv
