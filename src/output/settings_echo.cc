/*
 * Turns the stored settings into XML elements by expanding the key list of
 * config/settings_keys.inc inside a function body, so the list's order is the output order. The
 * macros defined before the include decide which kinds of entry print and which expand to nothing.
 */
#include "output/settings_echo.h"

#include "output/writers.h"

namespace kerv {
namespace {

void EchoValue(SearchEngine& engine, const char* name, int32_t value) {
  Print(engine, "<kerv-setting name=\"%s\" value=\"%d\" />\n", name, value);
}

void EchoValue(SearchEngine& engine, const char* name, const char* value) {
  Print(engine, "<kerv-setting name=\"%s\" value=\"%s\" />\n", name, value);
}

// An accent list as one element: the items back to back.
void PrintAccentList(SearchEngine& engine, const char* name, char* const* items,
                     int32_t count) {
  Print(engine, "<kerv-setting name=\"%s\">", name);
  // One Print per item, so the 10,240-character limit applies to an item and not to the whole
  // list.
  for (int32_t i = 0; i < count; ++i) Print(engine, "%s", items[i]);
  Print(engine, "</kerv-setting>\n");
}

}  // namespace

void WriteSettingsEcho(SearchEngine& engine) {
  const Settings& s = engine.settings;
#define KERV_INT_KEY(name, def)
#define KERV_TEXT_KEY(name, width, def)
#define KERV_WORD_KEY(name, width, def)
// The key serves twice, as the printed name and as the Settings field; the field's type then picks
// the %d or the %s overload.
#define KERV_ECHO_KEY(name) EchoValue(engine, #name, s.name);
#define KERV_ECHO_CATEGORY_KEY(name)                                          \
  if (s.UseCats == 1) {                                                       \
    EchoValue(engine, #name, s.name);                                         \
    for (int32_t i = 0; i < s.numCatNames; ++i) {                             \
      Print(engine, "<kerv-category>%s</kerv-category>\n", s.catNames[i]);    \
    }                                                                         \
  }
#include "config/settings_keys.inc"
#undef KERV_INT_KEY
#undef KERV_TEXT_KEY
#undef KERV_WORD_KEY
#undef KERV_ECHO_KEY
#undef KERV_ECHO_CATEGORY_KEY
  // Both lists are printed with the one count numAccents, and neither goes out without the other.
  if (s.accentChars != nullptr && s.normalChars != nullptr) {
    PrintAccentList(engine, "AccentChars", s.accentChars, s.numAccents);
    PrintAccentList(engine, "NormalChars", s.normalChars, s.numAccents);
  }
}

}  // namespace kerv
