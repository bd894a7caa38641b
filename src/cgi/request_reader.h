#ifndef KERV_CGI_REQUEST_READER_H_
#define KERV_CGI_REQUEST_READER_H_

// Reading the request parameters into RequestParams, and the category and
// meta-field selections whose sizes come from the settings.

#include "cgi/form_data.h"
#include "cgi/request_params.h"
#include "config/settings.h"

namespace kerv {

// kerv_xml, REMOTE_ADDR (`remote_addr`, null when unset), the query and the
// integer parameters, each with its default when absent or not a number.
void ReadRequestValues(FormData* form, const char* remote_addr,
                       RequestParams* params);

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
                               RequestParams* params);

void FreeSelections(RequestParams* params);

}  // namespace kerv

#endif  // KERV_CGI_REQUEST_READER_H_
