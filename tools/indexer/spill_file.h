#ifndef KERV_INDEXER_SPILL_FILE_H_
#define KERV_INDEXER_SPILL_FILE_H_

// A scratch file of the indexer: made in a folder of the run and removed
// from it at once, so it goes away with the process however the run ends.
// Written from start to end through a buffer, then read back the same way.
//
// Numbers are stored as varints: seven bits a byte, low bits first, the top
// bit set on every byte but the last.

#include <cstddef>
#include <cstdint>
#include <stdio.h>
#include <string>

namespace kerv {

class SpillFile {
 public:
  SpillFile() = default;
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Makes the file in `dir` ("" is the current folder).
  bool Create(const std::string& dir, std::string* error);
  bool open() const { return file_ != nullptr; }

  void PutByte(uint8_t b) {
    if (putc_unlocked(b, file_) == EOF) failed_ = true;
  }
  void PutVarint(uint64_t v) {
    while (v >= 0x80) {
      PutByte(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    PutByte(static_cast<uint8_t>(v));
  }

  // Ends the writing and goes back to the start for reading. False when a
  // write failed (a full disk): the reason is in `error`.
  bool StartReading(std::string* error);

  // The reads give false at the end of the file or on a damaged varint.
  bool GetByte(uint8_t* b) {
    const int c = getc_unlocked(file_);
    if (c == EOF) return false;
    *b = static_cast<uint8_t>(c);
    return true;
  }
  bool GetVarint(uint64_t* v) {
    uint64_t out = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b;
      if (!GetByte(&b)) return false;
      out |= uint64_t{b & 0x7Fu} << shift;
      if ((b & 0x80) == 0) {
        *v = out;
        return true;
      }
    }
    return false;
  }
  bool GetVarint32(uint32_t* v) {
    uint64_t wide;
    if (!GetVarint(&wide) || wide > UINT32_MAX) return false;
    *v = static_cast<uint32_t>(wide);
    return true;
  }

  // Closes and forgets the file.
  void Close();

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace kerv

#endif  // KERV_INDEXER_SPILL_FILE_H_
