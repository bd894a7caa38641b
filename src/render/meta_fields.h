#ifndef KERV_RENDER_META_FIELDS_H_
#define KERV_RENDER_META_FIELDS_H_

// The custom meta-field values of a result block, shown after the title:
// one "result_custommeta" division per field with a value in HTML, one
// kerv-<name> element per value in XML.

#include <cstdint>

#include "engine.h"

namespace kerv {

// Writes the stored meta values of page `pageIndex`, field by field in
// declaration order: printed in XML mode, appended to the results in HTML
// mode. A field without a value (text or option list of length 0, a number
// 0xFFFFFFFF, a drop-down index beyond the field's options) writes nothing;
// option indexes beyond the field's options are passed over. Values and
// labels are written as stored. The caller decides whether the fields are
// shown at all (UseMetaFields and DisplayMetaFields 1). Nothing is written
// when NumMetaFields is 0; a record that ends inside a value ends the
// fields there.
void WriteMetaFields(SearchEngine& engine, int32_t pageIndex);

}  // namespace kerv

#endif  // KERV_RENDER_META_FIELDS_H_
