#include "index/page_info.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "index/dictionary_lookup.h"
#include "output/error_report.h"
#include "output/writers.h"

namespace kerv {
namespace {

// The bytes every record must hold before its meta values.
std::size_t FixedRecordSize(const Settings& s) {
  std::size_t size = kPageFixedSize;
  if (s.UseCats == 1 && s.NumCatBytes > 0) size += static_cast<std::size_t>(s.NumCatBytes);
  return size;
}

const uint8_t* Record(const SearchEngine& engine, int32_t page) { return PageRecord(engine, page); }

enum class LoadStatus { kOk, kSizeMismatch, kOutOfMemory };

inline std::size_t RecordSizeAt(const uint8_t* record) {
  uint16_t size;
  std::memcpy(&size, record + kPageRecordSizeAt, sizeof size);
  if constexpr (std::endian::native == std::endian::big) {
    size = static_cast<uint16_t>((size >> 8) | (size << 8));
  }
  return size;
}

// Walks the records that lie wholly inside data[0 .. have) from record `*next`
// at `*at`, filling the record table. False when a record is too small for
// its fixed fields. `*step` is the last record size seen (already checked).
//
// Each record's place depends on the size of the one before, so a plain walk
// is one long chain of dependent loads. Pages mostly have records of one
// size: the walk steps by the size last seen and only compares each record's
// own size with it, four records at a time, which takes the loads off that
// chain. A record of another size goes through the full checks.
bool WalkRecords(const uint8_t* data, std::size_t have, std::size_t fixed, int32_t pages,
                 const uint8_t** table, int32_t* next, std::size_t* at, std::size_t* step) {
  std::size_t pos = *at;
  std::size_t size = *step;
  std::size_t i = static_cast<std::size_t>(*next);
  const std::size_t count = static_cast<std::size_t>(pages);
  bool ok = true;
  while (i < count) {
    if (size <= kMaxPageRecordSize) {
      while (count - i >= 4 && have - pos >= 4 * size) {
        const uint8_t* r = data + pos;
        if ((RecordSizeAt(r) != size) | (RecordSizeAt(r + size) != size) |
            (RecordSizeAt(r + 2 * size) != size) | (RecordSizeAt(r + 3 * size) != size)) {
          break;
        }
        table[i] = r;
        table[i + 1] = r + size;
        table[i + 2] = r + 2 * size;
        table[i + 3] = r + 3 * size;
        i += 4;
        pos += 4 * size;
      }
      if (i == count) break;
    }
    // A record needs its fixed fields, so fewer bytes cannot hold one.
    if (have - pos < fixed) break;  // not here yet
    std::size_t recordSize = RecordSizeAt(data + pos);
    if (recordSize != size) {
      if (recordSize < fixed) {
        ok = false;
        break;
      }
      size = recordSize;
    }
    if (size > have - pos) break;  // the record ends in a later piece
    table[i] = data + pos;
    pos += size;
    ++i;
  }
  *next = static_cast<int32_t>(i);
  *at = pos;
  *step = size;
  return ok;
}

// The size of every one of the `pages` records when they all have one size,
// at least `fixed` bytes, and lie back to back inside `size` bytes; else 0.
// Such records are where the walk below would find them, so they need no
// table.
std::size_t UniformRecordSize(const uint8_t* data, std::size_t size, std::size_t fixed,
                              int32_t pages) {
  if (pages <= 0 || size < fixed) return 0;
  const std::size_t stride = RecordSizeAt(data);
  const std::size_t count = static_cast<std::size_t>(pages);
  if (stride < fixed || stride == 0 || count > size / stride) return 0;
  for (std::size_t p = 1; p < count; ++p) {
    if (RecordSizeAt(data + p * stride) != stride) return 0;
  }
  return stride;
}

// Builds the record table over the first `size` bytes of the mapped file.
// A file with fewer bytes, or records that do not lie wholly inside `size`
// bytes, is a size mismatch.
LoadStatus LoadRecords(SearchEngine& engine, std::size_t size, std::size_t vouched) {
  IndexState& ix = engine.index;
  const Settings& s = engine.settings;
  if (ix.pageInfoMap.size < size) return LoadStatus::kSizeMismatch;
  // Every record holds at least its fixed fields, so PageInfoSize bytes hold
  // at most size / fixed of them: a larger NumPages cannot be right and must
  // not size the record table.
  if (static_cast<uint64_t>(s.NumPages) > size / FixedRecordSize(s)) return LoadStatus::kSizeMismatch;
  ix.pageInfo = ix.pageInfoMap.data;
  ix.pageInfoSize = size;
  // Records the lookup file vouches for are where the walk would find them.
  if (vouched >= FixedRecordSize(s) && s.NumPages > 0 &&
      static_cast<uint64_t>(s.NumPages) <= size / vouched) {
    ix.recordStride = vouched;
    return LoadStatus::kOk;
  }
  ix.recordStride = UniformRecordSize(ix.pageInfo, size, FixedRecordSize(s), s.NumPages);
  if (ix.recordStride != 0) return LoadStatus::kOk;
  ix.pageRecords = static_cast<const uint8_t**>(std::malloc(
      static_cast<std::size_t>(s.NumPages > 0 ? s.NumPages : 1) * sizeof(const uint8_t*)));
  if (ix.pageRecords == nullptr) return LoadStatus::kOutOfMemory;
  int32_t next = 0;
  std::size_t at = 0;
  std::size_t step = SIZE_MAX;  // no record size seen yet
  if (!WalkRecords(ix.pageInfo, size, FixedRecordSize(s), s.NumPages, ix.pageRecords, &next,
                   &at, &step)) {
    return LoadStatus::kSizeMismatch;
  }
  return next == s.NumPages ? LoadStatus::kOk : LoadStatus::kSizeMismatch;
}

}  // namespace

int LoadPageInfo(SearchEngine& engine) {
  IndexState& ix = engine.index;
  const Settings& s = engine.settings;
  char path[kDirSize + sizeof kPageInfoFile + 1];
  std::snprintf(path, sizeof path, "%s/%s", engine.request.dataDir, kPageInfoFile);
  FreePageInfo(engine);
  // Records the lookup file vouches for are read where a request needs
  // them; otherwise every record is walked, and the whole file is mapped at
  // once.
  const std::size_t vouched = VouchedPageRecordSize(engine);
  if (!MapFile(path, vouched != 0 ? MapAccess::kRandom : MapAccess::kWhole, &ix.pageInfoMap)) {
    return 1;
  }
  if (s.PageInfoSize < 0 || s.NumPages < 0) {
    FreePageInfo(engine);
    return 1;
  }
  // Each record holds a bit for every category: settings that give fewer
  // bytes than NumCats needs would send a category test past the bits.
  if (s.UseCats == 1 && s.NumCats > 0 && int64_t{s.NumCatBytes} * 8 < int64_t{s.NumCats}) {
    FreePageInfo(engine);
    Print(engine, "%s", kInvalidSettingsText);
    return 1;
  }
  LoadStatus status = LoadRecords(engine, static_cast<std::size_t>(s.PageInfoSize), vouched);
  if (status != LoadStatus::kOk) {
    FreePageInfo(engine);
    if (status == LoadStatus::kSizeMismatch) Print(engine, "%s", kPageInfoSizeMismatchText);
    return 1;
  }
  ix.numPageRecords = s.NumPages;
  ix.categoryBitsAt = s.UseCats == 1 ? kPageFixedSize : 0;
  ix.metaValuesAt = s.UseMetaFields == 1 ? FixedRecordSize(s) : 0;
  return 0;
}

void FreePageInfo(SearchEngine& engine) {
  IndexState& ix = engine.index;
  UnmapFile(&ix.pageInfoMap);
  std::free(ix.pageRecords);
  ix.pageInfo = nullptr;
  ix.pageRecords = nullptr;
  ix.recordStride = 0;
  ix.categoryBitsAt = 0;
  ix.metaValuesAt = 0;
  ix.pageInfoSize = 0;
  ix.numPageRecords = 0;
}

const uint8_t* PageRecord(const SearchEngine& engine, int32_t page) {
  const IndexState& ix = engine.index;
  if (page < 0 || page >= ix.numPageRecords || ix.pageInfo == nullptr) return nullptr;
  if (ix.recordStride != 0) return ix.pageInfo + static_cast<std::size_t>(page) * ix.recordStride;
  return ix.pageRecords != nullptr ? ix.pageRecords[page] : nullptr;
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
