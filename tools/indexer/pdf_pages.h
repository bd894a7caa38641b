#ifndef KERV_INDEXER_PDF_PAGES_H_
#define KERV_INDEXER_PDF_PAGES_H_

// What a PDF document becomes in the index: one page of results for the
// whole document, or, for a publication, one for each of its pages (and
// one for the whole issue when the site has a PDF_TYPE field, with the
// address and picture of its first page).
//
// A publication's page has the address the search program turns into
// links to the whole document: "<document>_Page_<n>.pdf" beside
// "<document>.pdf", the publication code at the end of its description
// (after the last '='), a title ending "- Page <n>", with the issue date
// "- MARCH 5, 2024" before it, and a coordinate token
// "x_<left>_<top>_<bottom>_<right>_<top>_z" after each line of its text:
// where the line stands on the page, in points from the top left corner.
// A whole document's text holds each of its pages as one block (a page
// without text as a middle dot), which search.cgi counts to open the
// document at the page of the first match (PdfPageLinks).

#include <string>
#include <vector>

#include "page_content.h"
#include "pdf_extract.h"

namespace kerv {

struct PdfRecord {
  PageContent content;  // title, text, "description", "keywords", "date" and field metas
  std::string urlSuffix;  // put in place of ".pdf" in the document's URL ("" keeps it)
  std::string thumbnailName;  // path under the data folder's thumbs/ ("": none)
  std::string thumbnailPng;
};

struct PdfRecordOptions {
  bool publication = false;
  bool coordinates = true;  // publication pages get coordinate tokens
  std::string fileStem;  // the file's name without ".pdf": the publication code
  std::string pathStem;  // its path in the site without ".pdf": names the pictures
  // The names of the site's custom fields, lower case: PDF_TYPE, MONTH, DAY
  // and YEAR get the issue's values when the document does not give them.
  std::vector<std::string> fieldNames;
};

std::vector<PdfRecord> PdfRecords(const PdfDocument& document, const PdfRecordOptions& options);

// "MARCH 5, 2024" of a time in seconds since 1970 (UTC).
std::string IssueDateText(int64_t seconds);

}  // namespace kerv

#endif  // KERV_INDEXER_PDF_PAGES_H_
