/*
 * Checks that the formatting writers return the number of characters written, or -1 with nothing
 * stored when a piece is too long or the section value is invalid, and that buffers start at fixed
 * capacities.
 */
#include "output/writers.h"

#include <gtest/gtest.h>

#include <string>

#include "output_test_engine.h"

namespace kerv {
namespace {

TEST(WritersTest, PiecesUpTo10240CharactersAreWritten) {
  test::OutputTestEngine e;
  std::string fits(10240, 'f');
  std::string too_long(10241, 'x');
  EXPECT_EQ(Print(*e, "%s", fits.c_str()), 10240);
  EXPECT_EQ(Print(*e, "%s", too_long.c_str()), -1);  // dropped whole
  // The limit counts the formatted text, not the argument: 10,240 characters plus the bar make
  // 10,241.
  EXPECT_EQ(Print(*e, "%s|", fits.c_str()), -1);
  EXPECT_EQ(e.Printed(), fits);

  // The dropped piece leaves no trace, so the short piece after it is all that the results buffer
  // holds.
  EXPECT_EQ(AppendResults(*e, "%s", too_long.c_str()), -1);
  EXPECT_EQ(AppendResults(*e, "<%d>", 7), 3);
  EXPECT_EQ(e.Results(), "<7>");

  EXPECT_EQ(AppendSection(*e, Section::kBack, "%s", fits.c_str()), 10240);
  EXPECT_EQ(AppendSection(*e, Section::kBack, "%s", too_long.c_str()), -1);
  EXPECT_EQ(e.Section(Section::kBack), fits);
  // A value outside the enum names no buffer.
  EXPECT_EQ(AppendSection(*e, static_cast<Section>(kNumSections), "x"), -1);
  EXPECT_EQ(AppendSection(*e, static_cast<Section>(-1), "x"), -1);
}

TEST(WritersTest, BuffersStartAtTheirCapacities) {
  test::OutputTestEngine e;
  EXPECT_EQ(e->output.main.capacity, 72610u);
  for (const TextBuffer& b : e->output.sections) {
    EXPECT_EQ(b.capacity, 100u);
    EXPECT_EQ(b.length, 0u);
  }
  std::string piece(150, 's');
  AppendSection(*e, Section::kSearchButton, "%s", piece.c_str());
  EXPECT_EQ(e->output.sections[SectionIndex(Section::kSearchButton)].capacity, 151u);  // L + 1 beats 150
}

}  // namespace
}  // namespace kerv
