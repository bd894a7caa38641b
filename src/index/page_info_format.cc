/*
 * Converts a single stored meta value between its record bytes and a struct, with one switch for
 * each direction. Both switches must keep the same layout per type, since no type tag is stored
 * with the value.
 */
#include "index/page_info_format.h"

namespace kerv {

bool DecodeStoredMetaValue(ByteCursor* cursor, int32_t type, StoredMetaValue* value) {
  *value = StoredMetaValue{};
  value->type = type;
  uint64_t v = 0;
  switch (type) {
    case kStoredMetaText:
    case kStoredMetaMulti:
      if (!ReadLittleEndian(cursor, 1, &v)) return false;
      value->length = static_cast<std::size_t>(v);
      return SkipBytes(cursor, value->length, &value->bytes);
    case kStoredMetaDropdown:
      if (!ReadLittleEndian(cursor, 1, &v)) return false;
      value->option = static_cast<uint8_t>(v);
      return true;
    // Any type other than 1 to 3 takes four bytes. PageMetaValue steps over earlier fields by
    // type, so a wrong width here would shift every later value.
    default:
      if (!ReadLittleEndian(cursor, 4, &v)) return false;
      value->number = static_cast<uint32_t>(v);
      return true;
  }
}

bool EncodeStoredMetaValue(int32_t type, const MetaValueInput& value, std::string* out) {
  switch (type) {
    case kStoredMetaText:
      // Checked before anything is appended, so a refused value leaves `out` unchanged.
      if (value.text.size() > 255) return false;
      AppendLittleEndian(out, value.text.size(), 1);
      out->append(value.text);
      return true;
    case kStoredMetaMulti:
      if (value.options.size() > 255) return false;
      AppendLittleEndian(out, value.options.size(), 1);
      out->append(value.options.begin(), value.options.end());
      return true;
    case kStoredMetaDropdown:
      AppendLittleEndian(out, value.option, 1);
      return true;
    default:
      AppendLittleEndian(out, value.number, 4);
      return true;
  }
}

}  // namespace kerv
