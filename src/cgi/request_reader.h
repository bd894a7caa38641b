#ifndef KERV_CGI_REQUEST_READER_H_
#define KERV_CGI_REQUEST_READER_H_

// Reading the request's parameters raw into its RequestValues, the category
// and meta-field selections whose sizes come from the settings, and the one
// place that decides every default and range of the values.

#include "cgi/form_data.h"
#include "cgi/request_values.h"
#include "config/settings.h"

namespace kerv {

// kerv_xml, REMOTE_ADDR (`remote_addr`, null when unset, read as
// "unknown"), the query and the integer parameters, as given. A parameter
// that is absent or not a number reads as kAbsentValue when its default comes
// from the settings (XML switch, match mode), as kDefaultPerPage or
// kDefaultPage (then pageDefaulted is 1), and every other one as 0.
void ReadRequestValues(FormData* form, const char* remote_addr,
                       RequestValues* params);

// kerv_format: "json" or "suggest" (exactly, lower case) name their answer;
// any other value, or none, is the page answer. Read before the settings
// load, so that a failure to load them is answered in the format asked for.
AnswerFormat ReadAnswerFormat(FormData* form);

// Completes the values the reader stored, once the settings are loaded and
// before the run's first step: an absent XML switch takes UseXML and an
// absent match mode DefaultToAnd (each 1 only when the setting is 1); any
// other non-zero switch or match mode reads as 1; results per page below 1
// is kDefaultPerPage, above kMaxPerPage is kMaxPerPage; hasQuery is 0 or 1.
// The page number stays as given: the run refuses a page out of range with
// its own message. Writes nothing.
void ResolveRequest(const Settings& settings, RequestValues* params);

enum class SelectionResult {
  kOk,
  kNoMemoryForCats,  // no category list; the meta values were still read
  kNoMemoryForMeta,  // a meta value array or buffer could not be allocated
};

// The category selection (when UseCats is on) and the meta value buffers
// (when UseMetaFields is on), allocated into `params`; release them with
// FreeSelections whatever the result.
//
// Categories: kerv_cat%5B%5D, else kerv_cat[], else kerv_cat; a value
// outside -1 .. NumCats - 1 is never stored, and when no valid value is
// given the selection is -1, all categories.
// Meta fields: a multi field's buffer holds a count byte and one signed
// byte per value; only -1 and the field's option numbers (at most 127) are
// kept, at most 127 values, and a list with none of them selects -1.
// Every other field holds its text, "" when absent or longer than 1,024.
SelectionResult ReadSelections(FormData* form, const Settings& settings,
                               RequestValues* params);

void FreeSelections(RequestValues* params);

}  // namespace kerv

#endif  // KERV_CGI_REQUEST_READER_H_
