#include "output/template_step.h"

#include <cstring>

#include "config/data_folder.h"
#include "output/writers.h"

namespace kerv {
namespace {

const char kMarkerStart[] = "<!--KERV";

// The marker of each section, tried in this order.
struct SectionMarker {
  Section section;
  const char* marker;
};
constexpr SectionMarker kSectionMarkers[] = {
    {Section::kFormStart, "<!--KERV_SHOW_FORMSTART-->"},
    {Section::kFormEnd, "<!--KERV_SHOW_FORMEND-->"},
    {Section::kSearchBox, "<!--KERV_SHOW_SEARCHBOX-->"},
    {Section::kSearchButton, "<!--KERV_SHOW_SEARCHBUTTON-->"},
    {Section::kResultsPerPage, "<!--KERV_SHOW_RESULTSPERPAGE-->"},
    {Section::kMatchOptions, "<!--KERV_SHOW_MATCHOPTIONS-->"},
    {Section::kCategories, "<!--KERV_SHOW_CATEGORIES-->"},
    {Section::kMetaOptions, "<!--KERV_SHOW_CUSTOMMETAOPTIONS-->"},
    {Section::kHeading, "<!--KERV_SHOW_HEADING-->"},
    {Section::kSummary, "<!--KERV_SHOW_SUMMARY-->"},
    {Section::kSuggestion, "<!--KERV_SHOW_SUGGESTION-->"},
    {Section::kPagesCount, "<!--KERV_SHOW_PAGESCOUNT-->"},
    {Section::kSorting, "<!--KERV_SHOW_SORTING-->"},
    {Section::kSearchTime, "<!--KERV_SHOW_SEARCHTIME-->"},
    {Section::kRecommended, "<!--KERV_SHOW_RECOMMENDED-->"},
    {Section::kPageNumbers, "<!--KERV_SHOW_PAGENUMBERS-->"},
    {Section::kCatSummary, "<!--KERV_SHOW_CATSUMMARY-->"},
    {Section::kBack, "<!--KERV_SHOW_BACK-->"},
};
static_assert(sizeof kSectionMarkers / sizeof kSectionMarkers[0] == kNumSections,
              "every section has its marker");

void PrintBuffer(SearchEngine& engine, const TextBuffer& buffer) {
  if (buffer.data != nullptr) PrintBytes(engine, buffer.data, buffer.length);
}

void PrintSection(SearchEngine& engine, Section section) {
  PrintBuffer(engine, engine.output.sections[SectionIndex(section)]);
}

void PrintSearchForm(SearchEngine& engine) {
  for (Section section : kSearchFormSections) PrintSection(engine, section);
}

// True when [p, end) starts with `marker`.
bool StartsWith(const char* p, const char* end, const char* marker) {
  const std::size_t n = std::strlen(marker);
  return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, marker, n) == 0;
}

// Prints the buffers of the marker at `p` and returns its length, or 0 when
// [p, end) starts with no known marker.
std::size_t PrintMarker(SearchEngine& engine, const char* p, const char* end) {
  if (StartsWith(p, end, "<!--KERVSEARCH-->")) {
    PrintSearchForm(engine);
    for (Section section : kResultsHeadSections) PrintSection(engine, section);
    PrintBuffer(engine, engine.output.main);
    PrintSection(engine, Section::kPageNumbers);
    PrintSection(engine, Section::kSearchTime);
    return std::strlen("<!--KERVSEARCH-->");
  }
  if (StartsWith(p, end, "<!--KERV_SHOW_SEARCHFORM-->")) {
    PrintSearchForm(engine);
    return std::strlen("<!--KERV_SHOW_SEARCHFORM-->");
  }
  if (StartsWith(p, end, "<!--KERV_SHOW_RESULTS-->")) {
    PrintBuffer(engine, engine.output.main);
    return std::strlen("<!--KERV_SHOW_RESULTS-->");
  }
  if (StartsWith(p, end, "<!--KERV_SHOW_QUERY-->")) {
    const char* query = engine.output.displayQuery;
    PrintBytes(engine, query, std::strlen(query));
    return std::strlen("<!--KERV_SHOW_QUERY-->");
  }
  for (const SectionMarker& m : kSectionMarkers) {
    if (StartsWith(p, end, m.marker)) {
      PrintSection(engine, m.section);
      return std::strlen(m.marker);
    }
  }
  return 0;
}

// The next "<!--KERV" in [p, end), or null.
const char* FindMarkerStart(const char* p, const char* end) {
  const std::size_t n = sizeof kMarkerStart - 1;
  for (; static_cast<std::size_t>(end - p) >= n; ++p) {
    if (std::memcmp(p, kMarkerStart, n) == 0) return p;
  }
  return nullptr;
}

// Prints one piece of the template with its markers replaced. The piece is
// taken by its length, so bytes after a NUL in it are printed too.
void MergePiece(SearchEngine& engine, const char* p, const char* end) {
  for (;;) {
    const char* marker = FindMarkerStart(p, end);
    if (marker == nullptr) break;
    PrintBytes(engine, p, static_cast<std::size_t>(marker - p));
    std::size_t len = PrintMarker(engine, marker, end);
    if (len == 0) {
      p = marker;  // unknown: the rest of the piece is printed unchanged
      break;
    }
    p = marker + len;
  }
  PrintBytes(engine, p, static_cast<std::size_t>(end - p));
}

// Reads the next piece of a line: up to and including its line feed, at
// most size - 1 bytes. Returns the length, 0 at the end of the file.
std::size_t ReadPiece(std::FILE* file, char* piece, std::size_t size) {
  std::size_t n = 0;
  while (n + 1 < size) {
    int c = std::fgetc(file);
    if (c == EOF) break;
    piece[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return n;
}

}  // namespace

void MergeTemplate(SearchEngine& engine, std::FILE* tmpl) {
  char piece[kTemplateLineSize];
  for (std::size_t n; (n = ReadPiece(tmpl, piece, sizeof piece)) > 0;) {
    MergePiece(engine, piece, piece + n);
  }
}

void RunTemplateStep(SearchEngine& engine) {
  if (engine.request.xml != 0) {
    Print(engine, "</channel>\n");
    Print(engine, "</rss>");
    return;
  }
  char path[kDirSize + sizeof(kTemplateFile) + 1];
  TemplatePath(engine.request.dataDir, kTemplateFile, path, sizeof path);
  std::FILE* tmpl = std::fopen(path, "r");
  if (tmpl == nullptr) {
    Print(engine, "Error: Could not open template file.");
    return;
  }
  MergeTemplate(engine, tmpl);
  std::fclose(tmpl);
}

}  // namespace kerv
