#ifndef KERV_CONFIG_SETTINGS_READER_H_
#define KERV_CONFIG_SETTINGS_READER_H_

// Reading settings.kdat into the Settings record.

#include <cstdio>

#include "config/settings.h"

namespace kerv {

// Outcome of reading the settings file.
enum SettingsCode : int {
  kSettingsLoaded = 0,
  kSettingsInvalid = 1,
  kSettingsNoMemory = 4,
  kSettingsCannotOpen = 5,
};

// Reads settings lines from `file` (opened in binary mode) until its end.
// Returns kSettingsLoaded, kSettingsInvalid (DictIDLen above 4, a
// `metafields` group cut short, more categories or meta fields than the
// reader accepts) or kSettingsNoMemory; on a failure the fields read so far
// stay set and what was allocated stays owned by `settings` (FreeSettings
// releases it). STR_BACK_LINK gets its default "Back" when the file does not
// give it, and the query separator follows LinkBackURL. Never writes past a
// field: longer values are cut to the field's width.
int ReadSettingsStream(Settings& settings, std::FILE* file);

// Opens `path` and reads it; kSettingsCannotOpen (errno set) when the file
// cannot be opened.
int ReadSettingsFile(Settings& settings, const char* path);

// True when all 46 language texts are present.
bool AllLanguageTextsPresent(const Settings& settings);

}  // namespace kerv

#endif  // KERV_CONFIG_SETTINGS_READER_H_
