#ifndef KERV_INDEXER_PUBLICATION_OUTPUT_H_
#define KERV_INDEXER_PUBLICATION_OUTPUT_H_

// How a site's configuration reads one PDF document, and where the
// pictures of its pages go: thumbs/ beside the index.

#include <string>

#include "indexer_config.h"
#include "pdf_extract.h"
#include "pdf_pages.h"

namespace kerv {

// The data folder's folder of page pictures.
inline constexpr const char kThumbnailFolder[] = "thumbs";

struct PdfPlan {
  PdfOptions read;
  PdfRecordOptions records;
};

// The options for the document at `relPath` (a path of the site ending in
// ".pdf", any case): a publication when it matches `publications`.
PdfPlan PlanPdf(const IndexerConfig& config, const std::string& relPath);

// Writes the picture `png` as `name` under thumbs/ of `outputDir` (the
// name a PdfRecord gives). Returns its address from search.cgi's folder,
// or "" with `error` set.
std::string StoreThumbnail(const std::string& outputDir, const std::string& name,
                           const std::string& png, std::string* error);

}  // namespace kerv

#endif  // KERV_INDEXER_PUBLICATION_OUTPUT_H_
