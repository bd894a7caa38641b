#include "index/page_text.h"

#include <cstring>

#include "index/page_text_format.h"

namespace kerv {

void ResetTextTokens(SearchEngine& engine) {
  engine.index.tokenRead = 0;
  engine.index.tokenFill = 0;
  engine.index.pageTextEof = false;
}

int ReadTextToken(SearchEngine& engine, uint32_t* wordId, uint32_t* variant) {
  IndexState& ix = engine.index;
  const int width = engine.settings.DictIDLen;
  const std::size_t need = static_cast<std::size_t>(width);
  if (!IsValidDictIdLen(width) || ix.pageText == nullptr) {
    *wordId = kEndOfPageToken;
    return 0;
  }
  std::size_t available = ix.tokenFill - ix.tokenRead;
  if (available < need) {
    std::memmove(ix.tokenBuffer, ix.tokenBuffer + ix.tokenRead, available);
    std::size_t want = kTokenBufferUsed - available;
    std::size_t got = std::fread(ix.tokenBuffer + available, 1, want, ix.pageText);
    if (got < want) ix.pageTextEof = true;
    ix.tokenRead = 0;
    ix.tokenFill = available + got;
  }
  if (ix.tokenFill - ix.tokenRead < need) {
    *wordId = kEndOfPageToken;
    return 0;
  }
  DecodeTextToken(ix.tokenBuffer + ix.tokenRead, width, wordId, variant);
  ix.tokenRead += need;
  return width;
}

bool PageTextAtEnd(const SearchEngine& engine) { return engine.index.pageTextEof; }

}  // namespace kerv
