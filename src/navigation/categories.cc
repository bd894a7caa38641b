/*
 * Interprets the category selection and looks up category names; only the first selected entry is
 * tested for -1, so 3 followed by -1 does not mean all.
 */
#include "navigation/categories.h"

namespace kerv {

bool AllCategoriesSelected(const SearchEngine& engine) {
  const RequestValues& r = engine.request;
  return r.cats == nullptr || r.numSelectedCats < 1 || r.cats[0] == -1;
}

const char* CategoryName(const SearchEngine& engine, int32_t c) {
  const Settings& s = engine.settings;
  if (c < 0 || c >= s.NumCats) return nullptr;
  if (s.catNames == nullptr || c >= s.numCatNames || s.catNames[c] == nullptr) {
    return "";
  }
  return s.catNames[c];
}

}  // namespace kerv
