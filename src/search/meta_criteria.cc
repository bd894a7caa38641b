/*
 * Decides whether a page meets the meta-field criteria of a request. One cursor moves through the
 * page's stored values while the loop pairs each declared field with the request value of the same
 * index. NoCriterion lets a field through; otherwise the check for the field's type compares the
 * stored value with the requested one. The number readers parse request text and clamp oversized
 * digits instead of letting them wrap. The first failed field ends the walk.
 */
#include "search/meta_criteria.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "index/page_info.h"
#include "search/contains_text.h"

namespace kerv {
namespace {

// Search methods of a meta field.
constexpr int32_t kMethodLess = 1;
constexpr int32_t kMethodLessOrEqual = 2;
constexpr int32_t kMethodGreater = 3;
constexpr int32_t kMethodGreaterOrEqual = 4;
constexpr int32_t kMethodContains = 5;

// The byte a multiple-choice request stores for the any-value choice.
constexpr uint8_t kAnyOption = 0xFF;

// Takes one sign at most: for "--5" the result points at the second minus, so the callers find no
// digit and read 0.
const char* SkipNumberPrefix(const char* p, bool* negative) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  *negative = false;
  if (*p == '+' || *p == '-') {
    *negative = *p == '-';
    ++p;
  }
  return p;
}

// True when the request gives no criterion for the field.
bool NoCriterion(int32_t type, const char* v) {
  if (v == nullptr || v[0] == '\0') return true;
  if (type == kMetaDropdown) return ReadSignedNumber(v) == -1;
  if (type == kMetaMulti) {
    // The first byte is the count of option bytes that follow. It cannot be 0 here, because such a
    // value was already taken as empty above.
    uint8_t n = static_cast<uint8_t>(v[0]);
    for (uint32_t k = 1; k <= n; ++k) {
      if (static_cast<uint8_t>(v[k]) == kAnyOption) return true;
    }
  }
  return false;
}

bool EqualIgnoringAsciiCase(const uint8_t* a, const char* b, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    unsigned char x = a[k], y = static_cast<unsigned char>(b[k]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool TextPasses(const SearchEngine& engine, const MetaField& field, const StoredMetaValue& stored,
                const char* v) {
  std::size_t length = stored.length;
  if (length == 0) return false;
  const char* text = reinterpret_cast<const char*>(stored.bytes);
  std::size_t vLength = std::strlen(v);
  if (field.searchMethod == kMethodContains) {
    return vLength <= length && ContainsText(engine, text, v, length) >= 0;
  }
  if (vLength != length) return false;
  // Without UTF-8 only A to Z are folded, so bytes from 0x80 up must be identical.
  if (engine.settings.UseUTF8 != 1) return EqualIgnoringAsciiCase(stored.bytes, v, length);
  std::string a, b;
  LowerCopy(engine, text, length, &a);
  LowerCopy(engine, v, vLength, &b);
  // A NUL inside the stored bytes ends the stored text early: then it cannot
  // equal a request text of the full length.
  return strnlen(text, length) == length && a == b;
}

// One option in common is enough: requested 2 and 5 against stored 5 and 7 passes.
bool MultiPasses(const StoredMetaValue& stored, const char* v) {
  if (stored.length == 0) return false;
  uint8_t n = static_cast<uint8_t>(v[0]);
  for (uint32_t k = 1; k <= n; ++k) {
    // Requested indexes are signed bytes: 128 and above never match.
    int requested = static_cast<signed char>(v[k]);
    for (std::size_t j = 0; j < stored.length; ++j) {
      if (requested == static_cast<int>(stored.bytes[j])) return true;
    }
  }
  return false;
}

bool NumberPasses(const SearchEngine& engine, const MetaField& field, uint32_t s, const char* v) {
  // Tested before the comparisons, which would otherwise treat the no-number marker as an ordinary
  // value.
  if (s == kNoMetaNumber) return false;
  const Settings& set = engine.settings;
  uint32_t r = (field.type == kMetaMoney && set.UseMetaFields == 1 && set.MetaMoneyShowDec == 1)
                   ? ReadMoneyCents(v)
                   : ReadUnsignedNumber(v);
  // The page's number stands on the left: a "less" request of 100 passes a page holding 99.
  // Unlisted methods mean equality.
  switch (field.searchMethod) {
    case kMethodLess: return s < r;
    case kMethodLessOrEqual: return s <= r;
    case kMethodGreater: return s > r;
    case kMethodGreaterOrEqual: return s >= r;
    default: return s == r;
  }
}

}  // namespace

int64_t ReadSignedNumber(const char* text) {
  bool negative = false;
  const char* p = SkipNumberPrefix(text, &negative);
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // The limit is tested before the multiplication, so v stays below about 1.1e13 and cannot
    // overflow, while the remaining digits are still consumed.
    if (v < (int64_t{1} << 40)) v = v * 10 + (*p - '0');  // saturates far beyond 32 bits
  }
  return negative ? -v : v;
}

uint32_t ReadUnsignedNumber(const char* text) {
  bool negative = false;
  const char* p = SkipNumberPrefix(text, &negative);
  uint64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    if (v > UINT32_MAX) {
      v = UINT32_MAX;
      while (p[1] >= '0' && p[1] <= '9') ++p;
      // Dropping the sign keeps the clamped value: negating 0xFFFFFFFF would give 1.
      negative = false;
      break;
    }
  }
  uint32_t u = static_cast<uint32_t>(v);
  return negative ? 0u - u : u;
}

uint32_t ReadMoneyCents(const char* text) {
  bool negative = false;
  const char* p = SkipNumberPrefix(text, &negative);
  // Only plain decimal fractions: no hexadecimal, exponent, inf or nan forms.
  std::string digits;
  // A second point ends the number, so "1.2.3" reads as 1.2.
  for (; (*p >= '0' && *p <= '9') || *p == '.'; ++p) {
    if (*p == '.' && digits.find('.') != std::string::npos) break;
    digits.push_back(*p);
  }
  if (negative || digits.empty() || digits == ".") return 0;
  double x = std::strtod(digits.c_str(), nullptr);
  // The added half cent makes up for binary fractions: 0.29 x 100 falls just under 29 and would
  // truncate to 28, while 0.295 x 100 truncates to 29.
  double cents = std::trunc(static_cast<double>(static_cast<float>(x + 0.005)) * 100.0);
  if (!(cents >= 0.0)) return 0;
  // Both bounds are tested before the cast, since converting a double outside the 32-bit range is
  // undefined.
  if (cents >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(cents);
}

bool MetaCriteriaMatch(const SearchEngine& engine, uint32_t page, uint32_t* fieldsPassed) {
  const Settings& s = engine.settings;
  const RequestValues& r = engine.request;
  uint32_t passed = 0;
  bool ok = true;
  int32_t fields = s.NumMetaFields;
  // The smaller of the declared count and the records held bounds the loop, so metaFields is not
  // read past its end.
  if (fields > s.numMetaFieldRecords) fields = s.numMetaFieldRecords;
  if (s.metaFields == nullptr) fields = 0;
  ByteCursor cursor = PageMetaValues(engine, static_cast<int32_t>(page));
  for (int32_t f = 0; f < fields; ++f) {
    const MetaField& field = s.metaFields[f];
    const char* v = (r.metaValues != nullptr && f < r.numMetaValues) ? r.metaValues[f] : nullptr;
    StoredMetaValue stored;
    // Decoded even when the field has no criterion, because the cursor must move past this value
    // to reach the next field's.
    bool decoded = cursor.p != nullptr && DecodeStoredMetaValue(&cursor, field.type, &stored);
    if (!NoCriterion(field.type, v)) {
      bool pass = false;
      if (decoded) {
        switch (field.type) {
          case kMetaText: pass = TextPasses(engine, field, stored, v); break;
          case kMetaDropdown: pass = stored.option == ReadUnsignedNumber(v); break;
          case kMetaMulti: pass = MultiPasses(stored, v); break;
          default: pass = NumberPasses(engine, field, stored.number, v); break;
        }
      }
      // A failing field is not counted: if the third field fails, fieldsPassed receives 2.
      if (!pass) {
        ok = false;
        break;
      }
    }
    ++passed;
  }
  if (fieldsPassed != nullptr) *fieldsPassed = passed;
  return ok;
}

}  // namespace kerv
