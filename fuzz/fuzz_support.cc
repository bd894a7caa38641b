/*
 * Gives fuzz targets a scratch copy of an index folder whose files they can overwrite and put
 * back. The first DataDir call makes the copy and also fills the in-memory map of original bytes
 * from which RestoreDataFile rewrites a file. Engines and whole requests read the copy, not the
 * source folder. A damaged file must be written before the engine is built, because the
 * constructor already prepares it from the folder.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "cgi/form_data.h"
#include "run/request_driver.h"
#include "run/prepare_engine.h"
#include "index/index_files.h"
#include "suggest/recommended_list.h"
#include "text/stemmer.h"

namespace kerv::fuzz {
namespace fs = std::filesystem;
namespace {

std::FILE* NullOutput() {
  static std::FILE* out = std::fopen("/dev/null", "w");
  return out;
}

std::map<std::string, std::string>& Originals() {
  static std::map<std::string, std::string> files;
  return files;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Mode "wb" truncates, so an input shorter than the previous content leaves no old tail behind. An
// open failure aborts, as the run would otherwise go on with the wrong bytes.
void WriteWhole(const std::string& path, const char* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::abort();
  }
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

const std::string& DataDir() {
  static const std::string dir = [] {
    const char* source = std::getenv("KERV_FUZZ_DATA");
    if (source == nullptr || *source == '\0') {
      std::fprintf(stderr, "KERV_FUZZ_DATA must name the fixture index (scripts/fuzz.sh sets it)\n");
      std::abort();
    }
    std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    std::string templ = base + "/kerv-fuzz-XXXXXX";
    // mkdtemp fills in the X characters in place, so templ holds the real folder name from here
    // on.
    if (mkdtemp(templ.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    for (const fs::directory_entry& e : fs::directory_iterator(source)) {
      if (!e.is_regular_file()) continue;
      const std::string name = e.path().filename().string();
      Originals()[name] = ReadWhole(e.path());
      const std::string& bytes = Originals()[name];
      WriteWhole(templ + "/" + name, bytes.data(), bytes.size());
    }
    // The copy goes when the process ends.
    static const std::string removeAtExit = templ;
    // atexit takes a plain function pointer, so the lambda can't capture and the path has to be
    // static. It is constructed before the handler is registered, so it is still alive when the
    // handler runs.
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(removeAtExit, ec);
    });
    return templ;
  }();
  return dir;
}

void WriteDataFile(const char* name, const uint8_t* data, std::size_t size) {
  WriteWhole(DataDir() + "/" + name, reinterpret_cast<const char*>(data), size);
}

void RestoreDataFile(const char* name) {
  const std::string& dir = DataDir();
  auto it = Originals().find(name);
  // A name the fixture never had is deleted, which leaves the folder as it was first copied.
  if (it == Originals().end()) {
    unlink((dir + "/" + name).c_str());
    return;
  }
  WriteWhole(dir + "/" + name, it->second.data(), it->second.size());
}

FuzzEngine::FuzzEngine() {
  engine->output.out = NullOutput();
  RequestValues& request = engine->request;
  std::snprintf(request.programName, sizeof request.programName, "search.cgi");
  std::snprintf(request.dataDir, sizeof request.dataDir, "%s", DataDir().c_str());
  std::snprintf(request.relDataDir, sizeof request.relDataDir, ".");
  prepared = PrepareEngine(*engine);
}

// Runs even when preparation failed, and after targets that have already called some of these
// releases themselves, so each must tolerate a repeat.
FuzzEngine::~FuzzEngine() {
  // What a target may have opened or loaded besides the settings.
  CloseIndexFiles(*engine);
  ReleaseSuggestions(*engine);
  ReleaseStemmer(*engine);
  ReleaseEngine(*engine);
}

void RunGetRequest(const std::string& queryString) {
  auto engine = std::make_unique<SearchEngine>();
  engine->output.out = NullOutput();
  const std::string program = DataDir() + "/search.cgi";
  CgiRequest request{"GET", "", "", queryString.c_str(), nullptr};
  RunRequest(*engine, program.c_str(), request, "127.0.0.1");
  std::fflush(engine->output.out);
}

}  // namespace kerv::fuzz
