/*
 * Finds a substring regardless of case by lower-casing copies of both sides and comparing bytes.
 * LowerCopy alone applies the case rule, so needle and haystack are folded alike. LowerNeedle must
 * fill the needle before ContainsLowered uses it.
 */
#include "search/contains_text.h"

#include <cstring>
#include <string_view>

#include "text/lower_case.h"

namespace kerv {

void LowerCopy(const SearchEngine& engine, const char* text, std::size_t length,
               std::string* out) {
  std::size_t n = strnlen(text, length);
  if (engine.settings.UseUTF8 == 1) {
    // Two mappings turn two bytes into three: half as much again, plus the
    // terminator, always holds the lower-cased text.
    std::size_t capacity = n + n / 2 + 2;
    // The zero fill leaves a terminator after the copied bytes: n = 6 gives capacity 11, so at
    // least five zeros follow.
    out->assign(capacity, '\0');
    std::memcpy(out->data(), text, n);
    std::size_t lowered = LowerUtf8(out->data(), capacity);
    out->resize(lowered);
    return;
  }
  out->assign(text, n);
  for (char& c : *out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
}

void LowerNeedle(const SearchEngine& engine, const char* needle, LoweredNeedle* out) {
  LowerCopy(engine, needle, std::strlen(needle), &out->text);
}

std::ptrdiff_t ContainsLowered(const SearchEngine& engine, const char* haystack,
                               std::size_t length, LoweredNeedle* needle) {
  LowerCopy(engine, haystack, length, &needle->scratch);
  // The ASCII rule keeps lengths, so the offset also fits the original haystack; UTF-8 mappings
  // that change a letter's byte count can shift it.
  std::size_t at = std::string_view(needle->scratch).find(needle->text);
  return at == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(at);
}

std::ptrdiff_t ContainsText(const SearchEngine& engine, const char* haystack,
                            const char* needle, std::size_t length) {
  LoweredNeedle lowered;
  LowerNeedle(engine, needle, &lowered);
  return ContainsLowered(engine, haystack, length, &lowered);
}

}  // namespace kerv
