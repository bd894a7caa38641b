#include "index/index_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "index/dictionary.h"
#include "index/dictionary_lookup.h"
#include "index/page_info.h"
#include "index/page_text.h"
#include "index/page_text_format.h"
#include "output/error_report.h"
#include "output/writers.h"

namespace kerv {
namespace {

std::FILE* OpenDataFile(const SearchEngine& engine, const char* name, const char* mode) {
  char path[kDirSize + 64];
  std::snprintf(path, sizeof path, "%s/%s", engine.request.dataDir, name);
  return std::fopen(path, mode);
}

bool MapDataFile(const SearchEngine& engine, const char* name, MapAccess access, FileMap* map) {
  char path[kDirSize + 64];
  std::snprintf(path, sizeof path, "%s/%s", engine.request.dataDir, name);
  return MapFile(path, access, map);
}

void CloseFile(std::FILE** file) {
  if (*file != nullptr) std::fclose(*file);
  *file = nullptr;
}

// The page text file with its placeholder test. False ends the request.
bool OpenPageText(SearchEngine& engine) {
  IndexState& ix = engine.index;
  // Token ids need at least one byte besides the variant number; a smaller
  // width cannot describe any page text.
  if (!IsValidDictIdLen(engine.settings.DictIDLen)) {
    ReportIndexError(engine, "%s", kInvalidSettingsText);
    return false;
  }
  // Phrase checks and snippets read a few tokens here and there.
  if (!MapDataFile(engine, kPageTextFile, MapAccess::kRandom, &ix.pageText)) {
    char reason[256];
    std::snprintf(reason, sizeof reason, "%s", std::strerror(errno));
    ReportIndexError(engine,
                     "Unable to open kerv_pagetext.kdat<br />%s<br />Check file permissions and "
                     "that file exists",
                     reason);
    return false;
  }
  std::size_t got = ix.pageText.size < kPlaceholderProbeSize ? ix.pageText.size
                                                              : kPlaceholderProbeSize;
  // The token reader starts where a reader of the probe would stand.
  ix.tokenFill = got;
  if (IsPageTextPlaceholder(ix.pageText.data, got)) {
    ReportIndexError(engine,
                     "<b>Kerv config error:</b> The \"kerv_page.kdat\" file is not properly "
                     "created for the search settings specified in \"setting.php\"<br />"
                     "Please check that you have re-indexed your site and the search settings "
                     "selected in the configuration window, and try again.");
    UnmapFile(&ix.pageText);
    return false;
  }
  return true;
}

bool OpenWordMap(SearchEngine& engine) {
  IndexState& ix = engine.index;
  // Only the lists of the query's words are read.
  if (!MapDataFile(engine, kWordMapFile, MapAccess::kRandom, &ix.wordMap)) {
    ReportIndexError(engine, "%s", kMissingIndexFilesText);
    return false;
  }
  return true;
}

bool OpenPageDataInOrder(SearchEngine& engine) {
  engine.index.pageData = OpenDataFile(engine, kPageDataFile, "r");
  if (engine.index.pageData == nullptr) {
    ReportCannotOpen(engine, kPageDataFile);
    return false;
  }
  return true;
}

bool OpenLookupFilesInOrder(SearchEngine& engine) {
  IndexState& ix = engine.index;
  const Settings& s = engine.settings;
  // The lookup file, when it belongs to the dictionary and settings, serves
  // the dictionary and vouches for the page records. Opening it prints
  // nothing, so it goes first.
  const bool served = OpenDictionaryLookup(engine);
  if (LoadPageInfo(engine) != 0) {
    ReportCannotOpen(engine, kPageInfoFile);
    return false;
  }
  if ((s.DisplayContext == 1 || s.AllowExactPhrase == 1) && !OpenPageText(engine)) return false;
  if (!OpenWordMap(engine)) return false;
  // Without the lookup file the dictionary file is loaded whole.
  if (!served && LoadDictionary(engine) != 0) {
    ReportIndexError(engine, "Failed to load dictionary file.<br />\n");
    return false;
  }
  ResetTextTokens(engine);
  ix.tokenBufferReady = true;
  return true;
}

}  // namespace

bool OpenPageDataFile(SearchEngine& engine) {
  CloseIndexFiles(engine);
  if (OpenPageDataInOrder(engine)) return true;
  CloseIndexFiles(engine);
  return false;
}

bool OpenLookupFiles(SearchEngine& engine) {
  if (OpenLookupFilesInOrder(engine)) return true;
  CloseIndexFiles(engine);
  return false;
}

bool OpenIndexFiles(SearchEngine& engine) {
  return OpenPageDataFile(engine) && OpenLookupFiles(engine);
}

int SeekIndexFile(SearchEngine& engine, std::FILE* file, uint64_t offset) {
  if (file == nullptr || offset > static_cast<uint64_t>(INT64_MAX) ||
      fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
    Print(engine, "%s", kSeekErrorText);
    return 1;
  }
  return 0;
}

void CloseWordMap(SearchEngine& engine) { UnmapFile(&engine.index.wordMap); }

void ClosePageText(SearchEngine& engine) {
  UnmapFile(&engine.index.pageText);
  engine.index.tokenFill = 0;
  ResetTextTokens(engine);
}

void CloseIndexFiles(SearchEngine& engine) {
  IndexState& ix = engine.index;
  CloseFile(&ix.pageData);
  ClosePageText(engine);
  CloseWordMap(engine);
  FreePageInfo(engine);
  FreeDictionary(engine);
  ResetTextTokens(engine);
  ix.tokenBufferReady = false;
}

}  // namespace kerv
