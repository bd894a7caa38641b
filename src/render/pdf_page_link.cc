#include "render/pdf_page_link.h"

#include <cstring>
#include <string>

#include "index/page_text_format.h"
#include "search/contains_text.h"

namespace kerv {
namespace {

// Tokens looked at on either side of the position: a document's text is
// never longer (the indexer's cap on a page's tokens); a damaged file
// cannot make the walk longer.
constexpr uint64_t kMaxTokensWalked = uint64_t{1} << 22;

uint32_t WordIdAt(const uint8_t* data, uint64_t offset, int width) {
  uint32_t id = 0;
  uint32_t variant = 0;
  DecodeTextToken(data + offset, width, &id, &variant);
  return id;
}

}  // namespace

int64_t PdfPageAt(const SearchEngine& engine, uint64_t position) {
  const int width = engine.settings.DictIDLen;
  const FileMap& text = engine.index.pageText;
  if (!IsValidDictIdLen(width) || text.data == nullptr) return 0;
  const auto w = static_cast<uint64_t>(width);
  if (position % w != 0 || position >= text.size || text.size - position < w) return 0;
  // After the position: a block break before the document's end shows the
  // position in the body; the title, the last block, has none after it.
  bool inBody = false;
  uint64_t walked = 0;
  for (uint64_t at = position + w; at + w <= text.size && walked < kMaxTokensWalked;
       at += w, ++walked) {
    const uint32_t id = WordIdAt(text.data, at, width);
    if (id == kEndOfPageToken) break;
    if (id == kBlockBreakToken) {
      inBody = true;
      break;
    }
  }
  if (!inBody) return 0;
  int64_t page = 1;
  walked = 0;
  for (uint64_t at = position; at >= w && walked < kMaxTokensWalked; ++walked) {
    at -= w;
    const uint32_t id = WordIdAt(text.data, at, width);
    if (id == kEndOfPageToken) break;
    if (id == kBlockBreakToken) ++page;
  }
  return walked < kMaxTokensWalked ? page : 0;
}

void AddPdfPageFragment(const SearchEngine& engine, const SearchResult& result,
                        ResultTexts* block) {
  // Publication mode makes its links from the document's address.
  if (engine.settings.PdfPageLinks != 1 || engine.request.useEmbeddedWordMap != 0) return;
  const std::size_t urlLength = std::strlen(block->url);
  if (ContainsText(engine, block->url, ".pdf", urlLength) < 0 ||
      std::strstr(block->url, "_Page") != nullptr) {
    return;
  }
  const int64_t page = PdfPageAt(engine, result.contextPos[0]);
  if (page < 1) return;
  std::string link(block->link);
  const std::string piece = "page=" + std::to_string(page);
  const std::size_t hash = link.find('#');
  if (hash == std::string::npos) {
    link += "#" + piece;
  } else {
    link.insert(hash + 1, piece + "&");
  }
  if (link.size() >= sizeof block->link) return;  // kept whole or not at all
  std::memcpy(block->link, link.c_str(), link.size() + 1);
}

}  // namespace kerv
