// The indexer's PDF reading: documents of any bytes, read with line boxes
// and page pictures and turned into the records of a publication.

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf_extract.h"
#include "pdf_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kerv;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  PdfOptions options;
  options.maxPages = 4;
  options.lineBoxes = true;
  options.thumbnailWidth = 24;
  PdfDocument document;
  std::string error;
  if (!ExtractPdf(bytes, options, &document, &error)) return 0;
  PdfRecordOptions records;
  records.publication = true;
  records.fileStem = "issue";
  records.pathStem = "news/issue";
  records.fieldNames = {"pdf_type", "month"};
  PdfRecords(document, records);
  records.publication = false;
  PdfRecords(document, records);
  return 0;
}
