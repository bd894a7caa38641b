#include "log/search_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "field_limits.h"
#include "navigation/categories.h"
#include "output/html_text.h"
#include "output/writers.h"

namespace kerv {
namespace {

// Room for a category name with its double quotes doubled.
constexpr std::size_t kLogCategoryNameSize = 2341;

void BlankControlCharacters(char* text) {
  for (char* p = text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) *p = ' ';
  }
}

// `text` copied into `out` (outSize bytes) with every double quote
// doubled; a text whose doubled form would not stay below outSize
// characters is copied without doubling (cut to fit).
void CopyDoublingQuotes(const char* text, char* out, std::size_t outSize) {
  std::snprintf(out, outSize, "%s", text);
  ReplaceText(out, "\"", "\"\"", 0, outSize);
}

void AppendCategories(const SearchEngine& engine, std::string* line) {
  const Settings& s = engine.settings;
  const RequestValues& r = engine.request;
  if (s.UseCats == 0) {
    *line += ", No cats";
    return;
  }
  if (r.cats == nullptr || r.numSelectedCats <= 0 || r.cats[0] == -1) {
    *line += ", \"Cat = All\"";
    return;
  }
  *line += ", \"Cat = ";
  char name[kLogCategoryNameSize];
  for (int32_t k = 0; k < r.numSelectedCats; ++k) {
    if (k > 0) *line += ", ";
    const char* known = CategoryName(engine, r.cats[k]);
    if (known == nullptr) {
      // Not a category of this site: the number as requested.
      *line += std::to_string(r.cats[k]);
      continue;
    }
    CopyDoublingQuotes(known, name, sizeof name);
    *line += name;
  }
  *line += '"';
}

}  // namespace

std::string FormatLogLine(const SearchEngine& engine, const std::tm& when) {
  const RequestValues& r = engine.request;
  char client[kRemoteAddrSize];
  std::snprintf(client, sizeof client, "%s", r.remoteAddr);
  BlankControlCharacters(client);
  char query[kQuerySize];
  std::snprintf(query, sizeof query, "%s", r.query);
  BlankControlCharacters(query);
  // A query whose doubled form would reach the query length is logged as
  // it is.
  ReplaceText(query, "\"", "\"\"", 0, kMaxQueryLen);

  char head[64];
  std::snprintf(head, sizeof head, "%d-%02d-%02d, %02d:%02d:%02d, ", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  std::string line(head);
  line += client;
  line += ", \"";
  line += query;
  line += "\", Matches = ";
  line += std::to_string(engine.search.totalMatches);
  line += r.andMode == 1 ? ", AND" : ", OR";
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, ", PerPage = %d, PageNum = %d", r.perPage,
                r.pageDefaulted == 1 ? 0 : r.page);
  line += numbers;
  AppendCategories(engine, &line);
  std::snprintf(numbers, sizeof numbers, ", Time = %.3f, Rec = %d\r\n",
                engine.output.elapsedSeconds, engine.suggest.shownRecommendations);
  line += numbers;
  return line;
}

std::string LogOpenErrorText(int code) {
  switch (code) {
    case ENOENT: return "No such file or directory. ";
    case EBADF: return "Bad file number. ";
    case ENOMEM: return "Not enough memory for operation. ";
    case EACCES: return "Permission denied. ";
    case EEXIST: return "File exists. ";
    case EXDEV: return "Cross device link. ";
    case EINVAL: return "Invalid argument. ";
    case EMFILE: return "Too many open files. ";
    case ENOSPC: return "No space left on device. ";
    case EDEADLK: return "Resource deadlock. ";
    default: return "Unknown file error: " + std::to_string(code) + ". ";
  }
}

void WriteLogLine(SearchEngine& engine) {
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  localtime_r(&now, &when);
  const std::string line = FormatLogLine(engine, when);

  const char* path = engine.settings.LogFileName;
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int code = errno;
    static constexpr char kMessage[] =
        "%sLog filename and path not found (%s). Check that you specified the correct log "
        "filename in your Indexer settings.<br />";
    if (engine.request.xml != 0) {
      Print(engine, "<kerv-error>");
      Print(engine, kMessage, LogOpenErrorText(code).c_str(), path);
      Print(engine, "</kerv-error>\n");
    } else {
      // Into the page, after the results: printed at once it would stand
      // before the doctype and put every browser into quirks mode.
      AppendResults(engine, kMessage, LogOpenErrorText(code).c_str(), path);
    }
    return;
  }
  // One write of the whole line: with O_APPEND each write lands at the
  // end of the file as one piece.
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  close(fd);
}

}  // namespace kerv
