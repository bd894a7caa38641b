// HTML pages through libxml2's forgiving HTML parser, read with its SAX
// interface: the walker sees elements and text as the parser meets them, and
// no document tree is built.

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "page_content.h"
#include "parser_messages.h"
#include "text_escape.h"

namespace kerv {
namespace {

// Elements whose content is never page text.
constexpr const char* kNeverText[] = {"script", "style", "noscript", "template", "svg",
                                      "math", "object", "iframe", "select", "textarea",
                                      "button"};

// Elements that start a block of their own: a phrase never runs from one
// into the next.
constexpr const char* kBlockElements[] = {
    "address", "article", "aside", "blockquote", "body", "caption", "dd", "details",
    "dialog", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form",
    "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "hr", "li", "legend",
    "main", "nav", "ol", "p", "pre", "section", "summary", "table", "tbody", "td",
    "tfoot", "th", "thead", "tr", "ul", "br", "option", "label", "center"};

// What an element is to the walker, looked up once per element name.
enum class ElementRole { kInline, kBlock, kNoText, kHead, kTitle, kMeta, kImage, kLink };

// Element names are a few letters long; a short multiply-add hash is all the
// table needs, and is much cheaper than the library's general one.
struct ElementNameHash {
  std::size_t operator()(std::string_view name) const {
    std::size_t h = name.size();
    for (char c : name) h = h * 31 + static_cast<unsigned char>(c);
    return h;
  }
};

ElementRole RoleOf(std::string_view name) {
  // The parser gives element names in lower case.
  using RoleMap = std::unordered_map<std::string_view, ElementRole, ElementNameHash>;
  static const RoleMap kRoles = [] {
    RoleMap m;
    for (const char* n : kBlockElements) m.emplace(n, ElementRole::kBlock);
    for (const char* n : kNeverText) m.emplace(n, ElementRole::kNoText);
    m.emplace("head", ElementRole::kHead);
    m.emplace("title", ElementRole::kTitle);
    m.emplace("meta", ElementRole::kMeta);
    m.emplace("img", ElementRole::kImage);
    m.emplace("area", ElementRole::kImage);
    m.emplace("a", ElementRole::kLink);
    return m;
  }();
  auto it = kRoles.find(name);
  return it == kRoles.end() ? ElementRole::kInline : it->second;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

const char* Attribute(const xmlChar** attrs, const char* name) {
  if (attrs == nullptr) return nullptr;
  for (const xmlChar** a = attrs; a[0] != nullptr; a += 2) {
    if (std::strcmp(reinterpret_cast<const char*>(a[0]), name) == 0) {
      return a[1] != nullptr ? reinterpret_cast<const char*>(a[1]) : "";
    }
  }
  return nullptr;
}

bool HasNoIndex(const std::string& content) {
  const std::string lower = Lower(content);
  return lower.find("noindex") != std::string::npos || lower == "none";
}

bool IsHeading(std::string_view name) {
  return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

struct Walker {
  const ExtractOptions* options;
  PageContent* page;
  std::string current;
  BlockKind currentKind = BlockKind::kText;
  std::string title;
  bool inTitle = false;
  bool sawTitle = false;
  int headDepth = 0;    // inside <head>
  int skipDepth = 0;    // inside an element whose text is left out
  int ignoreDepth = 0;  // inside <!--kerv:ignore--> ... <!--/kerv:ignore-->
  // Open <a> elements, each with whether it is a link (has an href), and
  // how many of them are links.
  std::vector<bool> anchors;
  int linkDepth = 0;
  // Visible bytes of the current block, and of those inside links.
  std::size_t currentText = 0;
  std::size_t currentLinkText = 0;
  int depth = 0;  // elements open, for the ends of main regions
  // The open main regions: the depth of their element and what it is.
  std::vector<std::pair<int, ContentRegion>> regions;
  int openMains = 0, openArticles = 0;
  int mains = 0, articles = 0;  // seen on the page

  void EndBlock() {
    // The splitter reads any white space; only a block with text is kept.
    if (current.find_first_not_of(" \t\r\n\f\v") != std::string::npos) {
      const uint8_t where = static_cast<uint8_t>((openMains > 0 ? kInMain : 0) |
                                                 (openArticles > 0 ? kInArticle : 0));
      page->blocks.push_back({currentKind, current, where, currentText, currentLinkText});
    }
    current.clear();
    currentKind = BlockKind::kText;
    currentText = 0;
    currentLinkText = 0;
  }

  bool TakesText() const { return skipDepth == 0 && headDepth == 0 && ignoreDepth == 0; }

  void Meta(const xmlChar** attrs) {
    const char* name = Attribute(attrs, "name");
    if (name == nullptr || name[0] == '\0') return;
    const char* content = Attribute(attrs, "content");
    const std::string key = Lower(name);
    const std::string value = CollapseSpaces(content != nullptr ? content : "");
    if (key == "robots" && HasNoIndex(value)) page->noIndex = true;
    page->meta.emplace(key, value);
  }

  void OpenRegion(ContentRegion region) {
    EndBlock();
    regions.emplace_back(depth, region);
    if (region == ContentRegion::kMain) {
      ++openMains;
      ++mains;
    } else {
      ++openArticles;
      ++articles;
    }
  }

  void CloseRegion() {
    EndBlock();
    (regions.back().second == ContentRegion::kMain ? openMains : openArticles) -= 1;
    regions.pop_back();
  }

  void Start(std::string_view name, const xmlChar** attrs) {
    const ElementRole role = RoleOf(name);
    switch (role) {
      case ElementRole::kHead:
        ++headDepth;
        return;
      case ElementRole::kTitle:
        if (!sawTitle) inTitle = true;
        return;
      case ElementRole::kMeta:
        Meta(attrs);
        return;
      case ElementRole::kImage: {
        // An image has no content (and its end does not count as one):
        // only its alternative text, read by screen readers and so page
        // text.
        if (!TakesText() || IsSkippedElement(options->skip, name, attrs)) return;
        const char* alt = Attribute(attrs, "alt");
        if (alt != nullptr && alt[0] != '\0') {
          current += ' ';
          current += alt;
          current += ' ';
        }
        return;
      }
      default:
        break;
    }
    ++depth;
    if (skipDepth > 0 || role == ElementRole::kNoText ||
        IsSkippedElement(options->skip, name, attrs)) {
      ++skipDepth;
      return;
    }
    if (headDepth > 0) return;
    if (role == ElementRole::kLink) {
      const bool link = Attribute(attrs, "href") != nullptr;
      anchors.push_back(link);
      if (link) ++linkDepth;
      return;
    }
    const ContentRegion region =
        options->mainContentOnly ? RegionOf(name, attrs) : ContentRegion::kNone;
    if (region != ContentRegion::kNone) {
      OpenRegion(region);
    } else if (role == ElementRole::kBlock) {
      EndBlock();
    }
    if (IsHeading(name)) currentKind = BlockKind::kHeading;
    if (name == "dt") currentKind = BlockKind::kTerm;
  }

  void End(std::string_view name) {
    const ElementRole role = RoleOf(name);
    if (role == ElementRole::kHead) {
      if (headDepth > 0) --headDepth;
      return;
    }
    if (role == ElementRole::kTitle) {
      if (inTitle) {
        inTitle = false;
        sawTitle = true;
        page->title = CollapseSpaces(title);
      }
      return;
    }
    if (role == ElementRole::kMeta || role == ElementRole::kImage) return;
    const int closing = depth;
    if (depth > 0) --depth;
    if (skipDepth > 0) {
      --skipDepth;
      return;
    }
    if (role == ElementRole::kLink) {
      if (!anchors.empty()) {
        if (anchors.back()) --linkDepth;
        anchors.pop_back();
      }
      return;
    }
    if (!regions.empty() && regions.back().first == closing) {
      CloseRegion();
      return;
    }
    // Inline elements join their neighbours directly ("<b>s</b>un" is "sun").
    if (role == ElementRole::kBlock) EndBlock();
  }

  void Comment(const char* text) {
    const int marker = IgnoreMarkerOf(text);
    if (marker > 0) {
      ++ignoreDepth;
    } else if (marker < 0 && ignoreDepth > 0) {
      --ignoreDepth;
    }
  }

  void Text(const char* text, int len) {
    if (inTitle) {
      title.append(text, static_cast<std::size_t>(len));
    } else if (TakesText()) {
      current.append(text, static_cast<std::size_t>(len));
      std::size_t visible = 0;
      for (int i = 0; i < len; ++i) visible += static_cast<unsigned char>(text[i]) > ' ';
      currentText += visible;
      if (linkDepth > 0) currentLinkText += visible;
    }
  }

  // After the last element: the main content chosen, its text measured,
  // the title found.
  void Finish() {
    EndBlock();
    KeepMainContent(mains, articles, &page->blocks);
    for (const TextBlock& b : page->blocks) {
      page->textBytes += b.textBytes;
      page->linkTextBytes += b.linkTextBytes;
    }
    if (!page->title.empty()) return;
    for (const TextBlock& b : page->blocks) {
      if (b.kind == BlockKind::kHeading) {
        page->title = CollapseSpaces(b.text);
        return;
      }
    }
  }
};

Walker* Of(void* ctx) {
  auto* parser = static_cast<htmlParserCtxtPtr>(ctx);
  return static_cast<Walker*>(parser->_private);
}

void OnStart(void* ctx, const xmlChar* name, const xmlChar** attrs) {
  Of(ctx)->Start(reinterpret_cast<const char*>(name), attrs);
}

void OnEnd(void* ctx, const xmlChar* name) { Of(ctx)->End(reinterpret_cast<const char*>(name)); }

void OnText(void* ctx, const xmlChar* text, int len) {
  Of(ctx)->Text(reinterpret_cast<const char*>(text), len);
}

void OnComment(void* ctx, const xmlChar* text) {
  Of(ctx)->Comment(reinterpret_cast<const char*>(text));
}

// The character set a document declares in its first bytes, if any.
bool DeclaresCharset(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 2048));
  // `word` is in lower case; the page's bytes may be in any case.
  const auto contains = [head](std::string_view word) {
    for (std::size_t at = 0; at + word.size() <= head.size(); ++at) {
      std::size_t i = 0;
      while (i < word.size()) {
        char c = head[at + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) break;
        ++i;
      }
      if (i == word.size()) return true;
    }
    return false;
  };
  return contains("charset") || contains("encoding=");
}

}  // namespace

HtmlExtractor::HtmlExtractor() {
  parser_ = htmlNewParserCtxt();
  if (parser_ != nullptr) {
    // Our handlers replace the default ones, which would build a document
    // tree.
    htmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.startElement = OnStart;
    sax.endElement = OnEnd;
    sax.characters = OnText;
    sax.cdataBlock = OnText;
    sax.comment = OnComment;
    std::memcpy(parser_->sax, &sax, sizeof sax);
  }
}

HtmlExtractor::~HtmlExtractor() {
  if (parser_ != nullptr) htmlFreeParserCtxt(parser_);
}

bool HtmlExtractor::Extract(std::string_view bytes, const ExtractOptions& options,
                            PageContent* page, std::string* error) {
  *page = PageContent();
  if (parser_ == nullptr) {
    *error = "out of memory for the HTML parser";
    return false;
  }
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    *error = "the file is too large to parse";
    return false;
  }
  const char* encoding = nullptr;
  const bool bom = bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
                   static_cast<unsigned char>(bytes[1]) == 0xBB &&
                   static_cast<unsigned char>(bytes[2]) == 0xBF;
  if (bom) {
    encoding = "UTF-8";
  } else if (!DeclaresCharset(bytes)) {
    encoding = IsValidUtf8(bytes) ? "UTF-8" : "windows-1252";
  }
  Walker walker{};
  walker.options = &options;
  walker.page = page;
  parser_->_private = &walker;
  const int flags = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                    HTML_PARSE_NONET | HTML_PARSE_NOBLANKS;
  // With our handlers no document is built; the result is always null.
  ParserMessages messages;
  htmlDocPtr doc = htmlCtxtReadMemory(parser_, bytes.data(), static_cast<int>(bytes.size()),
                                      nullptr, encoding, flags);
  if (doc != nullptr) xmlFreeDoc(doc);
  page->parserMessages = messages.Summary();
  parser_->_private = nullptr;
  walker.Finish();
  if (page->title.empty() && page->blocks.empty() && page->meta.empty() &&
      bytes.find_first_not_of(" \t\r\n") != std::string_view::npos &&
      bytes.find('<') == std::string_view::npos) {
    // Nothing at all came out of text without a single tag: not a web page.
    *error = "no HTML found";
    return false;
  }
  return true;
}

bool ExtractHtml(std::string_view bytes, const ExtractOptions& options, PageContent* page,
                 std::string* error) {
  HtmlExtractor extractor;
  return extractor.Extract(bytes, options, page, error);
}

}  // namespace kerv
