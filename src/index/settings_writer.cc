/*
 * Turns a SettingsInput into the text of a settings file and can write it to a directory.
 * BuildSettingsFile clears the output, then runs the Writer's steps in a fixed order, accents
 * last; the first step that fails ends the run and leaves its message through Fail.
 * ApplyIndexSummary and ApplyListCounts set the counts that describe the index and the lists.
 * Building does not call them, so a caller that changes the lists must apply the counts first.
 */
#include "index/settings_writer.h"

#include <cstring>

#include "engine.h"

namespace kerv {
namespace {

// Order matters: Texts() writes entry i under kLanguageTextNames[i], so inserting or moving a text
// here needs the same change there.
const char* const kEnglishTexts[kNumLanguageTexts] = {
    "Search for:",
    "Search",
    "Results per page:",
    "Category:",
    "All",
    "Match:",
    "any search words",
    "all search words",
    "No search query entered.",
    "Search results for:",
    "in all categories",
    "in categories",
    "Search powered by",
    "No results",
    "result",
    "results",
    "Your search phrase contains common words.",
    "The following words are too short or too common and were skipped:",
    "A phrase beginning with a common word was skipped.",
    "No results found.",
    "found containing all search terms.",
    "found containing some search terms.",
    "found.",
    "pages of results.",
    "You can get more results by searching for",
    "any of the search words",
    "all categories",
    "Sort by relevance",
    "Sorted by date",
    "Sorted by relevance",
    "Sort by date",
    "Terms matched:",
    "Score:",
    "URL:",
    "Result pages:",
    "Previous",
    "Next",
    "Search took",
    "seconds",
    "Did you mean:",
    "or",
    "Recommended links",
    "Only the first 1000 results can be shown. Please refine your search.",
    "More than",
    "Results by category:",
    "Back",
};

// Always returns false, so a caller can record the message and fail in one statement. A null
// `error` drops the message.
bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

// Keys that an index written without them reads as 0: left out at 0, so
// that such a settings file stays as it was.
bool WrittenWhenSet(const char* key) {
  for (const char* k :
       {"PhraseAllOccurrences", "CompoundTerms", "CompoundWeights", "ContextWholeNumbers",
        "CjkBigrams", "AccentFolding", "PdfPageLinks"}) {
    if (std::strcmp(key, k) == 0) return true;
  }
  return false;
}

bool HasLineEnd(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Holds references only, so the settings and the output string must outlive it. Lines are appended
// as they are made; a failing step leaves the earlier ones in `out`.
struct Writer {
  const SettingsInput& in;
  std::string& out;
  std::string* error;

  bool Omitted(const char* key) const { return in.omitKeys.count(key) != 0; }

  void Line(const std::string& text) {
    out.append(text);
    out.append("\r\n");
  }

  void Int(const char* key, int32_t value) {
    if (!Omitted(key)) Line(std::string(key) + " = " + std::to_string(value));
  }

  // An empty value writes no line and still succeeds. No escape is written for quotes, so a value
  // holding one is refused.
  bool Quoted(const char* key, const std::string& value) {
    if (Omitted(key) || value.empty()) return true;
    if (value.find('"') != std::string::npos || HasLineEnd(value)) {
      return Fail(error, std::string(key) + ": a quote or line end cannot be written");
    }
    Line(std::string(key) + " = \"" + value + "\"");
    return true;
  }

  bool Word(const char* key, const std::string& value) {
    if (Omitted(key) || value.empty()) return true;
    if (value.find_first_of(" \t\r\n") != std::string::npos) {
      return Fail(error, std::string(key) + ": a word cannot hold white space");
    }
    Line(std::string(key) + " = " + value);
    return true;
  }

  // Data lines carry no key, so a line end inside a value would turn one entry into two. `what` is
  // used only in the error message.
  bool DataLine(const std::string& what, const std::string& value) {
    if (HasLineEnd(value)) return Fail(error, what + ": a line end cannot be written");
    Line(value);
    return true;
  }

  bool Keys() {
    bool ok = true;
// The include below expands each key entry into one of these statements, in the list's order.
// MapAccents is skipped because Accents() writes it together with its lists.
#define KERV_INT_KEY(name, def) \
  if (std::strcmp(#name, "MapAccents") != 0 && (in.name != 0 || !WrittenWhenSet(#name))) \
    Int(#name, in.name);
// `ok &&` stops further text and word keys after the first failure, which keeps the first error
// message. Integer lines are still appended.
#define KERV_TEXT_KEY(name, width, def) ok = ok && Quoted(#name, in.name);
#define KERV_WORD_KEY(name, width, def) ok = ok && Word(#name, in.name);
#include "config/settings_keys.inc"
#undef KERV_INT_KEY
#undef KERV_TEXT_KEY
#undef KERV_WORD_KEY
    return ok;
  }

  bool Texts() {
    for (int i = 0; i < kNumLanguageTexts; ++i) {
      const char* key = kLanguageTextNames[i];
      if (Omitted(key)) continue;
      const std::string& value = in.texts[i];
      // Unlike Quoted(), an empty text is written, as key = "", so a deliberately blank text stays
      // in the file.
      if (value.find('"') != std::string::npos || HasLineEnd(value)) {
        return Fail(error, std::string(key) + ": a quote or line end cannot be written");
      }
      Line(std::string(key) + " = \"" + value + "\"");
    }
    return true;
  }

  bool CatNames() {
    if (in.catNames.empty() || Omitted("catnames")) return true;
    Line("catnames");
    for (const std::string& name : in.catNames) {
      if (!DataLine("category name", name)) return false;
    }
    return true;
  }

  bool MetaFields() {
    if (in.metaFields.empty() || Omitted("metafields")) return true;
    Line("metafields");
    for (const MetaFieldInput& f : in.metaFields) {
      // Each field is a run of lines known by position: type, name, display name, form label,
      // search method, option count, then options. A drop-down with two options takes 6 + 2 = 8
      // lines.
      Line(std::to_string(f.type));
      if (!DataLine("meta field name", f.name) || !DataLine("meta display name", f.displayName) ||
          !DataLine("meta form label", f.formLabel)) {
        return false;
      }
      Line(std::to_string(f.searchMethod));
      Line(std::to_string(f.options.size()));
      if (f.type == kMetaDropdown || f.type == kMetaMulti) {
        for (const std::string& option : f.options) {
          if (!DataLine("meta option", option)) return false;
        }
      }
    }
    return true;
  }

  // Items a and b give "a","b" after the key, with no space at the comma. The line is added only
  // once all items pass, so a refused list appends nothing.
  bool QuotedList(const char* key, const std::vector<std::string>& items) {
    std::string line = std::string(key) + " =  ";
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].find('"') != std::string::npos || HasLineEnd(items[i])) {
        return Fail(error, std::string(key) + ": an item holds a quote or line end");
      }
      if (i > 0) line.append(",");
      line.append("\"" + items[i] + "\"");
    }
    Line(line);
    return true;
  }

  // Omitting MapAccents drops both character lists too; they are written only when its value is 1.
  bool Accents() {
    if (Omitted("MapAccents")) return true;
    Int("MapAccents", in.MapAccents);
    if (in.MapAccents != 1) return true;
    return QuotedList("AccentChars", in.accentChars) && QuotedList("NormalChars", in.normalChars);
  }

  bool Extra() {
    for (const std::string& line : in.extraLines) {
      if (!DataLine("extra line", line)) return false;
    }
    return true;
  }
};

}  // namespace

SettingsInput::SettingsInput() {
  for (int i = 0; i < kNumLanguageTexts; ++i) texts[i] = kEnglishTexts[i];
}

// An index out of range gives an empty string, so the result is never null.
const char* DefaultLanguageText(int index) {
  return index >= 0 && index < kNumLanguageTexts ? kEnglishTexts[index] : "";
}

void ApplyIndexSummary(const IndexSummary& summary, SettingsInput* settings) {
  settings->NumKeywords = summary.numKeywords;
  settings->NumPages = summary.numPages;
  settings->NumVariants = summary.numVariants;
  settings->PageInfoSize = summary.pageInfoSize;
  settings->OutputBasewordBufferSize = summary.basewordBufferSize;
  settings->OutputVariantBufferSize = summary.variantBufferSize;
}

void ApplyListCounts(SettingsInput* settings) {
  settings->NumCats = static_cast<int32_t>(settings->catNames.size());
  int32_t bytes = (settings->NumCats + 7) / 8;
  // NumCatBytes is only ever raised: 9 categories need (9 + 7) / 8 = 2 bytes, and a larger value
  // already set is kept. LoadPageInfo rejects settings with fewer category bits than NumCats.
  if (settings->NumCatBytes < bytes) settings->NumCatBytes = bytes;
  settings->NumMetaFields = static_cast<int32_t>(settings->metaFields.size());
}

bool BuildSettingsFile(const SettingsInput& settings, std::string* bytes, std::string* error) {
  bytes->clear();
  Writer w{settings, *bytes, error};
  return w.Keys() && w.Texts() && w.CatNames() && w.MetaFields() && w.Extra() && w.Accents();
}

bool WriteSettingsFile(const SettingsInput& settings, const std::string& dir, std::string* error) {
  std::string bytes;
  // The whole text is built in memory first, so a value that cannot be written fails before
  // WriteFileBytes is called.
  if (!BuildSettingsFile(settings, &bytes, error)) return false;
  return WriteFileBytes(dir, kSettingsFile, bytes, error);
}

}  // namespace kerv
