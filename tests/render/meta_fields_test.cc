// Custom meta-field values in the result blocks, read from page records
// written by the index writer.

#include "render/meta_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "render/context_test_site.h"

namespace kerv {
namespace {

MetaFieldInput Field(int32_t type, const std::string& name, const std::string& label,
                     std::vector<std::string> options = {}) {
  MetaFieldInput f;
  f.type = type;
  f.name = name;
  f.displayName = label;
  f.formLabel = label;
  f.options = std::move(options);
  return f;
}

MetaValueInput Text(const std::string& t) {
  MetaValueInput v;
  v.text = t;
  return v;
}
MetaValueInput Number(uint32_t n) {
  MetaValueInput v;
  v.number = n;
  return v;
}
MetaValueInput Option(uint8_t o) {
  MetaValueInput v;
  v.option = o;
  return v;
}
MetaValueInput Options(std::vector<uint8_t> o) {
  MetaValueInput v;
  v.options = std::move(o);
  return v;
}

std::string Html(const std::string& name, const std::string& label, const std::string& value) {
  return "<div class=\"result_custommeta\"><span class=\"result_metaname_" + name + "\">" + label +
         ": </span><span class=\"result_metavalue_" + name + "\">" + value + "</span></div>";
}

// Five fields, one of each type: text, numeric, money, drop-down, multi.
class MetaFieldsTest : public ::testing::Test {
 protected:
  MetaFieldsTest() {
    SettingsInput& s = t.site.settings;
    s.UseMetaFields = 1;
    s.DisplayMetaFields = 1;
    s.MetaMoneyShowDec = 1;
    s.metaFields = {Field(kMetaText, "author", "Author"), Field(kMetaNumeric, "pages", "Pages"),
                    Field(kMetaMoney, "price", "Price"),
                    Field(kMetaDropdown, "format", "Format", {"Paper", "Cloth"}),
                    Field(kMetaMulti, "topics", "Topics", {"Art", "Bio", "Chem"})};
  }
  int32_t AddPage(std::vector<MetaValueInput> meta) {
    return t.site.AddPage({.url = "p.html", .title = "P", .meta = std::move(meta), .body = "words"});
  }
  std::string Write(int32_t page) {
    t.ClearOutput();
    WriteMetaFields(*t.e, page);
    return t.Main();
  }
  SearchSite t;
};

TEST_F(MetaFieldsTest, EveryTypeWithAValue) {
  // The multi list starts with an index beyond the options: it is passed
  // over, but the separator goes by position, so the list starts with ", ".
  int32_t page =
      AddPage({Text("Ann Lee"), Number(312), Number(1999), Option(1), Options({3, 0, 1})});
  t.Open();
  EXPECT_EQ(Write(page), Html("author", "Author", "Ann Lee") + Html("pages", "Pages", "312") +
                             Html("price", "Price", "&#36;19.99") +
                             Html("format", "Format", "Cloth") +
                             Html("topics", "Topics", ", Art, Bio"));
  EXPECT_EQ(t.Printed(), "");
}

TEST_F(MetaFieldsTest, FieldsWithoutAValueAreLeftOutAndTheRestStillRead) {
  // Empty text (a single length byte), a drop-down index beyond the
  // options, no money value: each still moves the reading on by its bytes.
  int32_t page = AddPage({Text(""), Number(7), Number(kNoMetaNumber), Option(2), Options({2})});
  int32_t none = AddPage({Text(""), Number(kNoMetaNumber), Number(kNoMetaNumber), Option(9),
                          Options({})});
  t.Open();
  EXPECT_EQ(Write(page), Html("pages", "Pages", "7") + Html("topics", "Topics", "Chem"));
  EXPECT_EQ(Write(none), "");
}

TEST_F(MetaFieldsTest, NumbersAndMoneyFormats) {
  t.site.settings.MetaMoneyShowDec = 0;
  t.site.settings.MetaMoneyCurrency = "EUR ";
  // Stored numbers are unsigned: a large one is not shown negative.
  int32_t page = AddPage({Text("x"), Number(3000000000u), Number(1999), Option(0), Options({})});
  t.Open();
  EXPECT_EQ(Write(page), Html("author", "Author", "x") + Html("pages", "Pages", "3000000000") +
                             Html("price", "Price", "EUR 1999") +
                             Html("format", "Format", "Paper"));
  t.e->settingsStore.MetaMoneyShowDec = 1;
  EXPECT_NE(Write(page).find(Html("price", "Price", "EUR 19.99")), std::string::npos);
}

TEST_F(MetaFieldsTest, XmlWritesOneElementPerValue) {
  int32_t page = AddPage({Text("Ann"), Number(5), Number(250), Option(0), Options({2, 7, 0})});
  t.Open(/*xml=*/true);
  EXPECT_EQ(Write(page), "");
  EXPECT_EQ(t.Printed(),
            "<kerv-author>Ann</kerv-author>\n<kerv-pages>5</kerv-pages>\n"
            "<kerv-price>&#36;2.50</kerv-price>\n<kerv-format>Paper</kerv-format>\n"
            "<kerv-topics>Chem</kerv-topics>\n<kerv-topics>Art</kerv-topics>\n");
}

TEST_F(MetaFieldsTest, NothingWithoutDeclaredFields) {
  int32_t page = AddPage({Text("Ann"), Number(5), Number(250), Option(0), Options({})});
  t.Open();
  t.e->settingsStore.NumMetaFields = 0;
  EXPECT_EQ(Write(page), "");
}

}  // namespace
}  // namespace kerv
