#include "json/suggest_answer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "index/dictionary.h"
#include "index/index_files.h"
#include "index/word_map.h"
#include "json/json_answer.h"
#include "output/json_text.h"
#include "output/writers.h"
#include "text/case_table.h"
#include "text/lower_case.h"

namespace kerv {
namespace {

struct Candidate {
  uint32_t pages;
  int32_t word;
  std::string text;
};

// The spellings of dictionary word `w` that start with `prefix`, lower-cased,
// each once: the page spellings stored with the word, or the base word when
// there are none (a base word with spellings is a stem, not a word to offer).
void MatchingForms(SearchEngine& engine, int32_t w, const std::string& prefix,
                   std::vector<std::string>* forms) {
  const DictionaryEntry& e = engine.index.dictionary[w];
  std::vector<char> buffer;
  for (uint32_t v = e.storedVariants > 0 ? 1 : 0; v <= e.storedVariants; ++v) {
    const char* text = WordText(engine, w, v);
    const std::size_t length = std::strlen(text);
    buffer.assign(text, text + length);
    buffer.resize(2 * length + 8, '\0');
    if (engine.settings.ToLowerSearchWords != 0) LowerText(engine, buffer.data(), buffer.size());
    std::string form(buffer.data());
    if (form.compare(0, prefix.size(), prefix) != 0) continue;
    if (std::find(forms->begin(), forms->end(), form) == forms->end()) forms->push_back(form);
  }
}

// The words starting with `prefix`, most pages first. Returns false when the
// word map cannot be read (reported).
bool FindCompletions(SearchEngine& engine, const std::string& prefix,
                     std::vector<std::string>* words) {
  const IndexState& ix = engine.index;
  std::vector<Candidate> found;
  std::vector<std::string> forms;
  int32_t counted = 0;
  for (int32_t w = 0; w < ix.numEntries && counted < kMaxSuggestCandidates; ++w) {
    const DictionaryEntry& e = ix.dictionary[w];
    if (e.word == nullptr || e.wordMapOffset == kNoWordMapOffset) continue;
    forms.clear();
    MatchingForms(engine, w, prefix, &forms);
    if (forms.empty()) continue;
    uint32_t pages = 0;
    ++counted;
    if (ReadPageListCount(engine, e.wordMapOffset, &pages) != 0) return false;
    if (pages == 0) continue;
    for (std::string& form : forms) found.push_back(Candidate{pages, w, std::move(form)});
  }
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    if (a.pages != b.pages) return a.pages > b.pages;
    return a.word != b.word ? a.word < b.word : a.text < b.text;
  });
  for (const Candidate& c : found) {
    if (words->size() >= static_cast<std::size_t>(kMaxSuggestions)) break;
    if (std::find(words->begin(), words->end(), c.text) == words->end()) words->push_back(c.text);
  }
  return true;
}

// Splits the typed query into the text kept before its last word and that
// word, lower-cased as the dictionary holds words, without wildcards.
void SplitLastWord(SearchEngine& engine, const char* typed, std::string* head,
                   std::string* prefix) {
  std::string text(typed);
  const std::size_t end = text.find_last_not_of(' ');
  if (end == std::string::npos) return;
  const std::size_t start = text.find_last_of(' ', end);
  const std::size_t begin = start == std::string::npos ? 0 : start + 1;
  *head = text.substr(0, begin);
  std::string word;
  for (char ch : text.substr(begin, end - begin + 1)) {
    if (ch != '*' && ch != '?' && ch != '"') word.push_back(ch);
  }
  std::vector<char> buffer(word.begin(), word.end());
  buffer.resize(word.size() * 2 + 8, '\0');
  if (engine.settings.ToLowerSearchWords != 0) LowerText(engine, buffer.data(), buffer.size());
  *prefix = buffer.data();
}

}  // namespace

void WriteSuggestAnswer(SearchEngine& engine) {
  const char* typed = engine.request.query;
  std::string head;
  std::string prefix;
  SplitLastWord(engine, typed, &head, &prefix);

  std::vector<std::string> words;
  if (!prefix.empty()) {
    JsonCapture capture;
    if (!StartJsonCapture(engine, &capture)) {
      PrintJsonError(engine, 500, "Error: Out of memory");
      return;
    }
    bool ok = engine.settings.UseUTF8 != 1 || LoadCaseTable(engine);
    ok = ok && OpenIndexFiles(engine) && FindCompletions(engine, prefix, &words);
    const std::string printed = EndJsonCapture(engine, &capture);
    if (!ok || engine.output.answer.errorStatus != 0) {
      const AnswerRecord& answer = engine.output.answer;
      PrintJsonError(engine, 500,
                     answer.errorStatus != 0 ? answer.error.c_str()
                     : !printed.empty()      ? printed.c_str()
                                             : "The index could not be read.");
      return;
    }
  }
  const JsonSource typedText = SiteText(engine, false);
  const JsonSource stored = SiteText(engine, true);
  std::string out = "[";
  AppendJsonString(&out, typed, typedText);
  out.append(",[");
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out.push_back(',');
    // The words before the last are typed text, the completion is stored
    // text: each is read by its own rules.
    std::string one;
    AppendJsonString(&one, head.data(), head.size(), typedText);
    std::string completion;
    AppendJsonString(&completion, words[i].data(), words[i].size(), stored);
    one.pop_back();
    out.append(one);
    out.append(completion, 1, std::string::npos);
  }
  out.append("]]\n");
  PrintJsonHeaders(engine, 200);
  PrintBytes(engine, out.data(), out.size());
}

}  // namespace kerv
