/*
 * Multiplies a word's rarity by its saturated occurrences, then scales the product against a
 * reference word's score to fit one byte.
 */
#include "word_weight.h"

#include <algorithm>
#include <cmath>

namespace kerv {
namespace {

// Rarity of a word found on `with` of `pages` pages (BM25's idf, which
// never falls below 0).
double Rarity(double with, double pages) {
  // The 1 inside the logarithm keeps the result above 0: with 100 pages, a word on one gives about
  // 4.21, a word on all about 0.005.
  return std::log(1.0 + (pages - with + 0.5) / (with + 0.5));
}

double Saturated(double occurrences, double pageWords, double meanWords) {
  const double length = std::max(meanWords > 0 ? pageWords / meanWords : 1.0, kShortestLength);
  const double norm = kSaturation * (1.0 - kLengthNormalisation + kLengthNormalisation * length);
  return occurrences * (kSaturation + 1.0) / (occurrences + norm);
}

double EffectiveOccurrences(uint32_t occurrences, uint8_t places) {
  double n = occurrences;
  if ((places & kInTitle) != 0) n += kTitleOccurrences;
  if ((places & kInHeading) != 0) n += kHeadingOccurrences;
  if ((places & kInDescription) != 0) n += kDescriptionOccurrences;
  if ((places & kInUrl) != 0) n += kUrlOccurrences;
  return n;
}

}  // namespace

uint8_t WordWeight(const PageWordStats& word, const SiteWordStats& site) {
  const double pages = std::max<double>(site.pages, 1.0);
  const double with = std::clamp<double>(word.pagesWithWord, 1.0, pages);
  const double top = Rarity(1.0, pages) *
                     Saturated(EffectiveOccurrences(1, kInTitle), site.meanPageWords,
                               site.meanPageWords);
  const double score = Rarity(with, pages) *
                       Saturated(EffectiveOccurrences(word.occurrences, word.places),
                                 word.pageWords, site.meanPageWords);
  // top is never 0, as even a one-page site gives ln(4/3). One body mention on a single average
  // page: 1.0 / 1.5 * 255 = 170.
  const double scaled = score / top * 255.0;
  // Title plus address make 8 occurrences, which can reach about 302 and is cut to 255; a very
  // common word can round to 0 and gets 1.
  return static_cast<uint8_t>(std::clamp(std::lround(scaled), 1L, 255L));
}

}  // namespace kerv
