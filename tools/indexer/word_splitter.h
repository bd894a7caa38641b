#ifndef KERV_INDEXER_WORD_SPLITTER_H_
#define KERV_INDEXER_WORD_SPLITTER_H_

// Cutting a block of page text (UTF-8) into words and punctuation, the way
// search.cgi cuts a query: the characters that a query turns into spaces
// separate words here too, and the characters of WordJoinChars stay inside a
// word. Punctuation is kept (search.cgi rebuilds snippets from it) and told
// apart by where it stands in its run of non-space text, which decides how a
// rebuilt snippet spaces it:
//
//   "(see" -> prefix "(", word "see"      a prefix mark: space before, none after
//   "see)," -> word "see", suffix "),"    a suffix mark: no space before
//   "e-mail" -> "e", joiner "-", "mail"   a joiner: no space on either side
//   "a - b"  -> "a", spaced "-", "b"      standing alone: spaced like a word

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kerv {

enum class PieceKind {
  kWord,
  kSuffix,
  kPrefix,
  kJoiner,
  kSpaced,
};

struct TextPiece {
  PieceKind kind;
  std::string_view text;  // the page's own bytes, inside the text split
};

// Longest run of punctuation kept as one piece; the rest of a longer run
// (rules of '=' or '-', dot leaders) is dropped.
inline constexpr std::size_t kMaxPunctuationRun = 12;

// How the characters of a site split: made once from its WordJoinChars.
struct SplitClasses {
  std::string joinChars;
  uint8_t ascii[128];  // the class of each ASCII byte
  // Per byte, for the quick path over plain words: kFastWord, kFastSpace
  // and kFastMark bits (bytes from 0x80 have none).
  uint8_t fast[256];
};
inline constexpr uint8_t kFastWord = 1;   // ASCII letter or digit
inline constexpr uint8_t kFastSpace = 2;  // ASCII byte that separates like a space
inline constexpr uint8_t kFastMark = 4;   // ". , ; : ! ? )" when not a join character
SplitClasses MakeSplitClasses(std::string_view joinChars);

// Appends the pieces of `text` to `out`. Words are cut only at characters,
// never inside a UTF-8 sequence; invalid bytes count as letters.
void SplitText(std::string_view text, const SplitClasses& classes, std::vector<TextPiece>* out);

// The same, with the classes made from `joinChars` on the spot.
void SplitText(std::string_view text, std::string_view joinChars, std::vector<TextPiece>* out);

// A word piece cut where Chinese, Japanese and Korean letters begin and end
// (text/cjk_chars.h): runs of those letters, and the other parts of the word
// between them ("東京Tower" -> CJK "東京", word "Tower"). A part left with no
// letter or digit (the "-" of "東-京" when '-' joins words) is a joiner.
struct WordPart {
  enum Kind { kCjk, kWord, kJoiner } kind;
  std::string_view text;
};
void SplitCjkRuns(std::string_view word, std::vector<WordPart>* out);

// True when `word` holds a byte from 0x80 (only such words can hold a CJK
// letter): the quick test before SplitCjkRuns.
bool MayHoldCjk(std::string_view word);

// The characters of a CJK run, each as its bytes.
void CjkCharacters(std::string_view run, std::vector<std::string_view>* out);

}  // namespace kerv

#endif  // KERV_INDEXER_WORD_SPLITTER_H_
