#include "pdf_pages.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "text_escape.h"

namespace kerv {
namespace {

constexpr std::size_t kMaxTitleFromText = 200;
constexpr std::size_t kMaxDescriptionFromText = 250;

const char* const kMonths[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                               "MAY",       "JUNE",     "JULY",     "AUGUST",
                               "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};

bool BrokenDown(int64_t seconds, std::tm* tm) {
  if (seconds < 0) return false;
  const time_t t = static_cast<time_t>(seconds);
  return gmtime_r(&t, tm) != nullptr && tm->tm_year + 1900 <= 9999;
}

std::string IsoDate(int64_t seconds) {
  std::tm tm{};
  if (!BrokenDown(seconds, &tm)) return std::string();
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::string Info(const PdfDocument& d, const char* key) {
  auto it = d.info.find(key);
  return it == d.info.end() ? std::string() : CollapseSpaces(it->second);
}

// The non-empty lines of the first pages, in order, as far as `limit`
// lines.
std::vector<std::string> FirstLines(const PdfDocument& d, std::size_t limit) {
  std::vector<std::string> lines;
  for (const PdfPage& page : d.pages) {
    std::size_t start = 0;
    while (start < page.text.size() && lines.size() < limit) {
      std::size_t end = page.text.find('\n', start);
      if (end == std::string::npos) end = page.text.size();
      std::string line = CollapseSpaces(std::string_view(page.text).substr(start, end - start));
      if (!line.empty()) lines.push_back(std::move(line));
      start = end + 1;
    }
    if (lines.size() >= limit) break;
  }
  return lines;
}

// Joins lines as far as `maxBytes`, cut at a word.
std::string JoinCut(const std::vector<std::string>& lines, std::size_t first,
                    std::size_t maxBytes) {
  std::string text;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (!text.empty()) text += ' ';
    text += lines[i];
    if (text.size() >= maxBytes) break;
  }
  if (text.size() <= maxBytes) return text;
  std::string cut(CutUtf8(text, maxBytes));
  const std::size_t space = cut.rfind(' ');
  if (space != std::string::npos && space > maxBytes / 2) cut.resize(space);
  return cut + " ...";
}

// The document's own texts and fields, shared by every record made of it.
PageContent DocumentMeta(const PdfDocument& d, const PdfRecordOptions& options) {
  PageContent page;
  const std::vector<std::string> lines = FirstLines(d, 12);
  page.title = Info(d, "Title");
  std::size_t descriptionFrom = 0;
  if (page.title.empty() && !lines.empty()) {
    page.title = std::string(CutUtf8(lines[0], kMaxTitleFromText));
    descriptionFrom = 1;
  }
  if (page.title.empty()) page.title = options.fileStem;
  std::string description = Info(d, "Subject");
  if (description.empty()) description = JoinCut(lines, descriptionFrom, kMaxDescriptionFromText);
  page.meta["description"] = description;
  page.meta["keywords"] = Info(d, "Keywords");
  const std::string date = IsoDate(d.date);
  if (!date.empty()) page.meta["date"] = date;
  // Further entries of the document information are fields, as a page's
  // <meta> elements are: "Season" fills the field season.
  for (const auto& [key, value] : d.info) {
    std::string lower = key;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "title" || lower == "subject" || lower == "keywords" || lower == "date" ||
        lower == "description") {
      continue;
    }
    page.meta.emplace(lower, CollapseSpaces(value));
  }
  return page;
}

bool HasField(const PdfRecordOptions& options, const char* name) {
  return std::find(options.fieldNames.begin(), options.fieldNames.end(), name) !=
         options.fieldNames.end();
}

// The issue's type and date in the fields that the issue links filter on;
// the month counted from 0, as those links send it.
void IssueFields(const PdfDocument& d, const PdfRecordOptions& options, const char* type,
                 PageContent* page) {
  if (HasField(options, "pdf_type")) page->meta.emplace("pdf_type", type);
  std::tm tm{};
  if (!BrokenDown(d.date, &tm)) return;
  page->meta.emplace("month", std::to_string(tm.tm_mon));
  page->meta.emplace("day", std::to_string(tm.tm_mday));
  page->meta.emplace("year", std::to_string(tm.tm_year + 1900));
}

void AddPageBlock(const PdfPage& page, bool coordinates, PageContent* content) {
  std::string text;
  if (coordinates && !page.lines.empty()) {
    for (const PdfLine& line : page.lines) {
      if (!text.empty()) text += ' ';
      text += line.text;
      text += " x_" + std::to_string(line.left) + "_" + std::to_string(line.top) + "_" +
              std::to_string(line.bottom) + "_" + std::to_string(line.right) + "_" +
              std::to_string(line.top) + "_z";
    }
  } else {
    text = CollapseSpaces(page.text);
    // Every page of a document is one block of its text, a page without
    // text too, so that search.cgi can tell the page of a match.
    if (text.empty()) text = "\u00b7";
  }
  if (text.empty()) return;
  TextBlock block{BlockKind::kText, std::move(text)};
  block.textBytes = block.text.size();
  content->textBytes += block.textBytes;
  content->blocks.push_back(std::move(block));
}

}  // namespace

std::string IssueDateText(int64_t seconds) {
  std::tm tm{};
  if (!BrokenDown(seconds, &tm)) return std::string();
  return std::string(kMonths[tm.tm_mon]) + " " + std::to_string(tm.tm_mday) + ", " +
         std::to_string(tm.tm_year + 1900);
}

std::vector<PdfRecord> PdfRecords(const PdfDocument& document, const PdfRecordOptions& options) {
  std::vector<PdfRecord> records;
  const PageContent meta = DocumentMeta(document, options);
  if (!options.publication) {
    PdfRecord whole;
    whole.content = meta;
    for (const PdfPage& page : document.pages) AddPageBlock(page, false, &whole.content);
    records.push_back(std::move(whole));
    return records;
  }
  const std::string issue = IssueDateText(document.date);
  const std::string titled = issue.empty() ? meta.title : meta.title + " - " + issue;
  // The description ends with the publication code, after its last '='.
  const std::string& text = meta.meta.at("description");
  const std::string description =
      std::string(CutUtf8(text, 2000)) + (text.empty() ? "" : " ") + "code=" + options.fileStem;
  if (HasField(options, "pdf_type") && !document.pages.empty()) {
    // The whole issue, for the searches over issues (PDF_TYPE=Full) whose
    // results link to the pages of one issue. Its address and picture are
    // its first page's: its links open the issue at its start.
    PdfRecord whole;
    whole.content = meta;
    whole.content.title = titled;
    whole.content.meta["description"] = description;
    IssueFields(document, options, "Full", &whole.content);
    for (const PdfPage& page : document.pages) AddPageBlock(page, false, &whole.content);
    whole.urlSuffix = "_Page_1.pdf";
    if (!document.pages[0].thumbnailPng.empty()) {
      whole.thumbnailName = options.pathStem + "_Page_1.png";
      whole.thumbnailPng = document.pages[0].thumbnailPng;
    }
    records.push_back(std::move(whole));
  }
  for (std::size_t i = 0; i < document.pages.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    PdfRecord record;
    record.content = meta;
    record.content.title = titled + " - Page " + number;
    record.content.meta["description"] = description;
    IssueFields(document, options, "Single", &record.content);
    AddPageBlock(document.pages[i], options.coordinates, &record.content);
    record.urlSuffix = "_Page_" + number + ".pdf";
    if (!document.pages[i].thumbnailPng.empty()) {
      record.thumbnailName = options.pathStem + "_Page_" + number + ".png";
      record.thumbnailPng = document.pages[i].thumbnailPng;
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace kerv
