#ifndef KERV_INDEXER_RECOMMENDED_LIST_H_
#define KERV_INDEXER_RECOMMENDED_LIST_H_

// The site owner's keywords file: one recommendation a line,
//   keyword[,keyword...] PAGE
// where PAGE is the page's path in the site folder or its full URL. Blank
// lines and lines starting with '#' are ignored.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "index/word_lists_writer.h"

namespace kerv {

// search.cgi keeps at most this many characters of a keyword text.
inline constexpr std::size_t kMaxRecommendedKeywordLen = 103;

// Reads `path`; `findPage` maps a path or URL to a page number (-1 when no
// indexed page has it). Lines that cannot be used are reported in `warnings`
// ("keywords.txt:4: ...") and left out. False with `error` set when the file
// cannot be read.
bool ReadKeywordsFile(const std::string& path,
                      const std::function<int64_t(const std::string&)>& findPage,
                      std::vector<RecommendedInput>* entries, std::vector<std::string>* warnings,
                      std::string* error);

}  // namespace kerv

#endif  // KERV_INDEXER_RECOMMENDED_LIST_H_
