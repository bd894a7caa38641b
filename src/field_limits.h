#ifndef KERV_FIELD_LIMITS_H_
#define KERV_FIELD_LIMITS_H_

// Every fixed field width and buffer size of the search program in one place.
// A width counts the terminating NUL: a field of N bytes holds at most N - 1
// characters. Values that do not fit are cut at the field's end; nothing is
// ever written past a field.

#include <cstddef>
#include <cstdint>

namespace kerv {

// Request values (RequestValues).
// The program's file name is the default of LinkBackURL, a 2,048-byte
// settings text, so it gets the same room.
inline constexpr std::size_t kProgramNameSize = 2048;
// A data directory: every file path is built from it in a small fixed
// buffer (directory, '/', a file name), so the directory's own bound keeps
// those buffers small and fixed.
inline constexpr std::size_t kDirSize = 512;
// The name of an index generation that kerv-index links as current
// ("gen-N"); a longer link is not kerv-index's and is not followed.
inline constexpr std::size_t kGenerationNameSize = 64;
// A path inside the data directory: the directory, a separator and a file
// or folder name of the index (".kerv-index/current", a generation's name).
inline constexpr std::size_t kDataPathSize = kDirSize + 1 + 2 * kGenerationNameSize;
// The client address, written only to the search log: an IPv4 address and
// the short IPv6 forms fit whole; a longer address is cut.
inline constexpr std::size_t kRemoteAddrSize = 32;
// Characters of a query. Every query buffer (the normalised query, a term,
// the escaped and the encoded query) is sized from this one bound; it is
// about the longest address browsers accept, so a query that came in a link
// is never cut.
inline constexpr std::size_t kMaxQueryLen = 2085;
// The query field: a query cut at kMaxQueryLen + 1 bytes never fills it,
// so it always ends in a NUL whoever copies into it.
inline constexpr std::size_t kQuerySize = 2087;
// One meta-field value of the request: a text value as the form decoder
// gives it (kMaxFormTextLen) and its terminator, or a multi-field's count
// byte and its values (at most kMaxMultiValues).
inline constexpr std::size_t kMetaValueSize = 1025;
// The text of a meta value: the form decoder's cut, so a value never needs
// more.
inline constexpr std::size_t kMaxMetaValueLen = 1024;
// Numbers read for one multi-valued field before the valid ones are picked:
// as many as the form decoder reads of one list, so no valid choice behind a
// run of invalid ones is lost.
inline constexpr std::size_t kMultiScratchCount = 1024;

// Form decoding: a text read by name is cut to this many characters, so
// every field a form text is copied into has a fixed size.
inline constexpr std::size_t kMaxFormTextLen = 1024;

// Settings file.
// The line buffer: as long as the longest text value (2,048), so a value
// fits one read; a longer line is read in pieces.
inline constexpr std::size_t kSettingsLineSize = 2048;
// The size of the language table (STR_FORM_SEARCHFOR to STR_BACK_LINK);
// settings.h checks it against the last index.
inline constexpr int kNumLanguageTexts = 46;
// A meta field's name. It is also its request parameter's name, looked up
// in the form and written into every link that carries its value, so it is
// bounded like a form text (1,024) with a few bytes to spare.
inline constexpr std::size_t kMetaNameSize = 1028;
// The name shown with a field's value in a result, and the field's label in
// the search form: bounded like a form text, so that the markup around them
// always fits one formatted piece.
inline constexpr std::size_t kMetaDisplayNameSize = 1025;
inline constexpr std::size_t kMetaFormLabelSize = 1027;
// An option of a drop-down or multi field: a short label in a select list;
// the indexer refuses a longer one and the reader never keeps more.
inline constexpr std::size_t kMaxOptionLen = 64;
// An accent item is one accented character, possibly with combining marks
// (up to 9 UTF-8 bytes); its replacement is one plain character (at most 4
// UTF-8 bytes). The indexer refuses longer items and the reader cuts them,
// so every item of the two lists has a fixed size.
inline constexpr std::size_t kMaxAccentItemLen = 9;
inline constexpr std::size_t kMaxNormalItemLen = 4;
// The prepared link target attribute: "target=\"" + LinkTarget (2,048) +
// "\"" and the terminator, with room to spare.
inline constexpr std::size_t kLinkTargetAttrSize = 2048 + 16;

// Output.
// One formatted piece. Every printf-style write goes through the scratch
// buffer, so a piece's size is bounded before it reaches a buffer; a longer
// piece is dropped whole. 10,240 holds the largest piece the writers form (a
// page data field with its markup).
inline constexpr std::size_t kScratchSize = 10241;     // formatted piece + NUL
inline constexpr std::size_t kMaxPieceLen = 10240;
// The starting room of a template section: most sections hold one short
// division; a longer one grows.
inline constexpr std::size_t kSectionStartCapacity = 100;
// The results buffer starts with this much room per result on the page (a
// page data line and its terminator), so a typical page never grows it.
inline constexpr std::size_t kMainBytesPerResult = 7261;
// The template is merged in pieces of at most 1,023 bytes read into a stack
// buffer, so a template of any line length merges in fixed memory.
inline constexpr std::size_t kTemplateLineSize = 1024;
// The query escaped for HTML: every byte may become a five-character
// reference.
inline constexpr std::size_t kDisplayQuerySize = 5 * kMaxQueryLen + 1;
// Results per page: more than the results ever shown would only size a
// larger results buffer (per page × kMainBytesPerResult).
inline constexpr int kMaxPerPage = 1000;
// The selection keeps about this many results in order (the rest are never
// sorted), so no page beyond them can be shown.
inline constexpr int kMaxResultsShown = 1000;

// Words of the OpenSearch suggestions answer: as many as a browser's
// address bar or a search box's list shows.
inline constexpr int kMaxSuggestions = 10;
// Dictionary words whose page counts the suggestions answer reads to rank
// them: a one-letter prefix on a large site matches tens of thousands of
// words, and each count is a read of the word map; beyond this many, the
// first ones in dictionary order are ranked.
inline constexpr int kMaxSuggestCandidates = 4000;

// Index store. The index files are written by a separate indexer and read
// without trust: every width below is where a reader stops, whatever the file
// claims.
inline constexpr std::size_t kPageDataLineLimit = 7260;   // characters of a page data line
inline constexpr std::size_t kPageFieldSize = kPageDataLineLimit + 1;  // url, title, description
inline constexpr std::size_t kPageImageSize = kDirSize + 1 + kPageFieldSize;  // dir + '/' + field
inline constexpr std::size_t kDictReadBufferSize = 32001;  // dictionary chunk buffer
inline constexpr std::size_t kDictMaxLineLen = 31999;      // a dictionary line with its LF
inline constexpr std::size_t kMaxVariantLen = 69;          // longer variants are not stored
// The default stores of the dictionary when the settings give no size: a
// base word of the longest stored length with its length byte and
// terminator, and the room an average variant takes.
inline constexpr std::size_t kBaseWordBytesPerWord = 71;
inline constexpr std::size_t kVariantBytesPerVariant = 10;
inline constexpr int kMinDictIdLen = 2;                    // one id byte + the variant byte
inline constexpr int kMaxDictIdLen = 4;                    // three id bytes + the variant byte
// Bytes per page text refill: the tokens are read in order from one
// position on and the reading usually stops after a window's worth, so
// small refills read little beyond what is used.
inline constexpr std::size_t kTokenBufferUsed = 128;
inline constexpr std::size_t kTokenBufferSize = kTokenBufferUsed * kMaxDictIdLen;
// One formatted error report: the reports are fixed messages of a line or
// two, so a stack buffer of 4,096 always holds them whole.
inline constexpr std::size_t kIndexErrorSize = 4096;

static_assert(kDictMaxLineLen + 2 == kDictReadBufferSize,
              "a full line, a refill byte and the terminator fit the chunk buffer");
static_assert(kMaxVariantLen + 1 <= 255, "a variant's length byte holds length + 1");

static_assert(kQuerySize > kMaxQueryLen + 1, "query field holds 2085 chars + NUL");
static_assert(kScratchSize == kMaxPieceLen + 1, "scratch holds one piece + NUL");
static_assert(kDisplayQuerySize >= 5 * kMaxQueryLen + 1,
              "every query byte may escape to five");

// Results navigation and result rendering.
// The URL-encoded working query, terminator included. A byte can take three
// characters, so a long query is cut before the first one that does not fit.
inline constexpr std::size_t kEncodedQuerySize = 2135;
// Working texts of one result block: url, title and description take the
// page data fields whole (kPageFieldSize), the image kPageImageSize.
// The result link: the url, a separator, the highlight parameter and the
// encoded query.
inline constexpr std::size_t kResultLinkSize =
    kPageFieldSize + 5 + 18 + kEncodedQuerySize;
// A shown URL longer than this is never followed by "..." when shortened.
inline constexpr int kMaxShownUrlLen = 2083;
// The information line is written as one piece, so it never needs more room
// than a piece has.
inline constexpr std::size_t kInfoLineSize = kScratchSize;
// Page links: numbers shown on each side of the current page.
inline constexpr int kPageLinkSpread = 10;
// The date-filter text of an empty publication search ends up inside one
// formatted piece, so it never needs more room than a piece.
inline constexpr std::size_t kFilterSummarySize = kScratchSize;
// A description is shown only from this many characters on.
inline constexpr std::size_t kMinDescriptionLen = 3;

static_assert(kEncodedQuerySize <= kMaxPieceLen,
              "an encoded query fits in one formatted piece");

// Query text: normalisation, terms, stemming.
inline constexpr std::size_t kQueryTextSize = kMaxQueryLen + 1;  // normalised query + NUL
inline constexpr std::size_t kTermSize = 2086;         // one term buffer: a whole query + NUL
inline constexpr std::size_t kSkippedListSize = 2137;  // skipped words, formatted for the summary
inline constexpr std::size_t kMaxStemLen = 2084;       // a longer stem leaves the word as it was
inline constexpr int kNumStemmingAlgos = 16;

// A compound term is looked for at this many occurrences of its first word
// on a page at most, whatever weight the page gives the word (the most a
// quoted phrase's check examines on an index whose weights count
// occurrences); an index that sets PhraseAllOccurrences asks for all.
inline constexpr uint32_t kMaxCompoundStarts = 255;
// A reserved token's text as a compound check compares it (the indexer
// keeps punctuation runs far shorter).
inline constexpr std::size_t kCompoundMarkSize = 64;

static_assert(kTermSize >= kQueryTextSize, "a term may be the whole normalised query");
static_assert(kMaxStemLen + 2 <= kTermSize, "a stem and its trailing '*' fit a term buffer");

// Spelling suggestions: the sound-alike key. The letters looked at cover the
// longest query term, so a term and an index word of the same letters always
// get the same key.
inline constexpr std::size_t kMaxSoundAlikeKeyLen = 4;
inline constexpr std::size_t kSoundAlikeKeySize = kMaxSoundAlikeKeyLen + 1;
inline constexpr std::size_t kMaxSoundAlikeLetters = kMaxQueryLen;

// Request entry and settings.
// A settings file that declares more categories or meta fields than this is
// refused as invalid: the counts size per-request tables and loops, and a
// damaged count must not make a request allocate or loop without bound.
inline constexpr int kMaxCategories = 65536;
inline constexpr int kMaxMetaFields = 1024;
// Multi-valued meta selections are stored as one signed byte each, after a
// count byte: at most 127 values, each from -1 to 127.
inline constexpr int kMaxMultiValues = 127;

// Context snippets and highlighting.
// A highlighter token holds at most 70 bytes; the rest of a longer run
// without a break is dropped.
inline constexpr std::size_t kMaxTextTokenLen = 70;
inline constexpr std::size_t kTextTokenSize = kMaxTextTokenLen + 1;
// The highlighter works in buffers of 40 times the text's length: a marked
// one-byte word written as a reference ("&#45;") with its span needs 36.
inline constexpr std::size_t kHighlightGrowth = 40;
// The text of one marked phrase; an attempt that would need more fails.
inline constexpr std::size_t kPhraseMatchSize = 2086;
// One rebuilt context window with its marks, terminator included.
inline constexpr std::size_t kWindowTextSize = 2048;
// A window never holds more tokens than its text has bytes: every word adds
// at least one, so more slots could not be shown anyway.
inline constexpr int kMaxWindowTokens = 2048;
// The tokens a context window may add at either end to keep a number whole
// (192.168.100.200 is 7 tokens, a version such as 1.2.3.4.5.6.7.8 15); a
// longer run is cut as any text is.
inline constexpr int kMaxNumberTokens = 15;

// Suggestions.
inline constexpr std::size_t kRecommendedKeywordSize = 104;  // 103 characters + NUL
// The suggested query goes back into kerv_query, which holds 2,085
// characters; a replacement that does not fit is left out.
inline constexpr std::size_t kSuggestedQuerySize = kQueryTextSize;
// The suggested query URL-encoded for its link (three bytes per byte).
inline constexpr std::size_t kSuggestedLinkQuerySize = 3 * kMaxQueryLen + 1;
// A word compared with a query term after normalisation (a base word can be
// as long as a dictionary line).
inline constexpr std::size_t kSpellingWordSize = kDictMaxLineLen + 1;

static_assert(kTextTokenSize > 7, "a character reference token fits a token buffer");

}  // namespace kerv

#endif  // KERV_FIELD_LIMITS_H_
