#include "config/settings_reader.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kerv {
namespace {

enum class KeyForm { kInt, kText, kClearedText, kWord };

// One key of the table: where its value goes and how it is written.
struct KeySlot {
  const char* name;
  KeyForm form;
  int32_t* intField;
  char* textField;
  std::size_t width;
};

constexpr int kNumKeys = 0
#define KERV_INT_KEY(name, def) +1
#define KERV_TEXT_KEY(name, width, def) +1
#define KERV_WORD_KEY(name, width, def) +1
#define KERV_CLEARED_TEXT_KEY(name, width, def) +1
#include "config/settings_keys.inc"
#undef KERV_INT_KEY
#undef KERV_TEXT_KEY
#undef KERV_WORD_KEY
#undef KERV_CLEARED_TEXT_KEY
    ;

// Binds the key table to the fields of `s`, in recognition order.
void BindKeys(Settings& s, KeySlot (&slots)[kNumKeys]) {
  int n = 0;
#define KERV_INT_KEY(name, def) slots[n++] = {#name, KeyForm::kInt, &s.name, nullptr, 0};
#define KERV_TEXT_KEY(name, width, def) \
  slots[n++] = {#name, KeyForm::kText, nullptr, s.name, width};
#define KERV_WORD_KEY(name, width, def) \
  slots[n++] = {#name, KeyForm::kWord, nullptr, s.name, width};
#define KERV_CLEARED_TEXT_KEY(name, width, def) \
  slots[n++] = {#name, KeyForm::kClearedText, nullptr, s.name, width};
#include "config/settings_keys.inc"
#undef KERV_INT_KEY
#undef KERV_TEXT_KEY
#undef KERV_WORD_KEY
#undef KERV_CLEARED_TEXT_KEY
}

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const char* SkipSpace(const char* p) {
  while (IsSpace(*p)) ++p;
  return p;
}

// Copies at most size - 1 bytes of [begin, begin + n) and terminates.
void CopyCut(char* dst, std::size_t size, const char* begin, std::size_t n) {
  if (n > size - 1) n = size - 1;
  std::memcpy(dst, begin, n);
  dst[n] = '\0';
}

char* CopyOwned(const char* begin, std::size_t n, std::size_t max_len) {
  if (n > max_len) n = max_len;
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, begin, n);
  copy[n] = '\0';
  return copy;
}

// Removes the line end (any trailing CR and LF characters) in place.
std::size_t StripLineEnd(char* line) {
  std::size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
  return n;
}

// The part of a line after "<key> =": white space around "=" is optional.
// Returns null when no "=" follows the key.
const char* AfterEquals(const char* line, std::size_t key_len) {
  const char* p = SkipSpace(SkipSpace(line) + key_len);
  if (*p != '=') return nullptr;
  return SkipSpace(p + 1);
}

// An optional sign and decimal digits; a value outside 32 bits is clamped.
// Returns false when no digit follows.
bool ParseInt(const char* p, int32_t* out) {
  int sign = 1;
  if (*p == '+' || *p == '-') {
    if (*p == '-') sign = -1;
    ++p;
  }
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  int64_t value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    value = value * 10 + (*p - '0');
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  value *= sign;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  *out = static_cast<int32_t>(value);
  return true;
}

// A number line of a block: the decimal value, 0 when it has no digits.
int32_t NumberOf(const char* line) {
  int32_t value = 0;
  return ParseInt(SkipSpace(line), &value) ? value : 0;
}

// The text between the first double quote and the next one. A text without
// its closing quote runs to the end of the line (its line end removed).
// Returns false when there is no opening quote.
bool QuotedText(const char* p, const char** begin, std::size_t* n) {
  if (*p != '"') return false;
  ++p;
  const char* end = std::strchr(p, '"');
  if (end == nullptr) {
    end = p + std::strlen(p);
    while (end > p && (end[-1] == '\n' || end[-1] == '\r')) --end;
  }
  *begin = p;
  *n = static_cast<std::size_t>(end - p);
  return true;
}

class Reader {
 public:
  Reader(Settings& s, std::FILE* f) : s_(s), f_(f) { BindKeys(s, slots_); }

  int Run();

 private:
  // Reads the next piece of a line (at most 2,047 characters); false at the
  // end of the file.
  bool ReadPiece() { return std::fgets(line_, sizeof line_, f_) != nullptr; }

  // Reads a data line of a block: a line longer than the buffer keeps its
  // first piece and loses the rest, so the block's lines stay in step. The
  // line end is removed. Returns false at the end of the file.
  bool ReadDataLine();

  int HandleLine();
  int FinishLists();
  int HandleKey(const KeySlot& key);
  int HandleLanguageText(const char* word);
  int ReadCatNames();
  int ReadMetaFields();
  int ReadMetaField(MetaField& field, bool* ended);
  int ReadAccentLines();

  Settings& s_;
  std::FILE* f_;
  KeySlot slots_[kNumKeys];
  char line_[kSettingsLineSize];
};

bool Reader::ReadDataLine() {
  if (!ReadPiece()) return false;
  std::size_t n = std::strlen(line_);
  if (n > 0 && line_[n - 1] != '\n') {
    int c;
    while ((c = std::fgetc(f_)) != EOF && c != '\n') {
    }
  }
  StripLineEnd(line_);
  return true;
}

int Reader::Run() {
  while (ReadPiece()) {
    int code = HandleLine();
    if (code != kSettingsLoaded) return code;
  }
  if (s_.NumCats > kMaxCategories || s_.NumMetaFields > kMaxMetaFields) {
    return kSettingsInvalid;
  }
  if (int code = FinishLists(); code != kSettingsLoaded) return code;
  if (s_.texts[STR_BACK_LINK] == nullptr) {
    s_.texts[STR_BACK_LINK] = CopyOwned("Back", 4, 4);
    if (s_.texts[STR_BACK_LINK] == nullptr) return kSettingsNoMemory;
  }
  std::strcpy(s_.querySeparator,
              std::strchr(s_.LinkBackURL, '?') != nullptr ? "&amp;" : "?");
  return kSettingsLoaded;
}

int Reader::HandleLine() {
  char word[kSettingsLineSize];
  const char* p = SkipSpace(line_);
  std::size_t n = 0;
  while (p[n] != '\0' && !IsSpace(p[n])) ++n;
  // A key must be followed by white space: a word running to the end of the
  // piece (no line end) is still a word.
  CopyCut(word, sizeof word, p, n);
  if (n == 0) return kSettingsLoaded;
  for (const KeySlot& key : slots_) {
    if (std::strcmp(word, key.name) == 0) return HandleKey(key);
  }
  if (std::strncmp(word, "STR_", 4) == 0) return HandleLanguageText(word);
  if (std::strcmp(word, "catnames") == 0) return ReadCatNames();
  if (std::strcmp(word, "metafields") == 0) return ReadMetaFields();
  return kSettingsLoaded;  // not a key: ignored
}

int Reader::HandleKey(const KeySlot& key) {
  std::size_t key_len = std::strlen(key.name);
  if (key.form == KeyForm::kClearedText) key.textField[0] = '\0';
  const char* value = AfterEquals(line_, key_len);
  switch (key.form) {
    case KeyForm::kInt: {
      const bool parsed = value != nullptr && ParseInt(value, key.intField);
      if (key.intField == &s_.DictIDLen && s_.DictIDLen > 4) {
        return kSettingsInvalid;
      }
      // "MapAccents = 1" is followed by the accent line and the normal line.
      if (key.intField == &s_.MapAccents && parsed && s_.MapAccents == 1) {
        return ReadAccentLines();
      }
      return kSettingsLoaded;
    }
    case KeyForm::kText:
    case KeyForm::kClearedText: {
      const char* begin;
      std::size_t n;
      if (value != nullptr && QuotedText(value, &begin, &n) && n > 0) {
        CopyCut(key.textField, key.width, begin, n);
      }
      return kSettingsLoaded;
    }
    case KeyForm::kWord: {
      if (value == nullptr) return kSettingsLoaded;
      std::size_t n = 0;
      while (value[n] != '\0' && !IsSpace(value[n])) ++n;
      if (n > 0) CopyCut(key.textField, key.width, value, n);
      return kSettingsLoaded;
    }
  }
  return kSettingsLoaded;
}

int Reader::HandleLanguageText(const char* word) {
  int index = -1;
  for (int i = 0; i < kNumLanguageTexts; ++i) {
    if (std::strcmp(word, kLanguageTextNames[i]) == 0) index = i;
  }
  if (index < 0) return kSettingsLoaded;  // an unknown STR_ name
  const char* value = AfterEquals(line_, std::strlen(word));
  const char* begin;
  std::size_t n;
  if (value == nullptr || !QuotedText(value, &begin, &n)) return kSettingsLoaded;
  char* text = CopyOwned(begin, n, n);
  if (text == nullptr) return kSettingsNoMemory;
  std::free(s_.texts[index]);
  s_.texts[index] = text;
  return kSettingsLoaded;
}

void FreeNameList(char** names, int32_t count) {
  if (names == nullptr) return;
  for (int32_t i = 0; i < count; ++i) std::free(names[i]);
  std::free(names);
}

int Reader::ReadCatNames() {
  if (s_.NumCats <= 0) return kSettingsLoaded;
  if (s_.NumCats > kMaxCategories) return kSettingsInvalid;
  FreeNameList(s_.catNames, s_.numCatNames);
  s_.catNames = static_cast<char**>(
      std::calloc(static_cast<std::size_t>(s_.NumCats), sizeof(char*)));
  s_.numCatNames = 0;
  if (s_.catNames == nullptr) return kSettingsNoMemory;
  s_.numCatNames = s_.NumCats;
  int32_t i = 0;
  for (; i < s_.NumCats; ++i) {
    if (!ReadDataLine() || line_[0] == '\0') break;
    s_.catNames[i] = CopyOwned(line_, std::strlen(line_), kSettingsLineSize);
    if (s_.catNames[i] == nullptr) return kSettingsNoMemory;
  }
  // Names the file does not give are empty, never undefined.
  for (; i < s_.NumCats; ++i) {
    s_.catNames[i] = CopyOwned("", 0, 0);
    if (s_.catNames[i] == nullptr) return kSettingsNoMemory;
  }
  return kSettingsLoaded;
}

// Whatever the file did (a block missing, a count changed after its block),
// every reader can rely on NumCats names and NumMetaFields records.
int Reader::FinishLists() {
  if (s_.NumCats > s_.numCatNames) {
    void* names = std::realloc(s_.catNames,
                               static_cast<std::size_t>(s_.NumCats) * sizeof(char*));
    if (names == nullptr) return kSettingsNoMemory;
    s_.catNames = static_cast<char**>(names);
    for (; s_.numCatNames < s_.NumCats; ++s_.numCatNames) {
      s_.catNames[s_.numCatNames] = CopyOwned("", 0, 0);
      if (s_.catNames[s_.numCatNames] == nullptr) return kSettingsNoMemory;
    }
  }
  if (s_.NumMetaFields > s_.numMetaFieldRecords) {
    const std::size_t old_count = static_cast<std::size_t>(s_.numMetaFieldRecords);
    const std::size_t new_count = static_cast<std::size_t>(s_.NumMetaFields);
    void* fields = std::realloc(s_.metaFields, new_count * sizeof(MetaField));
    if (fields == nullptr) return kSettingsNoMemory;
    s_.metaFields = static_cast<MetaField*>(fields);
    std::memset(s_.metaFields + old_count, 0,
                (new_count - old_count) * sizeof(MetaField));
    s_.numMetaFieldRecords = s_.NumMetaFields;
  }
  return kSettingsLoaded;
}

void FreeMetaFields(MetaField* fields, int32_t count) {
  if (fields == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    FreeNameList(fields[i].options, fields[i].optionCount > 0 ? fields[i].optionCount : 0);
  }
  std::free(fields);
}

int Reader::ReadMetaFields() {
  if (s_.NumMetaFields <= 0) return kSettingsLoaded;
  if (s_.NumMetaFields > kMaxMetaFields) return kSettingsInvalid;
  FreeMetaFields(s_.metaFields, s_.numMetaFieldRecords);
  s_.metaFields = static_cast<MetaField*>(
      std::calloc(static_cast<std::size_t>(s_.NumMetaFields), sizeof(MetaField)));
  s_.numMetaFieldRecords = 0;
  if (s_.metaFields == nullptr) return kSettingsNoMemory;
  s_.numMetaFieldRecords = s_.NumMetaFields;
  for (int32_t i = 0; i < s_.NumMetaFields; ++i) {
    bool ended = false;
    int code = ReadMetaField(s_.metaFields[i], &ended);
    if (code != kSettingsLoaded || ended) return code;
  }
  return kSettingsLoaded;
}

// One group of the metafields block. Sets *ended when the block ends
// before this group (end of file or an empty first line).
int Reader::ReadMetaField(MetaField& field, bool* ended) {
  if (!ReadDataLine() || line_[0] == '\0') {
    *ended = true;
    return kSettingsLoaded;
  }
  field.type = NumberOf(line_);
  if (!ReadDataLine()) return kSettingsInvalid;
  CopyCut(field.name, sizeof field.name, line_, std::strlen(line_));
  if (!ReadDataLine()) return kSettingsInvalid;
  CopyCut(field.displayName, sizeof field.displayName, line_, std::strlen(line_));
  if (!ReadDataLine()) return kSettingsInvalid;
  CopyCut(field.formLabel, sizeof field.formLabel, line_, std::strlen(line_));
  if (!ReadDataLine()) return kSettingsInvalid;
  field.searchMethod = NumberOf(line_);
  if (!ReadDataLine()) return kSettingsInvalid;
  const int32_t count = NumberOf(line_);
  if (count <= 0 || (field.type != kMetaDropdown && field.type != kMetaMulti)) {
    field.optionCount = count;
    return kSettingsLoaded;
  }
  // The option list grows as lines arrive, so a damaged count cannot size
  // an allocation; the record claims only the options actually stored.
  int32_t capacity = 0;
  for (int32_t k = 0; k < count; ++k) {
    if (!ReadDataLine()) return kSettingsInvalid;
    if (k == capacity) {
      int32_t grown = capacity == 0 ? 8 : (capacity > count / 2 ? count : capacity * 2);
      void* options = std::realloc(field.options,
                                   static_cast<std::size_t>(grown) * sizeof(char*));
      if (options == nullptr) return kSettingsNoMemory;
      field.options = static_cast<char**>(options);
      capacity = grown;
    }
    field.options[k] = CopyOwned(line_, std::strlen(line_), kMaxOptionLen);
    if (field.options[k] == nullptr) return kSettingsNoMemory;
    field.optionCount = k + 1;
  }
  return kSettingsLoaded;
}

// Items between double quotes, separated by anything outside quotes; an item
// without its closing quote is not an item. Each item is cut to max_len.
// Stores at most `limit` items (all when limit < 0) into `items` (when not
// null) and returns the number found.
int32_t QuotedItems(const char* p, char** items, int32_t limit,
                    std::size_t max_len, bool* no_memory) {
  int32_t count = 0;
  for (;;) {
    if (limit >= 0 && count >= limit) break;
    const char* open = std::strchr(p, '"');
    if (open == nullptr) break;
    const char* close = std::strchr(open + 1, '"');
    if (close == nullptr) break;
    if (items != nullptr) {
      items[count] = CopyOwned(open + 1, static_cast<std::size_t>(close - open - 1),
                               max_len);
      if (items[count] == nullptr) {
        *no_memory = true;
        return count;
      }
    }
    ++count;
    p = close + 1;
  }
  return count;
}

// The rest of a line after "<key> =", or null when the line is not that key.
const char* AccentLineValue(const char* line, const char* key) {
  const char* p = SkipSpace(line);
  std::size_t n = std::strlen(key);
  if (std::strncmp(p, key, n) != 0) return nullptr;
  return AfterEquals(p, n);
}

int Reader::ReadAccentLines() {
  FreeNameList(s_.accentChars, s_.numAccents);
  FreeNameList(s_.normalChars, s_.numAccents);
  s_.accentChars = nullptr;
  s_.normalChars = nullptr;
  s_.numAccents = 0;
  if (!ReadDataLine()) return kSettingsLoaded;
  const char* accents = AccentLineValue(line_, "AccentChars");
  const int32_t count =
      accents == nullptr ? 0 : QuotedItems(accents, nullptr, -1, 0, nullptr);
  char** accent_items = nullptr;
  if (count > 0) {
    accent_items = static_cast<char**>(
        std::calloc(static_cast<std::size_t>(count), sizeof(char*)));
    if (accent_items == nullptr) return kSettingsNoMemory;
    bool no_memory = false;
    QuotedItems(accents, accent_items, count, kMaxAccentItemLen, &no_memory);
    s_.accentChars = accent_items;
    s_.numAccents = count;
    if (no_memory) return kSettingsNoMemory;
    s_.normalChars = static_cast<char**>(
        std::calloc(static_cast<std::size_t>(count), sizeof(char*)));
    if (s_.normalChars == nullptr) return kSettingsNoMemory;
  }
  // The line after the accent line is the normal line, even when the accent
  // line named no items.
  if (!ReadDataLine()) {
    line_[0] = '\0';
  }
  if (count == 0) return kSettingsLoaded;
  const char* normals = AccentLineValue(line_, "NormalChars");
  bool no_memory = false;
  int32_t found = normals == nullptr
                      ? 0
                      : QuotedItems(normals, s_.normalChars, count,
                                    kMaxNormalItemLen, &no_memory);
  if (no_memory) return kSettingsNoMemory;
  for (int32_t i = found; i < count; ++i) {
    s_.normalChars[i] = CopyOwned("", 0, 0);
    if (s_.normalChars[i] == nullptr) return kSettingsNoMemory;
  }
  return kSettingsLoaded;
}

}  // namespace

int ReadSettingsStream(Settings& settings, std::FILE* file) {
  Reader reader(settings, file);
  return reader.Run();
}

int ReadSettingsFile(Settings& settings, const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return kSettingsCannotOpen;
  int code = ReadSettingsStream(settings, file);
  int saved = errno;
  std::fclose(file);
  errno = saved;
  return code;
}

bool AllLanguageTextsPresent(const Settings& settings) {
  for (const char* text : settings.texts) {
    if (text == nullptr) return false;
  }
  return true;
}

void FreeSettings(Settings& s) {
  for (char*& text : s.texts) {
    std::free(text);
    text = nullptr;
  }
  FreeNameList(s.catNames, s.numCatNames);
  s.catNames = nullptr;
  s.numCatNames = 0;
  FreeMetaFields(s.metaFields, s.numMetaFieldRecords);
  s.metaFields = nullptr;
  s.numMetaFieldRecords = 0;
  FreeNameList(s.accentChars, s.numAccents);
  FreeNameList(s.normalChars, s.numAccents);
  s.accentChars = nullptr;
  s.normalChars = nullptr;
  s.numAccents = 0;
}

}  // namespace kerv
