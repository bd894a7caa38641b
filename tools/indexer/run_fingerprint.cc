#include "run_fingerprint.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "index/byte_cursor.h"
#include "pdf_extract.h"
#include "read_record.h"
#include "settings_output.h"

namespace kerv {
namespace fs = std::filesystem;

// Every field of the configuration is in the fingerprint but those named in
// the header: the keys of one value through the configuration's table, the
// others below. A field added to IndexerConfig outside that table must be
// added below (this check is a reminder where it can be made).
#if defined(__GLIBCXX__) && defined(__x86_64__)
static_assert(sizeof(IndexerConfig) == 1056, "IndexerConfig changed: add it to RunFingerprint");
static_assert(sizeof(CategoryConfig) == 56 && sizeof(MetaFieldConfig) == 136,
              "a configuration record changed: add it to RunFingerprint");
#endif

namespace {

struct Writer {
  std::string out;
  void Int(int64_t v) { AppendLittleEndian(&out, static_cast<uint64_t>(v), 8); }
  void Text(const std::string& s) {
    Int(static_cast<int64_t>(s.size()));
    out += s;
  }
  void Texts(const std::vector<std::string>& list) {
    Int(static_cast<int64_t>(list.size()));
    for (const std::string& s : list) Text(s);
  }
};

}  // namespace

uint64_t RunFingerprint(const IndexerConfig& c, const std::string& settingsBytes) {
  Writer w;
  w.Text(kIndexerVersion);
  w.Int(kRecordVersion);
  // The program: a rebuilt kerv-index may index differently.
  struct stat self {};
  if (stat("/proc/self/exe", &self) == 0) {
    w.Int(static_cast<int64_t>(self.st_size));
    w.Int(static_cast<int64_t>(self.st_mtim.tv_sec) * 1000000000 + self.st_mtim.tv_nsec);
    w.Int(static_cast<int64_t>(self.st_ino));
  }
  // The PDF reader is a library of its own: another version may read a
  // document's text otherwise.
  w.Text(PdfReaderVersion());
  w.Text(settingsBytes);
  // The folders as places, however they were written ("data", "./data/").
  for (const std::string* dir : {&c.siteDir, &c.outputDir}) {
    std::error_code ec;
    fs::path place = fs::weakly_canonical(fs::absolute(*dir, ec), ec);
    if (!place.has_filename()) place = place.parent_path();  // "data/"
    w.Text(ec ? *dir : place.string());
  }
  // The keys of one value, by the configuration's own table, so that a key
  // added there counts here too.
  ForEachTableSetting(c, [&](const char* key, const std::string& value) {
    const std::string k = key;
    if (k == "incremental" || k == "web_user" || k == "site" || k == "output" ||
        k == "index_memory") {
      return;
    }
    w.Text(k);
    w.Text(value);
  });
  // The others.
  for (const std::vector<std::string>* list : {&c.extensions, &c.excludes, &c.skipFolders,
                                               &c.skipElements, &c.skipWords, &c.publications}) {
    w.Texts(*list);
  }
  w.Int(c.formFormat);
  w.Int(c.listingBoost);
  w.Int(c.stemmingAlgo);
  w.Int(c.accentFolding);
  w.Int(static_cast<int64_t>(c.accents.size()));
  for (const auto& [from, to] : c.accents) {
    w.Text(from);
    w.Text(to);
  }
  w.Int(static_cast<int64_t>(c.rawSettings.size()));
  for (const auto& [key, value] : c.rawSettings) {
    w.Text(key);
    w.Text(value);
  }
  w.Int(static_cast<int64_t>(c.categories.size()));
  for (const CategoryConfig& cat : c.categories) {
    w.Text(cat.name);
    w.Texts(cat.patterns);
  }
  w.Int(static_cast<int64_t>(c.metaFields.size()));
  for (const MetaFieldConfig& f : c.metaFields) {
    w.Text(f.name);
    w.Int(f.type);
    w.Text(f.displayName);
    w.Text(f.formLabel);
    w.Int(f.searchMethod);
    w.Texts(f.options);
  }
  return RecordHash(w.out);
}

}  // namespace kerv
