/*
 * Decides which elements, comments and text blocks of an HTML page count as its text.
 * AddSkipSelector sorts the configured words into three lists, which IsSkippedElement later checks
 * against each element it is given. RegionOf and IgnoreMarkerOf classify single elements and
 * comments and keep no state, so counting regions and nesting is left to the caller.
 * KeepMainContent runs last, on the finished blocks.
 */
#include "content_rules.h"

#include <algorithm>
#include <cstring>

#include "page_content.h"

namespace kerv {
namespace {

// Null means the attribute is missing, "" that it has no value; a bare data-kerv-ignore therefore
// still counts.
const char* Attribute(HtmlAttributes attrs, const char* name) {
  if (attrs == nullptr) return nullptr;
  for (HtmlAttributes a = attrs; a[0] != nullptr; a += 2) {
    if (std::strcmp(reinterpret_cast<const char*>(a[0]), name) == 0) {
      return a[1] != nullptr ? reinterpret_cast<const char*>(a[1]) : "";
    }
  }
  return nullptr;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Calls `visit` with each white-space separated word of `list` until it
// returns true; returns whether one did.
template <typename Visit>
bool AnyWord(const char* list, Visit visit) {
  const char* p = list;
  while (*p != '\0') {
    while (IsSpace(*p)) ++p;
    const char* start = p;
    while (*p != '\0' && !IsSpace(*p)) ++p;
    if (p > start && visit(std::string_view(start, static_cast<std::size_t>(p - start)))) {
      return true;
    }
  }
  return false;
}

bool Listed(const std::vector<std::string>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

bool EqualsLower(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

bool AddSkipSelector(std::string_view word, SkipSelectors* selectors, std::string* error) {
  const bool byClass = !word.empty() && word[0] == '.';
  const bool byId = !word.empty() && word[0] == '#';
  const std::string_view name = byClass || byId ? word.substr(1) : word;
  // Only simple selectors: a name with none of the characters that would
  // make it a compound one.
  if (name.empty() || name.find_first_of(".#[]:>+~*,()=\"'") != std::string_view::npos) {
    *error = "skip_elements takes element names, .class and #id selectors, not '" +
             std::string(word) + "'";
    return false;
  }
  if (byClass) {
    selectors->classes.emplace_back(name);
  } else if (byId) {
    selectors->ids.emplace_back(name);
  } else {
    // Listed compares exactly, so element names are lowered here to match the lower-case names
    // IsSkippedElement is given. Classes and ids keep their case.
    std::string lower(name);
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    selectors->elements.push_back(std::move(lower));
  }
  return true;
}

bool IsSkippedElement(const SkipSelectors& selectors, std::string_view name, HtmlAttributes attrs) {
  if (attrs == nullptr) return Listed(selectors.elements, name);
  if (Attribute(attrs, "data-kerv-ignore") != nullptr) return true;
  if (Listed(selectors.elements, name)) return true;
  if (!selectors.ids.empty()) {
    const char* id = Attribute(attrs, "id");
    if (id != nullptr && Listed(selectors.ids, id)) return true;
  }
  if (!selectors.classes.empty()) {
    const char* classes = Attribute(attrs, "class");
    if (classes != nullptr &&
        AnyWord(classes, [&](std::string_view c) { return Listed(selectors.classes, c); })) {
      return true;
    }
  }
  return false;
}

// The role is tested before the article name, so <article role="main"> is main content. A role may
// list several words, and "region MAIN" matches too.
ContentRegion RegionOf(std::string_view name, HtmlAttributes attrs) {
  if (name == "main") return ContentRegion::kMain;
  const char* role = Attribute(attrs, "role");
  if (role != nullptr && AnyWord(role, [](std::string_view r) { return EqualsLower(r, "main"); })) {
    return ContentRegion::kMain;
  }
  return name == "article" ? ContentRegion::kArticle : ContentRegion::kNone;
}

// The trimmed text must match exactly: "kerv:ignore menu" gives 0.
int IgnoreMarkerOf(const char* comment) {
  std::string_view text(comment);
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  if (text == "kerv:ignore") return 1;
  if (text == "/kerv:ignore") return -1;
  return 0;
}

// Any main region rules the articles out: if no block lies in it, all blocks stay, even when there
// is a single article.
void KeepMainContent(int mains, int articles, std::vector<TextBlock>* blocks) {
  uint8_t region = 0;
  if (mains > 0) {
    region = kInMain;
  } else if (articles == 1) {
    region = kInArticle;
  } else {
    return;
  }
  const auto outside = [region](const TextBlock& b) { return (b.regions & region) == 0; };
  // Also true for an empty list, which is left as it is.
  if (std::all_of(blocks->begin(), blocks->end(), outside)) return;
  blocks->erase(std::remove_if(blocks->begin(), blocks->end(), outside), blocks->end());
}

}  // namespace kerv
