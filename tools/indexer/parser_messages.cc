/*
 * Gathers what libxml2 sends to its generic error handler and condenses it into one line.
 * OnGeneric formats each call and hands the bytes to Add, which splits them into lines, keeps the
 * first and counts them; Summary reads the result. Objects must be destroyed in reverse order of
 * creation, because each puts back the handler it found.
 */
#include "parser_messages.h"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kerv {
namespace {

void OnGeneric(void* context, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the full length even when it cut the text, so the length is capped at the
  // 1023 bytes really written.
  std::size_t length = static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n)
                                                                  : sizeof text - 1;
  static_cast<ParserMessages*>(context)->Add(text, length);
}

std::string Trimmed(const std::string& s) {
  std::size_t begin = s.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  std::size_t end = s.find_last_not_of(" \t\r\n");
  return s.substr(begin, end + 1 - begin);
}

}  // namespace

ParserMessages::ParserMessages()
    : previousContext_(xmlGenericErrorContext),
      previousHandler_(reinterpret_cast<void*>(xmlGenericError)) {
  // Only the generic handler: the messages the parser's options silence
  // (HTML_PARSE_NOERROR) stay silent, because a structured handler would
  // receive them too.
  xmlSetGenericErrorFunc(this, OnGeneric);
}

ParserMessages::~ParserMessages() {
  xmlSetGenericErrorFunc(previousContext_, reinterpret_cast<xmlGenericErrorFunc>(previousHandler_));
}

void ParserMessages::Add(const char* text, std::size_t length) {
  pending_.append(text, length);
  std::size_t lf;
  // One call may bring part of a line or several lines, so only a line feed completes a message.
  while ((lf = pending_.find('\n')) != std::string::npos) {
    std::string line = Trimmed(pending_.substr(0, lf));
    pending_.erase(0, lf + 1);
    if (line.empty()) continue;
    if (count_ == 0) first_ = line.substr(0, kMaxShownMessage);
    ++count_;
  }
}

std::string ParserMessages::Summary() const {
  std::size_t count = count_;
  std::string first = first_;
  // An unfinished last line counts as a message, but only in local copies, so Add can still
  // complete it.
  std::string rest = Trimmed(pending_);
  if (!rest.empty()) {
    if (count == 0) first = rest.substr(0, kMaxShownMessage);
    ++count;
  }
  if (count == 0) return std::string();
  if (count == 1) return first;
  return first + " (and " + std::to_string(count - 1) + " more message" + (count > 2 ? "s" : "") +
         ")";
}

}  // namespace kerv
