/*
 * Turns the text of a page's meta information into the compact values a page record stores, and
 * lowers the boost of pages made mostly of link text. Dates, boosts and numbers are accepted only
 * when the whole trimmed text was understood, so a trailing word rejects them. ParsePageDate and
 * ParseBoost write their result only on success, whereas ParseMetaValue resets its output before
 * it reads.
 */
#include "page_fields.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace kerv {
namespace {

// Changes ASCII letters only, so the bytes of UTF-8 characters pass through intact and accented
// letters still compare by case.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// Exactly n digits must stand at this position; a sign or blank fails, and out is written only on
// success.
bool Digits(const std::string& s, std::size_t at, std::size_t n, int* out) {
  if (at + n > s.size()) return false;
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

}  // namespace

bool ParsePageDate(const std::string& raw, int32_t* seconds) {
  const std::string s = Trim(raw);
  int year, month, day, hour = 0, minute = 0, second = 0;
  // Digits checks the length before it reads, and the size test must come before s[4] and s[7] are
  // indexed.
  if (!Digits(s, 0, 4, &year) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2, &month) ||
      s[7] != '-' || !Digits(s, 8, 2, &day)) {
    return false;
  }
  std::size_t at = 10;
  long offset = 0;
  if (at < s.size() && (s[at] == 'T' || s[at] == 't' || s[at] == ' ')) {
    if (!Digits(s, at + 1, 2, &hour) || at + 3 >= s.size() || s[at + 3] != ':' ||
        !Digits(s, at + 4, 2, &minute)) {
      return false;
    }
    at += 6;
    if (at < s.size() && s[at] == ':') {
      if (!Digits(s, at + 1, 2, &second)) return false;
      // Fractions are skipped, not rounded: 10:30:05.9 counts as second 5.
      at += 3;
      while (at < s.size() && (s[at] == '.' || (s[at] >= '0' && s[at] <= '9'))) ++at;
    }
    if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
      ++at;
    } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
      int zh, zm = 0;
      if (!Digits(s, at + 1, 2, &zh)) return false;
      std::size_t next = at + 3;
      if (next < s.size() && s[next] == ':') ++next;
      if (next < s.size() && !Digits(s, next, 2, &zm)) return false;
      if (next < s.size()) next += 2;
      // The sign is read through at, so at may move only afterwards. For 10:30+01:00 the offset is
      // 3600, and subtracting it below gives 09:30 UTC.
      offset = (zh * 3600L + zm * 60L) * (s[at] == '+' ? 1 : -1);
      at = next;
    }
  }
  if (at != s.size()) return false;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return false;
  }
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  const long long t = static_cast<long long>(timegm(&tm)) - offset;
  // Compared in 64 bits before narrowing; the first second of 1970 gives 0 and is refused too.
  if (t <= 0 || t > INT32_MAX) return false;
  *seconds = static_cast<int32_t>(t);
  return true;
}

bool ParseBoost(const std::string& raw, uint8_t* tenths) {
  const std::string s = Trim(raw);
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  // A plain whole number counts tenths (25 = x2.5); a decimal is the factor.
  const bool factor = s.find('.') != std::string::npos;
  const double t = factor ? v * 10.0 : v;
  const long rounded = std::lround(t);
  if (rounded < 1 || rounded > 255) return false;
  *tenths = static_cast<uint8_t>(rounded);
  return true;
}

uint8_t ListingBoost(std::size_t textBytes, std::size_t linkTextBytes, uint8_t pageBoost,
                     int32_t listingBoost) {
  // Avoids a division by zero; a listing boost of 10 or more would not lower the page.
  if (textBytes == 0 || listingBoost >= 10) return pageBoost;
  const double share = static_cast<double>(linkTextBytes) / static_cast<double>(textBytes);
  if (share <= kListingShareFrom) return pageBoost;
  const double ramp =
      std::min(1.0, (share - kListingShareFrom) / (kListingShareFull - kListingShareFrom));
  // Slides from 1 down to listingBoost / 10 as the link share grows. With listingBoost 4 and a
  // share of 0.55 the ramp is 0.5 and the factor 0.7, so a page without its own boost gets 7.
  const double factor = 1.0 - (1.0 - listingBoost / 10.0) * ramp;
  const double base = pageBoost == 0 ? 10.0 : pageBoost;
  const long tenths = std::lround(base * factor);
  const long floor = std::min<long>(listingBoost, std::lround(base));
  // The result is at least 1, since 0 would mean no boost. A page boost of 3 with listingBoost 4
  // at full ramp rounds to 1 and is raised to 3.
  return static_cast<uint8_t>(std::clamp<long>(tenths, std::max<long>(floor, 1), 255));
}

MetaValueInput NoMetaValue(int32_t type) {
  MetaValueInput v;
  if (type == kMetaDropdown) v.option = 0xFF;  // no option has this number
  return v;
}

bool ParseMetaValue(const MetaFieldConfig& field, bool moneyDecimals, const std::string& raw,
                    MetaValueInput* value, std::string* error) {
  *value = NoMetaValue(field.type);
  const std::string text = Trim(raw);
  if (text.empty()) return true;
  auto optionNumber = [&](const std::string& name, uint8_t* number) {
    const std::string lower = Lower(Trim(name));
    for (std::size_t i = 0; i < field.options.size(); ++i) {
      if (Lower(field.options[i]) == lower) {
        *number = static_cast<uint8_t>(i);
        return true;
      }
    }
    *error = "'" + Trim(name) + "' is not one of the options of meta field " + field.name;
    return false;
  };
  switch (field.type) {
    case kMetaText: {
      // The stored length is one byte.
      std::size_t n = text.size() > 255 ? 255 : text.size();
      while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
      // The loop above steps back from a cut inside a UTF-8 character: if bytes 254 and 255 form
      // one, n drops from 255 to 254.
      value->text = text.substr(0, n);
      return true;
    }
    case kMetaDropdown:
      return optionNumber(text, &value->option);
    case kMetaMulti: {
      std::size_t start = 0;
      while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string piece = Trim(text.substr(start, comma - start));
        if (!piece.empty()) {
          uint8_t number;
          if (!optionNumber(piece, &number)) {
            // Options named before the unknown one are already stored; clearing them makes a
            // failed parse leave no value.
            value->options.clear();
            return false;
          }
          if (value->options.size() < 255) value->options.push_back(number);
        }
        start = comma + 1;
      }
      return true;
    }
    default: {
      errno = 0;
      char* end = nullptr;
      const double v = std::strtod(text.c_str(), &end);
      const bool money = field.type == kMetaMoney;
      const double scaled = money && moneyDecimals ? v * 100.0 : v;
      const bool whole = money && moneyDecimals ? true : std::floor(v) == v;
      // The order matters: llround runs only once the value is known to be finite. With
      // moneyDecimals a money field stores "12.34" as 1234; without it "12.5" is refused.
      if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0 || !whole ||
          std::llround(scaled) >= static_cast<long long>(kNoMetaNumber)) {
        *error = "'" + text + "' is not a " +
                 (money ? std::string("money amount") : std::string("whole number")) +
                 " for meta field " + field.name;
        return false;
      }
      value->number = static_cast<uint32_t>(std::llround(scaled));
      return true;
    }
  }
}

}  // namespace kerv
