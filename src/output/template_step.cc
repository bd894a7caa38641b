#include "output/template_step.h"

#include <cstring>

#include "output/writers.h"

namespace kerv {
namespace {

const char kMarkerStart[] = "<!--KERV";

// Section i is printed where the template has marker i.
const char* const kSectionMarkers[kNumSections] = {
    "<!--KERV_SHOW_FORMSTART-->",      "<!--KERV_SHOW_FORMEND-->",
    "<!--KERV_SHOW_SEARCHBOX-->",      "<!--KERV_SHOW_SEARCHBUTTON-->",
    "<!--KERV_SHOW_RESULTSPERPAGE-->", "<!--KERV_SHOW_MATCHOPTIONS-->",
    "<!--KERV_SHOW_CATEGORIES-->",     "<!--KERV_SHOW_CUSTOMMETAOPTIONS-->",
    "<!--KERV_SHOW_HEADING-->",        "<!--KERV_SHOW_SUMMARY-->",
    "<!--KERV_SHOW_SUGGESTION-->",     "<!--KERV_SHOW_PAGESCOUNT-->",
    "<!--KERV_SHOW_SORTING-->",        "<!--KERV_SHOW_SEARCHTIME-->",
    "<!--KERV_SHOW_RECOMMENDED-->",    "<!--KERV_SHOW_PAGENUMBERS-->",
    "<!--KERV_SHOW_CATSUMMARY-->",     "<!--KERV_SHOW_BACK-->",
};

void PrintBuffer(SearchEngine& engine, const TextBuffer& buffer) {
  if (buffer.data != nullptr) PrintBytes(engine, buffer.data, buffer.length);
}

void PrintSection(SearchEngine& engine, int i) {
  PrintBuffer(engine, engine.output.sections[i]);
}

// The whole search form: sections 0, 2 to 7, then 1.
void PrintSearchForm(SearchEngine& engine) {
  static const int kFormOrder[] = {0, 2, 3, 4, 5, 6, 7, 1};
  for (int i : kFormOrder) PrintSection(engine, i);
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
    static const int kResultsOrder[] = {8, 9, 16, 10, 11, 14, 12};
    for (int i : kResultsOrder) PrintSection(engine, i);
    PrintBuffer(engine, engine.output.main);
    PrintSection(engine, 15);
    PrintSection(engine, 13);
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
  for (int i = 0; i < kNumSections; ++i) {
    if (StartsWith(p, end, kSectionMarkers[i])) {
      PrintSection(engine, i);
      return std::strlen(kSectionMarkers[i]);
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
  std::snprintf(path, sizeof path, "%s/%s", engine.dataDir, kTemplateFile);
  std::FILE* tmpl = std::fopen(path, "r");
  if (tmpl == nullptr) {
    Print(engine, "Error: Could not open template file.");
    return;
  }
  MergeTemplate(engine, tmpl);
  std::fclose(tmpl);
}

}  // namespace kerv
