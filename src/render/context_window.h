#ifndef KERV_RENDER_CONTEXT_WINDOW_H_
#define KERV_RENDER_CONTEXT_WINDOW_H_

// Context windows: short runs of a page's tokens around a match, read from
// the page text file, marked where the query words stand and turned back
// into text with the spacing rules of the reserved tokens.
//
// A result shows up to n windows (n = the smaller of its termsMatched and
// MaxContextKeywords) of W = ceil(ContextSize / n) tokens each. Window k is
// read around the result's contextPos[k] (contextPos[2] for every k above
// 2), starting W / 2 tokens before the match; a window that would repeat
// the previous one's text goes on where that one ended instead. Breaks end
// a window after the match, or restart it when they lie before the match.

#include <cstdint>
#include <string>
#include <vector>

#include "engine.h"

namespace kerv {

// Marks of a window slot.
enum ContextMark : uint8_t {
  kMarkNone = 0,
  kMarkWord = 1,         // a matched single word
  kMarkPhraseFirst = 2,  // first token of a matched phrase
  kMarkPhraseLast = 3,   // last token of a matched phrase
};

// One window: `length` slots of a word id and a variant number (0 = empty),
// and, when highlighting, one mark per slot (otherwise null).
struct ContextWindow {
  int32_t length = 0;
  uint32_t* ids = nullptr;
  uint32_t* variants = nullptr;
  uint8_t* marks = nullptr;
};

// Allocates a window of `length` empty slots (and marks when `withMarks`).
// Returns false when out of memory (the window then holds nothing).
bool CreateContextWindow(ContextWindow* window, int32_t length, bool withMarks);
// Empties every slot and mark.
void ClearContextWindow(ContextWindow* window);
void FreeContextWindow(ContextWindow* window);

// The window arithmetic of one result.
struct ContextPlan {
  int32_t count = 0;   // windows to try (n)
  int32_t length = 0;  // tokens per window (W)
  uint64_t back = 0;   // bytes a window starts before its match
  // Slots a window is created with: W, and room to keep a number whole at
  // either end when the index asks for it (render/whole_numbers.h).
  int32_t slots = 0;
};

// Fills `plan` for `result`. Returns false when the result gets no window:
// n or ContextSize below 1, or a DictIDLen that leaves no word id. W is cut
// to kMaxWindowTokens.
bool PlanContext(const SearchEngine& engine, const SearchResult& result, ContextPlan* plan);

// What one result's windows remember of each other.
struct ContextWalk {
  uint64_t previousStart = 0;
  uint64_t firstStart = 0;
  uint64_t previousEnd = 0;
};

// Reads window `k` of `result` into `window` (created with plan.slots
// slots): seeks the page text file, fills the slots and, when Highlighting
// is 1, marks them (MarkContextHighlights). Returns false, reading nothing,
// when k > 0 and the last read reached the end of the page text file: the
// result has no further windows. A failed seek has printed its report; the
// window is then read from wherever the file stands. A token that marks a
// page text of another indexing run appends the critical error text to the
// results and leaves its slot empty.
bool ReadContextWindow(SearchEngine& engine, const SearchResult& result,
                       const ContextPlan& plan, int32_t k, ContextWalk* walk,
                       ContextWindow* window);

// Marks the slots of `window` from the query terms: a phrase term marks the
// first and last slot of each run of its word ids (reserved tokens between
// them are passed over), a wildcard term every slot whose base word matches
// it, any other term every slot holding the word it last matched. A mark
// already set is kept, except that a phrase overwrites.
void MarkContextHighlights(const SearchEngine& engine, ContextWindow* window);

// Rebuilds the text of `window` into `out` (outSize bytes, always NUL-
// terminated), with the highlight marks of the response mode: spans in
// HTML, kerv-highlight elements in XML when XMLHighlight is 1. A slot whose
// text and marks do not fit ends the text there.
void BuildWindowText(const SearchEngine& engine, const ContextWindow& window, char* out,
                     std::size_t outSize);

// One run of a snippet's text: plain page text (words as stored, with their
// character references) that is a highlighted match or is not.
struct SnippetPiece {
  std::string text;
  bool match = false;
};

// Rebuilds the text of `window` as BuildWindowText does, without markup:
// appended to `pieces`, a new piece wherever a highlighted match begins or
// ends (a space before a match belongs to the text before it). Stops before
// the slot that would take the window past `maxBytes` bytes.
void BuildWindowPieces(const SearchEngine& engine, const ContextWindow& window,
                       std::size_t maxBytes, std::vector<SnippetPiece>* pieces);

// The text written to the results when a token's word id is NumKeywords.
inline constexpr char kCriticalPageTextError[] =
    "Critical error with pagetext file. Check that your files are from the same indexing "
    "session.";

}  // namespace kerv

#endif  // KERV_RENDER_CONTEXT_WINDOW_H_
