#ifndef KERV_OUTPUT_HTML_TEXT_H_
#define KERV_OUTPUT_HTML_TEXT_H_

// Text helpers of the page output: HTML escaping and in-place replacement.

#include <cstddef>

namespace kerv {

// Writes `text` into `out` with "&", "<", ">", "\"" and "'" replaced by
// "&#38;", "&#60;", "&#62;", "&#34;" and "&#39;". The result can be five
// times as long as the text: give `out` 5 * strlen(text) + 1 bytes to hold
// every escape. With less room the result is cut before the first character
// (or entity) that does not fit; it is always NUL-terminated when
// outSize > 0. Returns the length written.
std::size_t HtmlEscapeText(const char* text, char* out, std::size_t outSize);

// Mode 0: every occurrence of `find` in `text`, searched from left to right
// without overlap, is replaced by `replacement`; the result replaces `text`
// only when it is shorter than `limit` characters (so `text` must have room
// for `limit` bytes), otherwise `text` stays unchanged.
// Mode 1: for each position j of `find` (up to the shorter of `find` and
// `replacement`), every occurrence of the character find[j] becomes
// replacement[j]; the length never changes.
// Nothing happens when `find` is empty or equals `replacement`.
// Returns true when `text` was changed.
bool ReplaceText(char* text, const char* find, const char* replacement,
                 int mode, std::size_t limit);

}  // namespace kerv

#endif  // KERV_OUTPUT_HTML_TEXT_H_
