#ifndef KERV_INDEXER_WORD_WEIGHT_H_
#define KERV_INDEXER_WORD_WEIGHT_H_

// The weight byte of a word on a page: what search.cgi adds to the page's
// score for the word. It follows BM25: the word's occurrences saturate (the
// tenth mention adds far less than the first), a long page needs more of
// them than a short one, and a word on few pages of the site weighs more
// than a word on many, since the scores of a query's words are summed. Title,
// headings, description and address count as extra occurrences before the
// saturation, so a word in the title ranks its page above pages that only
// mention it.

#include <cstdint>

namespace kerv {

// Where a word stands on a page besides the body text.
inline constexpr uint8_t kInTitle = 1;
inline constexpr uint8_t kInHeading = 2;
inline constexpr uint8_t kInDescription = 4;
inline constexpr uint8_t kInUrl = 8;

// Extra occurrences counted for each place.
inline constexpr double kTitleOccurrences = 2.0;
// A heading (or a defined term) names what its section is about: a word
// there counts for more than a mention in passing.
inline constexpr double kHeadingOccurrences = 3.0;
inline constexpr double kDescriptionOccurrences = 5.0;
inline constexpr double kUrlOccurrences = 5.0;
// BM25's saturation (k1) and length normalisation (b); a page shorter than
// kShortestLength times the average is taken to be that long, so that a
// stub page does not saturate on a single mention.
inline constexpr double kSaturation = 1.0;
inline constexpr double kLengthNormalisation = 0.5;
inline constexpr double kShortestLength = 0.5;

struct SiteWordStats {
  uint32_t pages = 0;         // pages of the site
  double meanPageWords = 0;   // words of a page, on average
};

struct PageWordStats {
  uint32_t occurrences = 0;   // in the page text (title and headings included)
  uint8_t places = 0;         // kInTitle | kInHeading | ...
  uint32_t pageWords = 0;     // words of the page's text
  uint32_t pagesWithWord = 0; // pages of the site that have the word
};

// 1 to 255: the BM25 score scaled so that a word found once on a single
// page of the site, in its title, on a page of average length, weighs 255.
uint8_t WordWeight(const PageWordStats& word, const SiteWordStats& site);

}  // namespace kerv

#endif  // KERV_INDEXER_WORD_WEIGHT_H_
