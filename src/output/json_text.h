#ifndef KERV_OUTPUT_JSON_TEXT_H_
#define KERV_OUTPUT_JSON_TEXT_H_

// The JSON answers' text writer: string escaping that yields valid JSON for
// any input bytes, and the error answer every step can give.
//
// Strings are always written as UTF-8. On a UTF-8 site a byte sequence that
// is not well-formed UTF-8 (a stray continuation byte, a truncated or
// overlong sequence, an encoded surrogate, a code point above U+10FFFF)
// becomes U+FFFD, one per bad byte; on any other site each byte is read as
// Windows-1252. Control characters, '"' and '\\' are escaped, and so are
// '<', '>', '&', U+2028 and U+2029, so that the text can also stand inside
// an HTML script element or be evaluated as JavaScript.

#include <cstddef>
#include <string>

#include "engine.h"

namespace kerv {

// How a text's bytes are read.
struct JsonSource {
  bool utf8 = true;      // else Windows-1252
  bool entities = false; // decode HTML character references (&#38;, &amp;...)
};

// Appends `n` bytes of `text` as a quoted JSON string.
void AppendJsonString(std::string* out, const char* text, std::size_t n, JsonSource source);
// The same for a NUL-terminated text (null counts as "").
void AppendJsonString(std::string* out, const char* text, JsonSource source);

// Appends the text a person reads of an HTML fragment: tags become one space,
// runs of white space one space, character references their characters; the
// ends are trimmed. The result is still in the site's encoding when that is
// not UTF-8 only for bytes; references are written as UTF-8 code points.
std::string PlainTextOfHtml(const char* html);

// How the engine's texts are read: UTF-8 when the site's settings say so.
JsonSource SiteText(const SearchEngine& engine, bool entities);

// The reason phrase of an HTTP status this program answers with.
const char* HttpReason(int status);

// Prints the CGI headers of a JSON answer: "Status:" when `status` is not
// 200, the content type, and Access-Control-Allow-Origin when the settings
// give one.
void PrintJsonHeaders(SearchEngine& engine, int status);

// Prints a whole JSON error answer: the headers with `status` and
// {"error": text} (text read as an HTML fragment, see PlainTextOfHtml).
void PrintJsonError(SearchEngine& engine, int status, const char* text);

}  // namespace kerv

#endif  // KERV_OUTPUT_JSON_TEXT_H_
