#ifndef KERV_CONFIG_SETTINGS_H_
#define KERV_CONFIG_SETTINGS_H_

// The loaded contents of settings.kdat: one plain field per key (named as the
// file spells it), the 46 language texts, the category names, the custom
// meta-field declarations and the accent lists.

#include <cstdint>

#include "field_limits.h"

namespace kerv {

// Indexes of the language table, in file order.
enum LanguageText : int {
  STR_FORM_SEARCHFOR = 0,
  STR_FORM_SUBMIT_BUTTON,
  STR_FORM_RESULTS_PER_PAGE,
  STR_FORM_CATEGORY,
  STR_FORM_CATEGORY_ALL,
  STR_FORM_MATCH,
  STR_FORM_ANY_SEARCH_WORDS,
  STR_FORM_ALL_SEARCH_WORDS,
  STR_NO_QUERY,
  STR_RESULTS_FOR,
  STR_RESULTS_IN_ALL_CATEGORIES,
  STR_RESULTS_IN_CATEGORY,
  STR_POWEREDBY,
  STR_NO_RESULTS,
  STR_RESULT,
  STR_RESULTS,
  STR_PHRASE_CONTAINS_COMMON_WORDS,
  STR_SKIPPED_FOLLOWING_WORDS,
  STR_SKIPPED_PHRASE,
  STR_SUMMARY_NO_RESULTS_FOUND,
  STR_SUMMARY_FOUND_CONTAINING_ALL_TERMS,
  STR_SUMMARY_FOUND_CONTAINING_SOME_TERMS,
  STR_SUMMARY_FOUND,
  STR_PAGES_OF_RESULTS,
  STR_POSSIBLY_GET_MORE_RESULTS,
  STR_ANY_OF_TERMS,
  STR_ALL_CATS,
  STR_SORTBY_RELEVANCE,
  STR_SORTEDBY_DATE,
  STR_SORTEDBY_RELEVANCE,
  STR_SORTBY_DATE,
  STR_RESULT_TERMS_MATCHED,
  STR_RESULT_SCORE,
  STR_RESULT_URL,
  STR_RESULT_PAGES,
  STR_RESULT_PAGES_PREVIOUS,
  STR_RESULT_PAGES_NEXT,
  STR_SEARCH_TOOK,
  STR_SECONDS,
  STR_DIDYOUMEAN,
  STR_OR,
  STR_RECOMMENDED,
  STR_MAX_RESULTS,
  STR_MORETHAN,
  STR_CAT_SUMMARY,
  STR_BACK_LINK,
};
static_assert(STR_BACK_LINK + 1 == kNumLanguageTexts);

// The names of the language texts as the settings file spells them.
extern const char* const kLanguageTextNames[kNumLanguageTexts];

// Meta-field types.
enum MetaFieldType : int32_t {
  kMetaNumeric = 0,
  kMetaText = 1,
  kMetaDropdown = 2,
  kMetaMulti = 3,
  kMetaMoney = 4,
};

// One custom meta-field declaration of the `metafields` block.
struct MetaField {
  char name[kMetaNameSize];
  int32_t type;
  char displayName[kMetaDisplayNameSize];
  char formLabel[kMetaFormLabelSize];
  int32_t searchMethod;
  int32_t optionCount;
  char** options;  // optionCount owned texts, dropdown and multi fields only
};

struct Settings {
#define KERV_INT_KEY(name, def) int32_t name = def;
#define KERV_TEXT_KEY(name, width, def) char name[width] = def;
#define KERV_WORD_KEY(name, width, def) char name[width] = def;
#define KERV_CLEARED_TEXT_KEY(name, width, def) char name[width] = def;
#include "config/settings_keys.inc"
#undef KERV_INT_KEY
#undef KERV_TEXT_KEY
#undef KERV_WORD_KEY
#undef KERV_CLEARED_TEXT_KEY

  char* texts[kNumLanguageTexts] = {};  // owned; null until loaded
  // NumCats owned names; a name the file does not give is "". After a
  // load numCatNames equals NumCats (when NumCats is above 0).
  char** catNames = nullptr;
  int32_t numCatNames = 0;              // entries allocated in catNames
  // NumMetaFields records, zero-filled where the block ended early.
  MetaField* metaFields = nullptr;
  int32_t numMetaFieldRecords = 0;      // records allocated in metaFields
  char** accentChars = nullptr;         // accent lists, when MapAccents is 1
  char** normalChars = nullptr;         // same count; "" where not given
  int32_t numAccents = 0;
  char querySeparator[8] = "?";         // "&amp;" when LinkBackURL has a '?'
};

// Releases everything a load allocated (texts, names, records, accent
// lists); the key fields keep their values.
void FreeSettings(Settings& settings);

}  // namespace kerv

#endif  // KERV_CONFIG_SETTINGS_H_
