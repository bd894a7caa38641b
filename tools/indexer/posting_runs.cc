#include "posting_runs.h"

#include <algorithm>

namespace kerv {

void SortByWord(std::vector<PendingPosting>* entries) {
  constexpr int kDigitBits = 11;
  constexpr uint32_t kBuckets = uint32_t{1} << kDigitBits;
  uint32_t maxWord = 0;
  for (const PendingPosting& p : *entries) maxWord = std::max(maxWord, p.word);
  if (entries->size() < 2 || maxWord == 0) return;
  std::vector<PendingPosting> other(entries->size());
  for (int shift = 0; shift < 32 && (maxWord >> shift) != 0; shift += kDigitBits) {
    std::vector<std::size_t> at(kBuckets, 0);
    for (const PendingPosting& p : *entries) ++at[(p.word >> shift) & (kBuckets - 1)];
    std::size_t sum = 0;
    for (std::size_t& n : at) {
      const std::size_t count = n;
      n = sum;
      sum += count;
    }
    for (const PendingPosting& p : *entries) other[at[(p.word >> shift) & (kBuckets - 1)]++] = p;
    entries->swap(other);
  }
}

bool SpillSortedRun(std::vector<PendingPosting>* pending, SpillFile* file) {
  const bool written = file != nullptr;
  if (written) {
    SortByWord(pending);
    WriteRun(*pending, file);
  }
  pending->clear();
  return written;
}

void WriteRun(const std::vector<PendingPosting>& entries, SpillFile* file) {
  uint64_t groups = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i == 0 || entries[i].word != entries[i - 1].word) ++groups;
  }
  file->PutVarint(groups);
  uint32_t lastWord = 0;
  uint32_t lastPage = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const PendingPosting& p = entries[i];
    if (i == 0 || p.word != entries[i - 1].word) {
      std::size_t end = i;
      while (end < entries.size() && entries[end].word == p.word) ++end;
      file->PutVarint(p.word - lastWord);
      lastWord = p.word;
      file->PutVarint(end - i);
      lastPage = 0;
    }
    file->PutVarint(p.page - lastPage);
    lastPage = p.page;
    file->PutVarint(p.token);
    file->PutVarint(p.occurrences);
    file->PutByte(p.places);
    file->PutByte(p.flags);
  }
}

bool RunReader::NextRun() {
  if (failed_ || groupsLeft_ != 0 || entriesLeft_ != 0) {
    failed_ = true;
    return false;
  }
  firstGroup_ = true;
  return file_->GetVarint(&groupsLeft_);
}

bool RunReader::NextGroup(uint32_t* word, uint32_t* count) {
  if (failed_ || groupsLeft_ == 0) return false;
  if (entriesLeft_ != 0) {
    failed_ = true;
    return false;
  }
  uint32_t delta;
  if (!file_->GetVarint32(&delta) || !file_->GetVarint32(&entriesLeft_) ||
      (!firstGroup_ && (delta == 0 || delta > UINT32_MAX - word_)) || entriesLeft_ == 0) {
    failed_ = true;
    return false;
  }
  word_ = firstGroup_ ? delta : word_ + delta;
  firstGroup_ = false;
  firstEntry_ = true;
  --groupsLeft_;
  *word = word_;
  *count = entriesLeft_;
  return true;
}

bool RunReader::NextEntry(PendingPosting* entry) {
  if (failed_ || entriesLeft_ == 0) return false;
  uint32_t delta, token, occurrences;
  uint8_t places, flags;
  if (!file_->GetVarint32(&delta) || !file_->GetVarint32(&token) ||
      !file_->GetVarint32(&occurrences) || !file_->GetByte(&places) || !file_->GetByte(&flags) ||
      occurrences > UINT16_MAX || (!firstEntry_ && delta == 0) ||
      (!firstEntry_ && delta > UINT32_MAX - page_)) {
    failed_ = true;
    return false;
  }
  page_ = firstEntry_ ? delta : page_ + delta;
  firstEntry_ = false;
  --entriesLeft_;
  *entry = {word_, page_, token, static_cast<uint16_t>(occurrences), places, flags};
  return true;
}

}  // namespace kerv
