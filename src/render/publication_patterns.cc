#include "render/publication_patterns.h"

#include <cstddef>

namespace kerv {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// The end of the run of characters accepted by `accept` starting at `at`.
template <typename Accept>
std::size_t RunEnd(std::string_view text, std::size_t at, Accept accept) {
  while (at < text.size() && accept(text[at])) ++at;
  return at;
}

bool HasAt(std::string_view text, std::size_t at, std::string_view piece) {
  return at <= text.size() && text.substr(at, piece.size()) == piece;
}

// Matches a coordinate token that starts exactly at `at`. A digit run is
// always followed by '_', which no digit is, so the greedy runs never need
// to give anything back.
bool CoordinateTokenAt(std::string_view text, std::size_t at, CoordinateGroups* groups) {
  if (!HasAt(text, at, "x_")) return false;
  std::size_t p = at + 2;
  CoordinateGroups found;
  for (int k = 0; k < 5; ++k) {
    std::size_t end = RunEnd(text, p, IsDigit);
    if (end == p) return false;
    found.g[k] = text.substr(p, end - p);
    if (!HasAt(text, end, "_")) return false;
    p = end + 1;
  }
  if (!HasAt(text, p, "z")) return false;
  *groups = found;
  return true;
}

bool TitleDateAt(std::string_view title, std::size_t at, TitleDate* date) {
  if (!HasAt(title, at, "- ")) return false;
  std::size_t p = at + 2;
  std::size_t end = RunEnd(title, p, IsUpper);
  if (end == p || !HasAt(title, end, " ")) return false;
  TitleDate found;
  found.month = title.substr(p, end - p);
  p = end + 1;
  end = RunEnd(title, p, IsDigit);
  if (end == p || !HasAt(title, end, ", ")) return false;
  found.day = title.substr(p, end - p);
  p = end + 2;
  // Exactly four digits, then the end of the title.
  if (title.size() - p != 4 || RunEnd(title, p, IsDigit) != title.size()) return false;
  found.year = title.substr(p);
  *date = found;
  return true;
}

}  // namespace

bool MatchCoordinateToken(std::string_view text, CoordinateGroups* groups) {
  for (std::size_t at = text.find("x_"); at != std::string_view::npos;
       at = text.find("x_", at + 1)) {
    if (CoordinateTokenAt(text, at, groups)) return true;
  }
  return false;
}

bool MatchTitleDate(std::string_view title, TitleDate* date) {
  for (std::size_t at = title.find("- "); at != std::string_view::npos;
       at = title.find("- ", at + 1)) {
    if (TitleDateAt(title, at, date)) return true;
  }
  return false;
}

std::string_view MonthNumberText(std::string_view month) {
  static constexpr std::string_view kMonths[12][2] = {
      {"JANUARY", "0"}, {"FEBRUARY", "1"}, {"MARCH", "2"},     {"APRIL", "3"},
      {"MAY", "4"},     {"JUNE", "5"},     {"JULY", "6"},      {"AUGUST", "7"},
      {"SEPTEMBER", "8"}, {"OCTOBER", "9"}, {"NOVEMBER", "10"}, {"DECEMBER", "11"},
  };
  for (const auto& m : kMonths) {
    if (m[0] == month) return m[1];
  }
  return month;
}

}  // namespace kerv
