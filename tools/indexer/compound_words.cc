#include "compound_words.h"

#include <algorithm>

namespace kerv {

CompoundWords::CompoundWords(const std::string& joinChars,
                             std::function<std::string_view(uint32_t)> baseOf,
                             std::function<uint8_t(bool)> flagsOf)
    : baseOf_(std::move(baseOf)), flagsOf_(std::move(flagsOf)) {
  for (const char* c = kCompoundJoining; *c != '\0'; ++c) {
    if (joinChars.find(*c) == std::string::npos) joins_[static_cast<unsigned char>(*c)] = true;
  }
}

void CompoundWords::StartBlock() { Other(); }

void CompoundWords::Other() {
  run_.clear();
  runJoiners_.clear();
  afterJoiner_ = false;
}

void CompoundWords::Joiner(std::string_view text) {
  // A joiner continues the run only right after a word and only when a
  // query can type it.
  bool typable = !text.empty() && !run_.empty() && !afterJoiner_;
  for (const char c : text) typable = typable && joins_[static_cast<unsigned char>(c)];
  if (!typable) {
    Other();
    return;
  }
  pendingJoiner_.assign(text);
  afterJoiner_ = true;
}

void CompoundWords::Word(uint32_t word, uint32_t token, bool title, bool heading) {
  if (!afterJoiner_) {
    // A word not joined to the one before starts a new run.
    run_.clear();
    runJoiners_.clear();
    run_.push_back({word, token});
    return;
  }
  afterJoiner_ = false;
  runJoiners_.push_back(pendingJoiner_);
  run_.push_back({word, token});
  // Only the parts of the run that end at this word are new; a long run
  // keeps its last kMaxCompoundWords words.
  if (run_.size() > kMaxCompoundWords) {
    run_.erase(run_.begin());
    runJoiners_.erase(runJoiners_.begin());
  }
  for (std::size_t from = 0; from + 1 < run_.size(); ++from) Record(from, title, heading);
}

void CompoundWords::Record(std::size_t from, bool title, bool heading) {
  key_.assign(1, kCompoundKeyMark);
  for (std::size_t k = from; k < run_.size(); ++k) {
    key_.append(baseOf_(run_[k].word));
    if (k + 1 < run_.size()) key_.append(runJoiners_[k]);
  }
  auto found = index_.find(key_);
  if (found == index_.end()) {
    if (keys_.size() >= kMaxCompounds) return;
    const auto id = static_cast<uint32_t>(keys_.size());
    found = index_.emplace(key_, id).first;
    keys_.push_back(key_);
    pageCount_.push_back(0);
    statPage_.push_back(UINT32_MAX);
    statSlot_.push_back(0);
  }
  const uint32_t c = found->second;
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

void CompoundWords::EndPage(uint32_t page) {
  Other();
  for (const Stat& s : stats_) {
    ++pageCount_[s.compound];
    uint8_t places = 0;
    if (s.title) places |= kInTitle;
    if (s.heading) places |= kInHeading;
    pending_.push_back({s.compound, page, s.first,
                        static_cast<uint16_t>(std::min<uint32_t>(s.count, UINT16_MAX)), places,
                        flagsOf_(s.title)});
  }
  stats_.clear();
  page_ = page + 1;
}

void CompoundWords::Finish(const SiteWordStats& site, const std::vector<uint32_t>& pageWords,
                           std::vector<IndexWordInput>* out) {
  const std::size_t first = out->size();
  out->reserve(first + keys_.size());
  for (std::size_t c = 0; c < keys_.size(); ++c) {
    IndexWordInput w;
    w.word = std::move(keys_[c]);
    w.postings.reserve(pageCount_[c]);
    out->push_back(std::move(w));
  }
  // Pending entries are in page order: each list comes out in page order.
  for (const Pending& p : pending_) {
    PostingInput post;
    post.page = p.page;
    post.weight = WordWeight({.occurrences = p.occurrences,
                              .places = p.places,
                              .pageWords = p.page < pageWords.size() ? pageWords[p.page] : 0,
                              .pagesWithWord = pageCount_[p.compound]},
                             site);
    post.flags = p.flags;
    post.token = p.token;
    (*out)[first + p.compound].postings.push_back(post);
  }
  keys_.clear();
  index_.clear();
  pageCount_.clear();
  statPage_.clear();
  statSlot_.clear();
  pending_.clear();
  page_ = 0;
}

}  // namespace kerv
