/*
 * Turns the spelling and recommendation entries into the bytes of their list files. The two
 * builders check each entry just before its line is appended and stop at the first bad one, which
 * leaves the earlier lines in the buffer. The two writers build into a buffer of their own and
 * write only once the whole list has passed, so a bad entry never reaches the file on disk.
 */
#include "index/word_lists_writer.h"

#include <algorithm>

#include "engine.h"
#include "index/index_writer.h"

namespace kerv {
namespace {

bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

}  // namespace

bool BuildSpellingFile(const std::vector<SpellingInput>& entries, std::string* bytes,
                       std::string* error) {
  std::vector<SpellingInput> sorted = entries;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SpellingInput& a, const SpellingInput& b) { return a.code < b.code; });
  bytes->clear();
  for (const SpellingInput& e : sorted) {
    if (e.code.empty() || e.code.find_first_of(" \t\r\n") != std::string::npos) {
      return Fail(error, "spelling key '" + e.code + "' is empty or holds white space");
    }
    bytes->append(e.code);
    // Trailing zero words are dropped, but the first number stays: {7, 0, 0} gives " 7", {0, 5, 0}
    // gives " 0 5" and {0, 0, 0} gives " 0".
    int last = 2;
    while (last > 0 && e.words[last] == 0) --last;
    for (int k = 0; k <= last; ++k) bytes->append(" " + std::to_string(e.words[k]));
    bytes->push_back('\n');
  }
  return true;
}

bool BuildRecommendedFile(const std::vector<RecommendedInput>& entries, std::string* bytes,
                          std::string* error) {
  bytes->clear();
  for (const RecommendedInput& e : entries) {
    if (e.keyword.empty() || e.keyword.find_first_of("\r\n") != std::string::npos) {
      return Fail(error, "recommended keyword '" + e.keyword + "' is empty or holds a line end");
    }
    bytes->append(e.keyword + " " + std::to_string(e.page) + "\n");
  }
  return true;
}

bool WriteSpellingFile(const std::vector<SpellingInput>& entries, const std::string& dir,
                       std::string* error) {
  std::string bytes;
  return BuildSpellingFile(entries, &bytes, error) &&
         WriteFileBytes(dir, kSpellingFile, bytes, error);
}

bool WriteRecommendedFile(const std::vector<RecommendedInput>& entries, const std::string& dir,
                          std::string* error) {
  std::string bytes;
  return BuildRecommendedFile(entries, &bytes, error) &&
         WriteFileBytes(dir, kRecommendedFile, bytes, error);
}

}  // namespace kerv
