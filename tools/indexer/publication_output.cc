#include "publication_output.h"

#include <filesystem>
#include <system_error>

#include "index/index_writer.h"
#include "site_walk.h"
#include "text_escape.h"

namespace kerv {
namespace fs = std::filesystem;

PdfPlan PlanPdf(const IndexerConfig& config, const std::string& relPath) {
  PdfPlan plan;
  const bool publication = MatchesAnyPattern(relPath, config.publications);
  plan.read.maxPages = config.pdfMaxPages;
  plan.read.lineBoxes = publication && config.publicationCoordinates == 1;
  plan.read.thumbnailWidth = publication ? config.thumbnailWidth : 0;
  PdfRecordOptions& records = plan.records;
  records.publication = publication;
  records.coordinates = config.publicationCoordinates == 1;
  records.pathStem = relPath.substr(0, relPath.size() >= 4 ? relPath.size() - 4 : 0);
  const std::size_t slash = records.pathStem.rfind('/');
  records.fileStem =
      slash == std::string::npos ? records.pathStem : records.pathStem.substr(slash + 1);
  for (const MetaFieldConfig& field : config.metaFields) {
    std::string lower = field.name;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    records.fieldNames.push_back(std::move(lower));
  }
  return plan;
}

std::string StoreThumbnail(const std::string& outputDir, const std::string& name,
                           const std::string& png, std::string* error) {
  const fs::path path = fs::path(outputDir) / kThumbnailFolder / name;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) {
    *error = path.parent_path().string() + ": " + ec.message();
    return std::string();
  }
  if (!WriteFileBytes(path.parent_path().string(), path.filename().c_str(), png, error)) {
    return std::string();
  }
  return std::string(kThumbnailFolder) + "/" + UrlEncodePath(name);
}

}  // namespace kerv
