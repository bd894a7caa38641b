#ifndef KERV_INDEXER_PAGE_CONTENT_H_
#define KERV_INDEXER_PAGE_CONTENT_H_

// What the indexer takes from one document: its texts in reading order and
// the meta information, all in UTF-8, entities decoded, nothing escaped yet.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "content_rules.h"

namespace kerv {

enum class BlockKind {
  kText,     // paragraphs, list items, cells, other block elements
  kHeading,  // h1 to h6
  kTerm,     // dt: the term a definition list defines (a reference manual's
             // function, setting or option), weighed as a heading
};

struct TextBlock {
  BlockKind kind;
  std::string text;
  uint8_t regions = 0;  // kInMain, kInArticle (content_rules.h): where the block stands
  // Visible bytes (not white space) of the block, and of those the bytes
  // inside links.
  std::size_t textBytes = 0;
  std::size_t linkTextBytes = 0;
};

struct PageContent {
  std::string title;
  std::vector<TextBlock> blocks;           // body text in reading order
  std::map<std::string, std::string> meta;  // <meta name> in lower case -> content
  bool noIndex = false;                    // robots meta says noindex
  std::string parserMessages;              // what the HTML parser said, summed up ("": nothing)
  // Visible bytes (not white space) of the body text, and of those the
  // bytes inside links: a page that is mostly links is a listing (an index,
  // a table of contents) rather than the page a reader is looking for. Only
  // the text the page keeps counts (its main content, without the parts
  // left out).
  std::size_t textBytes = 0;
  std::size_t linkTextBytes = 0;
};

struct ExtractOptions {
  // Elements whose text is left out, besides script, style and the like.
  SkipSelectors skip;
  // A page that marks its main content has only that as its text.
  bool mainContentOnly = true;
};

// Parses an HTML document with libxml2's HTML parser, which reads the
// character set the page declares and converts it to UTF-8. A page that
// declares none is read as UTF-8 when it is valid UTF-8, else as
// Windows-1252, as browsers do. Returns false with `error` set when the
// bytes cannot be parsed as a document at all.
bool ExtractHtml(std::string_view bytes, const ExtractOptions& options, PageContent* page,
                 std::string* error);

// The same, with one parser kept for many pages (a run reads thousands).
class HtmlExtractor {
 public:
  HtmlExtractor();
  ~HtmlExtractor();
  HtmlExtractor(const HtmlExtractor&) = delete;
  HtmlExtractor& operator=(const HtmlExtractor&) = delete;

  bool Extract(std::string_view bytes, const ExtractOptions& options, PageContent* page,
               std::string* error);

 private:
  struct _xmlParserCtxt* parser_;
};

// A plain text document: UTF-8 (or Windows-1252 when it is not valid UTF-8);
// the first non-empty line is the title, blank lines separate paragraphs.
void ExtractPlainText(std::string_view bytes, PageContent* page);

}  // namespace kerv

#endif  // KERV_INDEXER_PAGE_CONTENT_H_
