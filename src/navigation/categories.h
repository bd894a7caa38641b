#ifndef KERV_NAVIGATION_CATEGORIES_H_
#define KERV_NAVIGATION_CATEGORIES_H_

// The category selection of the request and the category names, as the
// headings, links and result blocks read them.

#include <cstdint>

#include "engine.h"

namespace kerv {

// Categories are in use: UseCats is not 0 (as the request reader and the
// category filter read it, so the heading and the links always name the
// categories the results were filtered by).
inline bool CategoriesOn(const SearchEngine& engine) {
  return engine.settings.UseCats != 0;
}

// The response is the XML document: any XML switch other than 0.
inline bool XmlMode(const SearchEngine& engine) {
  return engine.request.xml != 0;
}

// True when the request searches all categories: its first selected
// category is -1, or it has no selection at all.
bool AllCategoriesSelected(const SearchEngine& engine);

// The name of category `c`, or nullptr when `c` is not a category number
// (below 0 or not below NumCats). A name the settings file left out reads
// as "".
const char* CategoryName(const SearchEngine& engine, int32_t c);

}  // namespace kerv

#endif  // KERV_NAVIGATION_CATEGORIES_H_
