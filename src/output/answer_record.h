#ifndef KERV_OUTPUT_ANSWER_RECORD_H_
#define KERV_OUTPUT_ANSWER_RECORD_H_

// What the steps of a run note for a JSON answer, besides the state they
// keep anyway: the pieces the page answers only ever write as markup (the
// skipped words, the spelling suggestions, the recommended links, an error).
// The steps fill it only when the request asks for JSON; the JSON writer
// reads it after the last step.

#include <string>
#include <vector>

namespace kerv {

struct RecommendedNote {
  std::string title;        // as stored: HTML text
  std::string url;          // the page's URL
  std::string link;         // the address the page answers link to
  std::string description;  // as stored: HTML text
};

struct AnswerRecord {
  // An error that ends the run: its HTTP status (0: none) and text (HTML).
  int errorStatus = 0;
  std::string error;
  std::vector<std::string> skippedWords;  // as typed
  std::vector<std::string> spelling;      // the suggested query, then alternatives
  std::vector<RecommendedNote> recommended;
  std::string results;  // the results array's members, written by the result step
};

}  // namespace kerv

#endif  // KERV_OUTPUT_ANSWER_RECORD_H_
