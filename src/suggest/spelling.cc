#include "suggest/spelling.h"

#include <cstdlib>
#include <cstring>

#include "index/dictionary.h"
#include "navigation/lang_text.h"
#include "navigation/query_string.h"
#include "navigation/search_link.h"
#include "output/bounded_text.h"
#include "output/error_report.h"
#include "output/writers.h"
#include "suggest/sound_alike.h"
#include "suggest/spelling_list.h"
#include "text/accent_map.h"
#include "text/lower_case.h"
#include "text/stemmer.h"

namespace kerv {
namespace {

// The storage of the suggested query.
struct QueryText {
  char data[kSuggestedQuerySize];
};

// Appends a word of the suggestion (after a space unless it is the first),
// or leaves it out whole when the two do not fit.
void AppendWord(BoundedText* q, const char* word, bool withSpace) {
  if (!FitsWhole(*q, std::strlen(word) + (withSpace ? 1 : 0))) return;
  if (withSpace) AppendBounded(q, " ");
  AppendBounded(q, word);
}

bool IsWeak(const SearchEngine& engine, int32_t t) {
  // The threshold is compared as a signed number, so 0 or less never
  // makes a term weak.
  return static_cast<int32_t>(engine.search.termHits[t]) < engine.settings.SpellingWhenLessThan;
}

// The working copy for comparing a listed word with a query term.
struct WordScratch {
  char text[kSpellingWordSize];
};

// True when word number `w` can stand in for `term`: it is a word, has a
// text, and that text, normalised like a query word, is not the term
// itself.
bool IsCandidate(SearchEngine& engine, int32_t w, const char* term, WordScratch* scratch) {
  if (w == 0) return false;
  const char* form = FirstWordForm(engine, w);
  if (form == nullptr) return false;
  std::size_t n = strnlen(form, sizeof scratch->text - 1);
  std::memcpy(scratch->text, form, n);
  scratch->text[n] = '\0';
  if (engine.settings.AccentFolding == 1 && engine.settings.MapAccents == 1) {
    // "crème" is no other word than "creme" on an index that folds accents.
    char mapped[kQueryTextSize];
    std::memcpy(mapped, scratch->text, n + 1);
    MapAccents(engine, mapped);
    n = strnlen(mapped, sizeof scratch->text - 1);
    std::memcpy(scratch->text, mapped, n);
    scratch->text[n] = '\0';
  }
  n = LowerText(engine, scratch->text, sizeof scratch->text);
  if (engine.settings.UseStemming == 1) StemWord(engine, scratch->text, n, sizeof scratch->text);
  return std::strcmp(scratch->text, term) != 0;
}

// The replacement of one weak term, and for a one-word query the
// alternatives from the same line. Returns the winning word number, or 0.
// The spelling entries as the request reads them: the loaded list, or the
// mapped lines from the first whose key does not order before the term's.
struct SpellingSource {
  const SpellingList* list = nullptr;
  const SpellingLines* lines = nullptr;
};

int32_t FindReplacement(SearchEngine& engine, const SpellingSource& source, const char* term,
                        bool oneTerm, int32_t* second, int32_t* third, WordScratch* scratch) {
  char key[kSoundAlikeKeySize];
  if (!SoundAlikeKey(term, key)) return 0;
  // The loaded list is walked from its start; the sorted lines from the
  // first that can carry the key, every line before it ordering before it.
  int32_t walk = source.list != nullptr ? source.list->count : 0;
  if (engine.settings.NumSpellings < walk) walk = engine.settings.NumSpellings;
  std::size_t at = source.lines != nullptr ? FirstSpellingLine(*source.lines, key) : 0;
  SpellingEntry line;
  for (int32_t i = 0;; ++i) {
    if (source.lines != nullptr) {
      if (!ReadSpellingLine(engine, *source.lines, &at, &line)) return 0;
    } else if (i >= walk) {
      return 0;
    }
    const SpellingEntry& e = source.lines != nullptr ? line : source.list->entries[i];
    int order = std::strcmp(e.code, key);
    if (order > 0) return 0;  // sorted: the key is not in the list
    if (order < 0) continue;
    const int32_t words[3] = {e.word1, e.word2, e.word3};
    for (int k = 0; k < 3; ++k) {
      if (!IsCandidate(engine, words[k], term, scratch)) continue;
      if (oneTerm) {
        if (k == 0 && IsCandidate(engine, words[1], term, scratch)) *second = words[1];
        if (k <= 1 && IsCandidate(engine, words[2], term, scratch)) *third = words[2];
      }
      return words[k];
    }
  }
  return 0;
}

void WriteXmlSuggestion(SearchEngine& engine, const char* query, const char* second,
                        const char* third) {
  Print(engine, "<kerv-spelling>%s</kerv-spelling>\n", query);
  if (second != nullptr) Print(engine, "<kerv-spelling>%s</kerv-spelling>\n", second);
  if (third != nullptr) Print(engine, "<kerv-spelling>%s</kerv-spelling>\n", third);
}

// The search for `query` with the request's other choices and match mode
// `andMode`. The query is encoded for the link: a space becomes '+' and
// every byte that could end the parameter or the attribute is
// percent-encoded.
void StartSuggestionLink(SearchEngine& engine, SearchLink* link, const char* query,
                         int32_t andMode) {
  const RequestValues& r = engine.request;
  char encoded[kSuggestedLinkQuerySize];
  UrlEncodeInto(query, encoded, sizeof encoded);
  StartSearchLink(engine, link, encoded);
  AddMetaParams(engine, link);
  AddParam(link, LinkParam::kPerPage, r.perPage);
  AddSelectedCategories(engine, link);
  AddParam(link, LinkParam::kAndMode, andMode);
  AddParam(link, LinkParam::kSortOrder, r.sortOrder);
  AddParam(link, LinkParam::kUseEmbeddedWordMap, r.useEmbeddedWordMap);
}

void WriteHtmlAlternative(SearchEngine& engine, const char* alternative) {
  SearchLink link;
  StartSuggestionLink(engine, &link, alternative, engine.request.andMode);
  if (const char* url = SearchLinkUrl(link)) {
    AppendSection(engine, Section::kSuggestion, " %s <a href=\"%s\">%s</a>",
                  LangText(engine, STR_OR), url, alternative);
  }
  FreeSearchLink(&link);
}

void WriteHtmlSuggestion(SearchEngine& engine, const char* query, const char* second,
                         const char* third) {
  // The suggestion repeats the search for any of its words.
  SearchLink link;
  StartSuggestionLink(engine, &link, query, 0);
  if (const char* url = SearchLinkUrl(link)) {
    AppendSection(engine, Section::kSuggestion,
                  "<div class=\"suggestion\"><br />%s <a href=\"%s\">%s</a>",
                  LangText(engine, STR_DIDYOUMEAN), url, query);
  }
  FreeSearchLink(&link);
  if (second != nullptr) WriteHtmlAlternative(engine, second);
  if (third != nullptr) WriteHtmlAlternative(engine, third);
  AppendSection(engine, Section::kSuggestion, "?</div>");
}

}  // namespace

bool SuggestSpelling(SearchEngine& engine) {
  RunChoices& choices = engine.choices;
  if (choices.spelling != 1) return true;
  choices.spelling = 0;
  const QueryTerms& qt = engine.query.qt;
  const int32_t termCount =
      engine.search.termHits == nullptr
          ? 0
          : (qt.termCount < engine.search.numTermHits ? qt.termCount : engine.search.numTermHits);
  bool anyWeak = false;
  for (int32_t t = 0; t < termCount && !anyWeak; ++t) anyWeak = IsWeak(engine, t);
  if (!anyWeak) return true;
  choices.spelling = 1;

  SpellingList list;
  SpellingLines lines;
  SpellingSource source;
  SpellingListStatus status = SpellingListStatus::kLoaded;
  if (OpenSpellingLines(engine, &lines)) {
    source.lines = &lines;
  } else {
    status = LoadSpellingList(engine, &list);
    source.list = &list;
  }
  if (status == SpellingListStatus::kCannotOpen) {
    ReportIndexError(engine, "%s", kMissingIndexFilesText);
    return false;
  }
  if (status == SpellingListStatus::kOutOfMemory) {
    ReportIndexError(engine, "Error: Out of memory");
    return false;
  }
  WordScratch* scratch = static_cast<WordScratch*>(std::malloc(sizeof(WordScratch)));
  QueryText* storage = static_cast<QueryText*>(std::calloc(1, sizeof(QueryText)));
  if (scratch == nullptr || storage == nullptr) {
    std::free(scratch);
    std::free(storage);
    FreeSpellingList(&list);
    CloseSpellingLines(&lines);
    ReportIndexError(engine, "Error: Out of memory");
    return false;
  }

  BoundedText suggestion =
      EmptyBoundedText(storage->data, sizeof storage->data, Overflow::kDropWhole);
  int32_t found = 0;
  int32_t second = 0;
  int32_t third = 0;
  for (int32_t t = 0; t < termCount; ++t) {
    const char* term = qt.terms[t];
    if (!IsWeak(engine, t)) {
      AppendWord(&suggestion, term, t > 0);
      continue;
    }
    int32_t w = FindReplacement(engine, source, term, termCount == 1, &second, &third, scratch);
    // A weak term without a replacement is left out of the suggestion.
    if (w == 0) continue;
    ++found;
    AppendWord(&suggestion, FirstWordForm(engine, w), t > 0);
  }

  if (found > 0) {
    const char* secondText = second != 0 ? FirstWordForm(engine, second) : nullptr;
    const char* thirdText = third != 0 ? FirstWordForm(engine, third) : nullptr;
    if (engine.request.format == AnswerFormat::kJson) {
      std::vector<std::string>& notes = engine.output.answer.spelling;
      notes.emplace_back(suggestion.data);
      if (secondText != nullptr) notes.emplace_back(secondText);
      if (thirdText != nullptr) notes.emplace_back(thirdText);
    }
    if (engine.request.xml != 0) {
      WriteXmlSuggestion(engine, suggestion.data, secondText, thirdText);
    } else {
      WriteHtmlSuggestion(engine, suggestion.data, secondText, thirdText);
    }
  }
  std::free(scratch);
  std::free(storage);
  FreeSpellingList(&list);
  CloseSpellingLines(&lines);
  return true;
}

}  // namespace kerv
