#ifndef KERV_INDEXER_INDEX_BUILDER_H_
#define KERV_INDEXER_INDEX_BUILDER_H_

// Collects the pages of a site into the in-memory index that the writing
// library turns into files: the dictionary (reserved entries first, then the
// words, most widely used first), each word's variants, its page list with
// weights, location flags and first position, and every page's text as
// tokens.
//
// Dictionary layout (word numbers):
//   0                  end-of-page break
//   1                  block break (between title, headings, paragraphs...)
//   2 .. S             suffix marks   ". , ; : ! ? ) ]" and other closing runs
//   S+1 .. P           prefix marks   "( [" and other opening runs
//   P+1 .. N           joiners        "- / '" and other runs inside a word
//   N+1 .. L           punctuation standing alone (spaced like words)
//   L+1 ..             the words
// with S = DictReservedSuffixes, P = DictReservedPrefixes, N =
// DictReservedNoSpaces and L = DictReservedLimit, the ranges search.cgi's
// snippet spacing reads.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "index/index_writer.h"
#include "index/word_lists_writer.h"
#include "page_content.h"
#include "surface_table.h"
#include "word_normaliser.h"
#include "word_splitter.h"
#include "word_weight.h"

namespace kerv {

// Longest word indexed, in bytes; longer runs of letters (encoded data, long
// identifiers) are left out.
inline constexpr std::size_t kMaxIndexWordLen = 80;
inline constexpr std::size_t kMaxVariantsPerWord = 255;
inline constexpr std::size_t kMaxVariantBytes = 69;
// Tokens kept of one page; the rest of a huge document is not indexed.
inline constexpr std::size_t kMaxPageTokens = std::size_t{1} << 22;
// Tokens of the title kept beyond kMaxPageTokens (a title of 1,000 bytes has
// at most that many).
inline constexpr std::size_t kMaxTitleTokens = 1024;
// Distinct punctuation runs kept; later new ones are left out of the texts.
inline constexpr std::size_t kMaxReservedEntries = 4000;

struct DictionaryLayout {
  int32_t suffixes = 0;   // DictReservedSuffixes
  int32_t prefixes = 0;   // DictReservedPrefixes
  int32_t noSpaces = 0;   // DictReservedNoSpaces
  int32_t limit = 0;      // DictReservedLimit
  int dictIdLen = 2;
};

// The texts of a page as the builder indexes them.
struct PageWords {
  std::string title;                 // the last block of the page text
  std::string description;           // meta description and keywords: weighted, not in the text
  const std::vector<TextBlock>* blocks = nullptr;
  std::string urlPath;               // its words earn the URL bonus
  bool truncated = false;            // set when the page hit kMaxPageTokens
};

class IndexBuilder {
 public:
  IndexBuilder(WordNormaliser* normaliser, std::string joinChars);

  // Runs of Chinese, Japanese and Korean letters become overlapping pairs
  // (text/cjk_chars.h); off, such a run is a word like any other.
  void SetCjkPairs(bool on) { cjkPairs_ = on; }

  // Skip words: found by search.cgi but listed as common, with no page list.
  void AddSkipWord(const std::string& word);

  // Adds the next page (its number is the number of pages added before).
  // `page` carries the page's record fields; its tokens are filled here.
  void AddPage(PageWords* words, IndexPageInput page);

  uint32_t pageCount() const { return static_cast<uint32_t>(pages_.size()); }
  std::size_t wordCount() const { return words_.size(); }

  // Numbers the dictionary and fills `in` (words, pages, DictIDLen) and the
  // spelling list. The builder is empty afterwards. Fails when the index
  // would pass a limit of the file formats.
  bool Finish(IndexInput* in, DictionaryLayout* layout, std::vector<SpellingInput>* spelling,
              std::string* error);

 private:
  struct WordEntry {
    std::string base;
    std::vector<std::string> variants;
  };
  // A page list entry until Finish sorts them by word and weighs it (the
  // weight needs the number of pages of every word). Entries are appended
  // in page order, one after another, which keeps the pass over the pages
  // free of scattered writes.
  struct PendingPosting {
    uint32_t word;
    uint32_t page;
    uint32_t token;
    uint16_t occurrences;  // saturated long before 65535
    uint8_t places;        // kInTitle | kInHeading | ...
    uint8_t flags;
  };
  static constexpr std::size_t kPendingChunk = std::size_t{1} << 20;
  // What one page says about one of its words.
  struct PageStat {
    uint32_t word = 0;
    uint32_t count = 0;
    uint32_t first = UINT32_MAX;
    bool title = false, heading = false, description = false, url = false;
  };
  using Resolved = SurfaceValue;  // word: index in words_, or kNoWord
  static constexpr uint32_t kNoWord = UINT32_MAX;
  // Provisional token ids until Finish numbers the dictionary: words are
  // kWordBase + index in words_, reserved runs carry kReservedTag.
  static constexpr uint32_t kWordBase = 2;
  static constexpr uint32_t kReservedTag = 0x80000000u;

  // With `shown` (a CJK pair shown as its first character) the variant is
  // made from `shown` instead of the surface.
  Resolved ResolveWord(std::string_view surface, bool create, std::string_view shown = {});
  // `letter`: the last letter of a CJK run, kept as a suffix mark (below
  // the words, so that no query finds it and phrases pass over it, and
  // with no space before it); letters do not count towards
  // kMaxReservedEntries.
  uint32_t ReservedToken(PieceKind kind, std::string_view text, bool letter = false);
  // Adds the tokens of one block while the page holds fewer than maxTokens.
  void AddBlock(const std::string& text, bool title, bool heading, std::size_t maxTokens,
                IndexPageInput* page, bool* truncated);
  // The tokens of a word piece that holds CJK letters; false when the page
  // reached maxTokens.
  bool AddCjkWord(std::string_view word, bool title, bool heading, std::size_t maxTokens,
                  IndexPageInput* page);
  // Calls `use` with each word a piece is looked up as: the piece, or its
  // CJK pairs, single-letter runs and other parts.
  template <typename Use>
  void ForEachSearchWord(std::string_view word, Use use);
  // The page's stat of `word`, made on its first use on the page.
  PageStat& StatOf(uint32_t word);
  PageStat* FindStat(uint32_t word);

  WordNormaliser* normaliser_;
  std::unordered_set<std::string> skipBases_;
  std::vector<WordEntry> words_;
  // Per word, kept apart from words_ so that the counting stays in cache.
  std::vector<uint32_t> pageCount_;
  std::vector<uint64_t> occurrences_;
  std::vector<uint8_t> common_;
  std::vector<std::vector<PendingPosting>> pending_;  // chunks of kPendingChunk
  SplitClasses splitClasses_;
  std::unordered_map<std::string, uint32_t> wordByBase_;
  SurfaceTable surfaceCache_;
  // Reserved runs of each kind (suffix, prefix, joiner, spaced), in order.
  std::vector<std::string> reserved_[4];
  std::unordered_map<std::string, uint32_t> reservedIndex_;
  // The ids of one-byte ASCII runs by kind and byte (0: not looked up yet;
  // every reserved id carries kReservedTag, so none is 0).
  uint32_t quickReserved_[4][128] = {};
  std::vector<IndexPageInput> pages_;
  std::vector<uint32_t> pageWords_;  // words of each page's text
  // The current page's stats, and for each word its slot there (valid when
  // statPage_ of the word is the current page number).
  std::vector<PageStat> stats_;
  std::vector<uint32_t> statSlot_;
  std::vector<uint32_t> statPage_;
  std::vector<TextPiece> pieces_;
  bool cjkPairs_ = false;
  std::size_t cjkLetters_ = 0;  // reserved entries that are CJK letters
  std::vector<WordPart> cjkParts_;
  std::vector<std::string_view> cjkChars_;
  std::vector<TextTokenInput> tokens_;
};

}  // namespace kerv

#endif  // KERV_INDEXER_INDEX_BUILDER_H_
