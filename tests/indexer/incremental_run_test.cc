// Re-runs of the indexer over a site it has indexed before: the files that
// did not change are taken from the record of the last run, and the index
// written is the one a run that reads every file writes, byte for byte.

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "captured_run.h"
#include "config/data_folder.h"
#include "index/lookup_format.h"
#include "indexer_config.h"
#include "indexer_run.h"
#include "read_record.h"
#include "support/temp_dir.h"

namespace kerv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::string Page(const std::string& title, const std::string& body, const std::string& head = "") {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title>" + head +
         "</head><body>" + body + "</body></html>\n";
}

void SetTime(const std::string& path, int64_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A case's name as a test name: letters and digits, the rest '_'.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.name;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

struct RunResult {
  int status = -1;
  std::string out, err;
  RunSummary summary;
};

// Every file of the index in use but the record. The dictionary lookup
// notes when it was written and the times of the files it vouches for (and
// its header hash covers them), so two runs differ there whatever they
// read: those bytes are left out.
std::map<std::string, std::string> IndexFiles(const std::string& dataDir) {
  std::map<std::string, std::string> files;
  const fs::path current = fs::path(dataDir) / kIndexStateDir / kCurrentLink;
  for (const auto& entry : fs::recursive_directory_iterator(fs::canonical(current))) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = entry.path().lexically_relative(fs::canonical(current)).string();
    if (rel == kReadRecordFile) continue;
    std::string bytes = ReadFile(entry.path().string());
    if (rel == kLookupFile && bytes.size() >= kLookupHeaderSize) {
      for (std::size_t at : {kLookupHeaderHashAt, kLookupDictTimeAt, kLookupRecordedAt,
                             kLookupPageInfoTimeAt, kLookupSpellingTimeAt}) {
        bytes.replace(at, 8, 8, '\0');
      }
    }
    files.emplace(rel, std::move(bytes));
  }
  return files;
}

// A small site with a page of each kind the extraction treats apart, and
// its data folder.
class Site {
 public:
  static constexpr int64_t kThen = 1700000000;  // the site's files are older than any run

  Site() {
    site_ = tmp_.MakeDir("site");
    out_ = tmp_.File("data");
    config_.siteDir = site_;
    config_.outputDir = out_;
    config_.quiet = true;
    config_.extensions = {".html", ".txt"};
    config_.categories = {{"Guides", {"guide/*"}}};
    MetaFieldConfig year;
    year.name = "year";
    year.type = 0;
    config_.metaFields = {year};
    Write("index.html", Page("Orchard", "<h1>Welcome</h1><p>Apples and pears.</p>",
                             "<meta name=\"kerv-image\" content=\"tree.png\">"));
    Write("guide/pruning.html",
          Page("Pruning", "<p>Winter pruning of apple trees.</p>",
               "<meta name=\"year\" content=\"2021\"><meta name=\"date\" content=\"2021-02-03\">"));
    Write("guide/cider.html", Page("Cider", "<p>Cider is fermented apple juice.</p>"));
    Write("draft.html",
          Page("Draft", "<p>secret</p>", "<meta name=\"robots\" content=\"noindex\">"));
    // Bytes its character set cannot convert: a warning from the parser.
    Write("encoded.html",
          "<html><head><meta charset=\"iso-2022-jp\"></head><body>\x1b$B\xff\xfe"
          " text</body></html>");
    Write("undated.html",
          Page("Undated", "<p>Apple blossom.</p>", "<meta name=\"date\" content=\"next spring\">"));
    // Above max_page_size: left unread.
    fs::resize_file(tmp_.Write("site/huge.html", "<p>"), 2u << 20);
    SetTime(site_ + "/huge.html", kThen);
    config_.maxPageSizeMb = 1;
    Write("notes.txt", "Orchard notes\n\nPlums ripen in August.\n");
    Write("tree.png", "picture bytes");
    Write("keywords.txt", "cider guide/cider.html\n");
    config_.recommendedFile = site_ + "/keywords.txt";
    config_.extensions = {".html", ".htm", ".txt"};
    config_.excludes = {"keywords.txt"};
  }

  void Write(const std::string& rel, const std::string& bytes, int64_t seconds = kThen) {
    tmp_.Write("site/" + rel, bytes);
    if (seconds != 0) SetTime(site_ + "/" + rel, seconds);
  }

  RunResult Index(bool full = false) {
    IndexerConfig config = config_;
    config.fullRun = full;
    RunResult run;
    run.status = test::RunIndexerCaptured(config, &run.out, &run.err, &run.summary);
    return run;
  }

  // Runs again, then once more reading every file, and expects the same
  // index from both.
  RunResult IndexAgainAndCompare(uint32_t moreWarnings = 0) {
    RunResult again = Index();
    EXPECT_EQ(again.status, 0) << again.err;
    const auto incremental = IndexFiles(out_);
    RunResult full = Index(true);
    EXPECT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(full.summary.reused, 0u);
    const auto reference = IndexFiles(out_);
    EXPECT_EQ(incremental.size(), reference.size());
    for (const auto& [name, bytes] : reference) {
      auto it = incremental.find(name);
      EXPECT_TRUE(it != incremental.end() && it->second == bytes) << name << " differs";
    }
    // The same warnings (a run that leaves the index as it is has none to
    // repeat).
    if (!again.summary.unchanged) {
      EXPECT_EQ(again.summary.warnings, full.summary.warnings + moreWarnings) << again.err << "\n"
                                                                              << full.err;
    }
    return again;
  }

  // The generation folder of the index in use.
  std::string InUse() const { return out_ + "/" + kIndexStateDir + "/" + kCurrentLink; }
  std::string RecordPath() const { return InUse() + "/" + kReadRecordFile; }

  TempDir tmp_;
  std::string site_, out_;
  IndexerConfig config_;
};

struct RerunCase {
  const char* name;
  std::function<void(Site*)> change;
  uint32_t parsed;  // files parsed by the re-run
  bool unchanged;  // the index left as it was
};
const RerunCase kRerunCases[] = {
    {"nothing", [](Site*) {}, 0, true},
    {"the data folder named another way", [](Site* t) { t->config_.outputDir += "/"; }, 0, true},
    {"one page changed",
     [](Site* t) {
       t->Write("guide/cider.html", Page("Cider", "<p>Perry is made of pears.</p>"),
                Site::kThen + 60);
     },
     1, false},
    {"one page added",
     [](Site* t) { t->Write("guide/perry.html", Page("Perry", "<p>Pear wine.</p>")); }, 1, false},
    {"one page removed", [](Site* t) { fs::remove(t->site_ + "/guide/pruning.html"); }, 0, false},
    {"one page renamed",
     [](Site* t) { fs::rename(t->site_ + "/guide/cider.html", t->site_ + "/cider.html"); }, 0,
     false},
    {"one page touched",
     [](Site* t) { SetTime(t->site_ + "/guide/cider.html", Site::kThen + 3600); }, 0, false},
    {"the picture changed", [](Site* t) { t->Write("tree.png", "other bytes", Site::kThen + 9); },
     0, false},
    {"the recommended links changed",
     [](Site* t) { t->Write("keywords.txt", "pruning guide/pruning.html\n", Site::kThen + 9); }, 0,
     false},
    {"a file changed just now",
     [](Site* t) { t->Write("notes.txt", "Orchard notes\n\nPears too.\n", 0); }, 1, false},
};
void PrintTo(const RerunCase& c, std::ostream* os) { *os << c.name; }

class ARerun : public ::testing::TestWithParam<RerunCase> {};

TEST_P(ARerun, ParsesOnlyWhatChangedAndWritesTheSameIndex) {
  const RerunCase& c = GetParam();
  Site t;
  RunResult first = t.Index();
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.summary.parsed, 7u);
  c.change(&t);
  const RunResult again = t.IndexAgainAndCompare();
  EXPECT_EQ(again.summary.parsed, c.parsed) << again.out;
  EXPECT_EQ(again.summary.unchanged, c.unchanged) << again.out;
  if (c.unchanged) {
    EXPECT_NE(again.out.find("Nothing changed since the last run (8 files)"), std::string::npos)
        << again.out;
    // The parser's, the date's and the large file's warnings of the last run.
    EXPECT_NE(again.out.find("(the last run's 3 warnings about its files are not repeated)"),
              std::string::npos)
        << again.out;
  }
}

INSTANTIATE_TEST_SUITE_P(IncrementalRun, ARerun, ::testing::ValuesIn(kRerunCases),
                         CaseName<RerunCase>);

// A PDF document written by scripts/make-pdf.py from `layout`; each layout is
// written once for the whole test program.
const std::string& PdfBytes(const std::string& layout) {
  static std::map<std::string, std::string> made;
  auto it = made.find(layout);
  if (it != made.end()) return it->second;
  TempDir dir;
  const std::string command = "python3 '" KERV_SOURCE_DIR "/scripts/make-pdf.py' '" +
                              dir.Write("layout.json", layout) + "' '" + dir.File("out.pdf") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return made.emplace(layout, ReadFile(dir.File("out.pdf"))).first->second;
}

constexpr const char kCalendarLayout[] =
    R"({"info": {"Title": "Pruning calendar"}, "date": "2024-01-12",
        "pages": [["January", "Prune apple trees."], ["February", "Graft scions."],
                  ["March"], ["April"]]})";
constexpr const char kSpringLayout[] =
    R"({"info": {"Title": "Orchard News"}, "date": "2024-03-05",
        "pages": [["Spring issue", "Blossom week."], ["Grafting day", "Cleft grafting."]]})";

// The site with a PDF document read whole (and warned about: only three
// of its pages are read) and a publication read page by page, with a
// picture of each page and the whole issue beside its pages.
void AddDocuments(Site* t) {
  std::string error;
  for (const auto& [key, value] :
       {std::pair{"publications", "news/*.pdf"}, std::pair{"thumbnail_width", "40"},
        std::pair{"pdf_max_pages", "3"},
        std::pair{"meta_field", "PDF_TYPE | text | Type | Type | exact"}}) {
    ASSERT_TRUE(ApplyConfigValue(key, value, "", &t->config_, &error)) << error;
  }
  t->config_.extensions.push_back(".pdf");
  t->Write("guide/calendar.pdf", PdfBytes(kCalendarLayout));
  t->Write("news/spring.pdf", PdfBytes(kSpringLayout));
}

std::size_t Thumbnails(const std::map<std::string, std::string>& files) {
  std::size_t n = 0;
  for (const auto& [name, bytes] : files) n += name.rfind("thumbs/", 0) == 0 ? 1 : 0;
  return n;
}

struct PdfCase {
  const char* name;
  std::function<void(Site*)> change;
  uint32_t parsed;
  bool unchanged;
  std::size_t thumbnails;  // page pictures of the index after the re-run
};
const PdfCase kPdfCases[] = {
    {"nothing", [](Site*) {}, 0, true, 2},
    {"the document changed",
     [](Site* t) {
       t->Write("guide/calendar.pdf", PdfBytes(R"({"info": {"Title": "Pruning calendar"},
                               "pages": [["March", "Mulch the young trees."]]})"),
                Site::kThen + 60);
     },
     1, false, 2},
    {"the publication changed, a page more",
     [](Site* t) {
       t->Write("news/spring.pdf",
                PdfBytes(R"({"info": {"Title": "Orchard News"}, "date": "2024-03-05",
                               "pages": [["Spring issue"], ["Grafting day"], ["Cider"]]})"),
                Site::kThen + 60);
     },
     1, false, 3},
    {"the document removed", [](Site* t) { fs::remove(t->site_ + "/guide/calendar.pdf"); }, 0,
     false, 2},
    {"the publication removed", [](Site* t) { fs::remove(t->site_ + "/news/spring.pdf"); }, 0,
     false, 0},
    {"the publication touched",
     [](Site* t) { SetTime(t->site_ + "/news/spring.pdf", Site::kThen + 3600); }, 0, false, 2},
    // Its pages' addresses, pictures and publication code are its name's.
    {"the publication renamed",
     [](Site* t) { fs::rename(t->site_ + "/news/spring.pdf", t->site_ + "/news/summer.pdf"); }, 1,
     false, 2},
    {"the document moved among the publications",
     [](Site* t) { fs::rename(t->site_ + "/guide/calendar.pdf", t->site_ + "/news/calendar.pdf"); },
     1, false, 5},
    // Same size, other bytes: the copy is checked against the record, and
    // the publication is read and drawn again.
    {"a page picture of the index changed",
     [](Site* t) {
       const std::string path = t->InUse() + "/thumbs/news/spring_Page_2.png";
       std::string bytes = ReadFile(path);
       bytes[bytes.size() / 2] ^= 1;
       WriteFile(path, bytes);
     },
     1, false, 2},
    {"a page picture of the index removed",
     [](Site* t) { fs::remove(t->InUse() + "/thumbs/news/spring_Page_1.png"); }, 1, false, 2},
};
void PrintTo(const PdfCase& c, std::ostream* os) { *os << c.name; }

class PdfDocuments : public ::testing::TestWithParam<PdfCase> {};

TEST_P(PdfDocuments, AreKeptWithTheirPagePictures) {
  const PdfCase& c = GetParam();
  Site t;
  AddDocuments(&t);
  RunResult first = t.Index();
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.summary.parsed, 9u);
  ASSERT_EQ(Thumbnails(IndexFiles(t.out_)), 2u);
  EXPECT_NE(first.err.find("guide/calendar.pdf: 4 pages; only the first 3 are indexed"),
            std::string::npos)
      << first.err;
  c.change(&t);
  const RunResult again = t.IndexAgainAndCompare();
  EXPECT_EQ(again.summary.parsed, c.parsed) << again.out;
  EXPECT_EQ(again.summary.unchanged, c.unchanged) << again.out;
  EXPECT_EQ(Thumbnails(IndexFiles(t.out_)), c.thumbnails);
}

INSTANTIATE_TEST_SUITE_P(IncrementalRun, PdfDocuments, ::testing::ValuesIn(kPdfCases),
                         CaseName<PdfCase>);

TEST(IncrementalRun, FilesChangedDuringTheRunAreToldByTheirContent) {
  Site t;
  // Written now: their times may not show a change made within the same
  // tick, so the next run compares their bytes.
  for (const char* rel : {"index.html", "guide/cider.html", "notes.txt"}) {
    SetTime(t.site_ + "/" + rel, 0);
    fs::last_write_time(t.site_ + "/" + rel, fs::file_time_type::clock::now());
  }
  ASSERT_EQ(t.Index().status, 0);
  // Same size, same time: only the bytes tell.
  const std::string path = t.site_ + "/guide/cider.html";
  const auto time = fs::last_write_time(path);
  std::string bytes = ReadFile(path);
  bytes.replace(bytes.find("apple"), 5, "pear!");
  WriteFile(path, bytes);
  fs::last_write_time(path, time);
  const RunResult again = t.IndexAgainAndCompare();
  EXPECT_EQ(again.summary.parsed, 1u);
  EXPECT_FALSE(again.summary.unchanged);
}

TEST(IncrementalRun, ChangedSettingsHaveEveryFileReadAgain) {
  Site t;
  ASSERT_EQ(t.Index().status, 0);
  t.config_.skipElements = {"h1"};
  const RunResult again = t.IndexAgainAndCompare();
  EXPECT_EQ(again.summary.parsed, 7u);
  EXPECT_EQ(again.summary.reused, 0u);
  EXPECT_NE(again.out.find("the settings or kerv-index changed since the last run"),
            std::string::npos)
      << again.out;
}

TEST(IncrementalRun, AnIndexChangedSinceItWasWrittenIsWrittenAgain) {
  struct Case {
    const char* name;
    std::function<void(const std::string& out)> change;
  };
  const Case cases[] = {
      {"a file of the index changed",
       [](const std::string& out) {
         std::string bytes = ReadFile(out + "/kerv_pagedata.kdat");
         bytes[0] = 'X';
         WriteFile(out + "/kerv_pagedata.kdat", bytes);
       }},
      {"a link of the data folder removed",
       [](const std::string& out) { fs::remove(out + "/settings.kdat"); }},
      {"a copied picture removed",
       [](const std::string& out) {
         fs::remove_all(out + "/" + kIndexStateDir + "/" + kCurrentLink + "/kerv_images");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site t;
    ASSERT_EQ(t.Index().status, 0);
    c.change(t.out_);
    const RunResult again = t.IndexAgainAndCompare();
    EXPECT_FALSE(again.summary.unchanged);
    EXPECT_EQ(again.summary.parsed, 0u);
    EXPECT_TRUE(fs::exists(t.out_ + "/settings.kdat"));
  }
}

TEST(IncrementalRun, TheOwnersEditedTemplateIsKeptAndNotTakenForTheIndexsOwn) {
  Site t;
  ASSERT_EQ(t.Index().status, 0);
  std::string templ = ReadFile(t.out_ + "/search_template.html");
  templ.insert(0, "<!-- edited -->");
  WriteFile(t.out_ + "/search_template.html", templ);
  const RunResult again = t.IndexAgainAndCompare();
  EXPECT_FALSE(again.summary.unchanged);
  EXPECT_NE(again.out.find("search_template.html was changed"), std::string::npos) << again.out;
  EXPECT_EQ(ReadFile(t.out_ + "/search_template.html"), templ);
}

// Where the record's manifest starts.
uint64_t ManifestAt(const std::string& bytes) {
  uint64_t pageData = 0;
  for (int i = 0; i < 8; ++i) pageData |= uint64_t(uint8_t(bytes[24 + i])) << (8 * i);
  return 64 + pageData;
}

// Sets the hash of the manifest again, so that the damage is met by the
// decoding rather than by the hash.
void Rehash(std::string* bytes) {
  const uint64_t hash = RecordHash(std::string_view(*bytes).substr(ManifestAt(*bytes)));
  for (int i = 0; i < 8; ++i) (*bytes)[40 + i] = char(hash >> (8 * i));
}

struct DamageCase {
  const char* name;
  std::function<void(std::string*)> damage;
};
const DamageCase kDamageCases[] = {
    {"empty", [](std::string* b) { b->clear(); }},
    {"foreign", [](std::string* b) { *b = "<html>not a record</html>" + std::string(80, ' '); }},
    {"another version", [](std::string* b) { (*b)[8] = 99; }},
    {"cut short", [](std::string* b) { b->resize(b->size() / 2); }},
    {"a longer file", [](std::string* b) { b->append("x"); }},
    {"a byte of the list changed", [](std::string* b) { (*b)[b->size() - 20] ^= 1; }},
    // The first file's kept pages: met when the first file is taken.
    {"a byte of the pages changed", [](std::string* b) { (*b)[66] ^= 1; }},
    {"a count larger than the file, hash made to fit",
     [](std::string* b) {
       // The count of input stamps, after the summary (32 bytes).
       for (int i = 0; i < 4; ++i) (*b)[ManifestAt(*b) + 32 + i] = char(0xff);
       Rehash(b);
     }},
    {"an extent outside the pages, hash made to fit",
     [](std::string* b) {
       // The last file's data length, before its hash at the end.
       for (int i = 0; i < 8; ++i) (*b)[b->size() - 16 + i] = char(0x7f);
       Rehash(b);
     }},
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class ADamagedOrForeignRecord : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ADamagedOrForeignRecord, MeansAFullRunWithAWarning) {
  const DamageCase& c = GetParam();
  Site t;
  ASSERT_EQ(t.Index().status, 0);
  std::string bytes = ReadFile(t.RecordPath());
  c.damage(&bytes);
  fs::remove(t.RecordPath());  // a new file: the index's own stamps stay
  WriteFile(t.RecordPath(), bytes);
  // A change, so that a damage of the kept pages is met too.
  t.Write("guide/cider.html", Page("Cider", "<p>Perry is made of pears.</p>"), Site::kThen + 60);
  const RunResult again = t.IndexAgainAndCompare(1);
  EXPECT_EQ(again.summary.parsed, 7u);
  EXPECT_NE(again.err.find("warning: the record of the last run cannot be used"), std::string::npos)
      << again.err;
}

INSTANTIATE_TEST_SUITE_P(IncrementalRun, ADamagedOrForeignRecord, ::testing::ValuesIn(kDamageCases),
                         CaseName<DamageCase>);

TEST(ReadRecordFormat, AKeptReadingCutAnywhereIsRefused) {
  FileReading reading;
  reading.warnings = {"the HTML parser reported: x"};
  reading.pages.resize(2);
  PageContent& first = reading.pages[0].content;
  first.title = "T";
  first.meta = {{"description", "d"}, {"year", "2021"}};
  first.blocks = {{BlockKind::kHeading, "Head", 1, 4, 0}, {BlockKind::kText, "Body text", 3, 8, 4}};
  first.textBytes = 12;
  first.linkTextBytes = 4;
  reading.pages[1].content.noIndex = true;
  reading.pages[1].content.parserMessages = "m";
  reading.pages[1].urlSuffix = "_Page_2.pdf";
  reading.pages[1].thumbnailName = "news/a_Page_2.png";
  reading.pages[1].thumbnailSize = 1234;
  reading.pages[1].thumbnailHash = 0x0123456789abcdefull;
  std::string data;
  AppendFileReading(reading, &data);
  FileReading back;
  ASSERT_TRUE(DecodeFileReading(data, ReadOutcome::kPages, &back));
  std::string again;
  AppendFileReading(back, &again);
  EXPECT_EQ(again, data);
  EXPECT_EQ(back.pages[0].content.blocks[1].text, "Body text");
  EXPECT_EQ(back.pages[0].content.meta.at("year"), "2021");
  EXPECT_EQ(back.pages[1].thumbnailName, "news/a_Page_2.png");
  EXPECT_EQ(back.pages[1].thumbnailHash, 0x0123456789abcdefull);
  for (std::size_t n = 0; n < data.size(); ++n) {
    EXPECT_FALSE(DecodeFileReading(std::string_view(data).substr(0, n), ReadOutcome::kPages, &back))
        << n;
  }
  EXPECT_FALSE(DecodeFileReading(data + "x", ReadOutcome::kPages, &back));
}

TEST(IncrementalRun, FullAndIncrementalAreOptionsOfTheCommandLine) {
  IndexerConfig config;
  CommandAction action;
  std::string error;
  std::string args[] = {"--full", "--set", "incremental=0", "site"};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data()};
  ASSERT_TRUE(ParseCommandLine(4, argv, &config, &action, &error)) << error;
  EXPECT_TRUE(config.fullRun);
  EXPECT_EQ(config.incremental, 0);
  EXPECT_EQ(IndexerConfig().incremental, 1);
}

TEST(IncrementalRun, TheRecordStaysOutOfTheDataFolderAndCanBeTurnedOff) {
  Site t;
  ASSERT_EQ(t.Index().status, 0);
  EXPECT_TRUE(fs::exists(t.RecordPath()));
  EXPECT_FALSE(fs::exists(t.out_ + "/" + kReadRecordFile));
  // --full reads every file and keeps a new record.
  RunResult full = t.Index(true);
  EXPECT_EQ(full.summary.parsed, 7u);
  EXPECT_TRUE(fs::exists(t.RecordPath()));
  t.config_.incremental = 0;
  RunResult off = t.Index();
  EXPECT_EQ(off.summary.parsed, 7u);
  EXPECT_FALSE(fs::exists(t.RecordPath()));
  off = t.Index();
  EXPECT_EQ(off.summary.parsed, 7u);
}

}  // namespace
}  // namespace kerv
