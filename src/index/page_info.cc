#include "index/page_info.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "index/index_errors.h"
#include "output/writers.h"

namespace kerv {
namespace {

// The bytes every record must hold before its meta values.
std::size_t FixedRecordSize(const Settings& s) {
  std::size_t size = kPageFixedSize;
  if (s.UseCats == 1 && s.NumCatBytes > 0) size += static_cast<std::size_t>(s.NumCatBytes);
  return size;
}

const uint8_t* Record(const SearchEngine& engine, int32_t page) {
  const IndexState& ix = engine.index;
  if (ix.pageRecords == nullptr || page < 0 || page >= ix.numPageRecords) return nullptr;
  return ix.pageRecords[page];
}

// Reads `size` bytes of the open file into a new buffer. Fails without
// allocating when the file holds fewer bytes.
bool ReadPageInfoBytes(std::FILE* file, std::size_t size, uint8_t** buffer, bool* tooShort) {
  *tooShort = false;
  struct stat st;
  if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<uint64_t>(st.st_size) < size) {
    *tooShort = true;
    return false;
  }
  uint8_t* data = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
  if (data == nullptr) return false;
  if (std::fread(data, 1, size, file) != size) {
    std::free(data);
    *tooShort = true;
    return false;
  }
  *buffer = data;
  return true;
}

// Fills the record table. False when a record does not lie wholly inside
// the buffer or is too small for its fixed fields.
bool WalkRecords(SearchEngine& engine) {
  IndexState& ix = engine.index;
  const std::size_t fixed = FixedRecordSize(engine.settings);
  const int32_t pages = engine.settings.NumPages;
  const uint8_t* base = ix.pageInfo;
  const std::size_t size = ix.pageInfoSize;
  std::size_t at = 0;
  for (int32_t i = 0; i < pages; ++i) {
    if (size - at < 2) return false;
    std::size_t recordSize =
        static_cast<std::size_t>(base[at]) | (static_cast<std::size_t>(base[at + 1]) << 8);
    if (recordSize < fixed || recordSize > size - at) return false;
    ix.pageRecords[i] = base + at;
    at += recordSize;
  }
  return true;
}

}  // namespace

int LoadPageInfo(SearchEngine& engine) {
  IndexState& ix = engine.index;
  const Settings& s = engine.settings;
  char path[kDirSize + sizeof kPageInfoFile + 1];
  std::snprintf(path, sizeof path, "%s/%s", engine.dataDir, kPageInfoFile);
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return 1;

  FreePageInfo(engine);
  if (s.PageInfoSize < 0 || s.NumPages < 0) {
    std::fclose(file);
    return 1;
  }
  bool tooShort = false;
  uint8_t* buffer = nullptr;
  bool read = ReadPageInfoBytes(file, static_cast<std::size_t>(s.PageInfoSize), &buffer, &tooShort);
  std::fclose(file);
  if (!read) {
    if (tooShort) Print(engine, "%s", kPageInfoSizeMismatchText);
    return 1;
  }
  ix.pageInfo = buffer;
  ix.pageInfoSize = static_cast<std::size_t>(s.PageInfoSize);

  ix.pageRecords = static_cast<const uint8_t**>(std::malloc(
      static_cast<std::size_t>(s.NumPages > 0 ? s.NumPages : 1) * sizeof(const uint8_t*)));
  if (ix.pageRecords == nullptr) {
    FreePageInfo(engine);
    return 1;
  }
  if (!WalkRecords(engine)) {
    FreePageInfo(engine);
    Print(engine, "%s", kPageInfoSizeMismatchText);
    return 1;
  }
  ix.numPageRecords = s.NumPages;
  ix.categoryBitsAt = s.UseCats == 1 ? kPageFixedSize : 0;
  ix.metaValuesAt = s.UseMetaFields == 1 ? FixedRecordSize(s) : 0;
  return 0;
}

void FreePageInfo(SearchEngine& engine) {
  IndexState& ix = engine.index;
  std::free(ix.pageInfo);
  std::free(ix.pageRecords);
  ix.pageInfo = nullptr;
  ix.pageRecords = nullptr;
  ix.categoryBitsAt = 0;
  ix.metaValuesAt = 0;
  ix.pageInfoSize = 0;
  ix.numPageRecords = 0;
}

uint64_t PageDataOffset(const SearchEngine& engine, int32_t page) {
  const uint8_t* r = Record(engine, page);
  return r != nullptr ? LoadLittleEndian(r + kPageDataOffsetAt, kPageDataOffsetWidth) : 0;
}

uint32_t PageFileSize(const SearchEngine& engine, int32_t page) {
  const uint8_t* r = Record(engine, page);
  return r != nullptr ? static_cast<uint32_t>(LoadLittleEndian(r + kPageFileSizeAt, 4)) : 0;
}

int32_t PageModifiedTime(const SearchEngine& engine, int32_t page) {
  const uint8_t* r = Record(engine, page);
  return r != nullptr ? static_cast<int32_t>(static_cast<uint32_t>(
                            LoadLittleEndian(r + kPageModifiedTimeAt, 4)))
                      : 0;
}

uint8_t PageBoost(const SearchEngine& engine, int32_t page) {
  const uint8_t* r = Record(engine, page);
  return r != nullptr ? r[kPageBoostAt] : 0;
}

uint8_t PageNewWindow(const SearchEngine& engine, int32_t page) {
  const uint8_t* r = Record(engine, page);
  return r != nullptr ? r[kPageNewWindowAt] : 0;
}

const uint8_t* PageCategoryBits(const SearchEngine& engine, int32_t page) {
  const uint8_t* r = Record(engine, page);
  if (r == nullptr || engine.index.categoryBitsAt == 0) return nullptr;
  return r + engine.index.categoryBitsAt;
}

ByteCursor PageMetaValues(const SearchEngine& engine, int32_t page) {
  const uint8_t* r = Record(engine, page);
  if (r == nullptr || engine.index.metaValuesAt == 0) return ByteCursor{};
  const uint8_t* start = r + engine.index.metaValuesAt;
  const uint8_t* end = r + LoadLittleEndian(r + kPageRecordSizeAt, 2);
  return ByteCursor{start, end, true};
}

bool PageMetaValue(const SearchEngine& engine, int32_t page, int32_t field,
                   StoredMetaValue* value) {
  const Settings& s = engine.settings;
  if (s.UseMetaFields != 1 || s.metaFields == nullptr || field < 0 ||
      field >= s.NumMetaFields || field >= s.numMetaFieldRecords) {
    return false;
  }
  ByteCursor c = PageMetaValues(engine, page);
  if (c.p == nullptr) return false;
  for (int32_t k = 0; k <= field; ++k) {
    if (!DecodeStoredMetaValue(&c, s.metaFields[k].type, value)) return false;
  }
  return true;
}

int InCategory(SearchEngine& engine, int32_t c, const uint8_t* categoryBits) {
  // bytes = ceil((c + 1) / 8): byte c / 8, bit c mod 8, for every c >= 0.
  int64_t byteIndex = c >= 0 ? c / 8 : -1;
  if (byteIndex < 0 || byteIndex >= engine.settings.NumCatBytes) {
    ReportIndexError(engine, "Error: Category number is invalid. Incorrect settings file used?");
    std::fflush(engine.output.out);
    std::exit(1);
  }
  if (categoryBits == nullptr) return 0;
  return categoryBits[byteIndex] & (1 << (c - 8 * byteIndex));
}

}  // namespace kerv
