#ifndef KERV_INDEX_SETTINGS_WRITER_H_
#define KERV_INDEX_SETTINGS_WRITER_H_

// Writing settings.kdat: every key of the settings table (with the search's
// own defaults), the 46 language texts (English by default), the category
// names, the meta-field declarations and the accent lists. Lines end in
// CR LF; keys are written in the table's order, then the language texts, the
// `catnames` and `metafields` blocks, and last MapAccents with its two lines.
//
// Integer keys are always written. Text keys are written only when not empty
// (an empty quoted text changes nothing in the reader, except that it clears
// LinkBackURL; put such a line in `extraLines`). Keys named in `omitKeys`
// (also STR_ names) are left out, for files that lack a line.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "config/settings.h"
#include "index/index_writer.h"

namespace kerv {

struct MetaFieldInput {
  int32_t type = kMetaText;
  std::string name{};
  std::string displayName{};
  std::string formLabel{};
  int32_t searchMethod = 0;
  std::vector<std::string> options{};  // drop-down and multiple-choice fields
};

struct SettingsInput {
#define KERV_INT_KEY(name, def) int32_t name = def;
#define KERV_TEXT_KEY(name, width, def) std::string name = def;
#define KERV_WORD_KEY(name, width, def) std::string name = def;
#include "config/settings_keys.inc"
#undef KERV_INT_KEY
#undef KERV_TEXT_KEY
#undef KERV_WORD_KEY

  std::string texts[kNumLanguageTexts];  // English defaults (DefaultLanguageText)
  std::vector<std::string> catNames{};
  std::vector<MetaFieldInput> metaFields{};
  std::vector<std::string> accentChars{};  // written when MapAccents is 1
  std::vector<std::string> normalChars{};
  std::set<std::string> omitKeys{};
  std::vector<std::string> extraLines{};   // appended as they are, each with CR LF

  SettingsInput();
};

// The English default of language text `index` (0 .. 45).
const char* DefaultLanguageText(int index);

// Copies the counts and sizes the index files need into the settings:
// NumKeywords, NumPages, NumVariants, PageInfoSize and both store sizes.
void ApplyIndexSummary(const IndexSummary& summary, SettingsInput* settings);

// Sets NumCats, NumMetaFields and (unless already large enough) NumCatBytes
// from the lists.
void ApplyListCounts(SettingsInput* settings);

// The file's bytes. Fails when a text holds a double quote or a line end
// that the file cannot carry.
bool BuildSettingsFile(const SettingsInput& settings, std::string* bytes, std::string* error);

// BuildSettingsFile written to dir/settings.kdat.
bool WriteSettingsFile(const SettingsInput& settings, const std::string& dir, std::string* error);

}  // namespace kerv

#endif  // KERV_INDEX_SETTINGS_WRITER_H_
