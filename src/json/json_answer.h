#ifndef KERV_JSON_JSON_ANSWER_H_
#define KERV_JSON_JSON_ANSWER_H_

// The JSON answer of a search: the same run as the page answers, with its
// output caught instead of printed, then one document written from what the
// run left in the engine.
//
// While the run's steps go on, everything they print (the error reports of
// steps that print straight to the output) lands in a memory stream; the
// template sections they fill are never printed. After the last step the
// document, or an error answer, goes to the real output.

#include <cstdio>
#include <string>

#include "engine.h"

namespace kerv {

struct JsonCapture {
  std::FILE* realOut = nullptr;
  std::FILE* stream = nullptr;
  char* bytes = nullptr;
  std::size_t size = 0;
};

// Points the engine's output at a fresh memory stream. Returns false when
// none can be made (the output is then unchanged).
bool StartJsonCapture(SearchEngine& engine, JsonCapture* capture);

// Restores the real output, releases the capture and returns what was
// printed meanwhile, as plain text (see PlainTextOfHtml).
std::string EndJsonCapture(SearchEngine& engine, JsonCapture* capture);

// Restores the real output and prints the answer: an error answer when a
// step noted one, or when the run ended early (`completed` false) with a
// report printed; otherwise the whole document. Releases the capture.
void FinishJsonAnswer(SearchEngine& engine, JsonCapture* capture, bool completed);

}  // namespace kerv

#endif  // KERV_JSON_JSON_ANSWER_H_
