#ifndef KERV_CGI_REQUEST_PARAMS_H_
#define KERV_CGI_REQUEST_PARAMS_H_

// The decoded request as the driver hands it to the engine, and the engine's
// own copies of its values.

#include <cstdint>

#include "field_limits.h"

namespace kerv {

// Marks an integer request value (XML switch, match mode) as absent; the
// engine replaces it by the default from the settings.
inline constexpr int32_t kAbsentValue = -1001;

struct RequestParams {
  char programName[kProgramNameSize] = {};
  char dataDir[kDirSize] = {};
  char relDataDir[kDirSize] = {};
  int32_t xml = kAbsentValue;
  char remoteAddr[kRemoteAddrSize] = {};
  uint8_t hasQuery = 0;
  char query[kQuerySize] = {};
  int32_t perPage = 10;
  int32_t pageDefaulted = 0;
  int32_t page = 1;
  int32_t andMode = kAbsentValue;
  int32_t masterNode = 0;
  int32_t sortOrder = 0;
  int32_t* cats = nullptr;  // owned by the driver
  int32_t numSelectedCats = 0;
  int32_t orgMonth = 0;
  int32_t orgDay = 0;
  int32_t orgYear = 0;
  int32_t useEmbeddedWordMap = 0;
  int32_t numMetaValues = 0;
  char** metaValues = nullptr;  // owned by the driver, one 1025-byte buffer each
};

// The engine's copies, taken at the start of the run. `cats` and
// `metaValues` are borrowed from the RequestParams.
struct RequestValues {
  int32_t xml = 0;
  char remoteAddr[kRemoteAddrSize] = {};
  uint8_t hasQuery = 0;
  char query[kQuerySize] = {};
  int32_t perPage = 10;
  int32_t useEmbeddedWordMap = 0;
  int32_t orgMonth = 0;
  int32_t orgDay = 0;
  int32_t orgYear = 0;
  int32_t pageDefaulted = 0;
  int32_t page = 1;
  int32_t masterNode = 0;
  int32_t sortOrder = 0;
  int32_t andMode = 0;
  const int32_t* cats = nullptr;
  int32_t numSelectedCats = 0;
  char* const* metaValues = nullptr;
  int32_t numMetaValues = 0;
};

}  // namespace kerv

#endif  // KERV_CGI_REQUEST_PARAMS_H_
