// The page of a PDF document a position of the page text stands on, told
// from the block breaks around it, on whole and damaged page texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "index/page_text_format.h"
#include "render/pdf_page_link.h"
#include "support/test_engine.h"

namespace kerv {
namespace {

// Word ids of two documents, two bytes a token: the first of three pages
// (its title last), the second of one.
constexpr uint32_t kWord = 40;
const std::vector<uint32_t> kTokens = {
    kWord,
    kWord,
    kBlockBreakToken,  // page 1: positions 0, 2
    kWord,
    kBlockBreakToken,  // page 2: 6
    kWord,
    kWord,
    kBlockBreakToken,  // page 3: 10, 12
    kWord,  // title: 16
    kEndOfPageToken,
    kWord,
    kBlockBreakToken,  // the next document's page 1: 20
    kWord,  // its title: 24
};

TEST(PdfPageAt, CountsTheBlocksOfItsOwnDocument) {
  test::TestEngine engine;
  engine->settingsStore.DictIDLen = 2;
  std::vector<uint8_t> bytes(kTokens.size() * 2);
  for (std::size_t i = 0; i < kTokens.size(); ++i) {
    EncodeTextToken(kTokens[i], 0, 2, &bytes[2 * i]);
  }
  engine->index.pageText.data = bytes.data();
  engine->index.pageText.size = bytes.size();
  const struct {
    uint64_t position;
    int64_t page;
  } cases[] = {
      {0, 1},  {2, 1},
      {6, 2},  {10, 3},
      {12, 3}, {16, 0},  // the title is no page
      {20, 1}, {24, 0},  // the next document counts from its own start
      {3, 0},  // not on a token
      {26, 0}, {UINT64_MAX - 1, 0},  // beyond the text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PdfPageAt(*engine, c.position), c.page) << c.position;
  }
  engine->settingsStore.DictIDLen = 7;  // a damaged settings file
  EXPECT_EQ(PdfPageAt(*engine, 6), 0);
  engine->index.pageText.data = nullptr;
  engine->index.pageText.size = 0;
}

}  // namespace
}  // namespace kerv
