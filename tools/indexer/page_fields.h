#ifndef KERV_INDEXER_PAGE_FIELDS_H_
#define KERV_INDEXER_PAGE_FIELDS_H_

// The fields of a page record read from its meta information: date, boost,
// custom meta values.

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/settings.h"
#include "index/page_info_format.h"
#include "indexer_config.h"

namespace kerv {

// Meta names the indexer reads besides description, keywords and robots.
inline constexpr const char kBoostMeta[] = "kerv-boost";
inline constexpr const char kImageMeta[] = "kerv-image";
inline constexpr const char* kDateMetas[] = {"date", "dc.date", "dcterms.date",
                                             "dcterms.modified", "last-modified"};

// Parses an ISO 8601 date ("2024-03-15"), optionally with a time
// ("2024-03-15T10:30", seconds and a zone "Z" or "+01:00" allowed; a space
// may stand for the T). Sets `seconds` since 1970 UTC; false when the text
// is not such a date or lies outside 1970..2038 (a page date is a signed
// 32-bit number).
bool ParsePageDate(const std::string& text, int32_t* seconds);

// A boost in tenths: "25" or "2.5" both mean x2.5. False for values outside
// 0.1..25.5 or text that is not a number.
bool ParseBoost(const std::string& text, uint8_t* tenths);

// The share of link text from which a page counts as (partly) a listing,
// and the share at which it gets the whole listing boost.
inline constexpr double kListingShareFrom = 0.3;
inline constexpr double kListingShareFull = 0.8;

// The boost of a page, in tenths (0: none), given its own boost and the
// configured boost of a listing: a page whose text is mostly link text (a
// general index, a table of contents) ranks below the pages it links to.
// The page's own boost (from its meta information) is kept for a page that
// is not a listing and multiplied otherwise; a result below 10 never falls
// below the smaller of the two boosts.
uint8_t ListingBoost(std::size_t textBytes, std::size_t linkTextBytes, uint8_t pageBoost,
                     int32_t listingBoost);

// The stored value of meta field `field` for the page's content text.
// An empty text is "no value". False with `error` set when the text does
// not fit the field (not a number, an unknown option...); the value is then
// "no value" as well.
bool ParseMetaValue(const MetaFieldConfig& field, bool moneyDecimals, const std::string& text,
                    MetaValueInput* value, std::string* error);

// The "no value" of a field of `type`.
MetaValueInput NoMetaValue(int32_t type);

}  // namespace kerv

#endif  // KERV_INDEXER_PAGE_FIELDS_H_
