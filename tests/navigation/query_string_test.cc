// The link pieces: the encoded query, meta parameters and category pieces.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "navigation/heading.h"
#include "navigation/nav_test_engine.h"
#include "navigation/query_string.h"

namespace kerv {
namespace {

struct EncodeCase {
  const char* text;
  std::size_t capacity;
  const char* expected;
};

TEST(UrlEncodeQueryTest, EncodesByteByByte) {
  const EncodeCase cases[] = {
      {"at&t", 64, "at%26t"},
      {"red apples", 64, "red+apples"},
      {"a\tb", 64, "a%09b"},               // two hex digits, never one
      {"caf\xC3\xA9", 64, "caf%C3%A9"},    // every byte of a UTF-8 letter
      {"say \"hi\"", 64, "say+%22hi%22"},
      {"Az09-_", 64, "Az09-_"},
      {"<>'", 64, "%3C%3E%27"},
      {"\x7F\xFF", 64, "%7F%FF"},
      // The result must fit with its terminator: encoding stops before the
      // first character whose encoding would not fit.
      {"ab&c", 5, "ab"},
      {"ab&c", 6, "ab%26"},
      {"ab&c", 7, "ab%26c"},
      {"abc", 1, ""},
  };
  for (const EncodeCase& c : cases) {
    char text[64];
    std::snprintf(text, sizeof(text), "%s", c.text);
    UrlEncodeQuery(text, c.capacity);
    EXPECT_STREQ(text, c.expected) << "text " << c.text << " capacity " << c.capacity;
  }
}

TEST(UrlEncodeQueryTest, LongQueryIsCutAtTheEncodedQuerySize) {
  NavTestEngine e;
  std::string query(kMaxQueryLen, '&');
  BuildEncodedQuery(*e, query.c_str());
  std::string encoded = e->nav.encodedQuery;
  // 711 encodings of three characters fit in 2,134.
  EXPECT_EQ(encoded.size(), 711u * 3);
  EXPECT_EQ(encoded.substr(0, 6), "%26%26");
}

class MetaParamsTest : public ::testing::Test {
 protected:
  void Declare(int32_t n) {
    fields_ = new MetaField[n]();
    values_ = new char*[n];
    for (int32_t i = 0; i < n; ++i) values_[i] = new char[kMetaValueSize]();
    e->settingsStore.UseMetaFields = 1;
    e->settingsStore.NumMetaFields = n;
    e->settingsStore.numMetaFieldRecords = n;
    e->settingsStore.metaFields = fields_;
    e->request.metaValues = values_;
    e->request.numMetaValues = n;
    count_ = n;
  }
  void Field(int32_t i, const char* name, int32_t type) {
    std::snprintf(fields_[i].name, sizeof(fields_[i].name), "%s", name);
    fields_[i].type = type;
  }
  void TearDown() override {
    for (int32_t i = 0; i < count_; ++i) delete[] values_[i];
    delete[] values_;
    delete[] fields_;
  }

  NavTestEngine e;
  MetaField* fields_ = nullptr;
  char** values_ = nullptr;
  int32_t count_ = 0;
};

TEST_F(MetaParamsTest, DropdownThenMultiInDeclarationOrder) {
  Declare(2);
  Field(0, "colour", kMetaDropdown);
  Field(1, "size", kMetaMulti);
  std::strcpy(values_[0], "3");
  values_[1][0] = 2;
  values_[1][1] = 1;
  values_[1][2] = 4;
  ASSERT_TRUE(BuildMetaParams(*e));
  EXPECT_STREQ(MetaParams(*e), "&amp;colour=3&amp;size[]=1&amp;size[]=4");
}

TEST_F(MetaParamsTest, ValuesAreEncodedAndEmptyOnesLeftOut) {
  Declare(4);
  Field(0, "author", kMetaText);
  Field(1, "price", kMetaMoney);
  Field(2, "pages", kMetaNumeric);
  Field(3, "tags", kMetaMulti);
  std::strcpy(values_[0], "O\"Neil & Sons");  // a quote can never end the attribute
  values_[1][0] = '\0';
  std::strcpy(values_[2], "12");
  values_[3][0] = 1;
  values_[3][1] = static_cast<char>(0xFF);  // the any-option choice
  ASSERT_TRUE(BuildMetaParams(*e));
  EXPECT_STREQ(MetaParams(*e),
               "&amp;author=O%22Neil+%26+Sons&amp;pages=12&amp;tags[]=-1");
}

TEST_F(MetaParamsTest, NothingWhenMetaFieldsAreOffOrNoChoiceIsCounted) {
  Declare(1);
  Field(0, "size", kMetaMulti);
  values_[0][0] = static_cast<char>(-3);  // a count below 1 writes nothing
  ASSERT_TRUE(BuildMetaParams(*e));
  EXPECT_STREQ(MetaParams(*e), "");
  values_[0][0] = 1;
  values_[0][1] = 2;
  e->settingsStore.UseMetaFields = 0;
  ASSERT_TRUE(BuildMetaParams(*e));
  EXPECT_STREQ(MetaParams(*e), "");
}

TEST(CatParamsTest, OnePiecePerNamedCategoryAndNoneForAll) {
  NavTestEngine e;
  e.SetCategories({"a", "b", "c", "d", "e", "f"});
  e.Select({2, 5});
  WriteHeading(*e);
  EXPECT_EQ(e.CategoryParams(), "&amp;kerv_cat%5B%5D=2&amp;kerv_cat%5B%5D=5");

  // The next run starts empty; all categories give no piece at all.
  e.Select({-1});
  WriteHeading(*e);
  EXPECT_EQ(e.CategoryParams(), "");
}

}  // namespace
}  // namespace kerv
