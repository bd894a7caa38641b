/*
 * Rewrites a query text in place, one accent/normal pair at a time, so a later pair also sees what
 * earlier pairs produced. The running length is checked before each replacement, so none can push
 * the text past kMaxQueryLen.
 */
#include "text/accent_map.h"

#include <cstring>

namespace kerv {

bool MapAccents(const SearchEngine& engine, char* text) {
  const Settings& s = engine.settings;
  if (s.accentChars == nullptr) return true;
  std::size_t length = std::strlen(text);

  for (int32_t i = 0; i < s.numAccents; ++i) {
    const char* accent = s.accentChars[i];
    const char* normal = (s.normalChars != nullptr && s.normalChars[i] != nullptr)
                             ? s.normalChars[i]
                             : "";
    if (accent == nullptr || accent[0] == 0 || std::strcmp(accent, normal) == 0) continue;
    const std::size_t accentLength = std::strlen(accent);
    const std::size_t normalLength = std::strlen(normal);

    for (char* at = std::strstr(text, accent); at != nullptr; at = std::strstr(text, accent)) {
      const std::size_t newLength = length - accentLength + normalLength;
      if (newLength > kMaxQueryLen) return false;
      char* after = at + accentLength;
      // The tail moves first, with its terminator, because a longer replacement would otherwise
      // overwrite it.
      std::memmove(at + normalLength, after, std::strlen(after) + 1);
      std::memcpy(at, normal, normalLength);
      length = newLength;
    }
  }
  return true;
}

}  // namespace kerv
