#include "render/context_coordinates.h"

#include <cstring>

namespace kerv {
namespace {

void RemoveRange(char* from, char* to) {
  std::memmove(from, to, std::strlen(to) + 1);
}

}  // namespace

void RemoveCoordinateTokens(char* text) {
  char* firstStart = std::strstr(text, "x_");
  char* firstEnd = std::strstr(text, "_z");
  if (firstStart != nullptr && firstEnd != nullptr && firstEnd < firstStart) {
    RemoveRange(text, firstEnd + 2);
  }
  for (char* p = std::strstr(text, "x_"); p != nullptr; p = std::strstr(p, "x_")) {
    char* end = std::strstr(p + 2, "_z");
    if (end == nullptr) {
      *p = '\0';
      return;
    }
    char* after = end + 2;
    if (*after != '\0') ++after;  // the separating space
    RemoveRange(p, after);
  }
}

}  // namespace kerv
