/*
 * Collects unsearched query terms as ready-made HTML in the query's skippedList, which the summary
 * block later prints as it stands, so terms must be added before that block is written.
 */
#include "search/skipped_words.h"

#include <cstring>
#include <string>

#include "output/html_text.h"
#include "output/writers.h"

namespace kerv {
namespace {

const char* Text(const Settings& s, int index) {
  return s.texts[index] != nullptr ? s.texts[index] : "";
}

}  // namespace

void AddSkippedWord(SearchEngine& engine, int32_t term) {
  QueryTerms& qt = engine.query.qt;
  if (qt.terms == nullptr || term < 0 || term >= qt.termCount || qt.terms[term] == nullptr) return;
  char* text = qt.terms[term];
  std::size_t length = strnlen(text, kTermSize - 1);
  // Allows five output bytes per input byte plus one: a 3-byte term gets 16.
  std::string escaped(5 * length + 1, '\0');
  escaped.resize(HtmlEscapeText(text, escaped.data(), escaped.size()));

  std::size_t used = strnlen(qt.skippedList, kSkippedListSize - 1);
  std::string piece = used > 0 ? ", " : "";
  piece += "\"<b>";
  piece += escaped;
  piece += "</b>\"";
  // The strict comparison leaves a byte for the terminator, and a piece goes in whole or not at
  // all, so no tag is cut.
  if (used + piece.size() < kSkippedListSize) {
    std::memcpy(qt.skippedList + used, piece.data(), piece.size());
    qt.skippedList[used + piece.size()] = '\0';
  }
  // JSON answers get the unescaped term, even when the HTML list had no room.
  if (engine.request.format == AnswerFormat::kJson) {
    engine.output.answer.skippedWords.emplace_back(text, length);
  }
  // Blanked last, since the list and the JSON answer both copy from this buffer.
  text[0] = '\0';
  ++qt.skippedCount;
}

void WriteSkippedSummary(SearchEngine& engine) {
  const QueryTerms& qt = engine.query.qt;
  if (engine.request.xml != 0 || qt.skippedCount == 0) return;
  const Settings& s = engine.settings;
  AppendSection(engine, Section::kSummary, "<div class=\"summary\">%s %s<br />\n",
                Text(s, STR_SKIPPED_FOLLOWING_WORDS), qt.skippedList);
  if (engine.search.phraseHadSkippedWord) {
    AppendSection(engine, Section::kSummary, "%s<br />\n", Text(s, STR_SKIPPED_PHRASE));
  }
  AppendSection(engine, Section::kSummary, "<br /></div>\n");
}

}  // namespace kerv
