#include "index/page_text.h"

#include <cstdint>

#include "index/index_files.h"
#include "index/page_text_format.h"
#include "output/writers.h"

namespace kerv {

void ResetTextTokens(SearchEngine& engine) {
  engine.index.tokenRead = engine.index.tokenFill;
  engine.index.pageTextEof = false;
}

int SeekTextTokens(SearchEngine& engine, uint64_t offset) {
  IndexState& ix = engine.index;
  if (!ix.pageText.mapped || offset > static_cast<uint64_t>(INT64_MAX)) {
    Print(engine, "%s", kSeekErrorText);
    ResetTextTokens(engine);
    return 1;
  }
  ix.tokenFill = offset;
  ResetTextTokens(engine);
  return 0;
}

int ReadTextToken(SearchEngine& engine, uint32_t* wordId, uint32_t* variant) {
  IndexState& ix = engine.index;
  const int width = engine.settings.DictIDLen;
  const uint64_t need = static_cast<uint64_t>(width);
  if (!IsValidDictIdLen(width) || !ix.pageText.mapped) {
    *wordId = kEndOfPageToken;
    return 0;
  }
  // The refills of a buffered reader, replayed on the mapping: they decide
  // when the end of the file is seen, which the context windows depend on.
  uint64_t available = ix.tokenFill - ix.tokenRead;
  if (available < need) {
    uint64_t want = kTokenBufferUsed - available;
    uint64_t size = ix.pageText.size;
    uint64_t left = ix.tokenFill < size ? size - ix.tokenFill : 0;
    uint64_t got = left < want ? left : want;
    if (got < want) ix.pageTextEof = true;
    ix.tokenFill += got;
  }
  if (ix.tokenFill - ix.tokenRead < need) {
    *wordId = kEndOfPageToken;
    return 0;
  }
  // [tokenRead, tokenFill) lies inside the file: every refill stopped at
  // its end.
  DecodeTextToken(ix.pageText.data + ix.tokenRead, width, wordId, variant);
  ix.tokenRead += need;
  return width;
}

bool PageTextAtEnd(const SearchEngine& engine) { return engine.index.pageTextEof; }

}  // namespace kerv
