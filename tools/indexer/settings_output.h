#ifndef KERV_INDEXER_SETTINGS_OUTPUT_H_
#define KERV_INDEXER_SETTINGS_OUTPUT_H_

// The settings.kdat of a new index: the counts and sizes of the files just
// written, the display settings of the configuration (with defaults that
// suit the site), and the 46 language texts.

#include <cstdint>
#include <string>
#include <vector>

#include "index/settings_writer.h"
#include "index_builder.h"
#include "indexer_config.h"

namespace kerv {

// The version shown in search.cgi's version comment.
inline constexpr const char kIndexerVersion[] = "1.0";

struct IndexFacts {
  DictionaryLayout layout;
  IndexSummary summary;
  int32_t numSpellings = 0;
  int32_t numRecommended = 0;
  std::size_t longestListLine = 0;  // of the spelling and recommended files
  bool anyImage = false;
  bool anyPdfDocument = false;  // a PDF indexed whole, one block a page
};

// Fills `settings`. False with `error` set when a language file or a raw
// settings line cannot be used.
bool MakeSettings(const IndexerConfig& config, const IndexFacts& facts, SettingsInput* settings,
                  std::string* error);

// Reads STR_NAME = "text" lines (the settings file's own syntax) into the
// language texts. Lines of other keys are an error, so a typo is not lost.
bool ReadLanguageFile(const std::string& path, SettingsInput* settings, std::string* error);

}  // namespace kerv

#endif  // KERV_INDEXER_SETTINGS_OUTPUT_H_
