#include "render/publication_links.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "output/html_text.h"
#include "render/context.h"
#include "search/contains_text.h"

namespace kerv {
namespace {

// Copies `text` into `out`, cut to outSize - 1 bytes.
void CopyCut(std::string_view text, char* out, std::size_t outSize) {
  if (outSize == 0) return;
  std::size_t n = text.size() < outSize - 1 ? text.size() : outSize - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The page number of a page file name after its last '_': the decimal
// digits before ".pdf" (all characters after the '_' when there is no
// ".pdf"). No digits read as 0; a run of digits too long for the number
// stops growing it.
int64_t PageNumberAfter(std::string_view tail) {
  std::size_t pdf = tail.find(".pdf");
  if (pdf != std::string_view::npos) tail = tail.substr(0, pdf);
  int64_t n = 0;
  for (char c : tail) {
    if (c < '0' || c > '9') break;
    if (n > (INT64_MAX - 9) / 10) break;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Removes every occurrence of `piece`.
void EraseAll(std::string* text, std::string_view piece) {
  for (std::size_t at = text->find(piece); at != std::string::npos; at = text->find(piece, at)) {
    text->erase(at, piece.size());
  }
}

}  // namespace

void CorrectThumbnail(ResultTexts* block) {
  if (std::strstr(block->image, "thumbs/image.jpg") == nullptr) return;
  const char* page = std::strstr(block->url, "_Page");
  if (page == nullptr) return;
  std::string image = "./thumbs/";
  image.append(block->url, static_cast<std::size_t>(page - block->url));
  image += ".jpg";
  CopyCut(image, block->image, sizeof block->image);
}

std::string ViewerAddress(const SearchEngine& engine, const char* url, const char* description,
                          const std::string& search) {
  // Page index: the viewer counts pages from 0, the file names from 1.
  // Without a '_' the url names no page and the viewer opens the first.
  int64_t pageIndex = 0;
  if (const char* underscore = std::strrchr(url, '_'); underscore != nullptr) {
    pageIndex = PageNumberAfter(underscore + 1) - 1;
  }
  const char* equals = std::strrchr(description, '=');
  const char* code = equals != nullptr ? equals + 1 : description;

  std::string address(engine.settings.strUrlPath);
  address += "/Webproject.asp?bookcode=";
  address += code;
  address += "&amp;pageindex=";
  address += std::to_string(pageIndex);
  address += "&amp;SearchType=1&amp;search=";
  address += search;
  return address;
}

void BuildViewerLink(SearchEngine& engine, const SearchResult& result, ResultTexts* block) {
  if (engine.search.currentIsPhrase) CollectPhraseWords(engine, result);
  std::string search;
  for (const std::string& word : engine.search.matchedWords) {
    if (!search.empty()) search += ' ';
    search += word;
  }
  if (search.empty()) search = engine.nav.encodedQuery;
  EraseAll(&search, "%22");
  CopyCut(ViewerAddress(engine, block->url, block->description, search), block->url,
          sizeof block->url);
}

void ApplyPdfHighlight(const SearchEngine& engine, ResultTexts* block) {
  if (engine.settings.PdfHighlight != 1) return;
  if (ContainsText(engine, block->link, ".pdf", std::strlen(block->link)) < 0) return;
  std::string query(engine.query.searchQuery);
  std::erase(query, '"');
  // The query comes from the request: escaped, it cannot end the attribute
  // or the XML element the link is written in, and reads the same to the
  // viewer once the page has been parsed.
  std::string escaped(5 * query.size() + 1, '\0');
  escaped.resize(HtmlEscapeText(query.c_str(), escaped.data(), escaped.size()));
  std::string link(block->url);
  link += "#search=&quot;";
  link += escaped;
  link += "&quot;";
  CopyCut(link, block->link, sizeof block->link);
}

DocumentAddress SplitDocumentAddress(const char* link) {
  std::string base(link);
  if (std::size_t q = base.rfind('?'); q != std::string::npos) base.resize(q);
  base.resize(base.size() > 4 ? base.size() - 4 : 0);
  DocumentAddress address;
  if (std::size_t u = base.rfind('_'); u != std::string::npos) {
    address.page = base.substr(u + 1);
    base.resize(u);
  }
  if (std::size_t p = base.rfind("_Page"); p != std::string::npos) base.resize(p);
  address.base = std::move(base);
  return address;
}

void WholeDocumentLink(const char* link, char* out, std::size_t outSize) {
  CopyCut(SplitDocumentAddress(link).base + ".pdf", out, outSize);
}

}  // namespace kerv
