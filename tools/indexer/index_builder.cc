#include "index_builder.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "index/byte_cursor.h"
#include "index/index_stream_writer.h"
#include "index/page_text_format.h"
#include "suggest/sound_alike.h"
#include "text_escape.h"

namespace kerv {
namespace {

int KindSlot(PieceKind kind) {
  switch (kind) {
    case PieceKind::kSuffix: return 0;
    case PieceKind::kPrefix: return 1;
    case PieceKind::kJoiner: return 2;
    default: return 3;
  }
}

// Texts of the two breaks; never shown, and no query word can equal them
// ('[' is a separator in queries).
constexpr const char kEndOfPageText[] = "[eop]";
constexpr const char kBlockBreakText[] = "[br]";

// The location bits of a word on a page. search.cgi multiplies a page's
// score by a factor that grows with the bits all its matched words share,
// and its phrase pre-check turns a page away when two words share none.
// Bits marking where on the page a word stands would make that factor
// outweigh the word weights (a short page, or one that mentions everything
// everywhere, would win every query of several words), so the bits of
// kLocationBase are always set, which also keeps every phrase past the
// pre-check, and kLocationTitle marks a word of the title: a page whose
// title holds all of the query's words ranks higher, by a factor of 1.17
// for each word after the first (3.0 / 2.57) - enough to put such a page
// first among pages of equal weights, not above a page with clearly more of
// the words, which the weights (where the title counts too) already tell.
constexpr uint8_t kLocationBase = 0xBF;
constexpr uint8_t kLocationTitle = 0x40;
uint8_t LocationFlags(bool inTitle) {
  return static_cast<uint8_t>(kLocationBase | (inTitle ? kLocationTitle : 0));
}

}  // namespace

IndexBuilder::IndexBuilder(WordNormaliser* normaliser, std::string joinChars,
                           std::string scratchDir, std::size_t listBufferBytes)
    : normaliser_(normaliser),
      // The buffer and the copy its sort makes.
      bufferEntries_(std::max<std::size_t>(1, listBufferBytes / (2 * sizeof(PendingPosting)))),
      pendingLimit_(bufferEntries_),
      scratchDir_(std::move(scratchDir)),
      splitClasses_(MakeSplitClasses(joinChars)),
      compounds_(
          joinChars, [this](uint32_t word) { return std::string_view(words_[word].base); },
          LocationFlags) {
  // The marks every site has, in a fixed order, so that their numbers do not
  // depend on the pages.
  for (const char* s : {".", ",", ";", ":", "!", "?", ")", "]"}) ReservedToken(PieceKind::kSuffix, s);
  for (const char* s : {"(", "["}) ReservedToken(PieceKind::kPrefix, s);
  for (const char* s : {"-", "/", "'"}) ReservedToken(PieceKind::kJoiner, s);
}

void IndexBuilder::KeepCompounds(bool keep) {
  keepCompounds_ = keep;
  // The joined words' entries take a quarter of the buffer, the words' the
  // rest.
  const std::size_t joined = keep ? std::max<std::size_t>(1, bufferEntries_ / 4) : 0;
  pendingLimit_ = std::max<std::size_t>(1, bufferEntries_ - joined);
  if (keep) compounds_.SetBuffer(joined, scratchDir_);
}

void IndexBuilder::AddSkipWord(const std::string& word) {
  std::string base;
  if (normaliser_->Normalise(word, &base)) skipBases_.insert(base);
}

uint32_t IndexBuilder::ReservedToken(PieceKind kind, std::string_view text, bool letter) {
  const int slot = KindSlot(kind);
  // Most marks are one ASCII byte: those are looked up in a table.
  uint32_t* quick = nullptr;
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80) {
    quick = &quickReserved_[slot][static_cast<unsigned char>(text[0])];
    if (*quick != 0) return *quick;
  }
  const std::string escaped = EscapeMarkup(text);
  std::string key(1, static_cast<char>('0' + slot));
  key += escaped;
  auto it = reservedIndex_.find(key);
  if (it != reservedIndex_.end()) {
    if (quick != nullptr) *quick = it->second;
    return it->second;
  }
  std::size_t total = 0;
  for (const auto& r : reserved_) total += r.size();
  if (!letter && total - cjkLetters_ >= kMaxReservedEntries) return kNoWord;
  if (letter) ++cjkLetters_;
  const uint32_t id = kReservedTag | (static_cast<uint32_t>(slot) << 24) |
                      static_cast<uint32_t>(reserved_[slot].size());
  reserved_[slot].push_back(escaped);
  reservedIndex_.emplace(std::move(key), id);
  if (quick != nullptr) *quick = id;
  return id;
}

IndexBuilder::Resolved IndexBuilder::ResolveWord(std::string_view surface, bool create,
                                                 std::string_view shown) {
  // A pair shown as its first letter is remembered apart from the pair
  // itself (a control byte never stands in a word).
  std::string pairKey;
  std::string_view key = surface;
  if (!shown.empty()) {
    pairKey.assign(surface);
    pairKey += '\x01';
    key = pairKey;
  }
  if (const Resolved* cached = surfaceCache_.Find(key)) return *cached;
  Resolved r{kNoWord, 0};
  std::string base;
  if (surface.size() > kMaxIndexWordLen || !normaliser_->Normalise(surface, &base)) {
    surfaceCache_.Insert(key, r);
    return r;
  }
  auto found = wordByBase_.find(base);
  if (found == wordByBase_.end()) {
    if (!create) return r;
    WordEntry entry;
    entry.base = base;
    common_.push_back(skipBases_.count(base) > 0 ? 1 : 0);
    pageCount_.push_back(0);
    occurrences_.push_back(0);
    found = wordByBase_.emplace(base, static_cast<uint32_t>(words_.size())).first;
    words_.push_back(std::move(entry));
    statSlot_.push_back(0);
    statPage_.push_back(UINT32_MAX);
  }
  r.word = found->second;
  // The page's own spelling, when it differs from the base word, is a variant
  // that snippets show in its place.
  WordEntry& entry = words_[r.word];
  const std::string text = EscapeMarkup(shown.empty() ? surface : shown);
  if (text != entry.base && text.size() <= kMaxVariantBytes) {
    auto v = std::find(entry.variants.begin(), entry.variants.end(), text);
    if (v != entry.variants.end()) {
      r.variant = static_cast<uint8_t>(v - entry.variants.begin() + 1);
    } else if (entry.variants.size() < kMaxVariantsPerWord) {
      entry.variants.push_back(text);
      r.variant = static_cast<uint8_t>(entry.variants.size());
    }
  }
  surfaceCache_.Insert(key, r);
  return r;
}

IndexBuilder::PageStat& IndexBuilder::StatOf(uint32_t word) {
  const auto page = static_cast<uint32_t>(pages_.size());
  if (statPage_[word] != page) {
    statPage_[word] = page;
    statSlot_[word] = static_cast<uint32_t>(stats_.size());
    stats_.push_back(PageStat());
    stats_.back().word = word;
  }
  return stats_[statSlot_[word]];
}

IndexBuilder::PageStat* IndexBuilder::FindStat(uint32_t word) {
  return statPage_[word] == pages_.size() ? &stats_[statSlot_[word]] : nullptr;
}

void IndexBuilder::AddBlock(const std::string& text, bool title, bool heading,
                            std::size_t maxTokens, IndexPageInput* page, bool* truncated) {
  pieces_.clear();
  SplitText(text, splitClasses_, &pieces_);
  if (pieces_.empty()) return;
  auto& tokens = page->tokens;
  if (!tokens.empty() && tokens.back().wordId != kBlockBreakToken) {
    tokens.push_back({kBlockBreakToken, 0});
  }
  if (keepCompounds_) compounds_.StartBlock();
  for (const TextPiece& piece : pieces_) {
    if (tokens.size() >= maxTokens) {
      *truncated = true;
      return;
    }
    if (piece.kind != PieceKind::kWord) {
      const uint32_t id = ReservedToken(piece.kind, piece.text);
      if (id != kNoWord) tokens.push_back({id, 0});
      if (keepCompounds_) {
        if (piece.kind == PieceKind::kJoiner && id != kNoWord) {
          compounds_.Joiner(piece.text, id);
        } else {
          compounds_.Other();
        }
      }
      continue;
    }
    if (cjkPairs_ && MayHoldCjk(piece.text)) {
      // A piece with letters read as pairs joins no compound.
      if (keepCompounds_) compounds_.Other();
      if (!AddCjkWord(piece.text, title, heading, maxTokens, page)) {
        *truncated = true;
        return;
      }
      continue;
    }
    const Resolved r = ResolveWord(piece.text, true);
    if (r.word == kNoWord) {
      if (keepCompounds_) compounds_.Other();
      continue;
    }
    PageStat& stat = StatOf(r.word);
    const auto index = static_cast<uint32_t>(tokens.size());
    if (stat.first == UINT32_MAX) stat.first = index;
    ++stat.count;
    stat.title = stat.title || title;
    stat.heading = stat.heading || heading;
    if (keepCompounds_) compounds_.Word(r.word, index, title, heading);
    tokens.push_back({kWordBase + r.word, r.variant});
  }
}

// Each letter of a run is a token: the pair it starts, shown as the letter;
// the run's last letter is a suffix mark of its own, or a joiner when the
// word goes on after the run (no query finds it, a phrase of the run's
// pairs and a word after the run passes over it). The
// pairs count for the page, and a letter that is a run of its own, which
// is a word.
bool IndexBuilder::AddCjkWord(std::string_view word, bool title, bool heading,
                              std::size_t maxTokens, IndexPageInput* page) {
  auto& tokens = page->tokens;
  auto push = [&](Resolved r, bool counted) {
    if (r.word == kNoWord) return;
    if (counted) {
      PageStat& stat = StatOf(r.word);
      if (stat.first == UINT32_MAX) stat.first = static_cast<uint32_t>(tokens.size());
      ++stat.count;
      stat.title = stat.title || title;
      stat.heading = stat.heading || heading;
    }
    tokens.push_back({kWordBase + r.word, r.variant});
  };
  cjkParts_.clear();
  SplitCjkRuns(word, &cjkParts_);
  for (std::size_t k = 0; k < cjkParts_.size(); ++k) {
    const WordPart& part = cjkParts_[k];
    if (tokens.size() >= maxTokens) return false;
    if (part.kind == WordPart::kJoiner) {
      const uint32_t id = ReservedToken(PieceKind::kJoiner, part.text);
      if (id != kNoWord) tokens.push_back({id, 0});
      continue;
    }
    if (part.kind == WordPart::kWord) {
      push(ResolveWord(part.text, true), true);
      continue;
    }
    cjkChars_.clear();
    CjkCharacters(part.text, &cjkChars_);
    const std::size_t n = cjkChars_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (tokens.size() >= maxTokens) return false;
      const std::string_view c = cjkChars_[i];
      if (i + 1 < n) {
        const std::string_view pair(c.data(), c.size() + cjkChars_[i + 1].size());
        push(ResolveWord(pair, true, c), true);
      } else if (n == 1) {
        push(ResolveWord(c, true), true);
      } else {
        // Joined to what follows it in the word (東京Tower), it takes no
        // space after it either.
        const bool joined = k + 1 < cjkParts_.size();
        const uint32_t id =
            ReservedToken(joined ? PieceKind::kJoiner : PieceKind::kSuffix, c, true);
        if (id != kNoWord) tokens.push_back({id, 0});
      }
    }
  }
  return true;
}

template <typename Use>
void IndexBuilder::ForEachSearchWord(std::string_view word, Use use) {
  if (!cjkPairs_ || !MayHoldCjk(word)) {
    use(word);
    return;
  }
  cjkParts_.clear();
  SplitCjkRuns(word, &cjkParts_);
  for (const WordPart& part : cjkParts_) {
    if (part.kind == WordPart::kWord) use(part.text);
    if (part.kind != WordPart::kCjk) continue;
    cjkChars_.clear();
    CjkCharacters(part.text, &cjkChars_);
    if (cjkChars_.size() == 1) use(part.text);
    for (std::size_t i = 0; i + 1 < cjkChars_.size(); ++i) {
      use(std::string_view(cjkChars_[i].data(), cjkChars_[i].size() + cjkChars_[i + 1].size()));
    }
  }
}

void IndexBuilder::AddPage(PageWords* words, IndexPageInput page) {
  stats_.clear();
  // The tokens gather in a vector kept from page to page; the page keeps a
  // copy of just their size.
  page.tokens.swap(tokens_);
  page.tokens.clear();
  words->truncated = false;
  // The title comes last: a word that the body also holds then has its body
  // occurrence as its first one, the position snippets are cut around (the
  // title is shown anyway). A phrase that stands in the title alone is still
  // found, at its last occurrences. The title keeps its room on a page cut
  // at kMaxPageTokens.
  if (words->blocks != nullptr) {
    for (const TextBlock& b : *words->blocks) {
      AddBlock(b.text, false, b.kind == BlockKind::kHeading || b.kind == BlockKind::kTerm,
               kMaxPageTokens, &page,
               &words->truncated);
    }
  }
  AddBlock(words->title, true, false, kMaxPageTokens + kMaxTitleTokens, &page, &words->truncated);
  if (!page.tokens.empty() && page.tokens.back().wordId == kBlockBreakToken) page.tokens.pop_back();

  // Words of the description and keywords count for the page even where the
  // text does not show them.
  pieces_.clear();
  SplitText(words->description, splitClasses_, &pieces_);
  for (const TextPiece& piece : pieces_) {
    if (piece.kind != PieceKind::kWord) continue;
    ForEachSearchWord(piece.text, [&](std::string_view w) {
      const Resolved r = ResolveWord(w, true);
      if (r.word != kNoWord) StatOf(r.word).description = true;
    });
  }
  pieces_.clear();
  SplitText(words->urlPath, splitClasses_, &pieces_);
  for (const TextPiece& piece : pieces_) {
    if (piece.kind != PieceKind::kWord) continue;
    ForEachSearchWord(piece.text, [&](std::string_view w) {
      const Resolved r = ResolveWord(w, false);
      if (r.word == kNoWord) return;
      if (PageStat* stat = FindStat(r.word)) stat->url = true;
    });
  }

  const auto pageNumber = static_cast<uint32_t>(pages_.size());
  uint32_t pageWords = 0;
  for (const PageStat& stat : stats_) {
    pageWords += stat.count;
    pageCount_[stat.word] += 1;
    occurrences_[stat.word] += stat.count;
    if (common_[stat.word] != 0) continue;
    uint8_t places = 0;
    if (stat.title) places |= kInTitle;
    if (stat.heading) places |= kInHeading;
    if (stat.description) places |= kInDescription;
    if (stat.url) places |= kInUrl;
    if (pending_.size() >= pendingLimit_) SpillRun();
    // The whole buffer at once: it is filled to its end in any large run.
    if (pending_.capacity() == 0) pending_.reserve(std::min<std::size_t>(pendingLimit_, 1 << 24));
    pending_.push_back({stat.word, pageNumber, stat.first == UINT32_MAX ? 0 : stat.first,
                        static_cast<uint16_t>(std::min<uint32_t>(stat.count, UINT16_MAX)), places,
                        LocationFlags(stat.title)});
  }
  pageWords_.push_back(pageWords);
  if (tokenFile_.open() || OpenScratch(&tokenFile_)) {
    for (const TextTokenInput& t : page.tokens) {
      tokenFile_.PutVarint(TokenCode(t.wordId));
      tokenFile_.PutByte(t.variant);
    }
  }
  pageTokens_.push_back(static_cast<uint32_t>(page.tokens.size()));
  if (keepCompounds_) compounds_.EndPage(pageNumber);
  tokens_.swap(page.tokens);
  page.tokens = std::vector<TextTokenInput>();
  pages_.push_back(std::move(page));
}

uint64_t IndexBuilder::TokenCode(uint32_t id) {
  if ((id & kReservedTag) == 0) return uint64_t{id} << 1;
  const uint64_t kind = (id >> 24) & 0x7F;
  return (((uint64_t{id} & 0xFFFFFF) << 2 | kind) << 1) | 1;
}

bool IndexBuilder::OpenScratch(SpillFile* file) {
  if (!scratchError_.empty()) return false;
  return file->Create(scratchDir_, &scratchError_);
}

void IndexBuilder::SpillRun() {
  // Finish reports a scratch file that could not be made.
  const bool ready = runFile_.open() || OpenScratch(&runFile_);
  if (SpillSortedRun(&pending_, ready ? &runFile_ : nullptr)) ++runs_;
}

uint8_t IndexBuilder::Weigh(const PendingPosting& p, uint32_t pagesWithWord,
                            const SiteWordStats& site) const {
  return WordWeight({.occurrences = p.occurrences,
                     .places = p.places,
                     .pageWords = pageWords_[p.page],
                     .pagesWithWord = pagesWithWord},
                    site);
}

bool IndexBuilder::WriteWordMap(const std::string& dir, const std::vector<uint32_t>& order,
                                const std::vector<uint64_t>& pageTextStart, int dictIdLen,
                                std::vector<IndexWordInput>* entries, std::size_t firstJoined,
                                const std::vector<uint32_t>& joinedCounts,
                                std::vector<int64_t>* offsets, std::string* error) {
  // Every list's place is known from the counts: the lists follow each
  // other in dictionary order, each 4 bytes of count and 10 an entry.
  std::vector<uint64_t> listAt(words_.size(), 0);
  offsets->assign(order.size(), kNoWordMapOffset);
  uint64_t size = 0;
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const uint32_t index = order[rank];
    if (common_[index] != 0) continue;
    listAt[index] = size;
    (*offsets)[rank] = static_cast<int64_t>(size);
    size += kWordMapCountWidth + uint64_t{pageCount_[index]} * kWordMapEntrySize;
  }
  SiteWordStats site;
  site.pages = static_cast<uint32_t>(pages_.size());
  uint64_t allWords = 0;
  for (uint32_t w : pageWords_) allWords += w;
  site.meanPageWords = pages_.empty() ? 0.0 : static_cast<double>(allWords) / pages_.size();

  WordMapFileWriter out;
  if (!out.Open(dir, error)) return false;
  // The entries of one word from one run, written where they belong; the
  // joined words' lists follow the words', in the order of their entries.
  struct Lists {
    std::vector<uint64_t> at;
    const std::vector<uint32_t>* counts;
    std::vector<uint32_t> written;
  };
  Lists wordLists{std::move(listAt), &pageCount_, std::vector<uint32_t>(words_.size(), 0)};
  Lists joinedLists{std::vector<uint64_t>(joinedCounts.size(), 0), &joinedCounts,
                    std::vector<uint32_t>(joinedCounts.size(), 0)};
  for (std::size_t e = 0; e < joinedCounts.size(); ++e) {
    joinedLists.at[e] = size;
    size += kWordMapCountWidth + uint64_t{joinedCounts[e]} * kWordMapEntrySize;
  }
  std::string buffer;
  uint64_t bufferAt = 0;
  auto flush = [&]() {
    const bool ok = buffer.empty() ||
                    out.WriteAt(bufferAt, reinterpret_cast<const uint8_t*>(buffer.data()),
                                buffer.size(), error);
    bufferAt += buffer.size();
    buffer.clear();
    return ok;
  };
  auto damaged = [&]() {
    *error = "a scratch file of the index does not read back as it was written";
    return false;
  };
  auto startGroup = [&](Lists& lists, uint32_t word) {
    if (!flush()) return false;
    if (word >= lists.at.size() || (&lists == &wordLists && common_[word] != 0)) return damaged();
    bufferAt = lists.at[word];
    if (lists.written[word] == 0) {
      AppendLittleEndian(&buffer, (*lists.counts)[word], kWordMapCountWidth);
    } else {
      bufferAt += kWordMapCountWidth + uint64_t{lists.written[word]} * kWordMapEntrySize;
    }
    return true;
  };
  const uint64_t width = static_cast<uint64_t>(dictIdLen);
  auto addEntry = [&](Lists& lists, const PendingPosting& p) {
    const uint32_t count = (*lists.counts)[p.word];
    if (p.page >= pages_.size() || lists.written[p.word] >= count) return damaged();
    const uint64_t position = pageTextStart[p.page] + uint64_t{p.token} * width;
    if (position > kMaxWordMapPosition) {
      *error = "the page texts pass the 40-bit positions of the page lists";
      return false;
    }
    uint8_t record[kWordMapEntrySize];
    EncodeWordMapEntry(WordMapEntry{Weigh(p, count, site), p.flags, p.page, position}, record);
    buffer.append(reinterpret_cast<const char*>(record), sizeof record);
    ++lists.written[p.word];
    return buffer.size() < (std::size_t{1} << 20) || flush();
  };

  if (runs_ > 0) {
    if (!runFile_.StartReading(error)) return false;
    RunReader reader(&runFile_);
    for (std::size_t r = 0; r < runs_; ++r) {
      if (!reader.NextRun()) return damaged();
      uint32_t word, count;
      while (reader.NextGroup(&word, &count)) {
        if (!startGroup(wordLists, word)) return false;
        PendingPosting p;
        for (uint32_t c = 0; c < count; ++c) {
          if (!reader.NextEntry(&p) || !addEntry(wordLists, p)) {
            return reader.failed() ? damaged() : false;
          }
        }
      }
      if (reader.failed()) return damaged();
    }
    runFile_.Close();
  }
  SortByWord(&pending_);
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if ((i == 0 || pending_[i].word != pending_[i - 1].word) &&
        !startGroup(wordLists, pending_[i].word)) {
      return false;
    }
    if (!addEntry(wordLists, pending_[i])) return false;
  }
  std::vector<PendingPosting>().swap(pending_);
  if (!flush()) return false;
  for (uint32_t index = 0; index < words_.size(); ++index) {
    if (common_[index] == 0 && wordLists.written[index] != pageCount_[index]) return damaged();
  }
  // The joined words' lists (compound_words.h), from their own runs.
  if (!compounds_.ReadLists([&](uint32_t e) { return startGroup(joinedLists, e); },
                            [&](const PendingPosting& p) { return addEntry(joinedLists, p); },
                            error)) {
    return false;
  }
  if (!flush()) return false;
  for (std::size_t e = 0; e < joinedCounts.size(); ++e) {
    if (joinedLists.written[e] != joinedCounts[e]) return damaged();
    if (firstJoined + e < entries->size()) {
      (*entries)[firstJoined + e].wordMapOffset = static_cast<int64_t>(joinedLists.at[e]);
    }
  }
  return out.Close(size, error);
}

bool IndexBuilder::Finish(const std::string& dir, std::size_t textTail, IndexInput* in,
                          DictionaryLayout* layout, std::vector<SpellingInput>* spelling,
                          std::string* error) {
  if (!scratchError_.empty() || !compounds_.error().empty()) {
    *error = scratchError_.empty() ? compounds_.error() : scratchError_;
    return false;
  }
  // Reserved numbers, kind by kind.
  uint32_t next = 2;
  uint32_t firstOfKind[4];
  for (int k = 0; k < 4; ++k) {
    firstOfKind[k] = next;
    next += static_cast<uint32_t>(reserved_[k].size());
  }
  layout->suffixes = static_cast<int32_t>(firstOfKind[1] - 1);
  layout->prefixes = static_cast<int32_t>(firstOfKind[2] - 1);
  layout->noSpaces = static_cast<int32_t>(firstOfKind[3] - 1);
  // The joined words follow the reserved marks.
  std::vector<IndexWordInput> compounds;
  std::vector<uint32_t> compoundCounts;
  compounds_.Finish(&compounds, &compoundCounts);
  next += static_cast<uint32_t>(compounds.size());
  layout->limit = static_cast<int32_t>(next - 1);

  // Words: those on the most pages first, so that search.cgi's scan of the
  // dictionary finds the common ones soonest.
  std::vector<uint32_t> order(words_.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return pageCount_[a] > pageCount_[b];
  });
  std::vector<uint32_t> finalId(words_.size());
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    finalId[order[rank]] = next + static_cast<uint32_t>(rank);
  }
  const uint64_t numKeywords = uint64_t{next} + words_.size();
  int dictIdLen = 2;
  while (dictIdLen < kMaxDictIdLen && numKeywords - 1 > MaxTokenWordId(dictIdLen)) ++dictIdLen;
  if (numKeywords - 1 > MaxTokenWordId(dictIdLen) || numKeywords > INT32_MAX) {
    *error = "the site has more distinct words (" + std::to_string(numKeywords) +
             ") than an index can number";
    return false;
  }
  if (pages_.size() > kMaxWordMapPage + uint64_t{1}) {
    *error = "the site has more pages than an index can number (" +
             std::to_string(kMaxWordMapPage + uint64_t{1}) + ")";
    return false;
  }
  layout->dictIdLen = dictIdLen;

  *in = IndexInput();
  in->dictIdLen = dictIdLen;
  in->pageText = PageTextMode::kNone;
  in->wordMapWritten = true;
  in->words.reserve(numKeywords);
  in->words.push_back({.word = kEndOfPageText, .common = true});
  in->words.push_back({.word = kBlockBreakText, .common = true});
  for (int k = 0; k < 4; ++k) {
    for (const std::string& text : reserved_[k]) {
      IndexWordInput w;
      w.word = text;
      w.common = true;  // never searched: no page list
      in->words.push_back(std::move(w));
    }
  }
  // The joined words' entries; their page lists follow the words' in the
  // word map.
  const std::size_t firstCompound = in->words.size();
  for (IndexWordInput& w : compounds) in->words.push_back(std::move(w));
  std::vector<IndexWordInput>().swap(compounds);
  for (uint32_t index : order) {
    WordEntry& entry = words_[index];
    IndexWordInput w;
    w.word = std::move(entry.base);
    w.variants = std::move(entry.variants);
    w.common = common_[index] != 0;
    in->words.push_back(std::move(w));
  }

  // The page texts, read back from the scratch file with the final numbers.
  std::vector<uint64_t> pageTextStart(pages_.size());
  {
    PageTextFileWriter text;
    if (!text.Open(dir, dictIdLen, error)) return false;
    if (tokenFile_.open() && !tokenFile_.StartReading(error)) return false;
    for (std::size_t k = 0; k < pages_.size(); ++k) {
      pageTextStart[k] = text.size();
      for (uint32_t t = 0; t < pageTokens_[k]; ++t) {
        uint64_t code;
        uint8_t variant;
        bool known = tokenFile_.GetVarint(&code) && tokenFile_.GetByte(&variant);
        uint64_t id = code >> 1;
        if (known && (code & 1) != 0) {
          const uint64_t kind = id & 3, number = id >> 2;
          known = number < reserved_[kind].size();
          id = firstOfKind[kind] + number;
        } else if (known && id >= kWordBase) {
          known = id - kWordBase < finalId.size();
          if (known) id = finalId[id - kWordBase];
        }
        if (!known) {
          *error = "the scratch file of the page texts does not read back as it was written";
          return false;
        }
        if (!text.Add(static_cast<uint32_t>(id), variant, error)) return false;
      }
      if (!text.EndPage(error)) return false;
    }
    if (!text.Close(textTail, error)) return false;
    tokenFile_.Close();
  }
  std::vector<int64_t> offsets;
  if (!WriteWordMap(dir, order, pageTextStart, dictIdLen, &in->words, firstCompound,
                    compoundCounts, &offsets, error)) {
    return false;
  }
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    if (offsets[rank] != kNoWordMapOffset) in->words[next + rank].wordMapOffset = offsets[rank];
  }
  in->pages = std::move(pages_);
  pages_.clear();
  pageWords_.clear();
  pageTokens_.clear();
  runs_ = 0;

  // Spelling list: the searchable words grouped by sound-alike key, the most
  // frequent first, three to a line, lines in key order.
  struct Candidate {
    std::string key;
    uint64_t occurrences;
    int32_t id;
  };
  std::vector<Candidate> candidates;
  for (uint32_t index = 0; index < words_.size(); ++index) {
    if (common_[index] != 0) continue;
    char key[kSoundAlikeKeySize];
    const std::string& text = in->words[finalId[index]].word;
    if (!SoundAlikeKey(text.c_str(), key)) continue;
    candidates.push_back({key, occurrences_[index], static_cast<int32_t>(finalId[index])});
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.occurrences != b.occurrences) return a.occurrences > b.occurrences;
    return a.id < b.id;
  });
  spelling->clear();
  for (std::size_t i = 0; i < candidates.size();) {
    SpellingInput line;
    line.code = candidates[i].key;
    for (int slot = 0; slot < 3 && i < candidates.size() && candidates[i].key == line.code; ++slot) {
      line.words[slot] = candidates[i++].id;
    }
    spelling->push_back(line);
  }

  words_.clear();
  wordByBase_.clear();
  surfaceCache_.Clear();
  statSlot_.clear();
  statPage_.clear();
  pageCount_.clear();
  occurrences_.clear();
  common_.clear();
  return true;
}

}  // namespace kerv
