#ifndef KERV_CGI_REQUEST_VALUES_H_
#define KERV_CGI_REQUEST_VALUES_H_

// The one record of a request, held by the engine. It is filled in three
// stages: SetProgramPaths fixes the program name and the data directories,
// the request reader stores the form's values raw (ReadRequestValues,
// ReadSelections), and ResolveRequest replaces what was absent by its
// default and brings the rest into range. Every step of the run reads the
// resolved record.

#include <cstdint>

#include "field_limits.h"

namespace kerv {

// Marks an integer request value (XML switch, match mode) as absent until
// ResolveRequest replaces it by the default from the settings.
inline constexpr int32_t kAbsentValue = -1001;

// Results per page when the request gives none, or fewer than one.
inline constexpr int32_t kDefaultPerPage = 10;
// The page shown when the request names none.
inline constexpr int32_t kDefaultPage = 1;

// The answer a request asks for with kerv_format: the HTML page or RSS (as
// kerv_xml and the settings choose), a JSON document of the results, or the
// OpenSearch suggestions of the word being typed.
enum class AnswerFormat : uint8_t { kPage = 0, kJson = 1, kSuggest = 2 };

struct RequestValues {
  // Where the request's files are (SetProgramPaths).
  char programName[kProgramNameSize] = {};
  char dataDir[kDirSize] = ".";
  char relDataDir[kDirSize] = ".";

  // The form's values. Comments give the range after ResolveRequest; the
  // defaults here are those of a resolved record, so a record not read from
  // a form (a tool's or a test's) is complete as it stands.
  int32_t xml = 0;                     // 0 or 1; the reader may leave kAbsentValue
  AnswerFormat format = AnswerFormat::kPage;  // kPage unless kerv_format names another; xml is 0 otherwise
  char remoteAddr[kRemoteAddrSize] = {};
  uint8_t hasQuery = 0;                // 0 or 1: the query parameter was given
  char query[kQuerySize] = {};
  int32_t perPage = kDefaultPerPage;   // 1 .. kMaxPerPage
  int32_t pageDefaulted = 0;           // 1 when no page number was given
  int32_t page = kDefaultPage;
  int32_t andMode = 0;                 // 0 or 1; the reader may leave kAbsentValue
  int32_t masterNode = 0;
  int32_t sortOrder = 0;
  int32_t orgMonth = 0;
  int32_t orgDay = 0;
  int32_t orgYear = 0;
  int32_t useEmbeddedWordMap = 0;

  // The selections (ReadSelections, released by FreeSelections).
  int32_t* cats = nullptr;
  int32_t numSelectedCats = 0;
  char** metaValues = nullptr;  // one kMetaValueSize buffer each
  int32_t numMetaValues = 0;
};

}  // namespace kerv

#endif  // KERV_CGI_REQUEST_VALUES_H_
