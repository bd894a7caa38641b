#ifndef KERV_RENDER_PUBLICATION_PATTERNS_H_
#define KERV_RENDER_PUBLICATION_PATTERNS_H_

// The two fixed text patterns of scanned publications, matched by hand.
// Both behave as the regular expressions they stand for: case-sensitive,
// the leftmost match anywhere in the text, greedy digit and letter runs.

#include <string_view>

namespace kerv {

// Coordinate token "x_G0_G1_G2_G3_G4_z", each G one or more ASCII digits:
// where a word stands on the page image, as the indexer of scanned pages
// writes it into the page text.
struct CoordinateGroups {
  std::string_view g[5];  // views into the matched text
};

// Finds the leftmost coordinate token in `text`. Returns false when there
// is none (`groups` is then unchanged).
bool MatchCoordinateToken(std::string_view text, CoordinateGroups* groups);

// Title date "- MONTH D, YYYY" at the very end of a title: one or more
// upper-case ASCII letters, one or more digits, exactly four digits.
struct TitleDate {
  std::string_view month;
  std::string_view day;
  std::string_view year;
};

// Matches the title date at the end of `title`. Returns false when the
// title does not end with one (`date` is then unchanged).
bool MatchTitleDate(std::string_view title, TitleDate* date);

// The month number the issue links send for an English month name in
// capitals: "0" for JANUARY to "11" for DECEMBER; any other name is
// returned as it is.
std::string_view MonthNumberText(std::string_view month);

}  // namespace kerv

#endif  // KERV_RENDER_PUBLICATION_PATTERNS_H_
