/*
 * Compares the HTML of the search form, section by section, with the exact markup expected for a
 * given set of settings and request values. WriteFormFrame supplies the opening and closing form
 * tags, and WriteSearchForm adds the hidden fields and the visible controls, so tests that skip
 * the frame see no form tag. FormFormat selects no form, a basic one or an advanced one, and XML
 * output suppresses the controls. Request arrays are local variables that the engine merely points
 * to, and their counts have to be set along with them.
 */
#include "output/search_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "output/html_text.h"
#include "output_test_engine.h"

namespace kerv {
namespace {

// The form tag as written by the frame alone; the hidden inputs follow it in the same section.
const char kFormStart[] =
    "<form method=\"get\" action=\"search.cgi\" class=\"kerv_searchform\">\n";

// Stores the query already escaped, which is the form the search box expects: it copies the text
// into the value attribute without escaping it a second time.
void SetQuery(SearchEngine& engine, const char* query) {
  HtmlEscapeText(query, engine.output.displayQuery, sizeof engine.output.displayQuery);
}

TEST(SearchFormTest, NoFormWhenFormFormatIsZeroOrXml) {
  test::OutputTestEngine e({"FormFormat = 0"});
  WriteFormFrame(*e);
  WriteSearchForm(*e);
  // The section index in the message tells which part of the form was not empty.
  for (Section s : kSearchFormSections) EXPECT_EQ(e.Section(s), "") << SectionIndex(s);

  // XML output has to win even over the advanced form, which would otherwise fill several
  // sections.
  test::OutputTestEngine x({"FormFormat = 2", "LinkBackURL = \"search.cgi\""});
  x->request.xml = 1;
  WriteSearchForm(*x);
  for (Section s : kSearchFormSections) EXPECT_EQ(x.Section(s), "") << SectionIndex(s);
}

// The basic form shows just the query box and the button. Page size, match mode, sort order and
// XML flag travel as hidden inputs, so a new search keeps the choices of the current one.
TEST(SearchFormTest, BasicForm) {
  test::OutputTestEngine e({"FormFormat = 1", "LinkBackURL = \"search.cgi\""});
  e->request.perPage = 20;
  e->request.andMode = 1;
  e->request.sortOrder = 1;
  e->request.xml = 0;
  SetQuery(*e, "say \"a&b\"");
  WriteFormFrame(*e);
  WriteSearchForm(*e);
  // Frame and form write to the same section, so the frame must be called first for the tag to
  // precede the inputs.
  EXPECT_EQ(e.Section(Section::kFormStart), std::string(kFormStart) +
                              "<input type=\"hidden\" name=\"kerv_per_page\" value=\"20\" />\n"
                              "<input type=\"hidden\" name=\"kerv_and\" value=\"1\" />\n"
                              "<input type=\"hidden\" name=\"kerv_sort\" value=\"1\" />\n"
                              "<input type=\"hidden\" name=\"kerv_xml\" value=\"0\" />\n");
  EXPECT_EQ(e.Section(Section::kFormEnd), "</form>\n");
  // The quotes and the ampersand appear escaped exactly once, so the typed quotes cannot end the
  // value attribute.
  EXPECT_EQ(e.Section(Section::kSearchBox),
            "Search for: <input type=\"text\" name=\"kerv_query\" size=\"20\" "
            "value=\"say &#34;a&#38;b&#34;\" id=\"kerv_searchbox\" class=\"kerv_searchbox\" />\n");
  EXPECT_EQ(e.Section(Section::kSearchButton), "<input type=\"submit\" value=\"Search\" class=\"kerv_button\" />\n");
  // These controls belong to the advanced form and must stay empty here, because their values are
  // already sent by the hidden inputs or are not offered.
  for (Section s : {Section::kResultsPerPage, Section::kMatchOptions, Section::kCategories,
                    Section::kMetaOptions}) {
    EXPECT_EQ(e.Section(s), "") << SectionIndex(s);
  }
}

TEST(SearchFormTest, AdvancedFormPerPageAndMatch) {
  // 20 is one of the offered page sizes and 30 is not. An unlisted size is neither added to the
  // list nor replaced by a near one; no option is marked.
  for (int per_page : {20, 30}) {
    test::OutputTestEngine e({"FormFormat = 2"});
    e->request.perPage = per_page;
    e->request.andMode = 0;
    WriteSearchForm(*e);
    std::string options = per_page == 20
                              ? "<option>10</option>\n<option selected=\"selected\">20</option>\n"
                              : "<option>10</option>\n<option>20</option>\n";
    EXPECT_EQ(e.Section(Section::kResultsPerPage), "<span class=\"kerv_results_per_page\">Results per page:\n"
                            "<select name=\"kerv_per_page\">\n" +
                                options +
                                "<option>50</option>\n<option>100</option>\n"
                                "</select><br /><br /></span>\n");
    EXPECT_EQ(e.Section(Section::kMatchOptions),
              "<span class=\"kerv_match\">Match: \n"
              "<input type=\"radio\" name=\"kerv_and\" value=\"0\" checked=\"checked\" />any search words\n"
              "<input type=\"radio\" name=\"kerv_and\" value=\"1\" />all search words\n"
              "<br /><br /></span>\n");
    // Page size and match mode now have visible controls, so their hidden inputs are gone; keeping
    // both would send the parameters twice. No form tag appears because WriteFormFrame was not
    // called.
    EXPECT_EQ(e.Section(Section::kFormStart),
              "<input type=\"hidden\" name=\"kerv_sort\" value=\"0\" />\n"
              "<input type=\"hidden\" name=\"kerv_xml\" value=\"0\" />\n");
    EXPECT_EQ(e.Section(Section::kCategories), "");  // categories off
  }
  // The loop above covers match mode 0; this engine checks that mode 1 moves the mark to the
  // second button.
  test::OutputTestEngine all({"FormFormat = 2"});
  all->request.andMode = 1;
  WriteSearchForm(*all);
  EXPECT_NE(all.Section(Section::kMatchOptions).find("value=\"1\" checked=\"checked\" />all search words"),
            std::string::npos);
}

// With SearchMultiCats on, the categories are check boxes and each selected one is marked. Box
// values are zero-based positions in catnames, so the selection {1, 3} marks B and D, and -1
// stands for all categories.
TEST(SearchFormTest, CategoryCheckBoxes) {
  test::OutputTestEngine e({"FormFormat = 2", "UseCats = 1", "SearchMultiCats = 1",
                            "NumCats = 4", "catnames", "A", "B", "C", "D"});
  int32_t cats[] = {1, 3};
  e->request.cats = cats;
  // The array carries no length, so this count must match the number of entries in cats.
  e->request.numSelectedCats = 2;
  WriteSearchForm(*e);
  EXPECT_EQ(e.Section(Section::kCategories),
            "<span class=\"kerv_categories\">\nCategory: <ul>\n"
            "<li><input type=\"checkbox\" name=\"kerv_cat[]\" value=\"-1\">All</input></li>\n"
            "<li><input type=\"checkbox\" name=\"kerv_cat[]\" value=\"0\">A</input></li>\n"
            "<li><input type=\"checkbox\" name=\"kerv_cat[]\" value=\"1\" checked=\"checked\">B</input></li>\n"
            "<li><input type=\"checkbox\" name=\"kerv_cat[]\" value=\"2\">C</input></li>\n"
            "<li><input type=\"checkbox\" name=\"kerv_cat[]\" value=\"3\" checked=\"checked\">D</input></li>\n"
            "</ul><br /><br />\n</span>\n");

  test::OutputTestEngine none({"FormFormat = 2", "UseCats = 1", "SearchMultiCats = 1",
                               "NumCats = 1", "catnames", "A"});
  // The single entry -1 marks the All box and leaves the box of A unmarked, although A is included
  // in the search.
  int32_t all[] = {-1};
  none->request.cats = all;
  none->request.numSelectedCats = 1;
  WriteSearchForm(*none);
  EXPECT_EQ(none.Section(Section::kCategories),
            "<span class=\"kerv_categories\">\nCategory: <ul>\n"
            "<li><input type=\"checkbox\" name=\"kerv_cat[]\" value=\"-1\" checked=\"checked\">All</input></li>\n"
            "<li><input type=\"checkbox\" name=\"kerv_cat[]\" value=\"0\">A</input></li>\n"
            "</ul><br /><br />\n</span>\n");
}

// Without SearchMultiCats the control is a drop-down list, which can hold one choice. From the
// selection {1, 3} the first entry wins: B is marked and D is not.
TEST(SearchFormTest, CategorySelectMarksTheFirstSelection) {
  test::OutputTestEngine e({"FormFormat = 2", "UseCats = 1", "NumCats = 4", "catnames", "A",
                            "B", "C", "D"});
  int32_t cats[] = {1, 3};
  e->request.cats = cats;
  e->request.numSelectedCats = 2;
  WriteSearchForm(*e);
  EXPECT_EQ(e.Section(Section::kCategories),
            "<span class=\"kerv_categories\">\nCategory: <select name=\"kerv_cat[]\">"
            "<option value=\"-1\">All</option><option value=\"0\">A</option>"
            "<option value=\"1\" selected=\"selected\">B</option><option value=\"2\">C</option>"
            "<option value=\"3\">D</option></select>&nbsp;&nbsp;\n</span>\n");
}

// Covers one field of each type in a single form. The inputs keep the order of the field records,
// and the type decides both the control and its class name.
TEST(SearchFormTest, MetaFieldInputs) {
  // In each record the first line is the type, the second the parameter name, the fourth the label
  // shown, and the sixth the number of options that follow. For example, "3", "size" and "Sizes"
  // with a count of 3 take S, M and L as options.
  test::OutputTestEngine e({"FormFormat = 2", "UseMetaFields = 1", "NumMetaFields = 5",
                            "metafields",
                            "0", "year", "Year", "Year", "0", "0",
                            "2", "colour", "Colour", "Colour", "0", "2", "red", "blue",
                            "3", "size", "Size", "Sizes", "0", "3", "S", "M", "L",
                            "4", "price", "Price", "Max price", "0", "0",
                            "1", "author", "Author", "By", "0", "0"});
  // Text values are stored raw and escaped when the form is written, unlike the query, so the
  // angle brackets come out as entities.
  char year[kMetaValueSize] = "<1999>";
  // An empty drop-down value marks no option at all, not even All.
  char colour[kMetaValueSize] = "";
  // A multi-choice value is not a string: its first byte is the number of choices and the next
  // bytes are option positions. Here 2 choices, 0 and 2, mark S and L. String functions would stop
  // at the 0.
  char size[kMetaValueSize] = {2, 0, 2};
  char price[kMetaValueSize] = "10";
  char author[kMetaValueSize] = "O'Brien";
  // Values are matched to fields by position, so this order must be that of the records above.
  char* values[] = {year, colour, size, price, author};
  e->request.metaValues = values;
  e->request.numMetaValues = 5;
  WriteSearchForm(*e);
  EXPECT_EQ(e.Section(Section::kMetaOptions),
            "<span class=\"kerv_metaform\">\n"
            "Year: <input type=\"text\" name=\"year\" size=\"20\" value=\"&#60;1999&#62;\" "
            "class=\"kerv_metaform_numeric\" />\n"
            "Colour: <select name=\"colour\" class=\"kerv_metaform_dropdown\">\n"
            "<option value=\"-1\">All</option><option value=\"0\">red</option>"
            "<option value=\"1\">blue</option></select>&nbsp;&nbsp;\n"
            "Sizes: <select multiple name=\"size[]\" class=\"kerv_metaform_multi\">\n"
            "<option value=\"-1\">All</option><option value=\"0\" selected=\"selected\">S</option>"
            "<option value=\"1\">M</option><option value=\"2\" selected=\"selected\">L</option>"
            "</select>&nbsp;&nbsp;\n"
            "Max price: &#36;<input type=\"text\" name=\"price\" size=\"7\" value=\"10\" "
            "class=\"kerv_metaform_money\" />\n"
            "By: <input type=\"text\" name=\"author\" size=\"20\" value=\"O&#39;Brien\" "
            "class=\"kerv_metaform_text\" />\n"
            "</span>\n");

  // A drop-down keeps its choice as decimal text of the zero-based option position, so "1" means
  // blue. Reusing the buffer is fine because the output of the first engine has already been
  // compared.
  std::strcpy(colour, "1");
  test::OutputTestEngine chosen({"FormFormat = 2", "UseMetaFields = 1", "NumMetaFields = 1",
                                 "metafields", "2", "colour", "Colour", "Colour", "0", "2",
                                 "red", "blue"});
  char* one[] = {colour};
  chosen->request.metaValues = one;
  chosen->request.numMetaValues = 1;
  WriteSearchForm(*chosen);
  EXPECT_NE(chosen.Section(Section::kMetaOptions).find("<option value=\"1\" selected=\"selected\">blue</option>"),
            std::string::npos);
}

// With AccessibleMarkup on, a section with a single control turns its outer span into a label,
// while a section with several inputs keeps the span and labels each input separately.
TEST(SearchFormTest, AccessibleMarkupLabelsEveryControl) {
  test::OutputTestEngine e({"FormFormat = 2",
                            "AccessibleMarkup = 1",
                            "UseCats = 1",
                            "NumCats = 2",
                            "UseMetaFields = 1",
                            "NumMetaFields = 2",
                            "catnames",
                            "A",
                            "B",
                            "metafields",
                            "0",
                            "year",
                            "Year",
                            "Year",
                            "0",
                            "0",
                            "2",
                            "colour",
                            "Colour",
                            "Colour",
                            "0",
                            "2",
                            "red",
                            "blue"});
  e->request.perPage = 10;
  e->request.andMode = 1;
  // Both values are empty, so the text input has an empty value attribute and the list has no
  // marked option.
  char year[kMetaValueSize] = "";
  char colour[kMetaValueSize] = "";
  char* values[] = {year, colour};
  e->request.metaValues = values;
  e->request.numMetaValues = 2;
  SetQuery(*e, "red");
  WriteSearchForm(*e);
  // The search box is the one control tied to its label by id instead of being wrapped by it, so
  // the id and the for attribute must stay the same.
  EXPECT_EQ(e.Section(Section::kSearchBox),
            "<label for=\"kerv_searchbox\">Search for:</label> <input type=\"text\" "
            "name=\"kerv_query\" size=\"20\" value=\"red\" id=\"kerv_searchbox\" "
            "class=\"kerv_searchbox\" />\n");
  EXPECT_EQ(e.Section(Section::kResultsPerPage),
            "<label class=\"kerv_results_per_page\">Results per page:\n"
            "<select name=\"kerv_per_page\">\n<option selected=\"selected\">10</option>\n"
            "<option>20</option>\n<option>50</option>\n<option>100</option>\n"
            "</select><br /><br /></label>\n");
  // One label around both buttons could not name them separately, so each button is wrapped with
  // its own text.
  EXPECT_EQ(e.Section(Section::kMatchOptions),
            "<span class=\"kerv_match\">Match: \n"
            "<label><input type=\"radio\" name=\"kerv_and\" value=\"0\" />any search words"
            "</label>\n"
            "<label><input type=\"radio\" name=\"kerv_and\" value=\"1\" checked=\"checked\" />"
            "all search words</label>\n<br /><br /></span>\n");
  EXPECT_EQ(e.Section(Section::kCategories),
            "<label class=\"kerv_categories\">\nCategory: <select name=\"kerv_cat[]\">"
            "<option value=\"-1\">All</option><option value=\"0\">A</option>"
            "<option value=\"1\">B</option></select>&nbsp;&nbsp;\n</label>\n");
  // Every meta field gets its own label inside the common span, and the label text comes before
  // the control.
  EXPECT_EQ(e.Section(Section::kMetaOptions),
            "<span class=\"kerv_metaform\">\n"
            "<label>Year: <input type=\"text\" name=\"year\" size=\"20\" value=\"\" "
            "class=\"kerv_metaform_numeric\" />\n</label>\n"
            "<label>Colour: <select name=\"colour\" class=\"kerv_metaform_dropdown\">\n"
            "<option value=\"-1\">All</option><option value=\"0\">red</option>"
            "<option value=\"1\">blue</option></select>&nbsp;&nbsp;\n</label>\n"
            "</span>\n");

  // Check boxes: each its own label (and no stray end tag of an input).
  test::OutputTestEngine boxes({"FormFormat = 2", "AccessibleMarkup = 1", "UseCats = 1",
                                "SearchMultiCats = 1", "NumCats = 1", "catnames", "A"});
  int32_t all[] = {-1};
  boxes->request.cats = all;
  boxes->request.numSelectedCats = 1;
  WriteSearchForm(*boxes);
  // The inputs close themselves here, whereas the plain markup ends each with a separate input
  // tag.
  EXPECT_EQ(boxes.Section(Section::kCategories),
            "<span class=\"kerv_categories\">\nCategory: <ul>\n"
            "<li><label><input type=\"checkbox\" name=\"kerv_cat[]\" value=\"-1\" "
            "checked=\"checked\" />All</label></li>\n"
            "<li><label><input type=\"checkbox\" name=\"kerv_cat[]\" value=\"0\" />A</label>"
            "</li>\n</ul><br /><br />\n</span>\n");
}

}  // namespace
}  // namespace kerv
