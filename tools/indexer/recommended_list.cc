/*
 * Reads the site owner's list into recommendation entries, line by line in file order. A line that
 * can't be used costs only a warning with its file and line number, so the call fails only when
 * the file can't be opened, and entries already in the vector stay.
 */
#include "recommended_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace kerv {

bool ReadKeywordsFile(const std::string& path,
                      const std::function<int64_t(const std::string&)>& findPage,
                      std::vector<RecommendedInput>* entries, std::vector<std::string>* warnings,
                      std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot read the keywords file: " + std::strerror(errno);
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    // Tabs and the CR of a CRLF ending become spaces, because the trimming and splitting below
    // look for spaces alone.
    for (char& c : line) {
      if (c == '\t' || c == '\r') c = ' ';
    }
    std::size_t a = line.find_first_not_of(' ');
    if (a == std::string::npos || line[a] == '#') continue;
    std::size_t b = line.find_last_not_of(' ');
    const std::string text = line.substr(a, b - a + 1);
    // The last space splits the line, so keywords may contain spaces: "red apples,pears
    // fruit.html" gives "red apples,pears" and "fruit.html".
    const std::size_t space = text.rfind(' ');
    if (space == std::string::npos) {
      warnings->push_back(where + "expected keywords and then a page; line skipped");
      continue;
    }
    std::string keywords = text.substr(0, space);
    while (!keywords.empty() && keywords.back() == ' ') keywords.pop_back();
    const std::string page = text.substr(space + 1);
    if (keywords.size() > kMaxRecommendedKeywordLen) {
      warnings->push_back(where + "keywords longer than 103 characters; line skipped");
      continue;
    }
    const int64_t pageNumber = findPage(page);
    if (pageNumber < 0) {
      warnings->push_back(where + "no indexed page has the URL '" + page + "'; line skipped");
      continue;
    }
    entries->push_back({keywords, pageNumber});
  }
  return true;
}

}  // namespace kerv
