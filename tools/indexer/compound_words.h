#ifndef KERV_INDEXER_COMPOUND_WORDS_H_
#define KERV_INDEXER_COMPOUND_WORDS_H_

// Joined words as entries of their own. A run of words joined by
// punctuation inside a run of text (max_connections, os.path.join,
// write-ahead) gets a dictionary entry keyed by its words joined with the
// punctuation as it stands, with a page list weighed like a word's: the
// occurrences of the compound on the page, the page's length and the pages
// of the site that hold the compound. search.cgi ranks a compound term by
// that list, not by the sum of its separate words, which credits a page for
// every mention of a common word such as "max".
//
// A compound term finds a part of a longer run too (os.path in
// os.path.join), so every part of two to kMaxCompoundWords words of a run is
// recorded. Only the punctuation a query can join words with is kept (the
// characters of kCompoundJoining outside WordJoinChars); any other piece
// ends the run. The entries go in the reserved part of the dictionary, which
// no word search scans, with the key starting with kCompoundKeyMark, a
// character no query word holds.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "index/index_writer.h"
#include "posting_runs.h"
#include "spill_file.h"

namespace kerv {

inline constexpr std::size_t kMaxCompoundWords = 6;
inline constexpr char kCompoundKeyMark = '[';
inline constexpr char kCompoundJoining[] = "-._'$,:&/\\+#";
// Distinct compounds kept; later new ones are left out (their terms are then
// ranked by their words, as on an index without compound entries).
inline constexpr std::size_t kMaxCompounds = std::size_t{1} << 19;
// Pages a compound must stand on to be kept.
inline constexpr uint32_t kMinCompoundPages = 2;

class CompoundWords {
 public:
  // `joinChars`: WordJoinChars, whose characters belong to words. `baseOf`
  // gives the base text of a word number of the builder; `flagsOf` the
  // location flags of an entry (in the title or not).
  CompoundWords(const std::string& joinChars, std::function<std::string_view(uint32_t)> baseOf,
                std::function<uint8_t(bool)> flagsOf);

  // The pieces of one block of a page, in order. A run never crosses a
  // block.
  void StartBlock();
  void Word(uint32_t word, uint32_t token, bool title, bool heading);
  // `id`: the builder's number of the joiner's text.
  void Joiner(std::string_view text, uint32_t id);
  void Other();

  // Closes the page: its compounds become pending entries of page `page`
  // (pages are numbered in the order they are added, from 0).
  void EndPage(uint32_t page);

  std::size_t size() const { return keys_.size(); }

  // Keeps at most `entries` page list entries in memory: past that they are
  // sorted into a run of a scratch file in `scratchDir` (posting_runs.h).
  // Unlimited by default.
  void SetBuffer(std::size_t entries, std::string scratchDir);
  std::size_t spilledRuns() const { return runs_; }
  // The first failure to make or write the scratch file ("" when none).
  const std::string& error() const { return error_; }

  // Appends the entries of the compounds on kMinCompoundPages pages or
  // more, in the order of their first appearance, without page lists; the
  // length of each one's list goes to `counts`. The lists stay to be read
  // by ReadLists.
  void Finish(std::vector<IndexWordInput>* out, std::vector<uint32_t>* counts);

  // Gives the lists of Finish's entries in pieces: `group(e)` starts a
  // piece of entry e (its place in Finish's output), and `add(p)` gives
  // its entries in page order, p.word being e. The pieces of an entry come
  // in page order too. Stops at the first false of the callbacks; on a
  // scratch file that does not read back, false with `error` set. The
  // collector is empty afterwards.
  bool ReadLists(const std::function<bool(uint32_t)>& group,
                 const std::function<bool(const PendingPosting&)>& add, std::string* error);

 private:
  struct Stat {
    uint32_t compound = 0;
    uint32_t count = 0;
    uint32_t first = 0;
    bool title = false;
    bool heading = false;
  };
  struct RunWord {
    uint32_t word;
    uint32_t token;
  };

  static uint64_t Mix(uint64_t hash, uint32_t value);
  // Whether compound `compound` is the part of the run from word `from`.
  bool Same(uint32_t compound, std::size_t from) const;
  void Record(std::size_t from, uint64_t hash, bool title, bool heading);
  void SpillRun();
  // Forgets the compounds found (their keys, parts and counts); Clear also
  // lets go of the pending entries and the run file.
  void ClearKeys();
  void Clear();

  bool joins_[256] = {};
  std::function<std::string_view(uint32_t)> baseOf_;
  std::function<uint8_t(bool)> flagsOf_;
  // The run so far: its words, and the joiner after each but the last.
  std::vector<RunWord> run_;
  std::vector<std::string> runJoiners_;
  std::vector<uint32_t> runJoinerIds_;
  bool afterJoiner_ = false;   // the last piece was a joiner that may go on the run
  std::string pendingJoiner_;
  uint32_t pendingJoinerId_ = 0;
  std::vector<std::string> keys_;
  // Compounds by the hash of their parts; parts_[partsAt_[c] ..
  // partsAt_[c + 1]) are compound c's word and joiner numbers, alternating.
  std::unordered_map<uint64_t, uint32_t> index_;
  std::vector<uint32_t> parts_;
  std::vector<std::size_t> partsAt_ = std::vector<std::size_t>(1, 0);
  std::vector<uint32_t> pageCount_;
  std::vector<uint32_t> statPage_;
  std::vector<uint32_t> statSlot_;
  std::vector<Stat> stats_;
  uint32_t page_ = 0;
  // Page list entries not yet in a run, in page order (word: the
  // compound), and the runs.
  std::vector<PendingPosting> pending_;
  std::size_t pendingLimit_ = SIZE_MAX;
  std::string scratchDir_;
  std::string error_;
  SpillFile runFile_;
  std::size_t runs_ = 0;
  // The place of each compound in Finish's output, UINT32_MAX if left out.
  std::vector<uint32_t> slot_;
};

}  // namespace kerv

#endif  // KERV_INDEXER_COMPOUND_WORDS_H_
