#ifndef KERV_INDEX_INDEX_WRITER_H_
#define KERV_INDEX_INDEX_WRITER_H_

// The index-writing library: an in-memory description of an indexed site
// (pages, dictionary words with their variants and page lists, page texts as
// tokens) turned into the exact bytes of kerv_pageinfo.kdat,
// kerv_pagedata.kdat, kerv_dictionary.kdat, kerv_wordmap.kdat and
// kerv_pagetext.kdat. The layouts are those of the *_format.h headers the
// search reads with, so writer and reader cannot disagree.
//
// Usage:
//   IndexInput in;
//   in.dictIdLen = 4;
//   in.words = {{.word = "<eop>"}, {.word = "<br>"}, {.word = "apple",
//               .variants = {"Apple"}, .postings = {{.page = 0, .weight = 2}}}};
//   in.pages = {{.url = "a.html", .title = "A", .tokens = {{2, 1}}}};
//   IndexSummary summary;
//   std::string error;
//   if (!WriteIndexFiles(in, "/path/to/data", &summary, &error)) ...
//   // summary gives NumKeywords, NumPages, PageInfoSize, ... for settings.kdat
//
// The writer encodes what it is given: it checks only that every value fits
// its field (ids against DictIDLen, record sizes, 40-bit offsets, page
// numbers of 24 bits), so tests can also write unusual but well-formed files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "index/page_info_format.h"
#include "index/word_map_format.h"

namespace kerv {

// One occurrence list entry of a word on a page.
struct PostingInput {
  uint32_t page = 0;
  uint8_t weight = 1;
  uint8_t flags = kAllLocationFlags;
  // The occurrence the entry points at, as the index of a token in the
  // page's `tokens`; the writer turns it into the token's byte offset.
  uint32_t token = 0;
  // An absolute page text offset, used instead of `token` when given.
  std::optional<uint64_t> position{};
};

struct IndexWordInput {
  std::string word{};                   // base word as queries are compared with it
  std::vector<std::string> variants{};  // other spellings, numbered from 1
  std::vector<PostingInput> postings{};  // the page list, in this order
  bool common = false;                // no page list: wordMapOffset -1
  std::optional<int64_t> wordMapOffset{};  // written instead of the real offset
};

struct TextTokenInput {
  uint32_t wordId = 0;
  uint8_t variant = 0;
};

struct IndexPageInput {
  std::string url{};
  std::string title{};
  std::string description{};
  std::string image{};
  std::string dataTail{};  // written after the fourth '|' (ignored by the search)
  uint32_t fileSize = 0;
  int32_t modifiedTime = 0;
  uint8_t boost = 0;
  uint8_t newWindow = 0;
  std::vector<int32_t> categories{};         // category numbers of the page
  std::vector<MetaValueInput> metaValues{};  // one per declared field (missing: no value)
  std::vector<TextTokenInput> tokens{};      // page text; the writer closes it with a break
};

enum class PageTextMode {
  kTokens,       // the pages' tokens, each page closed by an end-of-page break
  kPlaceholder,  // the placeholder of an index built without page texts
  kNone,         // no page text file
};

struct IndexInput {
  int dictIdLen = 4;                // 2 to 4
  bool useCats = false;
  int32_t numCatBytes = 0;          // category bytes per record when useCats
  bool useMetaFields = false;
  std::vector<int32_t> metaFieldTypes{};  // declared meta fields, in order
  std::vector<IndexWordInput> words{};    // in word-number order
  std::vector<IndexPageInput> pages{};    // in page-number order
  PageTextMode pageText = PageTextMode::kTokens;
  // The page lists are written already (index_stream_writer.h): no word map
  // is encoded, and every word with a list gives its wordMapOffset.
  bool wordMapWritten = false;
};

// The encoded files.
struct IndexFiles {
  std::string pageInfo{};
  std::string pageData{};
  std::string dictionary{};
  std::string wordMap{};
  std::string pageText{};  // empty with PageTextMode::kNone
};

// What settings.kdat must say about the files.
struct IndexSummary {
  int32_t numKeywords = 0;
  int32_t numPages = 0;
  int32_t numVariants = 0;
  int32_t pageInfoSize = 0;
  int32_t basewordBufferSize = 0;  // exact base word store size
  int32_t variantBufferSize = 0;   // exact variant store size
  std::vector<uint64_t> pageTextStart{};  // offset of each page's first token
  std::vector<int64_t> wordMapOffsets{};  // offset written for each word
};

// Encodes the files in memory. Returns false with `error` set when a value
// does not fit its field.
bool BuildIndexFiles(const IndexInput& in, IndexFiles* files, IndexSummary* summary,
                     std::string* error);

// Writes the files built by BuildIndexFiles into `dir` (which must exist).
bool WriteIndexFileSet(const IndexFiles& files, bool withPageText, const std::string& dir,
                       std::string* error);

// BuildIndexFiles followed by WriteIndexFileSet.
bool WriteIndexFiles(const IndexInput& in, const std::string& dir, IndexSummary* summary,
                     std::string* error);

// Writes `bytes` to dir/name, replacing the file ("" is the current directory).
bool WriteFileBytes(const std::string& dir, const char* name, const std::string& bytes,
                    std::string* error);

}  // namespace kerv

#endif  // KERV_INDEX_INDEX_WRITER_H_
