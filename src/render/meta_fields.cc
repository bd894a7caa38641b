#include "render/meta_fields.h"

#include <cstdio>
#include <cstring>

#include "index/page_info.h"
#include "output/writers.h"

namespace kerv {
namespace {

// The option text of index `x`, or null when the field has no such option.
const char* OptionText(const MetaField& field, uint32_t x) {
  if (field.options == nullptr || field.optionCount <= 0 ||
      x >= static_cast<uint32_t>(field.optionCount)) {
    return nullptr;
  }
  const char* option = field.options[x];
  return option != nullptr ? option : "";
}

void StartHtmlField(SearchEngine& engine, const MetaField& field) {
  AppendResults(engine, "<div class=\"result_custommeta\">");
  AppendResults(engine, "<span class=\"result_metaname_%s\">%s: </span>",
                field.name, field.displayName);
}

// One value written whole: an element in XML, a division with its label
// and value span in HTML. `value` is already formatted.
void WriteSingleValue(SearchEngine& engine, const MetaField& field,
                      const char* value, int length, bool xml) {
  if (xml) {
    Print(engine, "<kerv-%s>%.*s</kerv-%s>\n", field.name, length, value,
          field.name);
    return;
  }
  StartHtmlField(engine, field);
  AppendResults(engine, "<span class=\"result_metavalue_%s\">%.*s</span>",
                field.name, length, value);
  AppendResults(engine, "</div>");
}

// A multiple-choice value: indexes without an option are passed over, and
// the separator goes by the index's position in the stored list, so a list
// whose first index is passed over starts with ", ".
void WriteMultiValue(SearchEngine& engine, const MetaField& field,
                     const StoredMetaValue& value, bool xml) {
  if (!xml) {
    StartHtmlField(engine, field);
    AppendResults(engine, "<span class=\"result_metavalue_%s\">", field.name);
  }
  for (std::size_t m = 0; m < value.length; ++m) {
    const char* option = OptionText(field, value.bytes[m]);
    if (option == nullptr) continue;
    if (xml) {
      Print(engine, "<kerv-%s>%s</kerv-%s>\n", field.name, option, field.name);
    } else {
      AppendResults(engine, "%s%s", m > 0 ? ", " : "", option);
    }
  }
  if (!xml) AppendResults(engine, "</span></div>");
}

void WriteField(SearchEngine& engine, const MetaField& field,
                const StoredMetaValue& value, bool xml) {
  const Settings& s = engine.settings;
  char number[64];
  int length = 0;
  switch (field.type) {
    case kMetaDropdown: {
      const char* option = OptionText(field, value.option);
      if (option == nullptr) return;
      WriteSingleValue(engine, field, option, static_cast<int>(strnlen(option, kMaxOptionLen)), xml);
      return;
    }
    case kMetaText:
      if (value.length == 0) return;
      WriteSingleValue(engine, field, reinterpret_cast<const char*>(value.bytes),
                       static_cast<int>(value.length), xml);
      return;
    case kMetaMulti:
      if (value.length == 0) return;
      WriteMultiValue(engine, field, value, xml);
      return;
    case kMetaMoney:
      if (value.number == kNoMetaNumber) return;
      if (s.MetaMoneyShowDec != 0) {
        // Amounts are stored in cents.
        const float amount = static_cast<float>(value.number) / 100.0f;
        length = std::snprintf(number, sizeof number, "%s%01.2f",
                               s.MetaMoneyCurrency, static_cast<double>(amount));
      } else {
        length = std::snprintf(number, sizeof number, "%s%u", s.MetaMoneyCurrency,
                               value.number);
      }
      break;
    default:  // numeric, and any type this program does not know
      if (value.number == kNoMetaNumber) return;
      // Stored numbers are unsigned, as the filters compare them.
      length = std::snprintf(number, sizeof number, "%u", value.number);
      break;
  }
  if (length < 0) return;
  if (static_cast<std::size_t>(length) >= sizeof number) length = sizeof number - 1;
  WriteSingleValue(engine, field, number, length, xml);
}

}  // namespace

void WriteMetaFields(SearchEngine& engine, int32_t pageIndex) {
  const Settings& s = engine.settings;
  if (s.NumMetaFields <= 0 || s.metaFields == nullptr) return;
  const int32_t fields =
      s.NumMetaFields < s.numMetaFieldRecords ? s.NumMetaFields : s.numMetaFieldRecords;
  const bool xml = engine.request.xml != 0;
  ByteCursor cursor = PageMetaValues(engine, pageIndex);
  for (int32_t f = 0; f < fields; ++f) {
    const MetaField& field = s.metaFields[f];
    StoredMetaValue value;
    // A record that ends inside a value holds nothing more to show.
    if (!DecodeStoredMetaValue(&cursor, field.type, &value)) return;
    WriteField(engine, field, value, xml);
  }
}

}  // namespace kerv
