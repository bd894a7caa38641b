#ifndef KERV_INDEX_INDEX_STREAM_WRITER_H_
#define KERV_INDEX_INDEX_STREAM_WRITER_H_

// Writers of the two large index files for an indexer that does not hold
// them in memory; the bytes are those BuildIndexFiles would encode.
//
//   kerv_pagetext.kdat  written token by token in page order, each page
//                       closed by an end-of-page break (page_text_format.h);
//   kerv_wordmap.kdat   written in pieces at offsets the caller works out
//                       beforehand (a list takes 4 + 10 x its count bytes,
//                       the lists follow each other in word-number order),
//                       in any order (word_map_format.h).
//
// Usage:
//   PageTextFileWriter text;
//   if (!text.Open(dir, dictIdLen, &error)) ...
//   text.Add(261, 0); text.EndPage(); ...
//   if (!text.Close(128, &error)) ...   // the closing breaks

#include <cstddef>
#include <cstdint>
#include <string>

#include "index/page_text_format.h"

namespace kerv {

class PageTextFileWriter {
 public:
  PageTextFileWriter() = default;
  ~PageTextFileWriter();
  PageTextFileWriter(const PageTextFileWriter&) = delete;
  PageTextFileWriter& operator=(const PageTextFileWriter&) = delete;

  // Replaces dir/kerv_pagetext.kdat with an empty file.
  bool Open(const std::string& dir, int dictIdLen, std::string* error);

  // False, with `error`, when the id does not fit the tokens' width or the
  // file cannot be written.
  bool Add(uint32_t wordId, uint8_t variant, std::string* error) {
    if (wordId > maxId_) return BadId(wordId, error);
    if (buffer_.size() - used_ < kMaxDictIdLen && !Flush(error)) return false;
    EncodeTextToken(wordId, variant, width_, reinterpret_cast<uint8_t*>(buffer_.data()) + used_);
    used_ += static_cast<std::size_t>(width_);
    return true;
  }
  bool EndPage(std::string* error) { return Add(kEndOfPageToken, 0, error); }
  // Bytes written so far.
  uint64_t size() const { return flushed_ + used_; }

  // Appends `tailBytes` zero bytes, rounded up to whole tokens, and closes
  // the file.
  bool Close(std::size_t tailBytes, std::string* error);

 private:
  bool Flush(std::string* error);
  bool BadId(uint32_t wordId, std::string* error) const;

  int fd_ = -1;
  int width_ = 4;
  uint32_t maxId_ = 0;
  std::string path_;
  std::string buffer_;
  std::size_t used_ = 0;
  uint64_t flushed_ = 0;
};

class WordMapFileWriter {
 public:
  WordMapFileWriter() = default;
  ~WordMapFileWriter();
  WordMapFileWriter(const WordMapFileWriter&) = delete;
  WordMapFileWriter& operator=(const WordMapFileWriter&) = delete;

  // Replaces dir/kerv_wordmap.kdat with an empty file.
  bool Open(const std::string& dir, std::string* error);
  // Writes `size` bytes at byte `offset` of the file.
  bool WriteAt(uint64_t offset, const uint8_t* bytes, std::size_t size, std::string* error);
  // Closes the file, which must then be `size` bytes long (every byte written).
  bool Close(uint64_t size, std::string* error);

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace kerv

#endif  // KERV_INDEX_INDEX_STREAM_WRITER_H_
