#ifndef KERV_TESTS_SUPPORT_TEMP_DIR_H_
#define KERV_TESTS_SUPPORT_TEMP_DIR_H_

// The one temporary directory of the tests: the data directories, fixture
// sites and log folders they write.

#include <string>

namespace kerv::test {

// A unique directory under $TMPDIR (or /tmp), removed with everything in it
// when the object goes away. A directory that cannot be made fails the test
// and leaves path() empty.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string File(const std::string& name) const;
  // Creates the directory path() + "/" + relative, with its parents, and
  // returns its path.
  std::string MakeDir(const std::string& relative) const;
  // Writes `bytes` to path() + "/" + name (parents created) and returns the
  // file's path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// Writes `bytes` to `path`, replacing the file. Fails the test on error.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

}  // namespace kerv::test

#endif  // KERV_TESTS_SUPPORT_TEMP_DIR_H_
