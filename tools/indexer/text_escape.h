#ifndef KERV_INDEXER_TEXT_ESCAPE_H_
#define KERV_INDEXER_TEXT_ESCAPE_H_

// The forms in which the indexer stores texts. search.cgi writes titles,
// descriptions and dictionary words into HTML and RSS pages as stored, so
// the characters with a meaning in markup are stored as numeric character
// references, which both formats read the same way.

#include <string>
#include <string_view>

namespace kerv {

// '&', '<', '>' and '"' as "&#38;", "&#60;", "&#62;" and "&#34;"; every other
// byte unchanged.
std::string EscapeMarkup(std::string_view text);

// A text for a field of kerv_pagedata.kdat: white space (line ends too)
// collapsed to single spaces and trimmed, control characters dropped, the
// markup characters escaped and '|', the field separator, as "&#124;". Cut to
// at most `maxBytes` bytes, never inside a character or a reference.
std::string StoredFieldText(std::string_view text, std::size_t maxBytes);

// White space collapsed to single spaces and trimmed (no escaping).
std::string CollapseSpaces(std::string_view text);

// A path of the site folder ("recipes/plum crumble.html") as URL path
// ("recipes/plum%20crumble.html"): bytes outside the unreserved and path
// characters of URLs are percent-encoded, '/' stays.
std::string UrlEncodePath(std::string_view path);

// True when `text` is valid UTF-8.
bool IsValidUtf8(std::string_view text);

// Converts Windows-1252 (and so ISO-8859-1) bytes to UTF-8.
std::string Windows1252ToUtf8(std::string_view text);

// Cuts `text` to at most `maxBytes` bytes at a UTF-8 character boundary.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes);

}  // namespace kerv

#endif  // KERV_INDEXER_TEXT_ESCAPE_H_
