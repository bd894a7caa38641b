#include "cgi/request_reader.h"

#include <cstdlib>
#include <cstring>

#include "field_copy.h"

namespace kerv {
namespace {

// The integer parameter, or `fallback` when it is absent, empty or not a
// number. Sets *found when it was a number.
int32_t IntOr(FormData* form, const char* name, int32_t fallback,
              bool* found = nullptr) {
  int32_t value = 0;
  bool ok = ReadIntValue(form, name, &value) == kFormOk;
  if (found != nullptr) *found = ok;
  return ok ? value : fallback;
}

// Reads a multi-valued parameter and drops values below `low` (the reader
// already drops those above the limit). A first value below `low` makes the
// parameter not count, as one above the limit does. Returns the count, or 0
// when the parameter does not count.
int32_t ReadMultiInRange(FormData* form, const char* name, int32_t* values,
                         int32_t capacity, int32_t low, int32_t high) {
  int32_t count = capacity;
  if (ReadMultiIntValue(form, name, values, &count, high) != kFormOk) return 0;
  if (values[0] < low) return 0;
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (values[i] >= low) values[kept++] = values[i];
  }
  return kept;
}

// Room for at least one entry: with NumCats 0 the selection is still -1.
bool ReadCategories(FormData* form, const Settings& s, RequestValues* params) {
  const int32_t num_cats = s.NumCats > 0 ? s.NumCats : 0;
  const int32_t room = num_cats > 0 ? num_cats : 1;
  params->cats = static_cast<int32_t*>(
      std::calloc(static_cast<std::size_t>(room), sizeof(int32_t)));
  if (params->cats == nullptr) return false;
  const int32_t limit = num_cats - 1;
  int32_t count =
      ReadMultiInRange(form, "kerv_cat%5B%5D", params->cats, num_cats, -1, limit);
  if (count == 0) {
    count = ReadMultiInRange(form, "kerv_cat[]", params->cats, num_cats, -1, limit);
  }
  if (count == 0) {
    int32_t cat = IntOr(form, "kerv_cat", -1);
    params->cats[0] = (cat < -1 || cat > limit) ? -1 : cat;
    count = 1;
  }
  params->numSelectedCats = count;
  return true;
}

// The values of a multi field as a count byte and signed bytes.
void ReadMultiField(FormData* form, const MetaField& field, int32_t* scratch,
                    char* buffer) {
  // Option numbers must index the field's option list and fit a signed byte.
  int32_t high = field.optionCount - 1;
  if (high > 127) high = 127;
  // The reader's own limit is 1,024; the range check below is the real one.
  char name[kMetaNameSize + 8];
  int32_t count = 0;
  const char* const kSuffixes[] = {"%5B%5D", "[]"};
  for (const char* suffix : kSuffixes) {
    std::snprintf(name, sizeof name, "%s%s", field.name, suffix);
    int32_t n = static_cast<int32_t>(kMultiScratchCount);
    if (ReadMultiIntValue(form, name, scratch, &n, 1024) != kFormOk) continue;
    count = 0;
    for (int32_t i = 0; i < n && count < kMaxMultiValues; ++i) {
      if (scratch[i] >= -1 && scratch[i] <= high) scratch[count++] = scratch[i];
    }
    if (count == 0) scratch[count++] = -1;
    break;
  }
  if (count == 0) {
    int32_t value = IntOr(form, field.name, -1);
    scratch[0] = (value >= -1 && value <= high) ? value : -1;
    count = 1;
  }
  buffer[0] = static_cast<char>(count);
  for (int32_t i = 0; i < count; ++i) {
    buffer[1 + i] = static_cast<char>(static_cast<signed char>(scratch[i]));
  }
}

bool ReadMetaValues(FormData* form, const Settings& s, RequestValues* params) {
  const int32_t n = s.numMetaFieldRecords;
  if (n <= 0) return true;
  params->metaValues =
      static_cast<char**>(std::calloc(static_cast<std::size_t>(n), sizeof(char*)));
  if (params->metaValues == nullptr) return false;
  params->numMetaValues = n;
  int32_t* scratch =
      static_cast<int32_t*>(std::calloc(kMultiScratchCount, sizeof(int32_t)));
  if (scratch == nullptr) return false;
  bool ok = true;
  for (int32_t i = 0; i < n; ++i) {
    char* buffer = static_cast<char*>(std::calloc(1, kMetaValueSize));
    if (buffer == nullptr) {
      ok = false;
      break;
    }
    params->metaValues[i] = buffer;
    const MetaField& field = s.metaFields[i];
    if (field.type == kMetaMulti) {
      ReadMultiField(form, field, scratch, buffer);
    } else if (ReadTextValue(form, field.name, buffer) == kFormCut) {
      buffer[0] = '\0';  // a value longer than 1,024 characters is dropped
    }
  }
  std::free(scratch);
  return ok;
}

}  // namespace

void ReadRequestValues(FormData* form, const char* remote_addr,
                       RequestValues* params) {
  params->xml = IntOr(form, "kerv_xml", kAbsentValue);
  CopyField(params->remoteAddr, sizeof params->remoteAddr,
          remote_addr != nullptr ? remote_addr : "unknown");

  const char* query = LookUpValue(form, "kerv_query");
  if (query == nullptr) query = LookUpValue(form, "kerv%5Fquery");
  params->hasQuery = query != nullptr ? 1 : 0;
  CopyField(params->query, kMaxQueryLen + 1, query != nullptr ? query : "");

  params->orgYear = IntOr(form, "ORGYEAR", 0);
  params->orgDay = IntOr(form, "ORGDAY", 0);
  params->orgMonth = IntOr(form, "ORGMONTH", 0);
  params->useEmbeddedWordMap = IntOr(form, "UseEmbeddedWordMap", 0);
  params->perPage = IntOr(form, "kerv_per_page", kDefaultPerPage);
  bool page_given = false;
  params->page = IntOr(form, "kerv_page", kDefaultPage, &page_given);
  params->pageDefaulted = page_given ? 0 : 1;
  params->andMode = IntOr(form, "kerv_and", kAbsentValue);
  params->sortOrder = IntOr(form, "kerv_sort", 0);
  params->masterNode = IntOr(form, "masternode", 0);
}

AnswerFormat ReadAnswerFormat(FormData* form) {
  const char* format = LookUpValue(form, "kerv_format");
  if (format == nullptr) return AnswerFormat::kPage;
  if (std::strcmp(format, "json") == 0) return AnswerFormat::kJson;
  if (std::strcmp(format, "suggest") == 0) return AnswerFormat::kSuggest;
  return AnswerFormat::kPage;
}

void ResolveRequest(const Settings& s, RequestValues* params) {
  RequestValues& r = *params;
  // Values other than 0 and 1 are read as 1: any non-zero switch asks for
  // XML, any non-zero match mode for all words.
  r.xml = r.xml == kAbsentValue ? (s.UseXML == 1 ? 1 : 0) : (r.xml != 0 ? 1 : 0);
  // A JSON or suggestions answer is asked for by name: it wins over kerv_xml.
  if (r.format != AnswerFormat::kPage) r.xml = 0;
  r.andMode = r.andMode == kAbsentValue ? (s.DefaultToAnd == 1 ? 1 : 0)
                                        : (r.andMode != 0 ? 1 : 0);
  r.hasQuery = r.hasQuery != 0 ? 1 : 0;
  // Page arithmetic needs at least one result per page: a smaller value
  // means the default of ten.
  r.perPage = r.perPage < 1             ? kDefaultPerPage
              : r.perPage > kMaxPerPage ? kMaxPerPage
                                        : r.perPage;
}

SelectionResult ReadSelections(FormData* form, const Settings& s,
                               RequestValues* params) {
  bool cats_ok = true;
  if (s.UseCats != 0) cats_ok = ReadCategories(form, s, params);
  if (s.UseMetaFields != 0 && !ReadMetaValues(form, s, params)) {
    return SelectionResult::kNoMemoryForMeta;
  }
  return cats_ok ? SelectionResult::kOk : SelectionResult::kNoMemoryForCats;
}

void FreeSelections(RequestValues* params) {
  std::free(params->cats);
  params->cats = nullptr;
  params->numSelectedCats = 0;
  if (params->metaValues != nullptr) {
    for (int32_t i = 0; i < params->numMetaValues; ++i) std::free(params->metaValues[i]);
  }
  std::free(params->metaValues);
  params->metaValues = nullptr;
  params->numMetaValues = 0;
}

}  // namespace kerv
