#include "indexer_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <unordered_map>

#include "config/data_folder.h"
#include "default_template.h"
#include "deploy_check.h"
#include "engine.h"
#include "index/index_writer.h"
#include "index/lookup_writer.h"
#include "index/page_text_format.h"
#include "index/settings_writer.h"
#include "index/word_lists_writer.h"
#include "index_builder.h"
#include "kept_readings.h"
#include "output_dir.h"
#include "page_content.h"
#include "page_fields.h"
#include "pdf_extract.h"
#include "pdf_pages.h"
#include "publication_output.h"
#include "read_record.h"
#include "recommended_list.h"
#include "run_fingerprint.h"
#include "settings_output.h"
#include "opensearch_description.h"
#include "site_template.h"
#include "site_walk.h"
#include "text_escape.h"
#include "word_normaliser.h"

namespace kerv {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Room kept in a page data line (7,260 characters) for each field.
constexpr std::size_t kMaxUrlBytes = 2000;
constexpr std::size_t kMaxTitleBytes = 1000;
constexpr std::size_t kMaxDescriptionBytes = 2500;
constexpr std::size_t kMaxImageBytes = 500;
// search.cgi's page text reader fills 128 bytes at a time: the file ends
// with at least that much of end-of-page breaks, so the reader never meets
// the end of the file while tokens of the last page are still in its buffer.
constexpr std::size_t kPageTextTail = 128;
// The pictures of results, copied beside the index.
constexpr const char kImageFolder[] = "kerv_images";

class Reporter {
 public:
  Reporter(std::FILE* err, bool quiet, RunSummary* summary)
      : err_(err), quiet_(quiet), summary_(summary), tty_(isatty(fileno(err)) == 1) {}

  void Warn(const std::string& text) {
    ClearProgress();
    std::fprintf(err_, "kerv-index: warning: %s\n", text.c_str());
    ++summary_->warnings;
  }
  void Error(const std::string& text) {
    ClearProgress();
    std::fprintf(err_, "kerv-index: error: %s\n", text.c_str());
  }
  // A progress line, at most a few times a second: rewritten in place on a
  // terminal, one line per thousand pages otherwise.
  void Progress(std::size_t done, std::size_t total) {
    if (quiet_) return;
    const auto now = Clock::now();
    if (tty_) {
      if (done != total && now - last_ < std::chrono::milliseconds(200)) return;
      last_ = now;
      std::fprintf(err_, "\rIndexing: %zu/%zu pages (%u%%)", done, total,
                   static_cast<unsigned>(total == 0 ? 100 : done * 100 / total));
      std::fflush(err_);
      shown_ = true;
    } else if (done % 1000 == 0 && done != 0) {
      std::fprintf(err_, "Indexing: %zu/%zu pages\n", done, total);
    }
  }
  void ClearProgress() {
    if (shown_) {
      std::fprintf(err_, "\r%60s\r", "");
      shown_ = false;
    }
  }

 private:
  std::FILE* err_;
  bool quiet_;
  RunSummary* summary_;
  bool tty_;
  bool shown_ = false;
  Clock::time_point last_{};
};

// Reads a file into `bytes` in pieces, never more than `limit` + 1 bytes: a
// file found larger than `limit` on the way (it may have grown since the
// walk, or not be a regular file) sets `*tooLarge` and returns false with
// `bytes` emptied, so it costs at most the limit in memory.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error,
                   uint64_t limit = UINT64_MAX, bool* tooLarge = nullptr) {
  if (tooLarge != nullptr) *tooLarge = false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  std::size_t size = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    size = static_cast<std::size_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), limit));
  }
  // One byte more than the length, so the read that meets the end is the
  // second one, and a file that grew meanwhile is still read whole.
  bytes->resize(std::max<std::size_t>(size + 1, 4096));
  std::size_t used = 0;
  for (;;) {
    if (used > limit) {
      close(fd);
      bytes->clear();
      if (tooLarge != nullptr) *tooLarge = true;
      *error = "larger than the limit";
      return false;
    }
    if (used == bytes->size()) bytes->resize(bytes->size() * 2);
    // Without a limit, limit + 1 would wrap to 0 and read nothing.
    std::size_t room = bytes->size() - used;
    if (limit != UINT64_MAX && limit + 1 - used < room) room = limit + 1 - used;
    const ssize_t n = read(fd, bytes->data() + used, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = std::strerror(errno);
      close(fd);
      bytes->clear();
      return false;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes->resize(used);
  return true;
}

std::string Meta(const PageContent& page, const std::string& name) {
  auto it = page.meta.find(name);
  return it == page.meta.end() ? std::string() : it->second;
}

std::string FileName(const std::string& relPath) {
  const std::size_t slash = relPath.rfind('/');
  return slash == std::string::npos ? relPath : relPath.substr(slash + 1);
}

std::string Folder(const std::string& relPath) {
  const std::size_t slash = relPath.rfind('/');
  return slash == std::string::npos ? std::string() : relPath.substr(0, slash + 1);
}

// Resolves a reference from a page ("../images/a.png", "/images/a.png") to
// a path of the site folder, or "" when it leaves the site or is remote.
std::string SitePathOf(const std::string& pageRel, const std::string& ref) {
  if (ref.empty() || ref.find("://") != std::string::npos || ref.rfind("//", 0) == 0 ||
      ref.rfind("data:", 0) == 0) {
    return std::string();
  }
  std::string path = ref[0] == '/' ? ref.substr(1) : Folder(pageRel) + ref;
  const std::size_t cut = path.find_first_of("?#");
  if (cut != std::string::npos) path.resize(cut);
  fs::path normal = fs::path(path).lexically_normal();
  const std::string s = normal.generic_string();
  if (s.empty() || s.rfind("..", 0) == 0 || s[0] == '/') return std::string();
  return s;
}

std::string WithThousands(uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

struct PageIndexer {
  const IndexerConfig& config;
  Reporter& report;
  RunSummary& summary;
  IndexBuilder& builder;
  std::string outputDir;
  std::unordered_map<std::string, uint32_t> pageByUrl;
  std::map<std::string, std::string> copiedImages;  // site path -> stored name
  bool anyImage = false;
  bool anyPdfDocument = false;
  HtmlExtractor htmlParser;
  ExtractOptions extractOptions{};
  std::string fileBytes{};  // the current page's bytes, kept for the next page's
  // The record of the last run, and the one this run keeps (null: none).
  KeptReadings* kept = nullptr;
  RecordWriter* record = nullptr;
  int64_t recentFrom = 0;  // a change from this time on is too close to tell by the time

  std::string StoreImage(const SiteFile& file, const std::string& ref) {
    const std::string sitePath = SitePathOf(file.relPath, ref);
    if (sitePath.empty()) {
      report.Warn(file.relPath + ": the image '" + ref +
                  "' is not a file of the site folder; no image stored");
      return std::string();
    }
    auto done = copiedImages.find(sitePath);
    if (done != copiedImages.end()) return done->second;
    std::error_code ec;
    const fs::path source = fs::path(config.siteDir) / sitePath;
    if (!fs::is_regular_file(source, ec)) {
      if (record != nullptr) record->AddInput(StampInput(source.string(), recentFrom));
      report.Warn(file.relPath + ": the image '" + ref + "' does not exist; no image stored");
      return std::string();
    }
    // Images are copied beside the index: search.cgi shows them from its
    // data folder.
    // The folder's name is kerv-index's own, so that it never meets a
    // site's "images" folder in a data folder that also serves the site.
    fs::create_directories(fs::path(outputDir) / kImageFolder, ec);
    if (record != nullptr) record->AddInput(StampInput(source.string(), recentFrom));
    const std::string fileName = std::to_string(copiedImages.size()) + "-" + FileName(sitePath);
    const std::string name = std::string(kImageFolder) + "/" + UrlEncodePath(fileName);
    fs::copy_file(source, fs::path(outputDir) / kImageFolder / fileName,
                  fs::copy_options::overwrite_existing, ec);
    if (ec) {
      report.Warn(file.relPath + ": cannot copy the image '" + ref + "': " + ec.message());
      return std::string();
    }
    copiedImages.emplace(sitePath, name);
    anyImage = true;
    return name;
  }

  // Reads, or takes from the last run's record, one site file, indexes its
  // pages and keeps what it read in this run's record.
  void Index(const SiteFile& file) {
    RecordedFile entry;
    entry.relPath = file.relPath;
    entry.modifiedNs = file.modifiedNs;
    entry.changedNs = file.changedNs;
    if (file.modifiedNs >= recentFrom) entry.flags = kStampRecent;
    FileReading reading;
    std::string_view keptData;
    const RecordedFile* old = kept != nullptr ? kept->Unchanged(file) : nullptr;
    if (old != nullptr && KeptReading(*old, file, &reading)) {
      entry.size = old->size;
      entry.hash = old->hash;
      keptData = kept->Data(*old);
      ++summary.reused;
    } else if (!Read(file, &entry, &reading, &keptData)) {
      return;
    }
    entry.outcome = reading.outcome;
    const uint64_t fileSize = entry.size;
    if (record != nullptr) {
      std::string data;
      if (keptData.data() == nullptr) {
        AppendFileReading(reading, &data);
        keptData = data;
      }
      record->AddFile(std::move(entry), keptData);
    }
    for (const std::string& warning : reading.warnings) report.Warn(file.path + ": " + warning);
    switch (reading.outcome) {
      case ReadOutcome::kTooLarge:
        ++summary.tooLarge;
        return;
      case ReadOutcome::kUnparsed:
        ++summary.failed;
        return;
      case ReadOutcome::kPages:
        break;
    }
    const bool pdf = IsPdfPath(file.relPath);
    const std::string pathStem = file.relPath.substr(0, file.relPath.size() - (pdf ? 4 : 0));
    for (const ReadPage& read : reading.pages) {
      std::string image;
      if (!read.thumbnailName.empty()) {
        std::string error;
        image = StoreThumbnail(outputDir, read.thumbnailName, read.thumbnailPng, &error);
        if (image.empty()) report.Warn(file.relPath + ": cannot write a page picture: " + error);
        anyImage = anyImage || !image.empty();
      }
      const std::string pagePath =
          read.urlSuffix.empty() ? file.relPath : pathStem + read.urlSuffix;
      AddPage(file, pagePath, read.content, fileSize, image);
      if (pdf && read.urlSuffix.empty()) anyPdfDocument = true;
    }
  }

  // The last run's reading of a file, with the pictures of its pages copied
  // from the last run's index. A damaged record is reported once and not
  // used again; a picture that is not as the record says has the file read
  // again.
  bool KeptReading(const RecordedFile& entry, const SiteFile& file, FileReading* reading) {
    if (!kept->Reading(entry, reading)) {
      report.Warn("the record of the last run cannot be used (" + kept->problem() +
                  "); the files from here on are read");
      kept = nullptr;
      *reading = FileReading();  // nothing of a reading decoded halfway
      return false;
    }
    // The pictures are the document's own, in its folder: a name from the
    // record never leads elsewhere.
    const std::string stem = file.relPath.substr(0, file.relPath.size() - 4);
    for (ReadPage& page : reading->pages) {
      if (page.thumbnailName.empty()) continue;
      const std::string& name = page.thumbnailName;
      if (!IsPdfPath(file.relPath) || name.size() <= stem.size() || name.rfind(stem, 0) != 0 ||
          name.find('/', stem.size()) != std::string::npos ||
          !kept->KeptOutput(std::string(kThumbnailFolder) + "/" + name, page.thumbnailSize,
                            page.thumbnailHash, &page.thumbnailPng)) {
        *reading = FileReading();
        return false;
      }
    }
    return true;
  }

  // Reads the file and extracts its pages, unless the last run read the
  // same bytes (a renamed or touched file): then its reading is taken.
  // False when the file cannot be read (reported; nothing to keep).
  bool Read(const SiteFile& file, RecordedFile* entry, FileReading* reading,
            std::string_view* keptData) {
    // A huge file's room is given back rather than kept for the whole run.
    if (fileBytes.capacity() > (std::size_t{16} << 20)) std::string().swap(fileBytes);
    std::string& bytes = fileBytes;
    std::string error;
    const uint64_t limit = static_cast<uint64_t>(config.maxPageSizeMb) << 20;
    bool tooLarge = file.size > limit;
    if (tooLarge || !ReadWholeFile(file.path, &bytes, &error, limit, &tooLarge)) {
      if (tooLarge) {
        reading->outcome = ReadOutcome::kTooLarge;
        reading->warnings.push_back(WithThousands(std::max<uint64_t>(file.size, limit + 1)) +
                                    " bytes, more than max_page_size (" +
                                    std::to_string(config.maxPageSizeMb) + " MB); page skipped");
        entry->size = file.size;
        return true;
      }
      report.Warn(file.path + ": cannot read: " + error);
      ++summary.failed;
      return false;
    }
    summary.bytesRead += bytes.size();
    entry->size = bytes.size();
    entry->hash = RecordHash(bytes);
    const RecordedFile* same =
        kept != nullptr ? kept->SameContent(file.relPath, entry->size, entry->hash) : nullptr;
    if (same != nullptr && KeptReading(*same, file, reading)) {
      *keptData = kept->Data(*same);
      ++summary.reused;
      return true;
    }
    ++summary.parsed;
    if (IsPdfPath(file.relPath)) {
      ReadPdf(file, bytes, reading);
      return true;
    }
    reading->pages.emplace_back();
    PageContent& content = reading->pages.back().content;
    if (!IsPlainTextPath(file.relPath)) {
      const bool parsed = htmlParser.Extract(bytes, extractOptions, &content, &error);
      if (!content.parserMessages.empty()) {
        reading->warnings.push_back("the HTML parser reported: " + content.parserMessages);
      }
      if (!parsed) {
        reading->warnings.push_back(error + "; page skipped");
        reading->outcome = ReadOutcome::kUnparsed;
        reading->pages.clear();
      }
    } else {
      ExtractPlainText(bytes, &content);
    }
    return true;
  }

  // A PDF document: one page of results, or one for each of its pages when
  // it is a publication, with their pictures.
  void ReadPdf(const SiteFile& file, const std::string& bytes, FileReading* reading) {
    const PdfPlan plan = PlanPdf(config, file.relPath);
    PdfDocument document;
    std::string error;
    const bool read = ExtractPdf(bytes, plan.read, &document, &error);
    if (!document.messages.empty()) {
      reading->warnings.push_back("the PDF reader reported: " + document.messages);
    }
    if (!read) {
      reading->warnings.push_back(error + "; document skipped");
      reading->outcome = ReadOutcome::kUnparsed;
      return;
    }
    if (static_cast<std::size_t>(document.pageCount) > document.pages.size()) {
      reading->warnings.push_back(std::to_string(document.pageCount) + " pages; only the first " +
                                  std::to_string(document.pages.size()) +
                                  " are indexed (pdf_max_pages)");
    }
    for (PdfRecord& made : PdfRecords(document, plan.records)) {
      ReadPage page;
      page.content = std::move(made.content);
      page.urlSuffix = std::move(made.urlSuffix);
      page.thumbnailName = std::move(made.thumbnailName);
      page.thumbnailSize = made.thumbnailPng.size();
      page.thumbnailHash = RecordHash(made.thumbnailPng);
      page.thumbnailPng = std::move(made.thumbnailPng);
      reading->pages.push_back(std::move(page));
    }
  }

  // Indexes a page of a file of `fileSize` bytes as the page `pagePath` of
  // the site (its URL is made from it); `presetImage` is its picture already
  // stored, or "".
  void AddPage(const SiteFile& file, const std::string& pagePath, const PageContent& content,
               uint64_t fileSize, const std::string& presetImage) {
    std::string error;
    if (content.noIndex) {
      ++summary.skipped;
      return;
    }

    IndexPageInput page;
    const std::string url = config.baseUrl + UrlEncodePath(pagePath);
    if (url.size() > kMaxUrlBytes) {
      report.Warn(file.path + ": the URL is longer than 2000 bytes; page skipped");
      ++summary.failed;
      return;
    }
    page.url = url;
    const std::string title = content.title.empty() ? FileName(file.relPath) : content.title;
    page.title = StoredFieldText(title, kMaxTitleBytes);
    const std::string description = Meta(content, "description");
    page.description = StoredFieldText(description, kMaxDescriptionBytes);
    page.fileSize = static_cast<uint32_t>(std::min<uint64_t>(fileSize, UINT32_MAX));

    page.modifiedTime = static_cast<int32_t>(std::clamp<int64_t>(file.modifiedTime, 0, INT32_MAX));
    for (const char* name : kDateMetas) {
      const std::string date = Meta(content, name);
      if (date.empty()) continue;
      int32_t seconds;
      if (ParsePageDate(date, &seconds)) {
        page.modifiedTime = seconds;
      } else {
        report.Warn(file.relPath + ": cannot read the date '" + date +
                    "' (use 2024-03-15 or 2024-03-15T10:30:00Z); the file's time is used");
      }
      break;
    }
    const std::string boost = Meta(content, kBoostMeta);
    if (!boost.empty() && !ParseBoost(boost, &page.boost)) {
      report.Warn(file.relPath + ": " + kBoostMeta + " '" + boost +
                  "' is not a boost from 0.1 to 25.5 (or 1 to 255 tenths); ignored");
    }
    page.boost = ListingBoost(content.textBytes, content.linkTextBytes, page.boost,
                              config.listingBoost);
    const std::string image = Meta(content, kImageMeta);
    if (!presetImage.empty()) {
      page.image = StoredFieldText(presetImage, kMaxImageBytes);
    } else if (!image.empty()) {
      page.image = StoredFieldText(StoreImage(file, image), kMaxImageBytes);
    }
    for (std::size_t c = 0; c < config.categories.size(); ++c) {
      const auto& patterns = config.categories[c].patterns;
      if (MatchesAnyPattern(pagePath, patterns) || MatchesAnyPattern(url, patterns)) {
        page.categories.push_back(static_cast<int32_t>(c));
      }
    }
    for (const MetaFieldConfig& field : config.metaFields) {
      std::string lower = field.name;
      for (char& ch : lower) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
      MetaValueInput value;
      if (!ParseMetaValue(field, config.moneyDecimals == 1, Meta(content, lower), &value, &error)) {
        report.Warn(file.relPath + ": " + error);
      }
      page.metaValues.push_back(std::move(value));
    }

    PageWords words;
    words.title = title;
    words.description = description + " " + Meta(content, "keywords");
    words.blocks = &content.blocks;
    words.urlPath = pagePath;
    const uint32_t number = builder.pageCount();
    builder.AddPage(&words, std::move(page));
    if (words.truncated) {
      report.Warn(file.relPath + ": very long; only its first " +
                  std::to_string(kMaxPageTokens) + " words and marks are indexed");
    }
    pageByUrl.emplace(pagePath, number);
    pageByUrl.emplace(url, number);
    ++summary.pages;
  }

  int64_t FindPage(const std::string& ref) const {
    for (const std::string& key : {ref, ref.rfind(config.baseUrl, 0) == 0 ? ref : std::string(),
                                   ref.size() > 1 && ref[0] == '/' ? ref.substr(1) : std::string()}) {
      if (key.empty()) continue;
      auto it = pageByUrl.find(key);
      if (it != pageByUrl.end()) return it->second;
    }
    return -1;
  }
};

// "https://example.org/..." rather than a path.
bool IsFullAddress(const std::string& url) {
  const std::size_t scheme = url.find("://");
  return scheme != std::string::npos && scheme > 0 && url.find_first_of("/?#") == scheme + 1;
}

std::size_t LongestLine(const std::string& bytes) {
  std::size_t longest = 0, start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  return longest;
}

uint64_t FolderBytes(const std::string& dir) {
  uint64_t total = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  }
  return total;
}


// The results page this run installs: the configured template, one made
// from a page of the site, or the built-in one, unless the owner edited the
// data folder's (noted in `notes`). 0, or the exit status of an error.
int ResultsTemplate(const IndexerConfig& config, const std::string& givenBaseUrl,
                    StagedOutput* output, std::string* templ, std::vector<std::string>* notes,
                    Reporter* report) {
  std::string error;
  *templ = kDefaultSearchTemplate;
  if (!config.templateFile.empty() && !ReadWholeFile(config.templateFile, templ, &error)) {
    report->Error(config.templateFile + ": cannot read the template: " + error);
    return 2;
  }
  if (config.templateFile.empty() && !config.templateFrom.empty()) {
    SiteTemplateInput site;
    site.pagePath = config.templateFrom;
    while (site.pagePath.rfind("./", 0) == 0) site.pagePath.erase(0, 2);
    site.baseUrl = givenBaseUrl;
    site.style = kResultsStyle;
    site.options = config.formFormat == 2;
    const std::string path = (fs::path(config.siteDir) / site.pagePath).string();
    if (!ReadWholeFile(path, &site.page, &error)) {
      report->Error(path + ": cannot read the page to make the template from: " + error);
      return 2;
    }
    if (!MakeSiteTemplate(site, templ, &error)) {
      report->Error(error);
      return 2;
    }
  } else if (config.templateFile.empty() && config.formFormat != 2) {
    RemoveFormOptions(templ);
  }
  // A template the owner edited in the data folder stays as it is.
  std::string edited;
  if (output->EditedTemplate(&edited) && edited != *templ) {
    notes->push_back(config.outputDir + "/search_template.html was changed since kerv-index " +
                     "wrote it: kept (remove it to get the new one)");
    *templ = std::move(edited);
  } else {
    output->SetWrittenTemplate(*templ);
  }
  return 0;
}

// A run that finds the site as the index in use was made from: when the
// results page it would install is the installed one too, says so and
// returns 0 (the index stays as it is), or the exit status of an error; -1
// when the index is to be written after all.
int LeaveIndexAsItIs(const IndexerConfig& config, const std::string& givenBaseUrl,
                     std::size_t fileCount, const SettingsInput& settings,
                     const RecordedSummary& last, StagedOutput* output, Reporter* report,
                     std::FILE* out, RunSummary* summary) {
  std::string templ, installed, error;
  std::vector<std::string> notes;
  if (const int status = ResultsTemplate(config, givenBaseUrl, output, &templ, &notes, report);
      status != 0) {
    return status;
  }
  const std::string path =
      (fs::path(config.outputDir) / kIndexStateDir / kCurrentLink / kTemplateFile).string();
  if (!ReadWholeFile(path, &installed, &error) || installed != templ) return -1;
  summary->unchanged = true;
  summary->pages = last.pages;
  summary->words = last.words;
  std::fprintf(out,
               "Nothing changed since the last run (%s files): the index of %s pages and %s "
               "words in %s is left as it is (--full reads every file again)\n",
               WithThousands(fileCount).c_str(), WithThousands(last.pages).c_str(),
               WithThousands(last.words).c_str(), config.outputDir.c_str());
  if (last.warnings > 0) {
    std::fprintf(out, "(the last run's %s warnings about its files are not repeated)\n",
                 WithThousands(last.warnings).c_str());
  }
  for (const std::string& note : notes) std::fprintf(out, "Note: %s\n", note.c_str());
  if (settings.Logging == 1) {
    for (const std::string& line : PrepareLogFolder(config.outputDir, settings.LogFileName,
                                                     LookUpWebUser(config.webUser))) {
      std::fprintf(out, "%s\n", line.c_str());
    }
  }
  return 0;
}

}  // namespace

int RunIndexer(const IndexerConfig& given, std::FILE* out, std::FILE* err, RunSummary* summary,
               const volatile std::sig_atomic_t* interrupted) {
  auto stopped = [&]() { return interrupted != nullptr && *interrupted != 0; };
  const auto start = Clock::now();
  *summary = RunSummary();
  Reporter report(err, given.quiet, summary);
  // Page URLs are full addresses when the site's address is known: feed
  // readers cannot follow the relative links of an RSS item.
  IndexerConfig config = given;
  // A publication's coordinate tokens ("x_72_90_104_300_90_z") are words
  // of their own, which search.cgi reads back whole.
  if (!config.publications.empty() && config.publicationCoordinates == 1 &&
      config.wordJoinChars.find('_') == std::string::npos) {
    config.wordJoinChars += '_';
  }
  if (!IsFullAddress(config.baseUrl)) {
    if (!config.siteUrl.empty()) {
      if (!IsFullAddress(config.siteUrl)) {
        report.Error("site_url '" + config.siteUrl +
                     "' is not a full address such as "
                     "https://example.org/");
        return 2;
      }
      std::string site = config.siteUrl;
      while (!site.empty() && site.back() == '/') site.pop_back();
      config.baseUrl = site + (config.baseUrl.rfind('/', 0) == 0 ? "" : "/") + config.baseUrl;
    } else {
      report.Warn("the page URLs are paths (base_url = " + config.baseUrl +
                  "), so the links of the RSS results are too, and feed readers cannot "
                  "follow them; give the site's address with site_url = https://your.site/");
    }
  }
  if (config.siteDir.empty() || config.outputDir.empty()) {
    report.Error(config.siteDir.empty() ? "no site folder given (see --help)"
                                        : "no output folder given (--output or output = ...)");
    return 2;
  }

  NormaliserOptions options;
  options.stemmingAlgo = config.stemmingAlgo;
  options.accents = EffectiveAccents(config);
  WordNormaliser normaliser;
  std::string error;
  if (!normaliser.Init(options, &error)) {
    report.Error(error);
    return 2;
  }
  // Settings problems are found before the long part of the run.
  SettingsInput probe;
  uint64_t fingerprint = 0;
  {
    IndexFacts facts;
    if (!MakeSettings(config, facts, &probe, &error)) {
      report.Error(error);
      return 2;
    }
    std::string settingsBytes;
    if (!BuildSettingsFile(probe, &settingsBytes, &error)) {
      report.Error("the settings cannot be written: " + error);
      return 2;
    }
    fingerprint = RunFingerprint(config, settingsBytes);
  }

  std::vector<SiteFile> files;
  WalkReport walkReport;
  WalkOptions walk;
  walk.extensions = config.extensions;
  walk.excludes = config.excludes;
  walk.skipDirs = {config.outputDir};
  walk.skipNames = config.skipFolders;
  if (!ListSiteFiles(config.siteDir, walk, &files, &walkReport, &error)) {
    report.Error("cannot read the site folder " + error);
    return 1;
  }
  for (const std::string& w : walkReport.warnings) report.Warn(w);
  summary->passedOver = walkReport.passedOver();

  {
    std::error_code ec;
    if (fs::equivalent(config.siteDir, config.outputDir, ec)) {
      report.Error("the output folder " + config.outputDir +
                   " is the site folder; choose a folder of its own for the index");
      return 1;
    }
  }
  StagedOutput output;
  if (!output.Begin(config.outputDir, &error)) {
    report.Error(error);
    return 1;
  }

  // The last run's record: files it read that have not changed since are
  // not parsed again, and when nothing changed the index stays as it is.
  KeptReadings kept;
  std::vector<std::string> notes;
  if (config.incremental == 1 && !config.fullRun) {
    switch (kept.Load(config.outputDir, fingerprint)) {
      case KeptReadings::Status::kNone:
        break;
      case KeptReadings::Status::kOtherRun:
        notes.push_back(
            "the settings or kerv-index changed since the last run: every file was read");
        break;
      case KeptReadings::Status::kDamaged:
        report.Warn("the record of the last run cannot be used (" + kept.problem() +
                    "); every file is read");
        break;
      case KeptReadings::Status::kUsable:
        if (kept.NothingChanged(files, config.outputDir)) {
          const int status = LeaveIndexAsItIs(config, given.baseUrl, files.size(), probe,
                                              kept.summary(), &output, &report, out, summary);
          if (status >= 0) {
            summary->seconds = std::chrono::duration<double>(Clock::now() - start).count();
            return status;
          }
        }
        break;
    }
  }
  RecordWriter record;
  bool keepRecord = config.incremental == 1;
  if (keepRecord && !record.Begin(output.dir(), &error)) {
    report.Warn("cannot keep a record of this run (" + error + "); the next run reads every file");
    keepRecord = false;
  }

  IndexBuilder builder(&normaliser, config.wordJoinChars, output.dir(),
                       static_cast<std::size_t>(config.indexMemoryMb) << 20);
  builder.SetCjkPairs(config.cjkBigrams == 1);
  builder.KeepCompounds(config.phrases == 1 && config.compoundWords == 1);
  for (const std::string& w : config.skipWords) builder.AddSkipWord(w);
  PageIndexer pages{config, report, *summary, builder, output.dir(), {}, {}, false, false, {}};
  for (const std::string& selector : config.skipElements) {
    // Checked when the configuration was read.
    if (!AddSkipSelector(selector, &pages.extractOptions.skip, &error)) {
      report.Error(error);
      return 2;
    }
  }
  pages.extractOptions.mainContentOnly = config.mainContent == 1;
  if (kept.usable()) pages.kept = &kept;
  if (keepRecord) pages.record = &record;
  // Changes within the last seconds may not show in a file's time (its
  // clock ticks coarsely): the next run compares those files' content.
  pages.recentFrom = static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count()) -
                     int64_t{3} * 1000000000;
  const uint32_t warningsBefore = summary->warnings;
  for (std::size_t i = 0; i < files.size() && !stopped(); ++i) {
    pages.Index(files[i]);
    report.Progress(i + 1, files.size());
  }
  report.ClearProgress();
  if (stopped()) {
    report.Error("interrupted; the index was not changed");
    return 130;
  }
  if (summary->pages == 0) report.Warn("no page of " + config.siteDir + " could be indexed");

  IndexInput in;
  IndexFacts facts;
  std::vector<SpellingInput> spelling;
  const std::size_t wordCount = builder.wordCount();
  if (!builder.Finish(output.dir(), kPageTextTail, &in, &facts.layout, &spelling, &error)) {
    report.Error(error);
    return 1;
  }
  summary->words = static_cast<uint32_t>(wordCount);
  in.useCats = !config.categories.empty();
  in.numCatBytes = static_cast<int32_t>((config.categories.size() + 7) / 8);
  in.useMetaFields = !config.metaFields.empty();
  for (const MetaFieldConfig& f : config.metaFields) in.metaFieldTypes.push_back(f.type);

  // The page texts and lists are written; the rest of the files here.
  IndexFiles indexFiles;
  if (!BuildIndexFiles(in, &indexFiles, &facts.summary, &error)) {
    report.Error("cannot build the index: " + error);
    return 1;
  }
  in = IndexInput();  // the files hold it all now
  if (!WriteFileBytes(output.dir(), kPageInfoFile, indexFiles.pageInfo, &error) ||
      !WriteFileBytes(output.dir(), kPageDataFile, indexFiles.pageData, &error) ||
      !WriteFileBytes(output.dir(), kDictionaryFile, indexFiles.dictionary, &error)) {
    report.Error(error);
    return 1;
  }
  indexFiles = IndexFiles();

  std::string listBytes;
  if (!BuildSpellingFile(spelling, &listBytes, &error) ||
      !WriteFileBytes(output.dir(), "kerv_spelling.kdat", listBytes, &error)) {
    report.Error("cannot write the spelling list: " + error);
    return 1;
  }
  facts.numSpellings = static_cast<int32_t>(spelling.size());
  facts.longestListLine = LongestLine(listBytes);

  if (!config.recommendedFile.empty()) {
    record.AddInput(StampInput(config.recommendedFile, pages.recentFrom));
    std::vector<RecommendedInput> recommended;
    std::vector<std::string> warnings;
    if (!ReadKeywordsFile(config.recommendedFile,
                          [&](const std::string& ref) { return pages.FindPage(ref); },
                          &recommended, &warnings, &error)) {
      report.Error(error);
      return 2;
    }
    for (const std::string& w : warnings) report.Warn(w);
    if (!BuildRecommendedFile(recommended, &listBytes, &error) ||
        !WriteFileBytes(output.dir(), "kerv_recommended.kdat", listBytes, &error)) {
      report.Error("cannot write the recommended links: " + error);
      return 1;
    }
    facts.numRecommended = static_cast<int32_t>(recommended.size());
    facts.longestListLine = std::max(facts.longestListLine, LongestLine(listBytes));
  }

  facts.anyImage = pages.anyImage;
  facts.anyPdfDocument = pages.anyPdfDocument;
  SettingsInput settings;
  if (!MakeSettings(config, facts, &settings, &error) ||
      !WriteSettingsFile(settings, output.dir(), &error)) {
    report.Error("cannot write settings.kdat: " + error);
    return 1;
  }
  // Written last of the index: it records the dictionary and settings.
  if (!WriteLookupFile(output.dir(), &error, LookupTiming::kSettled)) {
    report.Error("cannot write the dictionary lookup: " + error);
    return 1;
  }

  // The browsers' way in: the OpenSearch description beside search.cgi.
  OpenSearchInput openSearch;
  openSearch.name = config.xmlTitle;
  openSearch.searchUrl = SearchProgramAddress(config.linkBackUrl, config.siteUrl);
  if (!WriteFileBytes(output.dir(), "opensearch.xml", OpenSearchDescription(openSearch), &error)) {
    report.Error("cannot write opensearch.xml: " + error);
    return 1;
  }

  std::string templ;
  if (const int status = ResultsTemplate(config, given.baseUrl, &output, &templ, &notes, &report);
      status != 0) {
    return status;
  }
  if (!WriteFileBytes(output.dir(), "search_template.html", templ, &error)) {
    report.Error(error);
    return 1;
  }

  summary->bytesWritten = FolderBytes(output.dir());
  // Written last into the generation, so that it stamps every other file.
  if (keepRecord) {
    RecordedSummary done;
    done.pages = summary->pages;
    done.skipped = summary->skipped;
    done.failed = summary->failed;
    done.tooLarge = summary->tooLarge;
    done.words = summary->words;
    done.warnings = summary->warnings - warningsBefore;  // those about the files
    done.bytesWritten = summary->bytesWritten;
    if (!record.Finish(fingerprint, done, &error)) {
      report.Warn("cannot keep the record of this run (" + error +
                  "); the next run reads every file");
    }
  }
  if (stopped()) {
    report.Error("interrupted; the index was not changed");
    return 130;
  }
  if (!output.Commit(&notes, &error)) {
    report.Error(error);
    return 1;
  }
  summary->seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::fprintf(out,
               "Indexed %s pages (%s bytes read) in %.2f s: %s words, %s bytes of index in %s\n",
               WithThousands(summary->pages).c_str(), WithThousands(summary->bytesRead).c_str(),
               summary->seconds, WithThousands(summary->words).c_str(),
               WithThousands(summary->bytesWritten).c_str(), config.outputDir.c_str());
  if (summary->skipped + summary->failed + summary->warnings > 0) {
    std::fprintf(out, "%u skipped (noindex), %u could not be read, %u warnings\n",
                 summary->skipped, summary->failed, summary->warnings);
  }
  if (summary->tooLarge > 0) {
    std::fprintf(out, "%u larger than max_page_size (%d MB), left unread\n", summary->tooLarge,
                 config.maxPageSizeMb);
  }
  if (walkReport.passedOver() > 0) {
    std::fprintf(out,
                 "Passed over: %u unreadable folders, %u FIFOs or other special files, %u looping "
                 "links, %u dangling links\n",
                 walkReport.unreadableFolders, walkReport.specialFiles, walkReport.linkLoops,
                 walkReport.danglingLinks);
  }
  if (summary->reused > 0) {
    std::fprintf(out, "%s files read, %s as the last run read them\n",
                 WithThousands(summary->parsed).c_str(), WithThousands(summary->reused).c_str());
  }
  for (const std::string& note : notes) std::fprintf(out, "Note: %s\n", note.c_str());
  if (settings.Logging == 1) {
    for (const std::string& line :
         PrepareLogFolder(config.outputDir, settings.LogFileName, LookUpWebUser(config.webUser))) {
      std::fprintf(out, "%s\n", line.c_str());
    }
  }
  return 0;
}

}  // namespace kerv
