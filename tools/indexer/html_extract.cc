// HTML pages through libxml2's forgiving HTML parser.

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>

#include "page_content.h"
#include "text_escape.h"

namespace kerv {
namespace {

// Elements whose content is never page text.
constexpr const char* kNeverText[] = {"script", "style", "noscript", "template", "svg",
                                      "math", "object", "iframe", "select", "textarea",
                                      "button", "head"};

// Elements that start a block of their own: a phrase never runs from one
// into the next.
constexpr const char* kBlockElements[] = {
    "address", "article", "aside", "blockquote", "body", "caption", "dd", "details",
    "dialog", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form",
    "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "hr", "li", "legend",
    "main", "nav", "ol", "p", "pre", "section", "summary", "table", "tbody", "td",
    "tfoot", "th", "thead", "tr", "ul", "br", "option", "label", "center"};

bool NameIn(const char* name, const char* const* list, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (std::strcmp(name, list[i]) == 0) return true;
  }
  return false;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string Attribute(xmlNode* node, const char* name) {
  for (xmlAttr* a = node->properties; a != nullptr; a = a->next) {
    if (a->name != nullptr && Lower(reinterpret_cast<const char*>(a->name)) == name) {
      xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
      std::string out = value != nullptr ? reinterpret_cast<const char*>(value) : "";
      xmlFree(value);
      return out;
    }
  }
  return std::string();
}

bool HasNoIndex(const std::string& content) {
  const std::string lower = Lower(content);
  return lower.find("noindex") != std::string::npos || lower.find("none") != std::string::npos;
}

struct Walker {
  const ExtractOptions& options;
  PageContent* page;
  std::string current;
  BlockKind currentKind = BlockKind::kText;
  std::string firstHeading;
  bool sawTitle = false;

  void EndBlock() {
    std::string text = CollapseSpaces(current);
    if (!text.empty()) {
      if (currentKind == BlockKind::kHeading && firstHeading.empty()) firstHeading = text;
      page->blocks.push_back({currentKind, std::move(text)});
    }
    current.clear();
    currentKind = BlockKind::kText;
  }

  bool Skipped(const std::string& name) const {
    return std::find(options.skipElements.begin(), options.skipElements.end(), name) !=
           options.skipElements.end();
  }

  void Meta(xmlNode* node) {
    std::string name = Lower(Attribute(node, "name"));
    if (name.empty()) return;
    std::string content = Attribute(node, "content");
    if (name == "robots" && HasNoIndex(content)) page->noIndex = true;
    page->meta.emplace(name, CollapseSpaces(content));
  }

  void Title(xmlNode* node) {
    if (sawTitle) return;
    sawTitle = true;
    xmlChar* text = xmlNodeGetContent(node);
    if (text != nullptr) page->title = CollapseSpaces(reinterpret_cast<const char*>(text));
    xmlFree(text);
  }

  void Walk(xmlNode* node, bool inHead) {
    for (xmlNode* n = node; n != nullptr; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        if (!inHead && n->content != nullptr) current += reinterpret_cast<const char*>(n->content);
        continue;
      }
      if (n->type != XML_ELEMENT_NODE || n->name == nullptr) continue;
      const std::string name = Lower(reinterpret_cast<const char*>(n->name));
      if (name == "title") {
        Title(n);
        continue;
      }
      if (name == "meta") {
        Meta(n);
        continue;
      }
      if (name == "head") {
        Walk(n->children, true);
        continue;
      }
      if (inHead || NameIn(name.c_str(), kNeverText, std::size(kNeverText)) || Skipped(name)) {
        continue;
      }
      if (name == "img" || name == "area") {
        // Alternative texts are read by screen readers and so are page text.
        std::string alt = Attribute(n, "alt");
        if (!alt.empty()) current += " " + alt + " ";
        continue;
      }
      const bool block = NameIn(name.c_str(), kBlockElements, std::size(kBlockElements));
      const bool heading = name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
      if (block) EndBlock();
      if (heading) currentKind = BlockKind::kHeading;
      Walk(n->children, false);
      // Inline elements join their neighbours directly ("<b>s</b>un" is "sun").
      if (block) EndBlock();
    }
  }
};

// The character set a document declares in its first bytes, if any.
bool DeclaresCharset(std::string_view bytes) {
  const std::string head = Lower(bytes.substr(0, std::min<std::size_t>(bytes.size(), 2048)));
  return head.find("charset") != std::string::npos || head.find("encoding=") != std::string::npos;
}

}  // namespace

bool ExtractHtml(std::string_view bytes, const ExtractOptions& options, PageContent* page,
                 std::string* error) {
  *page = PageContent();
  const char* encoding = nullptr;
  const bool bom = bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
                   static_cast<unsigned char>(bytes[1]) == 0xBB &&
                   static_cast<unsigned char>(bytes[2]) == 0xBF;
  if (bom) {
    encoding = "UTF-8";
  } else if (!DeclaresCharset(bytes)) {
    encoding = IsValidUtf8(bytes) ? "UTF-8" : "windows-1252";
  }
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    *error = "the file is too large to parse";
    return false;
  }
  const int flags = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                    HTML_PARSE_NONET | HTML_PARSE_NOBLANKS | HTML_PARSE_COMPACT;
  htmlDocPtr doc = htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                  encoding, flags);
  if (doc == nullptr) {
    *error = "not an HTML document that can be parsed";
    return false;
  }
  xmlNode* root = xmlDocGetRootElement(doc);
  if (root == nullptr) {
    xmlFreeDoc(doc);
    *error = "the document is empty";
    return false;
  }
  Walker walker{options, page, {}, BlockKind::kText, {}, false};
  walker.Walk(root, false);
  walker.EndBlock();
  if (page->title.empty()) page->title = walker.firstHeading;
  xmlFreeDoc(doc);
  return true;
}

}  // namespace kerv
