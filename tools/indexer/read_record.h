#ifndef KERV_INDEXER_READ_RECORD_H_
#define KERV_INDEXER_READ_RECORD_H_

// The record a run keeps of what it read: every site file with its size,
// time and content hash, and what the extraction made of it (the pages'
// texts and meta information, before any word is indexed). The next run
// parses only the files that changed and builds the index again from the
// kept pages; a run that finds nothing changed leaves the index as it is.
//
// The record is one file, kerv-index.record, in the generation folder of
// the index it describes (.kerv-index/gen-N/, output_dir.h): it is put in
// use with that index by the same rename, and never linked into the data
// folder. search.cgi never opens it.
//
// The page data comes first, so that a run writes it as it goes; a run
// that finds nothing changed reads only the header and the manifest.
//
// Header (64 bytes, little-endian):
//   OFFSET  WIDTH  MEANING
//   0       8      magic "KERVREC\n"
//   8       4      format version (kRecordVersion)
//   12      4      0
//   16      8      settings fingerprint (run_fingerprint.h)
//   24      8      D: length of the page data (at 64)
//   32      8      M: length of the manifest (at 64 + D); 64 + D + M is the
//                  file's length
//   40      8      RecordHash of the manifest
//   48      16     0
// Manifest:
//   summary      6 x u32 pages, skipped, failed, tooLarge, words, warnings
//                (about the files);
//                u64 bytesWritten
//   u32 count    input stamps (files read besides the pages: the recommended
//                links, the pictures), each a stamp
//   u32 count    output stamps (the generation's files), each a stamp
//   u32 count    site files, in walk order, each:
//                  string relPath, u64 size, i64 modifiedNs, i64 changedNs,
//                  u64 hash,
//                  u8 flags (kStampRecent), u8 outcome, u64 data offset,
//                  u64 data length (an extent of the page data), u64
//                  RecordHash of that extent
//   stamp:       string path, u64 size, i64 modifiedNs, i64 changedNs,
//                u64 inode, u64 hash, u8 flags
// Page data (at 64): per site file, at its extent:
//   u32 count    warnings (text after "path: "), each a string
//   u32 count    pages, each:
//                  string title, u8 noIndex, string parserMessages,
//                  u64 textBytes, u64 linkTextBytes,
//                  u32 count meta entries, each string name, string value,
//                  u32 count blocks, each u8 kind, u8 regions,
//                  u64 textBytes, u64 linkTextBytes, string text,
//                  string urlSuffix (a PDF publication's page: "_Page_3.pdf"
//                  in place of ".pdf"; "" for the file's own address),
//                  string thumbnail (its picture's path under thumbs/, ""
//                  none), u64 size and u64 RecordHash of the picture
// A string is a u32 length and its bytes. Every length and count is checked
// against the bytes that remain before it sizes anything.
//
// The pictures of a publication's pages are not in the record: a re-run
// copies them from the generation in use, after checking each against its
// size and hash here, and reads the document again when one does not match.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "index/file_map.h"
#include "page_content.h"

namespace kerv {

inline constexpr const char kReadRecordFile[] = "kerv-index.record";
inline constexpr uint32_t kRecordVersion = 2;

// A fast 64-bit hash for telling changed bytes from unchanged ones (not for
// defending against anyone).
uint64_t RecordHash(std::string_view bytes);

// What one file (or one site file) was when a run read it.
inline constexpr uint8_t kStampPresent = 1;
// Changed so shortly before the run that a later change could keep its
// time: the next run compares its content, not its time.
inline constexpr uint8_t kStampRecent = 2;

struct FileStamp {
  std::string path;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  uint64_t inode = 0;
  uint64_t hash = 0;  // of the content (input stamps)
  uint8_t flags = 0;
};

// The stamp of an input file read now (content hashed); `recentFrom` is the
// time (ns since 1970) from which a change counts as recent.
FileStamp StampInput(const std::string& path, int64_t recentFrom);
// True when the file is still what `stamp` says: absent if it was, else the
// same size and time, or the same size and content.
bool InputHolds(const FileStamp& stamp);

// Reads the regular file at `path` when it has this size and RecordHash;
// false otherwise (absent, another size, other bytes).
bool ReadIfSame(const std::string& path, uint64_t size, uint64_t hash, std::string* bytes);

// The stamps of every file under `dir` (paths relative to it, sorted), not
// counting the record itself; by metadata only.
std::vector<FileStamp> StampOutputs(const std::string& dir);
// True when every file of `stamps` is under `dir` as stamped, no other file
// is there but the record, and each top-level name of them is reachable as
// the same file from `dataDir` (the data folder's links).
bool OutputsHold(const std::vector<FileStamp>& stamps, const std::string& dir,
                 const std::string& dataDir);

enum class ReadOutcome : uint8_t {
  kPages = 0,  // read and extracted: its pages (a noindex page among them)
  kUnparsed = 1,  // the parser could not read it; no page
  kTooLarge = 2,  // above max_page_size; left unread
};

// One page of results that a site file gives: a web page's, a whole PDF
// document's, or one of a publication's (pdf_pages.h).
struct ReadPage {
  PageContent content;
  std::string urlSuffix;  // put in place of ".pdf" in the document's address ("": none)
  std::string thumbnailName;  // the picture's path under thumbs/ ("": none)
  uint64_t thumbnailSize = 0;  // and its size and RecordHash, as kept
  uint64_t thumbnailHash = 0;
  std::string thumbnailPng;  // the picture (not kept: drawn, or copied from the last index)
};

// What the extraction made of one site file: the warnings it raised and
// its pages (one for a web page, one or more for a PDF document).
struct FileReading {
  ReadOutcome outcome = ReadOutcome::kPages;
  std::vector<std::string> warnings;
  std::vector<ReadPage> pages;
};

struct RecordedFile {
  std::string relPath;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;  // a file given its old time back after a change is read again
  uint64_t hash = 0;
  uint8_t flags = 0;  // kStampRecent
  ReadOutcome outcome = ReadOutcome::kPages;
  uint64_t dataOffset = 0;
  uint64_t dataLength = 0;
  uint64_t dataHash = 0;
};

struct RecordedSummary {
  uint32_t pages = 0, skipped = 0, failed = 0, tooLarge = 0, words = 0, warnings = 0;
  uint64_t bytesWritten = 0;
};

struct ReadRecord {
  uint64_t fingerprint = 0;
  RecordedSummary summary;
  std::vector<FileStamp> inputs;
  std::vector<FileStamp> outputs;
  std::vector<RecordedFile> files;
  std::string_view pageData;  // in the loaded file's mapping
};

enum class RecordLoad { kLoaded, kMissing, kDamaged };

// Maps and decodes the record at `path` (the page data stays in `map`; each
// file's extent is checked by its hash when it is used). kDamaged sets
// `error`: not a record, another version, lengths that do not fit the file,
// a hash that does not match.
RecordLoad LoadReadRecord(const std::string& path, FileMap* map, ReadRecord* record,
                          std::string* error);
// The same for bytes in memory (the page data stays in them).
bool DecodeReadRecord(const uint8_t* bytes, std::size_t size, ReadRecord* record,
                      std::string* error);

// The kept bytes of one file's reading, and their decoding. Decoding fails
// (false) on bytes that do not hold one whole reading.
std::string_view RecordedData(const ReadRecord& record, const RecordedFile& file);
// True when the file's extent still has the hash it was written with.
bool RecordedDataIntact(const ReadRecord& record, const RecordedFile& file);
bool DecodeFileReading(std::string_view bytes, ReadOutcome outcome, FileReading* reading);
void AppendFileReading(const FileReading& reading, std::string* data);

// Writes a new record as a run goes: the pages of each file as it is read,
// the manifest at the end. The record is written under a temporary name and
// renamed when whole.
class RecordWriter {
 public:
  RecordWriter() = default;
  ~RecordWriter();  // removes an unfinished record
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Starts the record in the folder `dir`.
  bool Begin(const std::string& dir, std::string* error);
  // A file read now; `data` its encoded reading (AppendFileReading).
  void AddFile(RecordedFile file, std::string_view data);
  void AddInput(FileStamp stamp) { inputs_.push_back(std::move(stamp)); }
  // Stamps the other files of the folder and finishes the record.
  bool Finish(uint64_t fingerprint, const RecordedSummary& summary, std::string* error);

 private:
  std::string dir_, temp_;
  std::FILE* file_ = nullptr;
  int reason_ = 0;  // the first write error
  uint64_t written_ = 0;
  std::vector<RecordedFile> files_;
  std::vector<FileStamp> inputs_;
};

}  // namespace kerv

#endif  // KERV_INDEXER_READ_RECORD_H_
