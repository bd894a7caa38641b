#ifndef KERV_INDEXER_POSTING_RUNS_H_
#define KERV_INDEXER_POSTING_RUNS_H_

// The page list entries of a site before they are weighed, and the sorted
// runs the indexer keeps them in on disk when they outgrow its memory.
//
// The entries of the pages are gathered in page order; when the buffer is
// full it is sorted by word (the page order kept) and appended to a
// scratch file as one run. The runs cover successive ranges of pages, so reading them in
// the order they were written gives every word's entries in page order.
//
// Run (numbers are varints, spill_file.h):
//   groups                    count of words that have entries in the run
//   per word, in increasing word index:
//     word delta              word index - the previous group's (the first:
//                             the index itself)
//     count                   entries that follow
//     per entry, in increasing page order:
//       page delta            page - the previous entry's (the first: the page)
//       token                 the token index of the first occurrence
//       occurrences
//       places (1 byte)       kInTitle | kInHeading | ...
//       flags  (1 byte)       location flags of the entry

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "spill_file.h"

namespace kerv {

struct PendingPosting {
  uint32_t word;
  uint32_t page;
  uint32_t token;
  uint16_t occurrences;  // saturated long before 65535
  uint8_t places;        // kInTitle | kInHeading | ...
  uint8_t flags;
};

// Sorts `entries` (in page order) by word, keeping the page order within
// each word: a radix sort, in passes over the entries and a copy of them
// (so sorting takes twice their memory for a moment).
void SortByWord(std::vector<PendingPosting>* entries);

// Appends `entries`, sorted by word, to `file` as one run.
void WriteRun(const std::vector<PendingPosting>& entries, SpillFile* file);

// Sorts `pending` by word, appends it to `file` as one run and empties it.
// With no file (it could not be made: the caller reports that) the entries
// are dropped. Returns whether a run was written.
bool SpillSortedRun(std::vector<PendingPosting>* pending, SpillFile* file);

// Reads back the runs of a scratch file, group by group.
class RunReader {
 public:
  explicit RunReader(SpillFile* file) : file_(file) {}
  // Starts the next run. False at the end of the file.
  bool NextRun();
  // The next word of the run with its count of entries; false at the end
  // of the run or on a damaged run (then failed() is true).
  bool NextGroup(uint32_t* word, uint32_t* count);
  // The next entry of the group (its word and page filled in).
  bool NextEntry(PendingPosting* entry);
  bool failed() const { return failed_; }

 private:
  SpillFile* file_;
  uint64_t groupsLeft_ = 0;
  uint32_t entriesLeft_ = 0;
  uint32_t word_ = 0;
  uint32_t page_ = 0;
  bool firstGroup_ = true;
  bool firstEntry_ = true;
  bool failed_ = false;
};

}  // namespace kerv

#endif  // KERV_INDEXER_POSTING_RUNS_H_
