#ifndef KERV_CONFIG_RUN_CHOICES_H_
#define KERV_CONFIG_RUN_CHOICES_H_

// What one run decides from its settings and request, and may revise as it
// goes. The settings themselves stay as the file gave them: a later step
// reads a choice here, never a setting an earlier step changed.

#include <cstdint>

#include "config/settings.h"
#include "field_limits.h"

namespace kerv {

struct RunChoices {
  // target="LinkTarget" when UseLinkTarget is 1, else "": the text after the
  // address of every result and recommended link.
  char linkTargetAttr[kLinkTargetAttrSize] = {};
  // Highlighting, or 1 for an XML response when XMLHighlight is 1.
  int32_t highlighting = 0;
  // DisplayCatSummary, set to 0 when the summary would tell nothing: one
  // category selected, or one category holding every match.
  int32_t displayCatSummary = 0;
  // Spelling, set to 0 by the spelling step when no term is weak enough to
  // need a suggestion.
  int32_t spelling = 0;
};

// The choices at the start of a run: taken from `settings`, for an XML
// response when `xml` is not 0.
void StartRunChoices(const Settings& settings, int32_t xml, RunChoices* choices);

}  // namespace kerv

#endif  // KERV_CONFIG_RUN_CHOICES_H_
