#ifndef KERV_INDEXER_PDF_EXTRACT_H_
#define KERV_INDEXER_PDF_EXTRACT_H_

// Reading a PDF document with poppler: the document information, the text
// of every page, the lines of each page with the box they stand in, and a
// small picture of each page. A function of the file's bytes and the
// options alone, so that what it returns can be kept and reused.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kerv {

// A line of words on a page and its box, in points from the page's top
// left corner, rounded to whole points.
struct PdfLine {
  std::string text;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct PdfPage {
  std::string text;  // in reading order, lines ended by '\n'
  std::vector<PdfLine> lines;  // with their boxes (when asked for)
  std::string thumbnailPng;  // a PNG picture of the page (when asked for)
};

struct PdfDocument {
  // The document information, UTF-8; keys as the document spells them.
  std::map<std::string, std::string> info;
  // Seconds since 1970 of the modification date, else the creation date;
  // -1 when the document has neither.
  int64_t date = -1;
  int32_t pageCount = 0;  // of the whole document
  std::vector<PdfPage> pages;  // the pages read: at most maxPages
  // What poppler reported about damage it read past ("": nothing).
  std::string messages;
};

struct PdfOptions {
  int32_t maxPages = 2000;  // later pages are not read
  bool lineBoxes = false;  // fill PdfPage::lines
  int32_t thumbnailWidth = 0;  // pixels; 0: no pictures
};

// Reads `bytes` as a PDF document. Returns false with `error` set when it
// is not one poppler can open (damaged beyond repair, encrypted).
bool ExtractPdf(std::string_view bytes, const PdfOptions& options, PdfDocument* document,
                std::string* error);

// The version of the PDF reader (poppler) kerv-index runs with.
std::string PdfReaderVersion();

}  // namespace kerv

#endif  // KERV_INDEXER_PDF_EXTRACT_H_
