#ifndef KERV_NAVIGATION_LANG_TEXT_H_
#define KERV_NAVIGATION_LANG_TEXT_H_

// Reading a language text of the settings; a text that is not loaded reads
// as "" (the settings load refuses files with missing texts, so this only
// matters for engines prepared by hand).

#include "engine.h"

namespace kerv {

inline const char* LangText(const SearchEngine& engine, LanguageText id) {
  const char* text = engine.settings.texts[id];
  return text != nullptr ? text : "";
}

}  // namespace kerv

#endif  // KERV_NAVIGATION_LANG_TEXT_H_
