#include "output/error_report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "output/writers.h"

namespace kerv {

void ReportIndexError(SearchEngine& engine, const char* format, ...) {
  char text[kIndexErrorSize];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) text[0] = '\0';
  if (engine.request.format != AnswerFormat::kPage) {
    // The JSON answer states the first failure; the run ends after it.
    AnswerRecord& answer = engine.output.answer;
    if (answer.errorStatus == 0) {
      answer.errorStatus = 500;
      answer.error = text;
    }
    return;
  }
  if (engine.request.xml != 0) Print(engine, "<kerv-error>");
  Print(engine, "%s", text);
  if (engine.request.xml != 0) Print(engine, "</kerv-error>\n");
}

void ReportCannotOpen(SearchEngine& engine, const char* name) {
  // Taken once, before any output call can change errno.
  char reason[256];
  const char* system = std::strerror(errno);
  std::snprintf(reason, sizeof reason, "%s", system != nullptr ? system : "");
  ReportIndexError(engine,
                   "Unable to open %s<br />%s<br />Check file permissions and that file exists",
                   name, reason);
}

}  // namespace kerv
