#ifndef KERV_RENDER_HIGHLIGHT_TOKENS_H_
#define KERV_RENDER_HIGHLIGHT_TOKENS_H_

// The text tokenizer of the highlighter and the conversions around it.
//
// Titles and descriptions are stored as the indexer wrote them: UTF-8 or a
// single-byte set, with some characters written as numeric character
// references. The highlighter cuts such a text into words, spaces, single
// punctuation characters and character references, marks the words that
// equal a query term and joins the pieces again. Join characters (the
// WordJoinChars setting) belong to words; the indexer may have written them
// as references, so they are decoded before tokenising and encoded again
// afterwards.

#include <cstddef>

#include "field_limits.h"

namespace kerv {

// Token types returned by NextTextToken.
enum TextTokenType : int {
  kNoTextToken = 0,
  kWordToken = 1,   // a run of word bytes
  kCharToken = 2,   // one space, one punctuation character or a reference
};

// The kept position of NextTextToken between calls. Each highlighter run
// has its own cursor, so runs may nest (the original single kept position
// made the tokenizer non-reentrant).
struct TextTokenCursor {
  const char* pos = nullptr;  // null: nothing left to tokenise
};

// Takes the next token. With `text` not null the cursor starts at `text`;
// with null it goes on where the last call stopped. Writes the token, NUL-
// terminated, into `token` (kTextTokenSize bytes) and returns its type, or
// kNoTextToken with an empty token when nothing is left.
//
// A token is collected looking at no more than kMaxTextTokenLen bytes:
//  - a space ends a word (and stays for the next call); alone it is a
//    kCharToken;
//  - "&#" with a ';' at most 6 bytes after the '&' is a character
//    reference: it ends a word, or alone is a kCharToken up to the ';';
//  - other ASCII punctuation ends a word the same way, unless it is one of
//    `joinChars` and the byte after it is an ASCII letter or digit, another
//    join character, or the end of the text: then it belongs to the word;
//  - every other byte belongs to the word.
// At the end of the text, or after kMaxTextTokenLen word bytes, the word is
// returned and the cursor is cleared: the rest of a text after 70 bytes
// without a break is dropped.
int NextTextToken(TextTokenCursor* cursor, const char* text, char* token,
                  const char* joinChars);

// Copies `text` into `out` (outSize bytes, always NUL-terminated when
// outSize > 0), replacing a numeric character reference by its character
// when the character is one of `joinChars`: "&#" + decimal digits + ";" or
// "&#x" + hexadecimal digits + ";", at least three bytes after the '&', the
// ';' at most 7 bytes after it, and the low byte of the value a nonzero byte
// contained in `joinChars`. The copy is never longer than the text.
void DecodeJoinEntities(const char* text, char* out, std::size_t outSize,
                        const char* joinChars);

// Copies `text` into `out` (outSize bytes, always NUL-terminated when
// outSize > 0), writing every byte contained in `joinChars` as "&#N;".
// An '&' followed by '#' (with at least three bytes after the '&'), and a
// '#' preceded by '&' (with at least two bytes after it), stay as they are
// when the next ';' stands less than 8 bytes after them or no ';' follows:
// they belong to a reference. A piece that does not fit ends the copy.
void EncodeJoinChars(const char* text, char* out, std::size_t outSize,
                     const char* joinChars);

// Removes leading and trailing spaces and tabs in place. A text made only
// of spaces and tabs stays as it is.
void TrimSpaces(char* text);

}  // namespace kerv

#endif  // KERV_RENDER_HIGHLIGHT_TOKENS_H_
