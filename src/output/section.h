#ifndef KERV_OUTPUT_SECTION_H_
#define KERV_OUTPUT_SECTION_H_

// The template sections: the buffers the HTML page is assembled from. Each
// is printed where the site's template holds its marker (see
// template_step.h), so a writer names the part of the page it fills, not a
// position in it.

namespace kerv {

enum class Section : int {
  kFormStart = 0,       // <!--KERV_SHOW_FORMSTART-->: the opening form tag
  kFormEnd = 1,         // <!--KERV_SHOW_FORMEND-->
  kSearchBox = 2,       // <!--KERV_SHOW_SEARCHBOX-->
  kSearchButton = 3,    // <!--KERV_SHOW_SEARCHBUTTON-->
  kResultsPerPage = 4,  // <!--KERV_SHOW_RESULTSPERPAGE-->
  kMatchOptions = 5,    // <!--KERV_SHOW_MATCHOPTIONS-->
  kCategories = 6,      // <!--KERV_SHOW_CATEGORIES-->: the category choice
  kMetaOptions = 7,     // <!--KERV_SHOW_CUSTOMMETAOPTIONS-->
  kHeading = 8,         // <!--KERV_SHOW_HEADING-->: "Results for ..."
  kSummary = 9,         // <!--KERV_SHOW_SUMMARY-->: counts, skipped words
  kSuggestion = 10,     // <!--KERV_SHOW_SUGGESTION-->: wider search, spelling
  kPagesCount = 11,     // <!--KERV_SHOW_PAGESCOUNT-->
  kSorting = 12,        // <!--KERV_SHOW_SORTING-->: relevance / date toggle
  kSearchTime = 13,     // <!--KERV_SHOW_SEARCHTIME-->
  kRecommended = 14,    // <!--KERV_SHOW_RECOMMENDED-->
  kPageNumbers = 15,    // <!--KERV_SHOW_PAGENUMBERS-->: the page row
  kCatSummary = 16,     // <!--KERV_SHOW_CATSUMMARY-->: matches per category
  kBack = 17,           // <!--KERV_SHOW_BACK-->: back to full-issue results
};

inline constexpr int kNumSections = 18;

// The index of a section's buffer in OutputState::sections.
constexpr int SectionIndex(Section s) { return static_cast<int>(s); }

// The sections of the whole search form, in the order the form prints them.
inline constexpr Section kSearchFormSections[] = {
    Section::kFormStart,      Section::kSearchBox,     Section::kSearchButton,
    Section::kResultsPerPage, Section::kMatchOptions,  Section::kCategories,
    Section::kMetaOptions,    Section::kFormEnd,
};

// The sections printed by the one-marker results block before the results
// buffer, in order; kPageNumbers and kSearchTime follow the results.
inline constexpr Section kResultsHeadSections[] = {
    Section::kHeading,     Section::kSummary, Section::kCatSummary,
    Section::kSuggestion,  Section::kPagesCount, Section::kRecommended,
    Section::kSorting,
};

}  // namespace kerv

#endif  // KERV_OUTPUT_SECTION_H_
