#ifndef KERV_INDEXER_PARSER_MESSAGES_H_
#define KERV_INDEXER_PARSER_MESSAGES_H_

// libxml2 prints some messages (character conversion and I/O errors) on
// standard error through its global handlers, whatever the parser's options
// say, and without naming the page. While a ParserMessages object lives, its
// thread's messages are collected instead, so the indexer can report them as
// one warning that names the file.

#include <cstddef>
#include <string>

namespace kerv {

class ParserMessages {
 public:
  ParserMessages();   // installs the collecting handlers
  ~ParserMessages();  // puts the previous handlers back
  ParserMessages(const ParserMessages&) = delete;
  ParserMessages& operator=(const ParserMessages&) = delete;

  // The first message and how many followed it: "" when there were none,
  // else e.g. "encoding error : input conversion failed (and 2 more
  // messages)". Messages longer than kMaxShownMessage bytes are cut.
  std::string Summary() const;

  // Called by the handlers.
  void Add(const char* text, std::size_t length);

 private:
  void* previousContext_;
  void* previousHandler_;
  std::string pending_;  // a message given in pieces, until its line ends
  std::string first_;
  std::size_t count_ = 0;
};

inline constexpr std::size_t kMaxShownMessage = 200;

}  // namespace kerv

#endif  // KERV_INDEXER_PARSER_MESSAGES_H_
