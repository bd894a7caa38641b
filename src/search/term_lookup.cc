#include "search/term_lookup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "index/dictionary.h"
#include "index/dictionary_lookup.h"
#include "index/index_files.h"
#include "index/word_map.h"
#include "output/error_report.h"
#include "search/compound_check.h"
#include "search/contains_text.h"
#include "search/in_place_lists.h"
#include "search/matched_words.h"
#include "search/list_entry.h"
#include "search/page_hits.h"
#include "search/phrase_check.h"
#include "search/score_entry.h"
#include "search/search_time.h"
#include "search/skipped_words.h"
#include "search/wildcard_match.h"
#include "text/lower_case.h"
#include "text/query_compounds.h"
#include "text/stemmer.h"

namespace kerv {
namespace {

// What one term turned out to be while it is processed.
struct TermLookup {
  int32_t number = 0;
  char* text = nullptr;
  bool excluded = false;
  bool phrase = false;
  bool wildcard = false;
};

// Entries of the dictionary that can be scanned: at most NumKeywords, and
// never beyond the loaded table.
int32_t ScanEnd(const SearchEngine& engine) {
  int32_t end = engine.settings.NumKeywords;
  if (end > engine.index.numEntries) end = engine.index.numEntries;
  if (!DictionaryReady(engine) || end < 0) end = 0;
  return end;
}

std::string Upper(const char* word) {
  std::string s(word);
  UpperAscii(s.data());
  return s;
}

// The words of a phrase term. Runs of spaces count as one separator, so a
// phrase whose punctuation became spaces still has only real words.
std::vector<std::string> SplitPhrase(const char* text) {
  std::vector<std::string> words;
  const char* p = text;
  while (*p != '\0') {
    while (*p == ' ') ++p;
    const char* start = p;
    while (*p != '\0' && *p != ' ') ++p;
    if (p > start) words.emplace_back(start, static_cast<std::size_t>(p - start));
  }
  return words;
}

char* CopyText(const std::string& s) {
  char* copy = static_cast<char*>(std::malloc(s.size() + 1));
  if (copy != nullptr) std::memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

// A NULL-terminated malloc'd list of copies, as the query terms keep them.
char** CopyList(const std::vector<std::string>& words) {
  char** list = static_cast<char**>(std::calloc(words.size() + 1, sizeof(char*)));
  if (list == nullptr) return nullptr;
  for (std::size_t k = 0; k < words.size(); ++k) {
    list[k] = CopyText(words[k]);
    if (list[k] == nullptr) {
      for (std::size_t j = 0; j < k; ++j) std::free(list[j]);
      std::free(list);
      return nullptr;
    }
  }
  return list;
}

void FreeList(char** list) {
  if (list == nullptr) return;
  for (char** p = list; *p != nullptr; ++p) std::free(*p);
  std::free(list);
}

RunStatus OutOfMemory(SearchEngine& engine) {
  ReportIndexError(engine, "Out of memory\n");
  return RunStatus::kEndNow;
}

// Splits a phrase term into its words, finds each in the dictionary and
// reads its page list. `usable` becomes false when a word is not in the
// dictionary: the phrase then matches nothing.
RunStatus SetUpPhrase(SearchEngine& engine, const TermLookup& t, std::vector<std::string> words,
                         bool* usable) {
  const Settings& s = engine.settings;
  QueryTerms& qt = engine.query.qt;
  SearchState& st = engine.search;
  *usable = false;
  if (words.empty() || qt.phraseWordIds == nullptr) return RunStatus::kContinue;
  std::size_t slots = static_cast<std::size_t>(qt.termCount);
  if (qt.phraseWords == nullptr) {
    qt.phraseWords = static_cast<char***>(std::calloc(slots, sizeof(char**)));
    if (qt.phraseWords == nullptr) return OutOfMemory(engine);
  }
  if (engine.choices.highlighting == 1 && qt.phraseHighlightWords == nullptr) {
    qt.phraseHighlightWords = static_cast<char***>(std::calloc(slots, sizeof(char**)));
    if (qt.phraseHighlightWords == nullptr) return OutOfMemory(engine);
  }
  const int32_t i = t.number;
  if (engine.choices.highlighting == 1) {
    FreeList(qt.phraseHighlightWords[i]);
    qt.phraseHighlightWords[i] = CopyList(words);
    if (qt.phraseHighlightWords[i] == nullptr) return OutOfMemory(engine);
  }
  if (s.UseStemming == 1) {
    for (std::string& w : words) {
      std::vector<char> buffer(kTermSize, '\0');
      std::size_t n = w.size() < kTermSize - 1 ? w.size() : kTermSize - 1;
      std::memcpy(buffer.data(), w.data(), n);
      StemWord(engine, buffer.data(), n, buffer.size());
      w = buffer.data();
    }
  }
  FreeList(qt.phraseWords[i]);
  qt.phraseWords[i] = CopyList(words);
  if (qt.phraseWords[i] == nullptr) return OutOfMemory(engine);
  st.currentIsPhrase = true;

  std::free(qt.phraseWordIds[i]);
  qt.phraseWordIds[i] = static_cast<int32_t*>(std::calloc(words.size(), sizeof(int32_t)));
  if (qt.phraseWordIds[i] == nullptr) return OutOfMemory(engine);
  for (std::size_t k = 0; k < words.size(); ++k) {
    qt.phraseWordIds[i][k] = FindDictionaryWord(engine, words[k].c_str());
    if (qt.phraseWordIds[i][k] < 0) return RunStatus::kContinue;
  }
  PhraseLists& ph = st.phrase;
  ph.wordCount = static_cast<int32_t>(words.size());
  ph.lists.assign(words.size(), PageList{});
  for (std::size_t k = 0; k < words.size(); ++k) {
    const DictionaryEntry e = DictEntry(engine, qt.phraseWordIds[i][k]);
    if (e.wordMapOffset == kNoWordMapOffset) continue;  // a common word: no list
    if (ReadPageList(engine, e.wordMapOffset, &ph.lists[k]) != 0) return RunStatus::kEndNow;
  }
  IndexPhraseLists(engine);
  *usable = true;
  return RunStatus::kContinue;
}

bool Matches(const SearchEngine& engine, const TermLookup& t, const char* word,
             std::size_t termLength, LoweredNeedle* needle) {
  if (t.wildcard) return WildcardMatch(word, t.text, engine.settings.ToLowerSearchWords == 0);
  if (engine.settings.SearchAsSubstring != 1) return std::strcmp(word, t.text) == 0;
  std::size_t wordLength = std::strlen(word);
  return termLength <= wordLength && ContainsLowered(engine, word, wordLength, needle) >= 0;
}

void AddWordForms(SearchEngine& engine, int32_t d) {
  const DictionaryEntry e = DictEntry(engine, d);
  AddMatchedWord(engine, Upper(e.word));
  // The file may announce any number of variants; only the stored ones have
  // texts of their own (the others read as the base word, already added).
  const uint32_t forms = e.variantCount < e.storedVariants ? e.variantCount : e.storedVariants;
  for (uint32_t v = 1; v <= forms; ++v) {
    AddMatchedWordOnce(engine, Upper(WordText(engine, d, v)));
  }
}

// The candidates of an exact or wildcard term from the lookup file: the
// first word equal to the term, or the words that start with the part of a
// pattern before its first '*' or '?'. False when the lookup cannot narrow
// the words down (a pattern that starts with a wildcard).
bool CandidateWords(const SearchEngine& engine, const TermLookup& t, int32_t first, int32_t end,
                    std::vector<int32_t>* ids) {
  if (!t.wildcard) {
    int32_t d = LookupExactWord(engine.index, t.text, first, end);
    if (d >= 0) ids->push_back(d);
    return true;
  }
  std::size_t prefix = std::strcspn(t.text, "*?");
  if (prefix == 0) return false;
  // Any match starts with the pattern's literal prefix, folded or not.
  LookupPrefixWords(engine.index, t.text, prefix, first, end, ids);
  return true;
}

// True when every page of `list` that an entry touches is valid and
// follows the one before it.
bool PagesAscendOnce(const SearchEngine& engine, const PageList& list) {
  const Settings& s = engine.settings;
  const uint64_t valid = s.NumPages > 0 ? std::min<uint64_t>(static_cast<uint64_t>(s.NumPages),
                                                              static_cast<uint64_t>(std::max<int32_t>(
                                                                  engine.index.numPageRecords, 0)))
                                        : 0;
  int64_t previous = -1;
  for (uint32_t k = 0; k < list.count; ++k) {
    const WordMapEntry e = ListEntry(list, k);
    if (e.weight == 0) continue;  // touches nothing
    if (e.pageIndex >= valid || static_cast<int64_t>(e.pageIndex) <= previous) return false;
    previous = e.pageIndex;
  }
  return true;
}

// The search figures of the lists read in place, as ScoreEntry would have
// counted them while scoring them. Done once, when the lists are put into
// accumulators or when the last term has been looked up. The first list
// counted its pages as it was scored; its maxima and minima stand (the
// merged accumulators only raise a page's score and matched terms), its
// count of pages is replaced.
void CountInPlacePages(SearchEngine& engine) {
  InPlaceLists& in = engine.search.inPlace;
  if (in.lists.size() <= 1) return;
  engine.search.pagesWithScore -= in.countedPages;
  in.countedPages = 0;
  ForEachInPlacePage(engine, [&](uint32_t page, const PageHit& h) { CountScoredPage(engine, page, h); });
}

// The lists read in place into accumulators, as ScoreList would have left
// them, with their figures counted.
RunStatus PutInPlaceListsInAccumulators(SearchEngine& engine) {
  InPlaceLists& in = engine.search.inPlace;
  if (!in.pending()) return RunStatus::kContinue;
  CountInPlacePages(engine);
  uint64_t pages = 0;
  for (const InPlaceList& l : in.lists) pages += l.count;
  if (pages > engine.search.hits.numPages) pages = engine.search.hits.numPages;
  if (!ReservePageHits(&engine.search.hits, static_cast<uint32_t>(pages))) return OutOfMemory(engine);
  bool full = false;
  ForEachInPlacePage(engine, [&](uint32_t page, const PageHit& h) {
    PageHit* hit = full ? nullptr : TouchPageHit(&engine.search.hits, page);
    if (hit == nullptr) {
      full = true;
      return;
    }
    *hit = h;
  });
  in.lists.clear();
  in.countedPages = 0;
  if (full) return OutOfMemory(engine);
  return RunStatus::kContinue;
}

// Feeds every entry of `list` to the scorer.
RunStatus ScoreList(SearchEngine& engine, const TermLookup& t, const PageList& list) {
  SearchState& st = engine.search;
  st.termHits[t.number] += list.count;
  // A list of a term that is neither excluded nor a phrase, whose pages each
  // appear once, is read in place while no accumulator exists: the
  // selection reads it again.
  InPlaceLists& in = st.inPlace;
  if (!t.excluded && !t.phrase && !st.browseByMeta && !st.accumulateEveryList && st.hits.count == 0 &&
      in.lists.size() < kMaxInPlaceLists && PagesAscendOnce(engine, list)) {
    const bool first = in.lists.empty();
    InPlaceList& one = in.lists.emplace_back();
    one.term = t.number;
    one.required = RequiredBefore(engine, t.number);
    one.list = list;
    one.weights.resize(list.count);
    for (uint32_t k = 0; k < list.count; ++k) {
      if (SearchTimeExceededAt(engine, k)) {
        st.searchCutShort = true;
        break;
      }
      const WordMapEntry e = ListEntry(list, k);
      const uint16_t w = EntryWeight(engine, e);
      one.weights[k] = w;
      one.count = k + 1;
      if (first && w != 0) {
        PageHit hit{};
        AddScore(engine.settings, &hit, w, e.position, e.flags);
        AdvanceProgress(&hit, one.term, one.required);
        CountScoredPage(engine, e.pageIndex, hit);
        ++in.countedPages;
      }
    }
    return RunStatus::kContinue;
  }
  if (RunStatus s = PutInPlaceListsInAccumulators(engine); s != RunStatus::kContinue) return s;
  if (!ReservePageHits(&st.hits, list.count)) return OutOfMemory(engine);
  for (uint32_t k = 0; k < list.count; ++k) {
    if (SearchTimeExceededAt(engine, k)) {
      st.searchCutShort = true;
      break;
    }
    EntryStatus status = ScoreEntry(engine, t.number, PageListEntry(list, k), t.excluded, t.phrase);
    if (status == EntryStatus::kFailed) return RunStatus::kEndNow;
    if (status == EntryStatus::kStopTerm) break;
  }
  return RunStatus::kContinue;
}

// The dictionary scan of one term (its kind already decided).
RunStatus ScanDictionary(SearchEngine& engine, const TermLookup& t) {
  const Settings& s = engine.settings;
  QueryTerms& qt = engine.query.qt;
  SearchState& st = engine.search;
  const bool substring = s.SearchAsSubstring == 1;
  // Wildcard and substring terms match every word they fit; the others stop
  // at the first.
  const bool everyMatch = t.wildcard || substring;
  // Formed in 64 bits: the limit comes from the settings file and may be the
  // largest int.
  int64_t first = s.DictReservedLimit < 0 ? 0 : int64_t{s.DictReservedLimit} + 1;
  int64_t end = ScanEnd(engine);
  if (t.phrase) {
    // Only word 0 of the phrase can match: go straight to it.
    int32_t word0 = qt.phraseWordIds[t.number][0];
    if (word0 < first || word0 >= end) return RunStatus::kContinue;
    first = word0;
    end = word0 + 1;
  }
  const std::size_t termLength = std::strlen(t.text);
  LoweredNeedle needle;
  if (substring && !t.wildcard && !t.phrase) LowerNeedle(engine, t.text, &needle);
  uint32_t matches = 0;

  // The words that can match, in word number order: every word, or only
  // those the lookup file finds. A word outside the candidates would fail
  // Matches, and failing words change nothing.
  std::vector<int32_t> candidates;
  bool fromLookup = engine.index.lookup.active && !t.phrase && !substring && first < end &&
                    CandidateWords(engine, t, static_cast<int32_t>(first), static_cast<int32_t>(end),
                                   &candidates);
  // A damaged block gives way to the dictionary file, scanned whole.
  if (fromLookup && LeaveDamagedLookup(engine)) fromLookup = false;
  const int64_t count = fromLookup ? static_cast<int64_t>(candidates.size()) : end - first;

  for (int64_t c = 0; c < count; ++c) {
    const int64_t d = fromLookup ? candidates[static_cast<std::size_t>(c)] : first + c;
    if (st.searchCutShort && !t.excluded) break;
    if (SearchTimeExceededAt(engine, static_cast<uint64_t>(c))) {
      st.searchCutShort = true;
      break;
    }
    const DictionaryEntry e = DictEntry(engine, d);
    if (e.word == nullptr) continue;
    if (!t.phrase && !Matches(engine, t, e.word, termLength, &needle)) continue;
    if (e.wordMapOffset == kNoWordMapOffset) {
      if (everyMatch) continue;
      if (t.phrase) st.phraseHadSkippedWord = true;
      AddSkippedWord(engine, t.number);
      break;
    }
    ++matches;
    if (!t.excluded && matches > st.matchesPerTerm) {
      st.searchCutShort = true;
      break;
    }
    if (qt.lastMatchedWord != nullptr) qt.lastMatchedWord[t.number] = static_cast<uint32_t>(d);
    RunStatus status;
    if (t.phrase) {
      status = ScoreList(engine, t, st.phrase.lists[0]);
    } else {
      AddWordForms(engine, static_cast<int32_t>(d));
      PageList list;
      if (ReadPageList(engine, e.wordMapOffset, &list) != 0) return RunStatus::kEndNow;
      status = ScoreList(engine, t, list);
      FreePageList(&list);
    }
    if (status != RunStatus::kContinue) return status;
    if (!everyMatch) break;
  }
  return RunStatus::kContinue;
}

RunStatus LookUpTerm(SearchEngine& engine, int32_t i) {
  const Settings& s = engine.settings;
  QueryTerms& qt = engine.query.qt;
  SearchState& st = engine.search;
  char* text = qt.terms[i];
  if (text == nullptr || text[0] == '\0') return RunStatus::kContinue;
  if (static_cast<int64_t>(strnlen(text, kTermSize)) < s.MinWordLen) {
    AddSkippedWord(engine, i);
    return RunStatus::kContinue;
  }
  TermLookup t;
  t.number = i;
  t.text = text;
  st.currentIsPhrase = false;
  if (text[0] == '-') {
    std::memmove(text, text + 1, strnlen(text, kTermSize - 1));
    ++qt.excludedCount;
    t.excluded = true;
  }
  // A lone '-' leaves nothing to look up.
  if (text[0] == '\0') return RunStatus::kContinue;
  const bool hasSpace = std::strchr(text, ' ') != nullptr;
  // A compound is read as a phrase of its words, never stemmed whole.
  CompoundParts compound;
  const bool isCompound = !hasSpace && CompoundTermsOn(engine) &&
                          ParseCompound(engine, text, &compound);
  if (s.UseStemming == 1 && !isCompound && !(engine.query.seenQuote && hasSpace)) {
    StemWord(engine, text, std::strlen(text), kTermSize);
  }
  if (s.AllowExactPhrase == 1 && (hasSpace || isCompound)) {
    bool usable = false;
    RunStatus status = SetUpPhrase(
        engine, t, isCompound ? std::move(compound.words) : SplitPhrase(t.text), &usable);
    if (status != RunStatus::kContinue || !usable) return status;
    if (isCompound) {
      PhraseLists& ph = st.phrase;
      ph.compound = true;
      ph.joiners = std::move(compound.joiners);
      ph.before = std::move(compound.before);
      ph.after = std::move(compound.after);
      if (ReadJoinedList(engine, t.number) != 0) return RunStatus::kEndNow;
    }
    t.phrase = true;
  }
  t.wildcard = qt.isWildcard != nullptr && qt.isWildcard[i] != 0;
  return ScanDictionary(engine, t);
}

}  // namespace

int32_t FindDictionaryWord(const SearchEngine& engine, const char* text) {
  int32_t end = ScanEnd(engine);
  if (engine.index.lookup.active) {
    const int32_t d = LookupExactWord(engine.index, text, 0, end);
    // A damaged block gives way to the dictionary file.
    if (!LeaveDamagedLookup(engine)) return d;
  }
  for (int32_t d = 0; d < end; ++d) {
    if (SearchTimeExceededAt(engine, static_cast<uint64_t>(d))) break;
    const char* word = engine.index.dictionary[d].word;
    if (word != nullptr && std::strcmp(word, text) == 0) return d;
  }
  return -1;
}

RunStatus LookUpTerms(SearchEngine& engine) {
  const Settings& s = engine.settings;
  QueryTerms& qt = engine.query.qt;
  SearchState& st = engine.search;

  uint32_t numPages = s.NumPages > 0 ? static_cast<uint32_t>(s.NumPages) : 0;
  if (!InitPageHits(&st.hits, numPages)) return OutOfMemory(engine);

  int32_t termCount = qt.terms != nullptr && qt.termCount > 0 ? qt.termCount : 0;
  std::free(st.termHits);
  st.termHits = static_cast<uint32_t*>(std::calloc(termCount > 0 ? termCount : 1, sizeof(uint32_t)));
  st.numTermHits = st.termHits != nullptr ? termCount : 0;
  if (st.termHits == nullptr) return OutOfMemory(engine);

  if (termCount > 0) {
    // MaxMatches is unsigned; rounded up so that every term may use its share.
    uint64_t maxMatches = static_cast<uint32_t>(s.MaxMatches);
    st.matchesPerTerm =
        static_cast<uint32_t>((maxMatches + static_cast<uint64_t>(termCount) - 1) /
                              static_cast<uint64_t>(termCount));
  }

  for (int32_t i = 0; i < termCount; ++i) {
    st.phraseSeeks = 0;
    RunStatus status = LookUpTerm(engine, i);
    ReleasePhraseLists(engine);
    if (status != RunStatus::kContinue) return status;
  }

  CountInPlacePages(engine);
  if (engine.request.sortOrder != 1) {
    st.keyMax = st.maxTermsMatched * st.maxScore;  // 32-bit, wrapping
    st.keyMin = 0;
  }
  // Lists still to be read keep the word map.
  if (!st.inPlace.pending()) CloseWordMap(engine);
  return RunStatus::kContinue;
}

}  // namespace kerv
