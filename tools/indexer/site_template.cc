/*
 * Turns one of the site's own pages into the search results template. Relative addresses are made
 * absolute first, then plain text searches find the head, the main element and a search form
 * outside it, and the output is joined from slices of the page with new blocks between them.
 * Positions are found in a lower-cased copy and used in the page itself, so the copy must be made
 * after the last edit of the page. On failure the output template is left untouched.
 */
#include "site_template.h"

#include <filesystem>

namespace kerv {
namespace {

// The search form: the search box first, every other choice behind one
// disclosure. The sections of an empty form print nothing.
constexpr const char kFormBlock[] =
    "<div role=\"search\" class=\"kerv_search\">\n"
    "<!--KERV_SHOW_FORMSTART-->\n"
    "<div class=\"kerv_query_row\">\n"
    "<!--KERV_SHOW_SEARCHBOX-->\n"
    "<!--KERV_SHOW_SEARCHBUTTON-->\n"
    "</div>\n"
    "<details class=\"kerv_options\"><summary>Options</summary>\n"
    "<!--KERV_SHOW_RESULTSPERPAGE-->\n"
    "<!--KERV_SHOW_MATCHOPTIONS-->\n"
    "<!--KERV_SHOW_CATEGORIES-->\n"
    "<!--KERV_SHOW_CUSTOMMETAOPTIONS-->\n"
    "</details>\n"
    "<!--KERV_SHOW_FORMEND-->\n"
    "</div>\n";

// The results, in reading order: what was searched, how much was found,
// the suggestions, then the results and the page links.
constexpr const char kResultsBlock[] =
    "<!--KERV_SHOW_HEADING-->\n"
    "<!--KERV_SHOW_SUMMARY-->\n"
    "<!--KERV_SHOW_SUGGESTION-->\n"
    "<!--KERV_SHOW_PAGESCOUNT-->\n"
    "<!--KERV_SHOW_SORTING-->\n"
    "<!--KERV_SHOW_RECOMMENDED-->\n"
    "<!--KERV_SHOW_RESULTS-->\n"
    "<nav aria-label=\"Result pages\">\n"
    "<!--KERV_SHOW_PAGENUMBERS-->\n"
    "</nav>\n"
    "<!--KERV_SHOW_CATSUMMARY-->\n"
    "<!--KERV_SHOW_SEARCHTIME-->\n"
    "<!--KERV_SHOW_BACK-->\n";

// Changes ASCII letters only, byte for byte: the length stays the same and UTF-8 text is
// untouched, so a position found in the result is valid in the original.
std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The start of the next tag `<name` (followed by a space, '>' or '/').
std::size_t FindTag(const std::string& lower, const std::string& name, std::size_t from) {
  const std::string open = "<" + name;
  for (std::size_t at = lower.find(open, from); at != std::string::npos;
       at = lower.find(open, at + 1)) {
    // The character after the name decides, so that a search for "form" passes over "<format>".
    const std::size_t next = at + open.size();
    if (next < lower.size() && (IsSpace(lower[next]) || lower[next] == '>' || lower[next] == '/')) {
      return at;
    }
  }
  return std::string::npos;
}

// Whether `ref` is relative to the page's folder: not absolute, not a
// fragment or query of the page itself, no scheme ("https:", "mailto:").
bool IsFolderRelative(const std::string& ref) {
  if (ref.empty() || ref[0] == '/' || ref[0] == '#' || ref[0] == '?') return false;
  const std::size_t colon = ref.find(':');
  // A colon marks a scheme only when no '/', '?' or '#' comes before it: "mailto:x" is left alone,
  // while "notes/a:b.html" counts as relative.
  return colon == std::string::npos || ref.find_first_of("/?#") < colon;
}

std::string Resolve(const std::string& ref, const std::string& pagePath,
                    const std::string& baseUrl) {
  // The query and fragment are set aside, so that dots and slashes in them are not normalized as
  // path.
  const std::size_t cut = ref.find_first_of("?#");
  const std::string path = ref.substr(0, cut);
  const std::string rest = cut == std::string::npos ? std::string() : ref.substr(cut);
  const std::size_t slash = pagePath.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : pagePath.substr(0, slash + 1);
  // For the page "docs/about.html", "../img/a.png?v=2" becomes "docs/../img/a.png", then
  // "img/a.png", and gets the base in front and "?v=2" back at the end. A reference to the top
  // folder itself normalizes to ".", which is cleared to leave just the base.
  std::string normal = std::filesystem::path(folder + path).lexically_normal().generic_string();
  if (normal == ".") normal.clear();
  if (normal.rfind("..", 0) == 0) return ref;  // leaves the site: as it was
  std::string base = baseUrl;
  if (base.empty() || base.back() != '/') base += '/';
  return base + normal + rest;
}

// Rewrites every relative href, src and action value.
std::string AbsoluteAddresses(const std::string& page, const std::string& pagePath,
                              const std::string& baseUrl) {
  const std::string lower = Lower(page);
  std::string out;
  std::size_t copied = 0;
  // An attribute name counts only after white space, which keeps "data-src=" from matching as
  // "src="; starting at 1 makes the look back valid.
  for (std::size_t i = 1; i < lower.size(); ++i) {
    if (!IsSpace(lower[i - 1])) continue;
    std::size_t nameLen = 0;
    for (const char* name : {"href=", "src=", "action="}) {
      const std::size_t n = std::char_traits<char>::length(name);
      if (lower.compare(i, n, name) == 0) nameLen = n;
    }
    if (nameLen == 0) continue;
    std::size_t start = i + nameLen, end;
    if (start < page.size() && (page[start] == '"' || page[start] == '\'')) {
      end = page.find(page[start], start + 1);
      ++start;
    } else {
      end = page.find_first_of(" \t\n\r>", start);
    }
    // A value that never ends stops the rewriting; the rest of the page is still copied as it
    // stands.
    if (end == std::string::npos) break;
    const std::string ref = page.substr(start, end - start);
    if (IsFolderRelative(ref)) {
      out.append(page, copied, start - copied);
      out += Resolve(ref, pagePath, baseUrl);
      // Everything before this position is already in the output. Values left alone don't move it,
      // so they go out with the next slice or the final append.
      copied = end;
    }
    // Scanning goes on behind the value, so text inside it is never taken for an attribute.
    i = end;
  }
  out.append(page, copied, std::string::npos);
  return out;
}

// The site's part of the page title ("About - Orchard" gives " - Orchard").
std::string TitleSuffix(const std::string& title) {
  // The order of the separators counts before their place in the title: "A - B | C" gives " | C",
  // and "A - B - C" gives " - C".
  for (const char* sep : {" | ", " - ", " \xe2\x80\x93 ", " \xe2\x80\x94 ", " : "}) {
    const std::size_t at = title.rfind(sep);
    if (at != std::string::npos) return title.substr(at);
  }
  return std::string();
}

}  // namespace

// Depends on the exact opening tag and the newline after the closing tag in kFormBlock; change
// them together. A template without the block is left as it is.
void RemoveFormOptions(std::string* templ) {
  const std::size_t start = templ->find("<details class=\"kerv_options\">");
  if (start == std::string::npos) return;
  const std::string close = "</details>\n";
  const std::size_t end = templ->find(close, start);
  if (end != std::string::npos) templ->erase(start, end + close.size() - start);
}

bool MakeSiteTemplate(const SiteTemplateInput& in, std::string* templ, std::string* error) {
  std::string page = AbsoluteAddresses(in.page, in.pagePath, in.baseUrl);
  // The page's own place in the navigation is not the results page's.
  for (const char* current : {" aria-current=\"page\"", " aria-current='page'"}) {
    for (std::size_t at; (at = page.find(current)) != std::string::npos;) {
      page.erase(at, std::char_traits<char>::length(current));
    }
  }
  std::string lower = Lower(page);

  const std::size_t mainOpen = FindTag(lower, "main", 0);
  // A failed search passes npos down this chain, so the one test below covers a missing opening
  // tag, its '>' and the closing tag.
  const std::size_t mainOpenEnd =
      mainOpen == std::string::npos ? mainOpen : lower.find('>', mainOpen);
  const std::size_t mainClose =
      mainOpenEnd == std::string::npos ? mainOpenEnd : lower.find("</main", mainOpenEnd);
  if (mainClose == std::string::npos) {
    *error = in.pagePath +
             " has no <main> element; mark the page's own content with "
             "<main>...</main> so that the results can take its place";
    return false;
  }
  const std::size_t headClose = lower.find("</head");
  // The head must end before the main element, because the output is assembled in that order.
  if (headClose == std::string::npos || headClose > mainOpen) {
    *error = in.pagePath + " has no <head> element";
    return false;
  }

  // The site's search form, outside the content: the form's sections go there.
  std::size_t formStart = std::string::npos, formEnd = std::string::npos;
  for (std::size_t at = FindTag(lower, "form", 0); at != std::string::npos;
       at = FindTag(lower, "form", at + 1)) {
    const std::size_t close = lower.find("</form", at);
    if (close == std::string::npos) break;
    const std::size_t end = lower.find('>', close);
    const std::string form = lower.substr(at, close - at);
    const bool ours = form.find("name=\"kerv_query\"") != std::string::npos ||
                      form.find("name='kerv_query'") != std::string::npos ||
                      form.find("name=kerv_query") != std::string::npos;
    // A form within the main element doesn't count, since that content is dropped; the form block
    // then goes above the results instead.
    if (ours && end != std::string::npos && (end < mainOpen || at > mainClose)) {
      formStart = at;
      formEnd = end + 1;
      break;
    }
  }

  // Taken without its '>', so that an id can still be appended; the '>' is added when the parts
  // are joined.
  std::string mainTag = page.substr(mainOpen, mainOpenEnd - mainOpen);
  if (Lower(mainTag).find(" id=") == std::string::npos) mainTag += " id=\"results\"";
  std::string content = "\n";
  std::string form = kFormBlock;
  if (!in.options) RemoveFormOptions(&form);
  if (formStart == std::string::npos) content += form;
  content += kResultsBlock;

  // Cut just before the closing head tag, so whatever is appended lands last in the head.
  std::string head = page.substr(0, headClose);
  const std::string lowerHead = lower.substr(0, headClose);
  const std::size_t titleOpen = FindTag(lowerHead, "title", 0);
  const std::size_t titleStart =
      titleOpen == std::string::npos ? titleOpen : lowerHead.find('>', titleOpen);
  const std::size_t titleEnd =
      titleStart == std::string::npos ? titleStart : lowerHead.find("</title", titleStart);
  const std::string title = "Search: <!--KERV_SHOW_QUERY-->";
  if (titleEnd != std::string::npos) {
    const std::string suffix = TitleSuffix(head.substr(titleStart + 1, titleEnd - titleStart - 1));
    // This must be the first edit of the head, as the title positions come from its unedited
    // lower-cased copy. The later tests only ask whether a tag is present there.
    head.replace(titleStart + 1, titleEnd - titleStart - 1, title + suffix);
  } else {
    head += "<title>" + title + "</title>\n";
  }
  if (lowerHead.find("name=\"viewport\"") == std::string::npos) {
    head += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  }
  if (lowerHead.find("name=\"robots\"") == std::string::npos) {
    head += "<meta name=\"robots\" content=\"noindex\">\n";
  }
  // Placed after the page's own head content, so these rules win over equally specific ones there.
  if (!in.style.empty()) head += "<style>\n" + in.style + "</style>\n";

  std::string out = head;
  auto copy = [&](std::size_t from, std::size_t to) { out.append(page, from, to - from); };
  // The site's form is replaced where it stands, before or after the main element; its old markup,
  // from formStart to formEnd, is never copied.
  if (formStart != std::string::npos && formStart < mainOpen) {
    copy(headClose, formStart);
    out += form;
    copy(formEnd, mainOpen);
  } else {
    copy(headClose, mainOpen);
  }
  out += mainTag + ">" + content;
  if (formStart != std::string::npos && formStart > mainClose) {
    copy(mainClose, formStart);
    out += form;
    copy(formEnd, page.size());
  } else {
    // The slice starts at the closing main tag, which ends the element opened above; the page's
    // old main content is skipped.
    copy(mainClose, page.size());
  }
  *templ = std::move(out);
  return true;
}

}  // namespace kerv
