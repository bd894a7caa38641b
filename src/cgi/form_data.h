#ifndef KERV_CGI_FORM_DATA_H_
#define KERV_CGI_FORM_DATA_H_

// The decoded CGI form: name/value pairs from the query string (GET,
// OPTIONS) or a URL-encoded body (POST), with lookups by name and the
// readers the request driver uses for every parameter.
//
// Every operation stores its result code in one process-wide last result
// code; FormResultMessage(LastFormResult()) is the text the driver shows
// when decoding fails.

#include <cstdint>
#include <cstdio>

namespace kerv {

// Result codes.
enum FormResult : int {
  kFormOk = 0,
  kFormNoMemory = 1,
  kFormContentType = 2,
  kFormMethod = 3,
  kFormIoError = 4,
  kFormCut = 5,
  kFormNotLegal = 6,
  kFormNoData = 7,
  kFormAbsent = 8,
};

// One pair. `name` is raw (undecoded, compared byte for byte); `value` is
// decoded. Both point into the form's buffer.
struct FormPair {
  char* name;
  char* value;
  FormPair* next;
};

struct FormData {
  char* buffer;      // owned copy of the request text + NUL
  int32_t length;    // request bytes
  FormPair* first;   // in request order; null when there are no pairs
  FormPair* cursor;  // next pair a continued lookup examines
};

// The CGI request as the environment and standard input give it. A null
// variable reads as "".
struct CgiRequest {
  const char* method;
  const char* contentType;
  const char* contentLength;
  const char* queryString;
  std::FILE* body;  // POST body
};

// Reads the request from the environment and standard input.
CgiRequest RequestFromEnvironment();

// Decodes the form. Returns a new FormData (free it with FreeForm), or null
// with the last result code telling why: kFormMethod (method not POST, GET
// or OPTIONS), kFormContentType (POST not application/x-www-form-urlencoded),
// kFormIoError (body shorter than CONTENT_LENGTH, or a negative length),
// kFormNoMemory.
FormData* DecodeForm(const CgiRequest& request);

// Value of the first pair named `name`, or null. Resets the cursor: it then
// stands after the matching pair (or at the end).
const char* LookUpValue(FormData* form, const char* name);

// Value of the next pair at or after the cursor named `name`, or null;
// moves the cursor past every pair examined.
const char* NextValue(FormData* form, const char* name);

// Integer parameter. Returns kFormOk with the number in *out (clamped to
// 32 bits), or kFormAbsent, kFormNoData (empty or only spaces) or
// kFormNotLegal (no digits) with *out = 1.
int ReadIntValue(FormData* form, const char* name, int32_t* out);

// Multi-valued integer parameter: *count is the capacity of `values` on
// entry and the number stored on return (unchanged unless kFormOk). The
// first value decides: above `limit` the parameter does not count
// (kFormNoData). Later values above `limit` and empty values are skipped.
int ReadMultiIntValue(FormData* form, const char* name, int32_t* values,
                      int32_t* count, int32_t limit);

// Text parameter into `out` (at least 1,025 bytes): at most 1,024
// characters, kFormCut when the value was longer; "" and kFormAbsent when
// the parameter is absent.
int ReadTextValue(FormData* form, const char* name, char* out);

int LastFormResult();
// The message of a result code ("" for an unknown code).
const char* FormResultMessage(int code);

// Releases the pairs, the buffer and the record. Null is allowed.
void FreeForm(FormData* form);

}  // namespace kerv

#endif  // KERV_CGI_FORM_DATA_H_
