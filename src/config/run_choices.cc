/*
 * Seeds a run's revisable choices from the settings, which are only read.
 */
#include "config/run_choices.h"

#include <cstdio>

namespace kerv {

void StartRunChoices(const Settings& s, int32_t xml, RunChoices* choices) {
  choices->linkTargetAttr[0] = '\0';
  if (s.UseLinkTarget == 1) {
    std::snprintf(choices->linkTargetAttr, sizeof choices->linkTargetAttr, "target=\"%s\"",
                  s.LinkTarget);
  }
  choices->highlighting = s.Highlighting;
  // Only ever switches highlighting on; with XMLHighlight not 1, an XML response keeps the
  // Highlighting value.
  if (xml != 0 && s.XMLHighlight == 1) choices->highlighting = 1;
  choices->displayCatSummary = s.DisplayCatSummary;
  choices->spelling = s.Spelling;
}

}  // namespace kerv
