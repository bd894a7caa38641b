#include "run/prepare_engine.h"

#include <cerrno>
#include <cstring>

#include "config/settings_reader.h"
#include "field_copy.h"
#include "output/html_text.h"
#include "output/json_text.h"
#include "output/output_buffers.h"
#include "output/page_frame.h"
#include "output/search_form.h"
#include "output/writers.h"

namespace kerv {
namespace {

// Messages go straight to the output under an HTML header, also for XML
// requests: the XML switch is not decided yet.
void ReportSettingsFailure(SearchEngine& engine, int code, int saved_errno,
                           bool missing_text) {
  if (engine.request.format != AnswerFormat::kPage) {
    // Without settings there is no site to answer for: a server-side fault.
    PrintJsonError(engine, 500,
                   code == kSettingsCannotOpen ? "Unable to open settings.kdat."
                   : code == kSettingsNoMemory
                       ? "Unable to load settings.kdat file due to lack of memory."
                       : "Unable to load settings.kdat file. The file appears to be invalid.");
    return;
  }
  WriteHtmlHeader(engine);
  if (missing_text) {
    Print(engine,
          "Error: Missing text in the settings.kdat file. Check that your KLANG "
          "file is valid if you have modified it.<br />\n");
  }
  switch (code) {
    case kSettingsCannotOpen: {
      // The data directory can come from the request: escape it.
      char dir[5 * kDirSize + 1];
      HtmlEscapeText(engine.request.dataDir, dir, sizeof dir);
      Print(engine,
            "Unable to open settings.kdat or file is invalid.<br />%s %s<br />"
            "Check file permissions and that file exists",
            std::strerror(saved_errno), dir);
      break;
    }
    case kSettingsNoMemory:
      Print(engine,
            "Unable to load settings.kdat file due to lack of memory.<br />"
            "Check that the file is valid and not corrupted and that server "
            "load is normal.");
      break;
    default:
      Print(engine,
            "Unable to load settings.kdat file.<br />The file appears to be "
            "invalid and may have been corrupted.");
      break;
  }
}

}  // namespace

bool PrepareEngine(SearchEngine& engine) {
  Settings& s = engine.settingsStore;
  // The back link goes to this program unless the settings name another.
  CopyField(s.LinkBackURL, sizeof s.LinkBackURL, engine.request.programName);
  std::strcpy(s.querySeparator, "?");

  if (!CreateOutputBuffers(engine)) return false;
  FreeSettings(s);  // the language table starts with 46 empty entries

  char path[kDirSize + sizeof(kSettingsFile) + 1];
  std::snprintf(path, sizeof path, "%s/%s", engine.request.dataDir, kSettingsFile);
  errno = 0;
  int code = ReadSettingsFile(s, path);
  int saved_errno = errno;
  const bool missing_text = code == kSettingsLoaded && !AllLanguageTextsPresent(s);
  if (missing_text) code = kSettingsInvalid;
  if (code != kSettingsLoaded) {
    ReportSettingsFailure(engine, code, saved_errno, missing_text);
    return false;
  }
  WriteFormFrame(engine);
  return true;
}

void ReleaseEngine(SearchEngine& engine) {
  FreeOutputBuffers(engine);
  FreeSettings(engine.settingsStore);
}

}  // namespace kerv
