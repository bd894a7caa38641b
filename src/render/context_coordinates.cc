/*
 * Finds the coordinate tokens as byte ranges first and cuts them out afterwards, so callers that
 * only need the ranges follow the same rules.
 */
#include "render/context_coordinates.h"

#include <cstring>

namespace kerv {

std::vector<std::pair<std::size_t, std::size_t>> CoordinateTokenRanges(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::size_t from = 0;
  const std::size_t firstStart = text.find("x_");
  const std::size_t firstEnd = text.find("_z");
  if (firstStart != std::string_view::npos && firstEnd != std::string_view::npos &&
      firstEnd < firstStart) {
    // In "300_z word x_1_z end" the cut token gives [0, 5), which keeps the space after it; the
    // loop then gives [11, 17), space included.
    from = firstEnd + 2;
    ranges.emplace_back(0, from);
  }
  for (std::size_t p = text.find("x_", from); p != std::string_view::npos;
       p = text.find("x_", from)) {
    // Searching from p + 2 keeps "x_z" from closing itself with its own underscore.
    const std::size_t end = text.find("_z", p + 2);
    if (end == std::string_view::npos) {
      ranges.emplace_back(p, text.size());
      break;
    }
    from = end + 2;
    if (from < text.size()) ++from;  // the separating space
    ranges.emplace_back(p, from);
  }
  return ranges;
}

void RemoveCoordinateTokens(char* text) {
  const std::size_t length = std::strlen(text);
  std::size_t kept = 0;
  std::size_t from = 0;
  for (const auto& [start, end] : CoordinateTokenRanges(std::string_view(text, length))) {
    // Kept text only moves left, over bytes already passed; memmove allows the overlap.
    std::memmove(text + kept, text + from, start - from);
    kept += start - from;
    from = end;
  }
  std::memmove(text + kept, text + from, length - from);
  text[kept + length - from] = '\0';
}

}  // namespace kerv
