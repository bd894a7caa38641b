#include "read_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "index/byte_cursor.h"
#include "pdf_pages.h"

namespace kerv {
namespace fs = std::filesystem;

// The record keeps every field of a page's extraction: a field added to
// these records must be written and read below too (and kRecordVersion
// raised), or a re-run would build the index from pages that lack it.
#if defined(__GLIBCXX__) && defined(__x86_64__)
static_assert(sizeof(TextBlock) == 64, "TextBlock changed: keep it in the read record");
static_assert(sizeof(PageContent) == 160, "PageContent changed: keep it in the read record");
static_assert(sizeof(PdfRecord) == 256, "PdfRecord changed: keep it in the read record");
#endif

namespace {

constexpr char kMagic[8] = {'K', 'E', 'R', 'V', 'R', 'E', 'C', '\n'};
constexpr std::size_t kHeaderBytes = 64;
// The fewest bytes each entry takes, so that a count is checked against the
// bytes that remain before anything is sized by it.
constexpr std::size_t kMinStampBytes = 4 + 8 * 5 + 1;
constexpr std::size_t kMinFileBytes = 4 + 8 * 4 + 2 + 8 * 3;
constexpr std::size_t kMinPageBytes = 4 + 1 + 4 + 8 * 2 + 4 + 4 + 4 + 4 + 8 * 2;
constexpr std::size_t kMinMetaBytes = 4 + 4;
constexpr std::size_t kMinBlockBytes = 2 + 8 * 2 + 4;

int64_t Nanos(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + static_cast<int64_t>(t.tv_nsec);
}

// The whole content of a regular file; false when it cannot be read.
bool ReadContent(const std::string& path, std::string* bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}

void PutU8(std::string* out, uint8_t v) { out->push_back(static_cast<char>(v)); }
void PutU32(std::string* out, uint64_t v) { AppendLittleEndian(out, v, 4); }
void PutU64(std::string* out, uint64_t v) { AppendLittleEndian(out, v, 8); }
void PutString(std::string* out, std::string_view s) {
  PutU32(out, s.size());
  out->append(s.data(), s.size());
}

uint8_t GetU8(ByteCursor* c) {
  uint64_t v = 0;
  ReadLittleEndian(c, 1, &v);
  return static_cast<uint8_t>(v);
}
uint32_t GetU32(ByteCursor* c) {
  uint64_t v = 0;
  ReadLittleEndian(c, 4, &v);
  return static_cast<uint32_t>(v);
}
uint64_t GetU64(ByteCursor* c) {
  uint64_t v = 0;
  ReadLittleEndian(c, 8, &v);
  return v;
}
void GetString(ByteCursor* c, std::string* s) {
  const uint32_t length = GetU32(c);
  const uint8_t* start = nullptr;
  if (SkipBytes(c, length, &start)) {
    s->assign(reinterpret_cast<const char*>(start), length);
  } else {
    s->clear();
  }
}
// A count of entries of at least `minBytes` each; fails the cursor when the
// bytes left cannot hold them.
uint32_t GetCount(ByteCursor* c, std::size_t minBytes) {
  const uint32_t count = GetU32(c);
  if (c->ok && count > CursorRemaining(*c) / minBytes) c->ok = false;
  return c->ok ? count : 0;
}

void PutStamp(std::string* out, const FileStamp& s) {
  PutString(out, s.path);
  PutU64(out, s.size);
  PutU64(out, static_cast<uint64_t>(s.modifiedNs));
  PutU64(out, static_cast<uint64_t>(s.changedNs));
  PutU64(out, s.inode);
  PutU64(out, s.hash);
  PutU8(out, s.flags);
}

void GetStamp(ByteCursor* c, FileStamp* s) {
  GetString(c, &s->path);
  s->size = GetU64(c);
  s->modifiedNs = static_cast<int64_t>(GetU64(c));
  s->changedNs = static_cast<int64_t>(GetU64(c));
  s->inode = GetU64(c);
  s->hash = GetU64(c);
  s->flags = GetU8(c);
}

bool GetStamps(ByteCursor* c, std::vector<FileStamp>* stamps) {
  const uint32_t count = GetCount(c, kMinStampBytes);
  stamps->resize(count);
  for (FileStamp& s : *stamps) GetStamp(c, &s);
  return c->ok;
}

// The top-level names of the stamped paths ("kerv_images" for
// "kerv_images/0-a.png").
std::set<std::string> TopNames(const std::vector<FileStamp>& stamps) {
  std::set<std::string> names;
  for (const FileStamp& s : stamps) names.insert(s.path.substr(0, s.path.find('/')));
  return names;
}

}  // namespace

uint64_t RecordHash(std::string_view bytes) {
  constexpr uint64_t kMul = 0x9e3779b97f4a7c15ull;
  uint64_t h = 0x243f6a8885a308d3ull ^ bytes.size();
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  uint64_t tail = 0;
  if (n > 0) std::memcpy(&tail, p, n);
  h = (h ^ tail) * kMul;
  return h ^ (h >> 32);
}

FileStamp StampInput(const std::string& path, int64_t recentFrom) {
  FileStamp stamp;
  stamp.path = path;
  struct stat st {};
  std::string bytes;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !ReadContent(path, &bytes)) {
    return stamp;  // absent (or unreadable: the run did without it too)
  }
  stamp.size = bytes.size();
  stamp.modifiedNs = Nanos(st.st_mtim);
  stamp.changedNs = Nanos(st.st_ctim);
  stamp.inode = st.st_ino;
  stamp.hash = RecordHash(bytes);
  stamp.flags = kStampPresent;
  if (stamp.modifiedNs >= recentFrom || stamp.changedNs >= recentFrom) stamp.flags |= kStampRecent;
  return stamp;
}

bool InputHolds(const FileStamp& stamp) {
  struct stat st {};
  const bool present = stat(stamp.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (!present || (stamp.flags & kStampPresent) == 0) {
    return present == ((stamp.flags & kStampPresent) != 0);
  }
  if (static_cast<uint64_t>(st.st_size) != stamp.size) return false;
  if ((stamp.flags & kStampRecent) == 0 && Nanos(st.st_mtim) == stamp.modifiedNs) return true;
  std::string bytes;
  return ReadContent(stamp.path, &bytes) && RecordHash(bytes) == stamp.hash;
}

bool ReadIfSame(const std::string& path, uint64_t size, uint64_t hash, std::string* bytes) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         static_cast<uint64_t>(st.st_size) == size && ReadContent(path, bytes) &&
         bytes->size() == size && RecordHash(*bytes) == hash;
}

std::vector<FileStamp> StampOutputs(const std::string& dir) {
  std::vector<FileStamp> stamps;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string rel = it->path().lexically_relative(dir).generic_string();
    if (rel.rfind(kReadRecordFile, 0) == 0) continue;  // the record, and while it is written
    struct stat st {};
    if (lstat(it->path().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    FileStamp s;
    s.path = rel;
    s.size = static_cast<uint64_t>(st.st_size);
    s.modifiedNs = Nanos(st.st_mtim);
    s.changedNs = Nanos(st.st_ctim);
    s.inode = st.st_ino;
    s.flags = kStampPresent;
    stamps.push_back(std::move(s));
  }
  std::sort(stamps.begin(), stamps.end(),
            [](const FileStamp& a, const FileStamp& b) { return a.path < b.path; });
  return stamps;
}

bool OutputsHold(const std::vector<FileStamp>& stamps, const std::string& dir,
                 const std::string& dataDir) {
  const std::vector<FileStamp> now = StampOutputs(dir);
  if (now.size() != stamps.size()) return false;
  for (std::size_t i = 0; i < now.size(); ++i) {
    const FileStamp& a = now[i];
    const FileStamp& b = stamps[i];
    if (a.path != b.path || a.size != b.size || a.modifiedNs != b.modifiedNs ||
        a.changedNs != b.changedNs || a.inode != b.inode) {
      return false;
    }
  }
  for (const std::string& name : TopNames(stamps)) {
    struct stat mine {
    }, seen{};
    if (stat((dir + "/" + name).c_str(), &mine) != 0 ||
        stat((dataDir + "/" + name).c_str(), &seen) != 0 || mine.st_dev != seen.st_dev ||
        mine.st_ino != seen.st_ino) {
      return false;
    }
  }
  return true;
}

RecordLoad LoadReadRecord(const std::string& path, FileMap* map, ReadRecord* record,
                          std::string* error) {
  *record = ReadRecord();
  if (!MapFile(path.c_str(), MapAccess::kRandom, map)) {
    if (errno == ENOENT) return RecordLoad::kMissing;
    *error = std::strerror(errno);
    return RecordLoad::kDamaged;
  }
  return DecodeReadRecord(map->data, map->size, record, error) ? RecordLoad::kLoaded
                                                               : RecordLoad::kDamaged;
}

bool DecodeReadRecord(const uint8_t* bytes, std::size_t size, ReadRecord* record,
                      std::string* error) {
  *record = ReadRecord();
  auto damaged = [&](const char* why) {
    *error = why;
    return false;
  };
  if (size < kHeaderBytes || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
    return damaged("not a kerv-index record");
  }
  ByteCursor header = MakeCursor(bytes + sizeof kMagic, kHeaderBytes - sizeof kMagic);
  const uint32_t version = GetU32(&header);
  if (version != kRecordVersion) return damaged("written by another version of kerv-index");
  GetU32(&header);
  record->fingerprint = GetU64(&header);
  const uint64_t dataBytes = GetU64(&header);
  const uint64_t manifestBytes = GetU64(&header);
  const uint64_t manifestHash = GetU64(&header);
  const uint64_t room = size - kHeaderBytes;
  if (dataBytes > room || manifestBytes != room - dataBytes) {
    return damaged("its lengths do not match the file's");
  }
  record->pageData =
      std::string_view(reinterpret_cast<const char*>(bytes) + kHeaderBytes, dataBytes);
  const std::string_view manifest(record->pageData.data() + dataBytes, manifestBytes);
  if (RecordHash(manifest) != manifestHash) return damaged("its list of files is damaged");

  ByteCursor c = MakeCursor(reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size());
  RecordedSummary& s = record->summary;
  s.pages = GetU32(&c);
  s.skipped = GetU32(&c);
  s.failed = GetU32(&c);
  s.tooLarge = GetU32(&c);
  s.words = GetU32(&c);
  s.warnings = GetU32(&c);
  s.bytesWritten = GetU64(&c);
  if (!GetStamps(&c, &record->inputs) || !GetStamps(&c, &record->outputs)) {
    return damaged("its list of files is cut short");
  }
  const uint32_t count = GetCount(&c, kMinFileBytes);
  record->files.resize(count);
  for (RecordedFile& f : record->files) {
    GetString(&c, &f.relPath);
    f.size = GetU64(&c);
    f.modifiedNs = static_cast<int64_t>(GetU64(&c));
    f.changedNs = static_cast<int64_t>(GetU64(&c));
    f.hash = GetU64(&c);
    f.flags = GetU8(&c);
    const uint8_t outcome = GetU8(&c);
    f.dataOffset = GetU64(&c);
    f.dataLength = GetU64(&c);
    f.dataHash = GetU64(&c);
    if (!c.ok) break;
    if (outcome > static_cast<uint8_t>(ReadOutcome::kTooLarge) || f.dataOffset > dataBytes ||
        f.dataLength > dataBytes - f.dataOffset) {
      return damaged("a file's entry does not fit it");
    }
    f.outcome = static_cast<ReadOutcome>(outcome);
  }
  if (!c.ok || CursorRemaining(c) != 0) return damaged("its list of files is cut short");
  return true;
}

std::string_view RecordedData(const ReadRecord& record, const RecordedFile& file) {
  return record.pageData.substr(file.dataOffset, file.dataLength);
}

bool RecordedDataIntact(const ReadRecord& record, const RecordedFile& file) {
  return RecordHash(RecordedData(record, file)) == file.dataHash;
}

void AppendFileReading(const FileReading& reading, std::string* data) {
  PutU32(data, reading.warnings.size());
  for (const std::string& w : reading.warnings) PutString(data, w);
  PutU32(data, reading.pages.size());
  for (const ReadPage& read : reading.pages) {
    const PageContent& page = read.content;
    PutString(data, page.title);
    PutU8(data, page.noIndex ? 1 : 0);
    PutString(data, page.parserMessages);
    PutU64(data, page.textBytes);
    PutU64(data, page.linkTextBytes);
    PutU32(data, page.meta.size());
    for (const auto& [name, value] : page.meta) {
      PutString(data, name);
      PutString(data, value);
    }
    PutU32(data, page.blocks.size());
    for (const TextBlock& block : page.blocks) {
      PutU8(data, static_cast<uint8_t>(block.kind));
      PutU8(data, block.regions);
      PutU64(data, block.textBytes);
      PutU64(data, block.linkTextBytes);
      PutString(data, block.text);
    }
    PutString(data, read.urlSuffix);
    PutString(data, read.thumbnailName);
    PutU64(data, read.thumbnailSize);
    PutU64(data, read.thumbnailHash);
  }
}

bool DecodeFileReading(std::string_view bytes, ReadOutcome outcome, FileReading* reading) {
  *reading = FileReading();
  reading->outcome = outcome;
  ByteCursor c = MakeCursor(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  reading->warnings.resize(GetCount(&c, 4));
  for (std::string& w : reading->warnings) GetString(&c, &w);
  reading->pages.resize(GetCount(&c, kMinPageBytes));
  for (ReadPage& read : reading->pages) {
    PageContent& page = read.content;
    GetString(&c, &page.title);
    page.noIndex = GetU8(&c) != 0;
    GetString(&c, &page.parserMessages);
    page.textBytes = GetU64(&c);
    page.linkTextBytes = GetU64(&c);
    const uint32_t metas = GetCount(&c, kMinMetaBytes);
    for (uint32_t i = 0; i < metas && c.ok; ++i) {
      std::string name, value;
      GetString(&c, &name);
      GetString(&c, &value);
      page.meta.emplace(std::move(name), std::move(value));
    }
    page.blocks.resize(GetCount(&c, kMinBlockBytes));
    for (TextBlock& block : page.blocks) {
      const uint8_t kind = GetU8(&c);
      if (kind > static_cast<uint8_t>(BlockKind::kHeading)) c.ok = false;
      block.kind = kind == 1 ? BlockKind::kHeading : BlockKind::kText;
      block.regions = GetU8(&c);
      block.textBytes = GetU64(&c);
      block.linkTextBytes = GetU64(&c);
      GetString(&c, &block.text);
    }
    GetString(&c, &read.urlSuffix);
    GetString(&c, &read.thumbnailName);
    read.thumbnailSize = GetU64(&c);
    read.thumbnailHash = GetU64(&c);
    if (!c.ok) break;
  }
  return c.ok && CursorRemaining(c) == 0;
}

RecordWriter::~RecordWriter() {
  if (file_ != nullptr) {
    std::fclose(file_);
    std::remove(temp_.c_str());
  }
}

bool RecordWriter::Begin(const std::string& dir, std::string* error) {
  dir_ = dir;
  temp_ = dir + "/" + kReadRecordFile + ".new";
  file_ = std::fopen(temp_.c_str(), "wb");
  if (file_ == nullptr) {
    *error = temp_ + ": " + std::strerror(errno);
    return false;
  }
  const std::string header(kHeaderBytes, '\0');  // written again at the end
  if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) reason_ = errno;
  return true;
}

void RecordWriter::AddFile(RecordedFile file, std::string_view data) {
  if (file_ == nullptr) return;
  file.dataOffset = written_;
  file.dataLength = data.size();
  file.dataHash = RecordHash(data);
  if (reason_ == 0 && std::fwrite(data.data(), 1, data.size(), file_) != data.size()) {
    reason_ = errno != 0 ? errno : EIO;
  }
  written_ += data.size();
  files_.push_back(std::move(file));
}

bool RecordWriter::Finish(uint64_t fingerprint, const RecordedSummary& summary,
                          std::string* error) {
  if (file_ == nullptr) {
    *error = "no record was begun";
    return false;
  }
  std::string manifest;
  PutU32(&manifest, summary.pages);
  PutU32(&manifest, summary.skipped);
  PutU32(&manifest, summary.failed);
  PutU32(&manifest, summary.tooLarge);
  PutU32(&manifest, summary.words);
  PutU32(&manifest, summary.warnings);
  PutU64(&manifest, summary.bytesWritten);
  PutU32(&manifest, inputs_.size());
  for (const FileStamp& s : inputs_) PutStamp(&manifest, s);
  const std::vector<FileStamp> outputs = StampOutputs(dir_);
  PutU32(&manifest, outputs.size());
  for (const FileStamp& s : outputs) PutStamp(&manifest, s);
  PutU32(&manifest, files_.size());
  for (const RecordedFile& f : files_) {
    PutString(&manifest, f.relPath);
    PutU64(&manifest, f.size);
    PutU64(&manifest, static_cast<uint64_t>(f.modifiedNs));
    PutU64(&manifest, static_cast<uint64_t>(f.changedNs));
    PutU64(&manifest, f.hash);
    PutU8(&manifest, f.flags);
    PutU8(&manifest, static_cast<uint8_t>(f.outcome));
    PutU64(&manifest, f.dataOffset);
    PutU64(&manifest, f.dataLength);
    PutU64(&manifest, f.dataHash);
  }
  std::string header(kMagic, sizeof kMagic);
  PutU32(&header, kRecordVersion);
  PutU32(&header, 0);
  PutU64(&header, fingerprint);
  PutU64(&header, written_);
  PutU64(&header, manifest.size());
  PutU64(&header, RecordHash(manifest));
  header.resize(kHeaderBytes, '\0');

  errno = 0;
  if (reason_ == 0 && std::fwrite(manifest.data(), 1, manifest.size(), file_) != manifest.size()) {
    reason_ = errno != 0 ? errno : EIO;
  }
  if (reason_ == 0 && (std::fseek(file_, 0, SEEK_SET) != 0 ||
                       std::fwrite(header.data(), 1, header.size(), file_) != header.size())) {
    reason_ = errno != 0 ? errno : EIO;
  }
  if (std::fclose(file_) != 0 && reason_ == 0) reason_ = errno != 0 ? errno : EIO;
  file_ = nullptr;
  const std::string path = dir_ + "/" + kReadRecordFile;
  if (reason_ == 0 && std::rename(temp_.c_str(), path.c_str()) != 0) reason_ = errno;
  if (reason_ != 0) {
    std::remove(temp_.c_str());
    *error = path + ": cannot write: " + std::strerror(reason_);
    return false;
  }
  return true;
}

}  // namespace kerv
