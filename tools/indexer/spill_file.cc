/*
 * Makes, rewinds and closes a nameless scratch file behind a buffered stream. Create comes first,
 * then the writes, then StartReading, then the reads.
 */
#include "spill_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kerv {
namespace {

constexpr std::size_t kSpillBuffer = std::size_t{1} << 20;

}  // namespace

SpillFile::~SpillFile() { Close(); }

bool SpillFile::Create(const std::string& dir, std::string* error) {
  Close();
  std::string path = (dir.empty() ? std::string(".") : dir) + "/.kerv-spill-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) {
    *error = path + ": cannot make a scratch file: " + std::strerror(errno);
    return false;
  }
  unlink(path.c_str());
  file_ = fdopen(fd, "w+b");
  if (file_ == nullptr) {
    *error = path + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  // The buffer has to be set before any other operation on the stream.
  std::setvbuf(file_, nullptr, _IOFBF, kSpillBuffer);
  failed_ = false;
  return true;
}

bool SpillFile::StartReading(std::string* error) {
  errno = 0;
  // A failure already noted by PutByte skips the flush, so errno is still 0 and the message falls
  // back to EIO.
  if (failed_ || std::fflush(file_) != 0) {
    *error = std::string("cannot write a scratch file of the index: ") +
             std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  std::rewind(file_);
  return true;
}

void SpillFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace kerv
