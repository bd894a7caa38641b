/*
 * Puts the page text and the word map on disk piece by piece through file descriptors. Page text
 * tokens gather in a buffer that Flush appends to the file, while word map pieces go straight to
 * their offsets. A writer owns one descriptor, -1 while closed, and its Open must succeed before
 * anything is written. Close reports the last errors but the destructor drops them, so a file
 * counts as complete only once Close has returned true.
 */
#include "index/index_stream_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine.h"

namespace kerv {
namespace {

constexpr std::size_t kWriteBuffer = std::size_t{1} << 20;

bool OpenFresh(const std::string& dir, const char* name, int* fd, std::string* path,
               std::string* error) {
  *path = (dir.empty() ? std::string(".") : dir) + "/" + name;
  *fd = open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (*fd < 0) {
    *error = *path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Writes all of `bytes` at `offset`, or where the file stands when offset
// is negative.
bool WriteAll(int fd, const uint8_t* bytes, std::size_t size, int64_t offset,
              const std::string& path, std::string* error) {
  // One call may write less than asked, so the loop goes on from where it stopped.
  while (size > 0) {
    const ssize_t n = offset < 0 ? write(fd, bytes, size) : pwrite(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 fails as well, or the loop might never end; errno is not set then, hence EIO.
    if (n <= 0) {
      *error = path + ": cannot write: " + std::strerror(n < 0 ? errno : EIO);
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
    if (offset >= 0) offset += n;
  }
  return true;
}

// Forgets the descriptor even when close fails: its number may soon belong to another file, which
// a second close would hit.
bool CloseFile(int* fd, const std::string& path, std::string* error) {
  const int result = close(*fd);
  *fd = -1;
  if (result != 0) {
    *error = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

PageTextFileWriter::~PageTextFileWriter() {
  if (fd_ >= 0) close(fd_);
}

bool PageTextFileWriter::Open(const std::string& dir, int dictIdLen, std::string* error) {
  if (!IsValidDictIdLen(dictIdLen)) {
    *error = "DictIDLen must be 2 to 4";
    return false;
  }
  if (fd_ >= 0) close(fd_);
  width_ = dictIdLen;
  maxId_ = MaxTokenWordId(dictIdLen);
  buffer_.assign(kWriteBuffer, '\0');
  used_ = 0;
  flushed_ = 0;
  return OpenFresh(dir, kPageTextFile, &fd_, &path_, error);
}

// The check also stops an Add after Close: the emptied buffer has no room, so Add comes here
// before it encodes anything.
bool PageTextFileWriter::Flush(std::string* error) {
  if (fd_ < 0) {
    *error = "the page text file is not open";
    return false;
  }
  if (!WriteAll(fd_, reinterpret_cast<const uint8_t*>(buffer_.data()), used_, -1, path_, error)) {
    return false;
  }
  flushed_ += used_;
  used_ = 0;
  return true;
}

bool PageTextFileWriter::BadId(uint32_t wordId, std::string* error) const {
  *error = "word id " + std::to_string(wordId) + " does not fit DictIDLen " +
           std::to_string(width_);
  return false;
}

// With width 3, 128 tail bytes give (128 + 2) / 3 = 43 breaks, which is 129 bytes. The breaks go
// through the buffer, so the flush must follow them.
bool PageTextFileWriter::Close(std::size_t tailBytes, std::string* error) {
  const std::size_t width = static_cast<std::size_t>(width_);
  for (std::size_t k = (tailBytes + width - 1) / width; k > 0; --k) {
    if (!EndPage(error)) return false;
  }
  if (!Flush(error)) return false;
  std::string().swap(buffer_);
  return CloseFile(&fd_, path_, error);
}

WordMapFileWriter::~WordMapFileWriter() {
  if (fd_ >= 0) close(fd_);
}

bool WordMapFileWriter::Open(const std::string& dir, std::string* error) {
  if (fd_ >= 0) close(fd_);
  return OpenFresh(dir, kWordMapFile, &fd_, &path_, error);
}

bool WordMapFileWriter::WriteAt(uint64_t offset, const uint8_t* bytes, std::size_t size,
                                std::string* error) {
  // Keeps the end of the piece within int64_t; an offset that turned negative would make WriteAll
  // append instead.
  if (fd_ < 0 || offset > static_cast<uint64_t>(INT64_MAX) - size) {
    *error = path_ + ": cannot write there";
    return false;
  }
  return WriteAll(fd_, bytes, size, static_cast<int64_t>(offset), path_, error);
}

bool WordMapFileWriter::Close(uint64_t size, std::string* error) {
  if (fd_ < 0) {
    *error = "the page list file is not open";
    return false;
  }
  struct stat st {};
  // Another length means that pieces are missing at the end or reach past the total the caller
  // worked out.
  if (fstat(fd_, &st) != 0 || static_cast<uint64_t>(st.st_size) != size) {
    *error = path_ + ": the page lists did not fill the file";
    close(fd_);
    fd_ = -1;
    return false;
  }
  return CloseFile(&fd_, path_, error);
}

}  // namespace kerv
