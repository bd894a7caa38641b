#include "posting_runs.h"

#include <algorithm>

namespace kerv {

void SortByWord(std::vector<PendingPosting>* entries) {
  std::sort(entries->begin(), entries->end(), [](const PendingPosting& a, const PendingPosting& b) {
    return a.word != b.word ? a.word < b.word : a.page < b.page;
  });
}

void WriteRun(const std::vector<PendingPosting>& entries, SpillFile* file) {
  uint64_t groups = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i == 0 || entries[i].word != entries[i - 1].word) ++groups;
  }
  file->PutVarint(groups);
  uint32_t lastWord = 0;
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t end = i;
    while (end < entries.size() && entries[end].word == entries[i].word) ++end;
    file->PutVarint(entries[i].word - lastWord);
    lastWord = entries[i].word;
    file->PutVarint(end - i);
    uint32_t lastPage = 0;
    for (; i < end; ++i) {
      const PendingPosting& p = entries[i];
      file->PutVarint(p.page - lastPage);
      lastPage = p.page;
      file->PutVarint(p.token);
      file->PutVarint(p.occurrences);
      file->PutByte(p.places);
      file->PutByte(p.flags);
    }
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
