#ifndef KERV_INDEX_WORD_LISTS_WRITER_H_
#define KERV_INDEX_WORD_LISTS_WRITER_H_

// Writing the two keyword lists beside the index: kerv_spelling.kdat and
// kerv_recommended.kdat, text files of LF-ended lines.
//
// kerv_spelling.kdat, one line per sound-alike key group, sorted by key in
// ascending byte order (equal keys keep their given order):
//   FIELD   MEANING
//   1       sound-alike key (1 to 4 characters are used)
//   2-4     up to three dictionary word numbers; 0 = no word
//
// kerv_recommended.kdat, one line per recommendation:
//   keyword text (may hold spaces and comma-separated alternatives), a space,
//   the page number in decimal. The number is the text after the last space.

#include <cstdint>
#include <string>
#include <vector>

namespace kerv {

struct SpellingInput {
  std::string code{};  // the sound-alike key
  int32_t words[3] = {0, 0, 0};
};

struct RecommendedInput {
  std::string keyword{};
  int64_t page = 0;
};

// Fail when a key is empty or holds white space, or a keyword holds a line
// end or is empty.
bool BuildSpellingFile(const std::vector<SpellingInput>& entries, std::string* bytes,
                       std::string* error);
bool BuildRecommendedFile(const std::vector<RecommendedInput>& entries, std::string* bytes,
                          std::string* error);

bool WriteSpellingFile(const std::vector<SpellingInput>& entries, const std::string& dir,
                       std::string* error);
bool WriteRecommendedFile(const std::vector<RecommendedInput>& entries, const std::string& dir,
                          std::string* error);

}  // namespace kerv

#endif  // KERV_INDEX_WORD_LISTS_WRITER_H_
