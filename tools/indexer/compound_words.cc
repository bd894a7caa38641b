/*
 * Turns runs of words joined by punctuation into dictionary entries with page lists. Each word
 * that follows an accepted joiner closes several parts of the run; these are looked up by hash and
 * counted for the current page. EndPage turns the counts into pending entries, which spill into
 * sorted runs on disk when the buffer is full. Finish numbers the compounds worth keeping, and
 * ReadLists replays the entries under those numbers, so it has to come after Finish.
 */
#include "compound_words.h"

#include <algorithm>

#include "word_weight.h"

namespace kerv {

CompoundWords::CompoundWords(const std::string& joinChars,
                             std::function<std::string_view(uint32_t)> baseOf,
                             std::function<uint8_t(bool)> flagsOf)
    : baseOf_(std::move(baseOf)), flagsOf_(std::move(flagsOf)) {
  // A joining character that belongs to words stays unmarked: if joinChars holds '-', a '-' piece
  // ends the run like other punctuation.
  for (const char* c = kCompoundJoining; *c != '\0'; ++c) {
    if (joinChars.find(*c) == std::string::npos) joins_[static_cast<unsigned char>(*c)] = true;
  }
}

void CompoundWords::StartBlock() { Other(); }

// Clearing afterJoiner_ matters too: the next word would otherwise add a joiner with no word
// before it, and run_ must hold one word more than runJoiners_ has joiners.
void CompoundWords::Other() {
  run_.clear();
  runJoiners_.clear();
  runJoinerIds_.clear();
  afterJoiner_ = false;
}

void CompoundWords::Joiner(std::string_view text, uint32_t id) {
  // A joiner continues the run only right after a word and only when a
  // query can type it.
  bool typable = !text.empty() && !run_.empty() && !afterJoiner_;
  for (const char c : text) typable = typable && joins_[static_cast<unsigned char>(c)];
  if (!typable) {
    Other();
    return;
  }
  // The joiner waits outside the run until a word follows, so a trailing one never enters a
  // compound.
  pendingJoiner_.assign(text);
  pendingJoinerId_ = id;
  afterJoiner_ = true;
}

void CompoundWords::Word(uint32_t word, uint32_t token, bool title, bool heading) {
  if (!afterJoiner_) {
    // A word not joined to the one before starts a new run.
    run_.clear();
    runJoiners_.clear();
    runJoinerIds_.clear();
    run_.push_back({word, token});
    return;
  }
  afterJoiner_ = false;
  runJoiners_.push_back(pendingJoiner_);
  runJoinerIds_.push_back(pendingJoinerId_);
  run_.push_back({word, token});
  // Only the parts of the run that end at this word are new; a long run
  // keeps its last kMaxCompoundWords words.
  if (run_.size() > kMaxCompoundWords) {
    // The first word takes its joiner with it, so runJoiners_[k] still stands between words k and
    // k + 1.
    run_.erase(run_.begin());
    runJoiners_.erase(runJoiners_.begin());
    runJoinerIds_.erase(runJoinerIds_.begin());
  }
  // The parts are found by a hash of their word and joiner numbers, grown
  // from the last word backwards; the key text is made once per compound.
  uint64_t hash = Mix(0x9E3779B97F4A7C15ull, run_.back().word);
  // In os.path.join, the word "join" records path.join (from 1), then os.path.join (from 0);
  // os.path was recorded when "path" came.
  for (std::size_t from = run_.size() - 1; from-- > 0;) {
    hash = Mix(Mix(hash, runJoinerIds_[from]), run_[from].word);
    Record(from, hash, title, heading);
  }
}

// Depends on the order of the values, so a.b and b.a normally differ; Same catches the clashes
// that remain.
uint64_t CompoundWords::Mix(uint64_t hash, uint32_t value) {
  hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
  return hash * 0xFF51AFD7ED558CCDull;
}

bool CompoundWords::Same(uint32_t compound, std::size_t from) const {
  const std::size_t at = partsAt_[compound];
  const std::size_t words = run_.size() - from;
  if (partsAt_[compound + 1] - at != 2 * words - 1) return false;
  for (std::size_t k = 0; k < words; ++k) {
    if (parts_[at + 2 * k] != run_[from + k].word) return false;
    if (k + 1 < words && parts_[at + 2 * k + 1] != runJoinerIds_[from + k]) return false;
  }
  return true;
}

void CompoundWords::Record(std::size_t from, uint64_t hash, bool title, bool heading) {
  auto found = index_.find(hash);
  if (found != index_.end() && !Same(found->second, from)) return;  // a clash: left out
  if (found == index_.end()) {
    // At the limit only new compounds are turned away; those in index_ go on counting below.
    if (keys_.size() >= kMaxCompounds) return;
    const auto id = static_cast<uint32_t>(keys_.size());
    found = index_.emplace(hash, id).first;
    std::string key(1, kCompoundKeyMark);
    for (std::size_t k = from; k < run_.size(); ++k) {
      key.append(baseOf_(run_[k].word));
      parts_.push_back(run_[k].word);
      if (k + 1 < run_.size()) {
        key.append(runJoiners_[k]);
        parts_.push_back(runJoinerIds_[k]);
      }
    }
    partsAt_.push_back(parts_.size());
    keys_.push_back(std::move(key));
    pageCount_.push_back(0);
    statPage_.push_back(UINT32_MAX);
    statSlot_.push_back(0);
  }
  const uint32_t c = found->second;
  // statSlot_ holds only for the page in statPage_, which spares resetting either array at each
  // page.
  if (statPage_[c] != page_) {
    statPage_[c] = page_;
    statSlot_[c] = static_cast<uint32_t>(stats_.size());
    stats_.push_back({c, 0, run_[from].token, false, false});
  }
  Stat& s = stats_[statSlot_[c]];
  ++s.count;
  s.title = s.title || title;
  s.heading = s.heading || heading;
}

void CompoundWords::SetBuffer(std::size_t entries, std::string scratchDir) {
  pendingLimit_ = std::max<std::size_t>(1, entries);
  scratchDir_ = std::move(scratchDir);
}

void CompoundWords::EndPage(uint32_t page) {
  Other();
  for (const Stat& s : stats_) {
    ++pageCount_[s.compound];
    uint8_t places = 0;
    if (s.title) places |= kInTitle;
    if (s.heading) places |= kInHeading;
    if (pending_.size() >= pendingLimit_) SpillRun();
    // The count is capped because it is stored in 16 bits: 70000 occurrences become 65535 instead
    // of wrapping to 4464.
    pending_.push_back({s.compound, page, s.first,
                        static_cast<uint16_t>(std::min<uint32_t>(s.count, UINT16_MAX)), places,
                        flagsOf_(s.title)});
  }
  stats_.clear();
  // The next page needs a number that no statPage_ entry holds, or its compounds would index the
  // emptied stats_.
  page_ = page + 1;
}

void CompoundWords::SpillRun() {
  // The builder reports a scratch file that could not be made.
  const bool ready =
      runFile_.open() || (error_.empty() && runFile_.Create(scratchDir_, &error_));
  if (SpillSortedRun(&pending_, ready ? &runFile_ : nullptr)) ++runs_;
}

void CompoundWords::Finish(std::vector<IndexWordInput>* out, std::vector<uint32_t>* counts) {
  // A compound on a single page is left out: its term finds that page
  // alone, and its weight could not change the order.
  slot_.assign(keys_.size(), UINT32_MAX);
  counts->clear();
  for (std::size_t c = 0; c < keys_.size(); ++c) {
    if (pageCount_[c] < kMinCompoundPages) continue;
    // If compounds 0 and 2 are kept and 1 is not, slot_ becomes 0, UINT32_MAX, 1. Places count
    // from 0 even when `out` already holds entries.
    slot_[c] = static_cast<uint32_t>(counts->size());
    counts->push_back(pageCount_[c]);
    IndexWordInput w;
    w.word = std::move(keys_[c]);
    out->push_back(std::move(w));
  }
  ClearKeys();
}

void CompoundWords::ClearKeys() {
  keys_.clear();
  index_.clear();
  parts_.clear();
  partsAt_.assign(1, 0);
  pageCount_.clear();
  statPage_.clear();
  statSlot_.clear();
}

bool CompoundWords::ReadLists(const std::function<bool(uint32_t)>& group,
                              const std::function<bool(const PendingPosting&)>& add,
                              std::string* error) {
  auto damaged = [&]() {
    *error = "the scratch file of the joined words does not read back as it was written";
    Clear();
    return false;
  };
  auto stop = [&]() {
    Clear();
    return false;
  };
  // The runs cover successive ranges of pages, and the buffer the last.
  if (runs_ > 0) {
    if (!runFile_.StartReading(error)) return stop();
    RunReader reader(&runFile_);
    for (std::size_t r = 0; r < runs_; ++r) {
      if (!reader.NextRun()) return damaged();
      uint32_t compound, count;
      while (reader.NextGroup(&compound, &count)) {
        if (compound >= slot_.size()) return damaged();
        const uint32_t e = slot_[compound];
        if (e != UINT32_MAX && !group(e)) return stop();
        PendingPosting p;
        // Entries of a left-out compound are read as well, since the reader must pass them to
        // reach the next group.
        for (uint32_t k = 0; k < count; ++k) {
          if (!reader.NextEntry(&p)) return damaged();
          p.word = e;
          if (e != UINT32_MAX && !add(p)) return stop();
        }
      }
      if (reader.failed()) return damaged();
    }
  }
  SortByWord(&pending_);
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    // A copy, so that pending_ keeps the compound numbers compared with the entry before.
    PendingPosting p = pending_[i];
    if (p.word >= slot_.size()) return damaged();
    const uint32_t e = slot_[p.word];
    if (e == UINT32_MAX) continue;
    if ((i == 0 || pending_[i].word != pending_[i - 1].word) && !group(e)) return stop();
    p.word = e;
    if (!add(p)) return stop();
  }
  Clear();
  return true;
}

void CompoundWords::Clear() {
  ClearKeys();
  // The swap gives the buffer's memory back, which clear() would not.
  std::vector<PendingPosting>().swap(pending_);
  runFile_.Close();
  runs_ = 0;
  slot_.clear();
  page_ = 0;
}

}  // namespace kerv
