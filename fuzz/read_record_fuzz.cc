// The record kerv-index keeps of what it read: any bytes as the record of
// the last run. The first byte chooses whether the header's hashes are
// made to fit the bytes, so that the decoding behind them is reached.

#include <cstdint>
#include <cstring>
#include <string>

#include "read_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kerv;
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == 1 && bytes.size() >= 64) {
    uint64_t pageData = 0;
    std::memcpy(&pageData, bytes.data() + 24, 8);
    if (pageData <= bytes.size() - 64) {
      const uint64_t hash = RecordHash(std::string_view(bytes).substr(64 + pageData));
      std::memcpy(bytes.data() + 40, &hash, 8);
    }
  }
  ReadRecord record;
  std::string error;
  if (!DecodeReadRecord(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &record,
                        &error)) {
    return 0;
  }
  for (const RecordedFile& file : record.files) {
    RecordedDataIntact(record, file);
    FileReading reading;
    DecodeFileReading(RecordedData(record, file), file.outcome, &reading);
  }
  return 0;
}
