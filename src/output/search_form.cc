/*
 * Builds the HTML search form as pieces appended to template sections, from the settings, the
 * request and the display query. WriteFormFrame supplies the form tags and WriteSearchForm the
 * controls; both add to the form-start section, so the frame has to be written first for the
 * hidden inputs to fall inside the form. FormFormat decides how much is shown: nothing at zero or
 * below, the full controls at 2, otherwise just the box and button, with page size, match mode and
 * sort order carried as hidden inputs. AccessibleMarkup switches the labels on.
 */
#include "output/search_form.h"

#include <cstdlib>

#include "output/html_text.h"
#include "output/writers.h"

namespace kerv {
namespace {

// A page size outside this list, such as 30, marks no option, and the browser then shows the
// first, 10.
constexpr int kPerPageChoices[] = {10, 20, 50, 100};

// With AccessibleMarkup 1 every control has a <label>: its text is the
// control's name for screen readers and a larger target for a pointer.
// Without it the form is written exactly as before, for the templates and
// style sheets written for that.
bool Labels(const SearchEngine& engine) { return engine.settings.AccessibleMarkup == 1; }

void AppendSelected(SearchEngine& engine, Section section) {
  AppendSection(engine, section, " selected=\"selected\"");
}

// One option of a select; the all-values choice is value -1.
void WriteOption(SearchEngine& engine, Section section, int32_t value, bool selected,
                 const char* text) {
  AppendSection(engine, section, "<option value=\"%d\"", value);
  if (selected) AppendSelected(engine, section);
  AppendSection(engine, section, ">%s</option>", text);
}

void WriteSelectEnd(SearchEngine& engine, Section section) {
  AppendSection(engine, section, "</select>&nbsp;&nbsp;\n");
}

// One category check box; the all-categories box is value -1.
void WriteCheckBox(SearchEngine& engine, int32_t value, bool checked, const char* text) {
  // The same flag picks the opening and the closing string; mixing the two would leave a label
  // open.
  const bool labels = Labels(engine);
  AppendSection(engine, Section::kCategories,
                labels ? "<li><label><input type=\"checkbox\" name=\"kerv_cat[]\" value=\"%d\""
                       : "<li><input type=\"checkbox\" name=\"kerv_cat[]\" value=\"%d\"",
                value);
  if (checked) AppendSection(engine, Section::kCategories, " checked=\"checked\"");
  AppendSection(engine, Section::kCategories,
                labels ? " />%s</label></li>\n" : ">%s</input></li>\n", text);
}

void WriteResultsPerPage(SearchEngine& engine) {
  const bool labels = Labels(engine);
  AppendSection(engine, Section::kResultsPerPage,
                labels ? "<label class=\"kerv_results_per_page\">%s\n"
                       : "<span class=\"kerv_results_per_page\">%s\n",
                engine.settings.texts[STR_FORM_RESULTS_PER_PAGE]);
  AppendSection(engine, Section::kResultsPerPage, "<select name=\"kerv_per_page\">\n");
  for (int choice : kPerPageChoices) {
    // No value attribute is given, so the browser submits the option's text, for instance 20.
    AppendSection(engine, Section::kResultsPerPage, "<option");
    if (choice == engine.request.perPage) AppendSelected(engine, Section::kResultsPerPage);
    AppendSection(engine, Section::kResultsPerPage, ">%d</option>\n", choice);
  }
  AppendSection(engine, Section::kResultsPerPage,
                labels ? "</select><br /><br /></label>\n" : "</select><br /><br /></span>\n");
}

bool IsSelectedCat(const RequestValues& r, int32_t cat) {
  if (r.cats == nullptr) return false;
  for (int32_t i = 0; i < r.numSelectedCats; ++i) {
    if (r.cats[i] == cat) return true;
  }
  return false;
}

// Gives -1, the all-categories value, when the request names no category, so callers need no
// separate empty case.
int32_t FirstSelectedCat(const RequestValues& r) {
  return (r.cats != nullptr && r.numSelectedCats > 0) ? r.cats[0] : -1;
}

// The name of category i; the reader fills every slot, but a category list
// shorter than NumCats (no memory) shows empty names.
const char* CatName(const Settings& s, int32_t i) {
  if (s.catNames == nullptr || i >= s.numCatNames || s.catNames[i] == nullptr) {
    return "";
  }
  return s.catNames[i];
}

// With SearchMultiCats the categories become check boxes, otherwise a single select, which can
// show just one choice and so uses the first selected category.
void WriteCategories(SearchEngine& engine) {
  const Settings& s = engine.settings;
  const RequestValues& r = engine.request;
  const int32_t first = FirstSelectedCat(r);
  // A select is named by the label around it; check boxes each by their own.
  const bool label = Labels(engine) && s.SearchMultiCats == 0;
  AppendSection(
      engine, Section::kCategories,
      label ? "<label class=\"kerv_categories\">\n" : "<span class=\"kerv_categories\">\n");
  AppendSection(engine, Section::kCategories, "%s ", s.texts[STR_FORM_CATEGORY]);
  if (s.SearchMultiCats != 0) {
    AppendSection(engine, Section::kCategories, "<ul>\n");
    // A selection that is empty or starts with -1 ticks the all box alone; the test on first below
    // keeps the others clear even if the list also holds their numbers.
    WriteCheckBox(engine, -1, first == -1, s.texts[STR_FORM_CATEGORY_ALL]);
    for (int32_t i = 0; i < s.NumCats; ++i) {
      WriteCheckBox(engine, i, first != -1 && IsSelectedCat(r, i), CatName(s, i));
    }
    AppendSection(engine, Section::kCategories, "</ul><br /><br />\n");
  } else {
    AppendSection(engine, Section::kCategories, "<select name=\"kerv_cat[]\">");
    // Stays unmarked even when no category is chosen: with no option marked, the browser shows
    // this first one.
    WriteOption(engine, Section::kCategories, -1, false, s.texts[STR_FORM_CATEGORY_ALL]);
    for (int32_t i = 0; i < s.NumCats; ++i) {
      WriteOption(engine, Section::kCategories, i, i == first, CatName(s, i));
    }
    WriteSelectEnd(engine, Section::kCategories);
  }
  AppendSection(engine, Section::kCategories, label ? "</label>\n" : "</span>\n");
}

// Option lines of a dropdown or multi field; `selected(k)` marks option k.
template <typename Selected>
void WriteOptions(SearchEngine& engine, const MetaField& field,
                  Selected selected) {
  // Not marked either. A dropdown falls back to it in the browser when no option matches; a
  // multiple select then highlights nothing.
  WriteOption(engine, Section::kMetaOptions, -1, false,
              engine.settings.texts[STR_FORM_CATEGORY_ALL]);
  // The index k is the submitted value; a null option still gets its line, with empty text.
  for (int32_t k = 0; k < field.optionCount; ++k) {
    const char* option = field.options != nullptr && field.options[k] != nullptr
                             ? field.options[k]
                             : "";
    WriteOption(engine, Section::kMetaOptions, k, selected(k), option);
  }
  WriteSelectEnd(engine, Section::kMetaOptions);
}

// Writes one field's control by its type. value must not be null, because the dropdown and multi
// cases read its first byte; WriteMetaFields passes an empty string when the request has none.
void WriteMetaField(SearchEngine& engine, const MetaField& field,
                    const char* value) {
  // A request value is at most 1,024 characters; escaped it needs five times
  // that room.
  char escaped[5 * kMaxMetaValueLen + 1];
  const bool labels = Labels(engine);
  if (labels) AppendSection(engine, Section::kMetaOptions, "<label>");
  switch (field.type) {
    case kMetaNumeric:
      HtmlEscapeText(value, escaped, sizeof escaped);
      AppendSection(engine, Section::kMetaOptions,
                    "%s: <input type=\"text\" name=\"%s\" size=\"20\" value=\"%s\" "
                    "class=\"kerv_metaform_numeric\" />\n",
                    field.formLabel, field.name, escaped);
      break;
    case kMetaDropdown: {
      AppendSection(engine, Section::kMetaOptions,
                    "%s: <select name=\"%s\" class=\"kerv_metaform_dropdown\">\n",
                    field.formLabel, field.name);
      // An empty value maps to -1, which no numbered option has; strtol would turn it into 0 and
      // mark the first real option. A value of "3" marks option 3.
      long chosen = value[0] == '\0' ? -1 : std::strtol(value, nullptr, 10);
      WriteOptions(engine, field, [chosen](int32_t k) { return k == chosen; });
      break;
    }
    case kMetaMulti: {
      AppendSection(engine, Section::kMetaOptions,
                    "%s: <select multiple name=\"%s[]\" "
                    "class=\"kerv_metaform_multi\">\n",
                    field.formLabel, field.name);
      // Byte 0 counts the values that follow as signed bytes.
      const unsigned char count = static_cast<unsigned char>(value[0]);
      // The bytes are numbers rather than text: 2, 0, 3 marks options 0 and 3, and the zero does
      // not end the list. An empty string has a count of 0, so nothing past its terminator is
      // read.
      WriteOptions(engine, field, [value, count](int32_t k) {
        // The second bound keeps i below kMetaValueSize whatever the count byte says.
        for (unsigned i = 1; i <= count && i < kMetaValueSize; ++i) {
          // A byte of 0xFF reads as -1 and matches nothing, since k starts at 0; read as unsigned
          // it would be option 255.
          if (static_cast<signed char>(value[i]) == k) return true;
        }
        return false;
      });
      break;
    }
    case kMetaMoney:
      HtmlEscapeText(value, escaped, sizeof escaped);
      // The currency text stands outside the input, so it is not submitted with the amount.
      AppendSection(engine, Section::kMetaOptions,
                    "%s: %s<input type=\"text\" name=\"%s\" size=\"7\" value=\"%s\" "
                    "class=\"kerv_metaform_money\" />\n",
                    field.formLabel, engine.settings.MetaMoneyCurrency, field.name,
                    escaped);
      break;
    // Types without a case above are drawn as a plain text box.
    default:
      HtmlEscapeText(value, escaped, sizeof escaped);
      AppendSection(engine, Section::kMetaOptions,
                    "%s: <input type=\"text\" name=\"%s\" size=\"20\" value=\"%s\" "
                    "class=\"kerv_metaform_text\" />\n",
                    field.formLabel, field.name, escaped);
      break;
  }
  if (labels) AppendSection(engine, Section::kMetaOptions, "</label>\n");
}

void WriteMetaFields(SearchEngine& engine) {
  const Settings& s = engine.settings;
  const RequestValues& r = engine.request;
  AppendSection(engine, Section::kMetaOptions, "<span class=\"kerv_metaform\">\n");
  for (int32_t i = 0; i < s.numMetaFieldRecords; ++i) {
    // Stands for a field the request gave no value: the list may be absent, shorter than the
    // fields, or null in places.
    const char* value = "";
    if (r.metaValues != nullptr && i < r.numMetaValues &&
        r.metaValues[i] != nullptr) {
      value = r.metaValues[i];
    }
    WriteMetaField(engine, s.metaFields[i], value);
  }
  AppendSection(engine, Section::kMetaOptions, "</span>\n");
}

// Leaves its span open: WriteSearchForm closes it after this call, so the two must be changed
// together.
void WriteMatchOptions(SearchEngine& engine) {
  const Settings& s = engine.settings;
  AppendSection(engine, Section::kMatchOptions, "<span class=\"kerv_match\">%s \n",
                s.texts[STR_FORM_MATCH]);
  const bool labels = Labels(engine);
  const char* open = labels ? "<label>" : "";
  const char* close = labels ? "</label>" : "";
  // Zero marks the any-words button and every other value the all-words one, so one of the two is
  // checked whatever the request holds.
  if (engine.request.andMode == 0) {
    AppendSection(engine, Section::kMatchOptions,
                  "%s<input type=\"radio\" name=\"kerv_and\" value=\"0\" "
                  "checked=\"checked\" />%s%s\n",
                  open, s.texts[STR_FORM_ANY_SEARCH_WORDS], close);
    AppendSection(engine, Section::kMatchOptions,
                  "%s<input type=\"radio\" name=\"kerv_and\" value=\"1\" />%s%s\n", open,
                  s.texts[STR_FORM_ALL_SEARCH_WORDS], close);
  } else {
    AppendSection(engine, Section::kMatchOptions,
                  "%s<input type=\"radio\" name=\"kerv_and\" value=\"0\" />%s%s\n", open,
                  s.texts[STR_FORM_ANY_SEARCH_WORDS], close);
    AppendSection(engine, Section::kMatchOptions,
                  "%s<input type=\"radio\" name=\"kerv_and\" value=\"1\" "
                  "checked=\"checked\" />%s%s\n",
                  open, s.texts[STR_FORM_ALL_SEARCH_WORDS], close);
  }
}

// Carries the current sort order into the next search, in the short form and the full one alike.
void WriteHiddenSortAndXml(SearchEngine& engine) {
  AppendSection(engine, Section::kFormStart,
                "<input type=\"hidden\" name=\"kerv_sort\" value=\"%d\" />\n",
                engine.request.sortOrder);
  // The form always asks for an HTML page again.
  AppendSection(engine, Section::kFormStart,
                "<input type=\"hidden\" name=\"kerv_xml\" value=\"%d\" />\n", 0);
}

}  // namespace

void WriteFormFrame(SearchEngine& engine) {
  if (engine.settings.FormFormat <= 0) return;
  AppendSection(engine, Section::kFormStart,
                "<form method=\"get\" action=\"%s\" class=\"kerv_searchform\">\n",
                engine.settings.LinkBackURL);
  AppendSection(engine, Section::kFormEnd, "</form>\n");
}

void WriteSearchForm(SearchEngine& engine) {
  const Settings& s = engine.settings;
  if (s.FormFormat <= 0 || engine.request.xml != 0) return;
  // displayQuery goes into the attribute as it is, so it must already be escaped for HTML. The
  // input's id has to match the label's for attribute.
  AppendSection(engine, Section::kSearchBox,
                Labels(engine) ? "<label for=\"kerv_searchbox\">%s</label> <input type=\"text\" "
                                 "name=\"kerv_query\" size=\"20\" value=\"%s\" "
                                 "id=\"kerv_searchbox\" class=\"kerv_searchbox\" />\n"
                               : "%s <input type=\"text\" name=\"kerv_query\" size=\"20\" "
                                 "value=\"%s\" id=\"kerv_searchbox\" class=\"kerv_searchbox\" />\n",
                s.texts[STR_FORM_SEARCHFOR], engine.output.displayQuery);
  AppendSection(engine, Section::kSearchButton,
                "<input type=\"submit\" value=\"%s\" class=\"kerv_button\" />\n",
                s.texts[STR_FORM_SUBMIT_BUTTON]);
  // The short form has no controls for page size and match mode, so they travel as hidden inputs;
  // the full form must not add these, or the names would be sent twice.
  if (s.FormFormat != 2) {
    AppendSection(engine, Section::kFormStart,
                  "<input type=\"hidden\" name=\"kerv_per_page\" value=\"%d\" />\n",
                  engine.request.perPage);
    AppendSection(engine, Section::kFormStart,
                  "<input type=\"hidden\" name=\"kerv_and\" value=\"%d\" />\n",
                  engine.request.andMode);
    WriteHiddenSortAndXml(engine);
    return;
  }
  WriteResultsPerPage(engine);
  if (s.UseCats != 0) WriteCategories(engine);
  if (s.UseMetaFields != 0) WriteMetaFields(engine);
  WriteMatchOptions(engine);
  WriteHiddenSortAndXml(engine);
  // Ends the span begun in WriteMatchOptions.
  AppendSection(engine, Section::kMatchOptions, "<br /><br /></span>\n");
}

}  // namespace kerv
