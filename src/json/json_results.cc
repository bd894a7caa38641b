/*
 * Writes the result objects of the requested page and counts the ranked results by category and
 * drop-down option. WriteJsonResults goes through the page's window and has AppendResult build
 * each object from the stored texts, page information, field values and snippet. AppendJsonCounts
 * goes through all ranked results instead, so its numbers do not depend on the page shown. The
 * page texts pass through the engine's one shared render block, which each result overwrites.
 */
#include "json/json_results.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "index/page_data.h"
#include "index/page_info.h"
#include "navigation/categories.h"
#include "navigation/page_links.h"
#include "output/error_report.h"
#include "output/json_text.h"
#include "render/context.h"
#include "render/publication_title.h"
#include "render/result_blocks.h"

namespace kerv {
namespace {

void Number(std::string* out, long long value) { out->append(std::to_string(value)); }

// The field's option text of index `x`, or null.
const char* OptionText(const MetaField& field, uint32_t x) {
  if (field.options == nullptr || field.optionCount <= 0 ||
      x >= static_cast<uint32_t>(field.optionCount) || field.options[x] == nullptr) {
    return nullptr;
  }
  return field.options[x];
}

// Takes the smaller of the declared count and the records actually held, so that loops over the
// fields stay inside metaFields. Returns 0 when meta fields are switched off.
int32_t DeclaredFields(const Settings& s) {
  if (s.UseMetaFields != 1 || s.NumMetaFields <= 0 || s.metaFields == nullptr) return 0;
  return s.NumMetaFields < s.numMetaFieldRecords ? s.NumMetaFields : s.numMetaFieldRecords;
}

// The page's custom field values as an object: numbers and money as JSON
// numbers (money in units, from the stored cents), texts and drop-down
// values as strings, multiple choices as arrays. Fields without a value are
// left out.
void AppendFields(SearchEngine& engine, int32_t page, std::string* out) {
  const Settings& s = engine.settings;
  const JsonSource source = SiteText(engine, true);
  out->push_back('{');
  const int32_t fields = DeclaredFields(s);
  // The values lie one after another in field order, and each decode moves the cursor to the next.
  // So every field is decoded, even one that ends up left out, and a failed decode ends the loop
  // because the later values can no longer be located.
  ByteCursor cursor = PageMetaValues(engine, page);
  bool first = true;
  for (int32_t f = 0; f < fields; ++f) {
    const MetaField& field = s.metaFields[f];
    StoredMetaValue value;
    if (!DecodeStoredMetaValue(&cursor, field.type, &value)) break;
    // Stays empty when the field has no value to show, which is the sign for leaving it out below.
    std::string member;
    switch (field.type) {
      case kMetaDropdown: {
        const char* option = OptionText(field, value.option);
        if (option != nullptr) AppendJsonString(&member, option, source);
        break;
      }
      case kMetaText:
        if (value.length > 0) {
          AppendJsonString(&member, reinterpret_cast<const char*>(value.bytes), value.length,
                           source);
        }
        break;
      case kMetaMulti: {
        if (value.length == 0) break;
        member.push_back('[');
        bool firstOption = true;
        for (std::size_t m = 0; m < value.length; ++m) {
          // Each byte is one option index. Unknown indexes are skipped; if all of them are unknown
          // the member is still written, as an empty array, unlike a value of length 0.
          const char* option = OptionText(field, value.bytes[m]);
          if (option == nullptr) continue;
          if (!firstOption) member.push_back(',');
          AppendJsonString(&member, option, source);
          firstOption = false;
        }
        member.push_back(']');
        break;
      }
      case kMetaMoney:
        if (value.number != kNoMetaNumber) {
          char amount[32];
          // Built from whole numbers, so no rounding occurs: 1999 gives 19.99 and 5 gives 0.05.
          std::snprintf(amount, sizeof amount, "%u.%02u", value.number / 100, value.number % 100);
          member = amount;
        }
        break;
      default:
        if (value.number != kNoMetaNumber) Number(&member, value.number);
        break;
    }
    if (member.empty()) continue;
    // The comma depends on what has been written, not on f, since earlier fields may have been
    // left out.
    if (!first) out->push_back(',');
    AppendJsonString(out, field.name, source);
    out->push_back(':');
    out->append(member);
    first = false;
  }
  out->push_back('}');
}

// Gives an empty array when categories are off or the page has no category bits, so the member is
// present in every result.
void AppendCategories(SearchEngine& engine, const uint8_t* bits, std::string* out) {
  out->push_back('[');
  bool first = true;
  if (engine.settings.UseCats != 0 && bits != nullptr) {
    for (int32_t c = 0; c < engine.settings.NumCats; ++c) {
      if (InCategory(engine, c, bits) == 0) continue;
      if (!first) out->push_back(',');
      AppendJsonString(out, CategoryName(engine, c), SiteText(engine, true));
      first = false;
    }
  }
  out->push_back(']');
}

// Writes the time in UTC, so 86400 gives "1970-01-02T00:00:00Z". Zero, negative or unconvertible
// times become null without quotes.
void AppendDate(int32_t modified, std::string* out) {
  std::time_t t = modified;
  std::tm tm;
  char text[32];
  if (modified <= 0 || gmtime_r(&t, &tm) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm) == 0) {
    out->append("null");
    return;
  }
  out->push_back('"');
  out->append(text);
  out->push_back('"');
}

// Without context passages the snippet is an empty string and the pieces an empty array. Otherwise
// the snippet is the pieces joined in order, and each piece also says whether it is a match, so a
// client can highlight without parsing markup.
void AppendSnippet(SearchEngine& engine, const SearchResult& result, const char* title,
                   std::string* out) {
  std::vector<SnippetPiece> pieces;
  if (engine.settings.DisplayContext == 1 && !engine.search.browseByMeta) {
    CollectSnippet(engine, result, title, &pieces);
  }
  const JsonSource source = SiteText(engine, true);
  std::string whole;
  for (const SnippetPiece& p : pieces) whole += p.text;
  out->append(",\"snippet\":");
  AppendJsonString(out, whole.data(), whole.size(), source);
  out->append(",\"snippet_pieces\":[");
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (k > 0) out->push_back(',');
    out->append("{\"text\":");
    AppendJsonString(out, pieces[k].text.data(), pieces[k].text.size(), source);
    out->append(",\"match\":");
    out->append(pieces[k].match ? "true}" : "false}");
  }
  out->push_back(']');
}

// Appends nothing when it returns false, because the page data is read before the object is
// opened.
bool AppendResult(SearchEngine& engine, const SearchResult& result, int64_t position,
                  std::string* out) {
  // Shared by all results: the texts hold only until the next call, so they are copied into the
  // output here.
  ResultTexts& b = engine.render.block;
  const int32_t page = static_cast<int32_t>(result.pageIndex);
  // Page numbers are passed on as int32_t, so an index that does not fit is refused before
  // anything is read with it.
  if (result.pageIndex >= static_cast<uint32_t>(INT32_MAX) ||
      !ReadPageData(engine, page, b.url, b.title, b.description, b.image)) {
    return false;
  }
  // The link of the page answer's title.
  BuildBlockLink(engine, result, &b);
  std::string link = b.link;
  if (engine.request.useEmbeddedWordMap != 0) {
    const PublicationLink href = PublicationTitleLink(engine, result, b.link);
    link = href.base + href.fragment;
  }
  const JsonSource source = SiteText(engine, true);
  out->append("{\"position\":");
  Number(out, position);
  out->append(",\"url\":");
  AppendJsonString(out, b.url, source);
  out->append(",\"link\":");
  AppendJsonString(out, link.data(), link.size(), source);
  out->append(",\"title\":");
  AppendJsonString(out, b.title, source);
  out->append(",\"description\":");
  AppendJsonString(out, b.description, source);
  out->append(",\"date\":");
  AppendDate(PageModifiedTime(engine, page), out);
  out->append(",\"size\":");
  Number(out, PageFileSize(engine, page));
  out->append(",\"score\":");
  Number(out, result.score);
  out->append(",\"terms_matched\":");
  Number(out, result.termsMatched);
  if (engine.settings.UseKervImage == 1 && b.image[0] != '\0') {
    out->append(",\"image\":");
    AppendJsonString(out, b.image, source);
  }
  out->append(",\"categories\":");
  AppendCategories(engine, PageCategoryBits(engine, page), out);
  out->append(",\"fields\":");
  AppendFields(engine, page, out);
  AppendSnippet(engine, result, b.title, out);
  out->push_back('}');
  return true;
}

}  // namespace

bool WriteJsonResults(SearchEngine& engine) {
  const SearchState& st = engine.search;
  std::string& out = engine.output.answer.results;
  const ResultWindow window = ResultWindowOf(engine.request.page, engine.request.perPage);
  // The window may reach past the last result, so a last page is simply shorter and a page beyond
  // the end yields no objects.
  for (int64_t i = window.first; i < window.end && i < st.resultCount; ++i) {
    // The comma test needs answer.results to be empty before the first call.
    if (!out.empty()) out.push_back(',');
    // Positions count from 1 over the whole ranking, not within the page: result index 10 is
    // position 11.
    if (!AppendResult(engine, st.results[i], i + 1, &out)) {
      ReportIndexError(engine, "%s", kCorruptIndexText);
      return false;
    }
  }
  return true;
}

void AppendJsonCounts(SearchEngine& engine, std::string* out) {
  const Settings& s = engine.settings;
  const SearchState& st = engine.search;
  const JsonSource source = SiteText(engine, true);
  if (s.UseCats != 0 && s.NumCats > 0) {
    // A result is counted once in each category it belongs to, so the counts can add up to more
    // than the number of results.
    std::vector<uint32_t> counts(static_cast<std::size_t>(s.NumCats), 0);
    for (uint32_t i = 0; i < st.resultCount; ++i) {
      const uint8_t* bits = PageCategoryBits(engine, static_cast<int32_t>(st.results[i].pageIndex));
      if (bits == nullptr) continue;
      for (int32_t c = 0; c < s.NumCats; ++c) {
        if (InCategory(engine, c, bits) != 0) ++counts[static_cast<std::size_t>(c)];
      }
    }
    out->append(",\"categories\":[");
    for (int32_t c = 0; c < s.NumCats; ++c) {
      if (c > 0) out->push_back(',');
      out->append("{\"id\":");
      Number(out, c);
      out->append(",\"name\":");
      AppendJsonString(out, CategoryName(engine, c), source);
      out->append(",\"count\":");
      Number(out, counts[static_cast<std::size_t>(c)]);
      out->push_back('}');
    }
    out->push_back(']');
  }
  const int32_t fields = DeclaredFields(s);
  bool any = false;
  for (int32_t f = 0; f < fields; ++f) {
    const MetaField& field = s.metaFields[f];
    if (field.type != kMetaDropdown || field.optionCount <= 0) continue;
    std::vector<uint32_t> counts(static_cast<std::size_t>(field.optionCount), 0);
    for (uint32_t i = 0; i < st.resultCount; ++i) {
      StoredMetaValue value;
      // The index comes from stored data, so it is checked before it is used in counts: with 3
      // options only 0 to 2 are counted.
      if (PageMetaValue(engine, static_cast<int32_t>(st.results[i].pageIndex), f, &value) &&
          value.option < counts.size()) {
        ++counts[value.option];
      }
    }
    // The first drop-down field opens the "facets" object and later ones add a comma. The same
    // flag decides at the end whether there is an object to close.
    out->append(any ? "," : ",\"facets\":{");
    any = true;
    AppendJsonString(out, field.name, source);
    out->append(":{\"label\":");
    AppendJsonString(out, field.displayName, source);
    out->append(",\"values\":[");
    for (int32_t o = 0; o < field.optionCount; ++o) {
      if (o > 0) out->push_back(',');
      out->append("{\"value\":");
      AppendJsonString(out, OptionText(field, static_cast<uint32_t>(o)), source);
      out->append(",\"count\":");
      Number(out, counts[static_cast<std::size_t>(o)]);
      out->push_back('}');
    }
    out->append("]}");
  }
  if (any) out->push_back('}');
}

}  // namespace kerv
