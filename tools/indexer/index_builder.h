#ifndef KERV_INDEXER_INDEX_BUILDER_H_
#define KERV_INDEXER_INDEX_BUILDER_H_

// Collects the pages of a site into an index: the dictionary (reserved
// entries first, then the words, most widely used first), each word's
// variants, its page list with weights, location flags and first position,
// and every page's text as tokens.
//
// The two large parts do not stay in memory: each page's tokens go to a
// scratch file as the page is added, and the page list entries gather in a
// buffer of a fixed size that is sorted into a run on disk whenever it is
// full (posting_runs.h); the joined words' entries do the same in a share
// of that buffer. Finish writes kerv_pagetext.kdat and
// kerv_wordmap.kdat from them, and hands the rest (pages, dictionary) to the
// writing library. The files are the same whatever the buffer's size.
//
// Dictionary layout (word numbers):
//   0                  end-of-page break
//   1                  block break (between title, headings, paragraphs...)
//   2 .. S             suffix marks   ". , ; : ! ? ) ]" and other closing runs
//   S+1 .. P           prefix marks   "( [" and other opening runs
//   P+1 .. N           joiners        "- / '" and other runs inside a word
//   N+1 .. C           punctuation standing alone (spaced like words)
//   C+1 .. L           joined words (compound_words.h), when kept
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

#include "compound_words.h"
#include "index/index_writer.h"
#include "index/word_lists_writer.h"
#include "page_content.h"
#include "posting_runs.h"
#include "spill_file.h"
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
// Memory for the page list entries being gathered when none is given: a
// buffer of 16-byte entries and the copy its sort makes.
inline constexpr std::size_t kDefaultListBufferBytes = std::size_t{256} << 20;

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
  // The scratch files go into `scratchDir` ("" the current folder), which
  // must exist until Finish; `listBufferBytes` is the memory of the page
  // list buffer.
  IndexBuilder(WordNormaliser* normaliser, std::string joinChars, std::string scratchDir = "",
               std::size_t listBufferBytes = kDefaultListBufferBytes);

  // Runs of Chinese, Japanese and Korean letters become overlapping pairs
  // (text/cjk_chars.h); off, such a run is a word like any other.
  void SetCjkPairs(bool on) { cjkPairs_ = on; }
  // Keeps the joined words of the pages as entries of their own (off by
  // default).
  // Their page list entries take a share of the buffer's memory.
  void KeepCompounds(bool keep);

  // Skip words: found by search.cgi but listed as common, with no page list.
  void AddSkipWord(const std::string& word);

  // Adds the next page (its number is the number of pages added before).
  // `page` carries the page's record fields; its tokens are filled here.
  void AddPage(PageWords* words, IndexPageInput page);

  uint32_t pageCount() const { return static_cast<uint32_t>(pages_.size()); }
  std::size_t wordCount() const { return words_.size(); }

  // Runs of page list entries written to disk so far.
  std::size_t spilledRuns() const { return runs_; }
  std::size_t spilledJoinedRuns() const { return compounds_.spilledRuns(); }

  // Numbers the dictionary, writes kerv_pagetext.kdat (closed by at least
  // `textTail` bytes of end-of-page breaks) and kerv_wordmap.kdat into
  // `dir`, and fills `in` with the rest for BuildIndexFiles: the words
  // (their wordMapOffset, no postings), the pages (no tokens), DictIDLen;
  // and the spelling list. The builder is empty afterwards. Fails when the
  // index would pass a limit of the file formats or a file cannot be
  // written.
  bool Finish(const std::string& dir, std::size_t textTail, IndexInput* in,
              DictionaryLayout* layout, std::vector<SpellingInput>* spelling,
              std::string* error);

 private:
  struct WordEntry {
    std::string base;
    std::vector<std::string> variants;
  };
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
  // Token codes of the scratch file, small numbers for frequent tokens:
  // a break or word is its provisional id times 2; a reserved run is
  // (its number within its kind x 4 + its kind) x 2 + 1.
  static uint64_t TokenCode(uint32_t id);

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
  // The weight of an entry, once every word's count of pages is known.
  uint8_t Weigh(const PendingPosting& p, uint32_t pagesWithWord, const SiteWordStats& site) const;
  // Sorts the page list buffer into a run on disk.
  void SpillRun();
  bool OpenScratch(SpillFile* file);
  // Writes kerv_wordmap.kdat from the runs and the buffer.
  // Writes the words' page lists, then those of the joined words (their
  // lengths `joinedCounts`), entries from `firstJoined` of `entries`, whose
  // offsets it sets.
  bool WriteWordMap(const std::string& dir, const std::vector<uint32_t>& order,
                    const std::vector<uint64_t>& pageTextStart, int dictIdLen,
                    std::vector<IndexWordInput>* entries, std::size_t firstJoined,
                    const std::vector<uint32_t>& joinedCounts, std::vector<int64_t>* offsets,
                    std::string* error);

  WordNormaliser* normaliser_;
  std::unordered_set<std::string> skipBases_;
  std::vector<WordEntry> words_;
  // Per word, kept apart from words_ so that the counting stays in cache.
  std::vector<uint32_t> pageCount_;
  std::vector<uint64_t> occurrences_;
  std::vector<uint8_t> common_;
  // Page list entries not yet in a run, in page order, and the runs.
  std::vector<PendingPosting> pending_;
  std::size_t bufferEntries_;  // of the words' and the joined words' buffers together
  std::size_t pendingLimit_;
  SpillFile runFile_;
  std::size_t runs_ = 0;
  // The pages' tokens as varint codes and variant bytes.
  SpillFile tokenFile_;
  std::vector<uint32_t> pageTokens_;  // tokens of each page
  std::string scratchDir_;
  std::string scratchError_;  // the first failure to make a scratch file
  SplitClasses splitClasses_;
  std::unordered_map<std::string, uint32_t> wordByBase_;
  SurfaceTable surfaceCache_;
  // Reserved runs of each kind (suffix, prefix, joiner, spaced), in order.
  std::vector<std::string> reserved_[4];
  std::unordered_map<std::string, uint32_t> reservedIndex_;
  // The ids of one-byte ASCII runs by kind and byte (0: not looked up yet;
  // every reserved id carries kReservedTag, so none is 0).
  uint32_t quickReserved_[4][128] = {};
  std::vector<IndexPageInput> pages_;  // their records, without tokens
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
  bool keepCompounds_ = false;
  CompoundWords compounds_;
};

}  // namespace kerv

#endif  // KERV_INDEXER_INDEX_BUILDER_H_
