#include "cgi/program_paths.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "config/data_folder.h"

namespace kerv {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Position of the last separator of either kind, or npos.
std::size_t LastSeparator(const std::string& path) {
  return path.find_last_of("\\/");
}

// The path before its last separator; unchanged when it has none.
std::string CutAtLastSeparator(const std::string& path) {
  std::size_t at = LastSeparator(path);
  return at == std::string::npos ? path : path.substr(0, at);
}

// Copies `text` into a field of `size` bytes. A text that does not fit is
// cut at the field's end: fields never overflow, and a cut directory still
// lies inside the folder it was built in.
void SetField(char* field, std::size_t size, const std::string& text) {
  std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// True when one of the components of `text`, split at either separator, is
// "..".
bool HasParentComponent(const char* text) {
  const char* start = text;
  for (const char* p = text;; ++p) {
    if (*p == '\0' || IsSeparator(*p)) {
      if (p - start == 2 && start[0] == '.' && start[1] == '.') return true;
      if (*p == '\0') return false;
      start = p + 1;
    }
  }
}

PathResult SetPaths(const char* program_path, FormData* form, RequestValues* params) {
  const std::string path = program_path != nullptr ? program_path : "";
  SetField(params->dataDir, sizeof params->dataDir, ".");
  SetField(params->relDataDir, sizeof params->relDataDir, ".");
  const std::size_t at = LastSeparator(path);
  if (at == std::string::npos) {
    // No directory part: always the standard mode.
    SetField(params->programName, sizeof params->programName, path);
    return PathResult::kOk;
  }
  SetField(params->programName, sizeof params->programName, path.substr(at + 1));

  const char* type = LookUpValue(form, "search_type");
  const bool library = type != nullptr && std::strcmp(type, "library") == 0;
  const bool html5 = type != nullptr && std::strcmp(type, "html5") == 0;
  if (!library && !html5) {
    SetField(params->dataDir, sizeof params->dataDir, CutAtLastSeparator(path));
    return PathResult::kOk;
  }
  const char sep = path.find('\\') != std::string::npos ? '\\' : '/';
  const std::string base = CutAtLastSeparator(CutAtLastSeparator(path));
  if (library) {
    SetField(params->dataDir, sizeof params->dataDir, base + sep + "library");
    SetField(params->relDataDir, sizeof params->relDataDir, "./../library");
    return PathResult::kOk;
  }

  const char* root_value = LookUpValue(form, "root");
  const char* bookcode = LookUpValue(form, "bookcode");
  if (bookcode == nullptr || bookcode[0] == '\0') return PathResult::kMissingBookcode;
  if (root_value == nullptr) root_value = "html5";
  if (HasParentComponent(root_value) || HasParentComponent(bookcode) ||
      std::strpbrk(bookcode, "\\/") != nullptr) {
    return PathResult::kRefusedPath;
  }
  std::string root = root_value;
  std::size_t first = root.find_first_not_of('/');
  root = first == std::string::npos ? std::string() : root.substr(first);
  while (!root.empty() && root.back() == '/') root.pop_back();
  std::string root_dir = root;
  for (char& c : root_dir) {
    if (c == '/') c = sep;
  }
  const std::string code = bookcode;
  std::string data_dir = base + sep;
  if (!root_dir.empty()) data_dir += root_dir + sep;
  data_dir += std::string("data") + sep + code + sep + "kdat";
  std::string rel = "./../";
  if (!root.empty()) rel += root + "/";
  rel += "data/" + code + "/kdat";
  SetField(params->dataDir, sizeof params->dataDir, data_dir);
  SetField(params->relDataDir, sizeof params->relDataDir, rel);
  return PathResult::kOk;
}

}  // namespace

PathResult SetProgramPaths(const char* program_path, FormData* form, RequestValues* params) {
  const PathResult result = SetPaths(program_path, form, params);
  // The files of one index generation, fixed once for the whole request.
  if (result == PathResult::kOk) {
    ResolveIndexGeneration(params->dataDir, params->dataDir, sizeof params->dataDir);
  }
  return result;
}

}  // namespace kerv
