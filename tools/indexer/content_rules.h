#ifndef KERV_INDEXER_CONTENT_RULES_H_
#define KERV_INDEXER_CONTENT_RULES_H_

// Which parts of an HTML page are its text. Site furniture (menus, sidebars,
// "previous topic / next topic") would otherwise be indexed on every page and
// win every query that names it, so a page's text can be narrowed:
//
//   - by the site owner: skip_elements selectors (element names, ".class",
//     "#id"), a data-kerv-ignore attribute on any element, and the comments
//     <!--kerv:ignore--> ... <!--/kerv:ignore--> around any part;
//   - by the page itself: when it marks its main content with <main>,
//     role="main" or exactly one <article>, the text outside is left out.
//
// Attribute lists are libxml2's: name/value pairs, ended by a null name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kerv {

struct TextBlock;

// The elements whose text is left out, by name, class and id.
struct SkipSelectors {
  std::vector<std::string> elements;  // lower-case tag names
  std::vector<std::string> classes;   // class names, as written (they are case-sensitive)
  std::vector<std::string> ids;
  bool empty() const { return elements.empty() && classes.empty() && ids.empty(); }
};

// Adds one skip_elements word: "nav" (an element name, compared in lower
// case), ".sidebar" (a class) or "#footer" (an id). False with `error` set
// for a word that is none of these (".", "div.x", "a[href]" ...).
bool AddSkipSelector(std::string_view word, SkipSelectors* selectors, std::string* error);

using HtmlAttributes = const unsigned char* const*;

// True when the element named `name` (lower case) is left out with its
// content: a selector names it, one of its classes or its id, or it carries
// data-kerv-ignore.
bool IsSkippedElement(const SkipSelectors& selectors, std::string_view name, HtmlAttributes attrs);

// What an element says about the main content of its page.
enum class ContentRegion : uint8_t { kNone, kMain, kArticle };
// <main> and any element with the role "main" are main content; an
// <article> is an article.
ContentRegion RegionOf(std::string_view name, HtmlAttributes attrs);

// Where a text block stands, the bits of TextBlock::regions.
inline constexpr uint8_t kInMain = 1;
inline constexpr uint8_t kInArticle = 2;

// What a comment's text says: +1 for "kerv:ignore" (the start of an ignored
// part), -1 for "/kerv:ignore" (its end), 0 for any other comment. Spaces
// around the marker are allowed.
int IgnoreMarkerOf(const char* comment);

// Keeps only the blocks of the main content when the page has one: the
// blocks inside main regions when `mains` is above 0, else those of the
// article when `articles` is exactly 1. When the main content holds no
// block at all (a page that fills it by script), every block is kept.
void KeepMainContent(int mains, int articles, std::vector<TextBlock>* blocks);

}  // namespace kerv

#endif  // KERV_INDEXER_CONTENT_RULES_H_
