/*
 * Checks how the fields of a decoded form become typed request values, category selections and
 * meta field values. Read takes a query string through the steps in order: decode the form, read
 * the plain values, read the selections under the given settings, free the form. The resulting
 * Request owns the values, and the tests compare them with tables of expected lists. Cats and
 * MultiBytes turn the raw arrays into vectors for those comparisons.
 */
#include "cgi/request_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kerv {
namespace {

struct Request {
  std::unique_ptr<RequestValues> params = std::make_unique<RequestValues>();
  SelectionResult selections = SelectionResult::kOk;
  // Runs before params is destroyed, so the selections are released while the record that holds
  // them still exists. A Request can't be copied, because of its unique_ptr, which is why Read
  // returns it by pointer.
  ~Request() { FreeSelections(params.get()); }
};

std::unique_ptr<Request> Read(const std::string& query, const Settings& s,
                              const char* remote = "10.0.0.1") {
  auto r = std::make_unique<Request>();
  FormData* form = DecodeForm({"GET", "", "", query.c_str(), nullptr});
  EXPECT_NE(form, nullptr);
  ReadRequestValues(form, remote, r->params.get());
  r->selections = ReadSelections(form, s, r->params.get());
  // The tests look at the values after this point, so neither reader may keep pointers into the
  // form.
  FreeForm(form);
  return r;
}

std::vector<int32_t> Cats(const RequestValues& p) {
  return std::vector<int32_t>(p.cats, p.cats + p.numSelectedCats);
}

TEST(RequestReaderTest, Defaults) {
  Settings s;
  auto r = Read("", s, nullptr);
  const RequestValues& p = *r->params;
  EXPECT_EQ(p.xml, kAbsentValue);
  EXPECT_STREQ(p.remoteAddr, "unknown");
  // A query that is absent and one that is given but empty both read as ""; hasQuery tells them
  // apart, as the last case of the Values test shows.
  EXPECT_EQ(p.hasQuery, 0);
  EXPECT_STREQ(p.query, "");
  EXPECT_EQ(p.perPage, 10);
  EXPECT_EQ(p.page, 1);
  EXPECT_EQ(p.pageDefaulted, 1);
  EXPECT_EQ(p.andMode, kAbsentValue);
  EXPECT_EQ(p.sortOrder, 0);
  EXPECT_EQ(p.masterNode, 0);
  EXPECT_EQ(p.orgYear, 0);
  EXPECT_EQ(p.useEmbeddedWordMap, 0);
  EXPECT_EQ(p.cats, nullptr);  // categories off
  EXPECT_EQ(p.metaValues, nullptr);
}

TEST(RequestReaderTest, Values) {
  Settings s;
  // Numbers are read from their leading digits: 20x gives 20, while abc has none and leaves the
  // page at 1, marked as defaulted.
  auto r = Read("kerv_query=red+apples&kerv_page=abc&kerv_per_page=20x&kerv_and=0&"
                "kerv_sort=1&kerv_xml=1&masternode=1&ORGYEAR=2001&ORGMONTH=4&ORGDAY=9&"
                "UseEmbeddedWordMap=1",
                s);
  const RequestValues& p = *r->params;
  EXPECT_EQ(p.hasQuery, 1);
  EXPECT_STREQ(p.query, "red apples");
  EXPECT_EQ(p.page, 1);
  EXPECT_EQ(p.pageDefaulted, 1);
  EXPECT_EQ(p.perPage, 20);
  EXPECT_EQ(p.andMode, 0);
  EXPECT_EQ(p.sortOrder, 1);
  EXPECT_EQ(p.xml, 1);
  EXPECT_EQ(p.masterNode, 1);
  EXPECT_EQ(p.orgYear, 2001);
  EXPECT_EQ(p.orgMonth, 4);
  EXPECT_EQ(p.orgDay, 9);
  EXPECT_EQ(p.useEmbeddedWordMap, 1);

  // Assigning r destroys the first request, and p refers into it, so the checks from here on go
  // through r. A page of 0 is a real number and is kept, not defaulted.
  r = Read("kerv_page=0&kerv_per_page=5000&kerv%5Fquery=x", s);
  EXPECT_EQ(r->params->page, 0);
  EXPECT_EQ(r->params->pageDefaulted, 0);
  EXPECT_EQ(r->params->perPage, 5000);  // capped by the engine, not here
  EXPECT_STREQ(r->params->query, "x");

  r = Read("kerv_query=", s);
  EXPECT_EQ(r->params->hasQuery, 1);
  EXPECT_STREQ(r->params->query, "");
}

TEST(RequestReaderTest, LongQueryAndAddressAreCut) {
  Settings s;
  std::string query = "kerv_query=" + std::string(3000, 'q');
  std::string address(100, '1');
  auto r = Read(query, s, address.c_str());
  // kMaxQueryLen counts characters without the terminator, whereas kRemoteAddrSize is the size of
  // the whole field, hence the - 1 in the next check.
  EXPECT_EQ(std::strlen(r->params->query), kMaxQueryLen);
  EXPECT_EQ(std::strlen(r->params->remoteAddr), kRemoteAddrSize - 1);
}

TEST(RequestReaderTest, Categories) {
  Settings s;
  s.UseCats = 1;
  s.NumCats = 5;
  struct Case {
    const char* query;
    std::vector<int32_t> cats;
  };
  // With five categories the valid values are 0 to 4. If the first kerv_cat[] value is out of
  // range, the whole list is passed over and kerv_cat is tried; if that fails too, the result is
  // the single value -1. Once the first value is good, bad later ones are just left out, so 1, -3,
  // 2 gives {1, 2}.
  const Case cases[] = {
      {"", {-1}},
      {"kerv_cat[]=2&kerv_cat[]=4", {2, 4}},
      {"kerv_cat%5B%5D=1&kerv_cat[]=4", {1}},  // the encoded name is read first
      {"kerv_cat=3", {3}},
      {"kerv_cat[]=7&kerv_cat[]=2", {-1}},  // the first value decides
      {"kerv_cat[]=7&kerv_cat[]=2&kerv_cat=1", {1}},
      {"kerv_cat[]=2&kerv_cat[]=7", {2}},
      {"kerv_cat=9", {-1}},
      {"kerv_cat=-5", {-1}},
      {"kerv_cat=abc", {-1}},
      {"kerv_cat[]=-3&kerv_cat[]=2", {-1}},  // below -1 counts as out of range
      {"kerv_cat[]=1&kerv_cat[]=-3&kerv_cat[]=2", {1, 2}},
      {"kerv_cat[]=0&kerv_cat[]=1&kerv_cat[]=2&kerv_cat[]=3&kerv_cat[]=4&kerv_cat[]=0",
       {0, 1, 2, 3, 4}},  // at most NumCats values
      {"kerv_cat[]=99999999999", {-1}},
  };
  for (const Case& c : cases) {
    auto r = Read(c.query, s);
    EXPECT_EQ(Cats(*r->params), c.cats) << c.query;
  }
}

TEST(RequestReaderTest, CategoriesWithNoCategories) {
  Settings s;
  s.UseCats = 1;
  s.NumCats = 0;
  auto r = Read("kerv_cat[]=0&kerv_cat=2", s);
  EXPECT_EQ(Cats(*r->params), (std::vector<int32_t>{-1}));
}

// A refused settings file may leave any count behind; the selections are
// still read, and must not size their list by it.
TEST(RequestReaderTest, CategoriesOfARefusedSettingsFileSizeNoMoreThanTheLimit) {
  Settings s;
  s.UseCats = 1;
  s.NumCats = 2147483647;
  // 70000 is below NumCats and is still left out, so a fixed limit applies as well as the count.
  auto r = Read("kerv_cat[]=3&kerv_cat[]=70000", s);
  EXPECT_EQ(r->selections, SelectionResult::kOk);
  EXPECT_EQ(Cats(*r->params), (std::vector<int32_t>{3}));
}

// A settings record with one field of each kind.
struct MetaSettings {
  std::unique_ptr<Settings> s = std::make_unique<Settings>();
  std::vector<MetaField> fields;
  std::vector<char*> options;
  MetaSettings() {
    s->UseMetaFields = 1;
    // The vector gets its final size before its address is stored in the settings; growing it
    // later could move the records and leave metaFields dangling.
    fields.resize(3);
    std::memset(fields.data(), 0, sizeof(MetaField) * fields.size());
    std::strcpy(fields[0].name, "author");
    fields[0].type = kMetaText;
    std::strcpy(fields[1].name, "colour");
    fields[1].type = kMetaMulti;
    // The options pointer stays null; the count alone makes 0 to 3 the valid values.
    fields[1].optionCount = 4;
    std::strcpy(fields[2].name, "price");
    fields[2].type = kMetaMoney;
    s->NumMetaFields = 3;
    s->metaFields = fields.data();
    s->numMetaFieldRecords = 3;
  }
  // The records belong to the vector, so they are detached from the settings before either member
  // is destroyed.
  ~MetaSettings() {
    s->metaFields = nullptr;
    s->numMetaFieldRecords = 0;
  }
};

// Byte 0 is the number of values and is read unsigned; the values follow as signed bytes, so that
// "nothing selected" reads as -1. The bytes 2, 1, 3 give {1, 3}.
std::vector<int> MultiBytes(const char* buffer) {
  std::vector<int> v;
  for (int i = 1; i <= static_cast<unsigned char>(buffer[0]); ++i) {
    v.push_back(static_cast<signed char>(buffer[i]));
  }
  return v;
}

TEST(RequestReaderTest, MetaValues) {
  MetaSettings m;
  auto r = Read("author=Jane+Doe&colour%5B%5D=1&colour%5B%5D=3&price=12.50", *m.s);
  ASSERT_EQ(r->params->numMetaValues, 3);
  EXPECT_STREQ(r->params->metaValues[0], "Jane Doe");
  EXPECT_EQ(MultiBytes(r->params->metaValues[1]), (std::vector<int>{1, 3}));
  EXPECT_STREQ(r->params->metaValues[2], "12.50");

  struct Case {
    const char* query;
    std::vector<int> values;
  };
  const Case cases[] = {
      {"", {-1}},
      {"colour[]=2&colour[]=0", {2, 0}},
      {"colour=2", {2}},
      {"colour=x", {-1}},
      {"colour=9", {-1}},                   // no such option
      {"colour[]=-1", {-1}},
      {"colour[]=2&colour[]=200&colour[]=-7&colour[]=3", {2, 3}},
      {"colour[]=2000&colour[]=1", {-1}},   // above 1,024: the parameter does not count
      {"colour[]=9&colour[]=8", {-1}},      // counts, but nothing in range
  };
  for (const Case& c : cases) {
    auto rc = Read(c.query, *m.s);
    EXPECT_EQ(MultiBytes(rc->params->metaValues[1]), c.values) << c.query;
  }
}

TEST(RequestReaderTest, MultiValueListsFitTheirBytes) {
  MetaSettings m;
  m.fields[1].optionCount = 1000;
  std::string query;
  // The 300 values run 0 to 127 and start again. The list stops after 127 of them, so its last
  // entry, at index 126, is 126.
  for (int i = 0; i < 300; ++i) query += "colour[]=" + std::to_string(i % 128) + "&";
  auto r = Read(query, *m.s);
  std::vector<int> values = MultiBytes(r->params->metaValues[1]);
  ASSERT_EQ(values.size(), 127u);
  EXPECT_EQ(values[126], 126);
  for (int v : values) EXPECT_LE(v, 127);
}

TEST(RequestReaderTest, MetaTextLongerThan1024IsDropped) {
  MetaSettings m;
  // The two lengths lie on either side of the limit: 1,025 characters are dropped whole rather
  // than cut, and 1,024 are kept.
  std::string query = "author=" + std::string(1025, 'a') + "&price=" + std::string(1024, '9');
  auto r = Read(query, *m.s);
  EXPECT_STREQ(r->params->metaValues[0], "");
  EXPECT_EQ(std::strlen(r->params->metaValues[2]), 1024u);
}

}  // namespace
}  // namespace kerv
