/*
 * Pins down how CGI form input becomes a list of name and value pairs, and how the readers turn
 * those pairs into numbers and text. The helpers build a request, pass it to DecodeForm and hold
 * the result in an owning pointer; Pairs flattens it for comparison. Most checks also look at
 * LastFormResult, which reports on the latest call, so it has to be read before another form is
 * decoded or value read.
 */
#include "cgi/form_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kerv {
namespace {

// Lets every test drop its form through FreeForm, also when an ASSERT leaves the test early.
struct FormDeleter {
  void operator()(FormData* f) const { FreeForm(f); }
};
using Form = std::unique_ptr<FormData, FormDeleter>;

// The fields are method, content type, content length, query string and body stream; a GET needs
// no stream.
Form Get(const char* query) {
  return Form(DecodeForm({"GET", "", "", query, nullptr}));
}

// A POST whose body stream holds `body`; `length` is CONTENT_LENGTH.
Form Post(const std::string& body, const char* length,
          const char* type = "application/x-www-form-urlencoded") {
  std::FILE* in = tmpfile();
  std::fwrite(body.data(), 1, body.size(), in);
  // Writing leaves the position at the end of the file, where DecodeForm would find nothing to
  // read.
  std::rewind(in);
  Form form(DecodeForm({"POST", type, length, "", in}));
  // The stream is closed before the caller looks at the form, so the pairs must not depend on it.
  std::fclose(in);
  return form;
}

// Keeps the order of the linked list, so a comparison also checks the order of the pairs.
std::vector<std::pair<std::string, std::string>> Pairs(FormData* form) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (FormPair* p = form->first; p != nullptr; p = p->next) pairs.emplace_back(p->name, p->value);
  return pairs;
}

using PairList = std::vector<std::pair<std::string, std::string>>;

TEST(FormDecodeTest, SplitsBeforeDecoding) {
  struct Case {
    const char* query;
    PairList pairs;
  };
  // A name runs up to the next '=', which is why the '&' after flag becomes part of the name
  // flag&y. Values are cut at '&' before escapes are decoded, so %3D%26 yields the text =& without
  // starting a new pair. For %zz each z counts as 10 + 25 = 35, and 595 % 256 is 83, the letter S.
  const Case cases[] = {
      {"", {}},
      {"a=1&b=&c", {{"a", "1"}, {"b", ""}}},
      {"x=1&flag&y=2", {{"x", "1"}, {"flag&y", "2"}}},
      {"q=a%2Bb+c", {{"q", "a+b c"}}},
      {"q=%41%62", {{"q", "Ab"}}},
      {"q=50%25", {{"q", "50%"}}},
      {"q=%3D%26&r=1", {{"q", "=&"}, {"r", "1"}}},
      {"q=a=b", {{"q", "a=b"}}},
      {"kerv%5Fquery=x", {{"kerv%5Fquery", "x"}}},  // names stay raw
      {"q=100%", {{"q", "100%"}}},                 // "%" at the end stays
      {"q=%4", {{"q", "%4"}}},                     // one character left
      {"q=%zz", {{"q", "S"}}},  // no hex check: (16 * 35 + 35) % 256
      {"q=%a1", {{"q", "\xA1"}}},                  // lower case counts as hex
  };
  for (const Case& c : cases) {
    Form form = Get(c.query);
    ASSERT_NE(form, nullptr) << c.query;
    EXPECT_EQ(LastFormResult(), kFormOk);
    EXPECT_EQ(Pairs(form.get()), c.pairs) << c.query;
  }
}

TEST(FormDecodeTest, RefusedRequests) {
  struct Case {
    CgiRequest request;
    int code;
    const char* message;
  };
  // Every stream here is null, so each refusal has to come without reading a body. The method is
  // compared with its case, and a charset parameter after the content type is enough to refuse it.
  const Case cases[] = {
      {{"HEAD", "", "", "a=1", nullptr}, kFormMethod, "Request method error"},
      {{"PUT", "", "", "a=1", nullptr}, kFormMethod, "Request method error"},
      {{"get", "", "", "a=1", nullptr}, kFormMethod, "Request method error"},
      {{"", "", "", "a=1", nullptr}, kFormMethod, "Request method error"},
      {{"POST", "application/x-www-form-urlencoded; charset=UTF-8", "3", "", nullptr},
       kFormContentType, "MIME content type error"},
      {{"POST", "multipart/form-data", "3", "", nullptr}, kFormContentType,
       "MIME content type error"},
      {{"POST", "application/x-www-form-urlencoded", "-5", "", nullptr}, kFormIoError,
       "I/O error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeForm(c.request), nullptr) << c.request.method;
    EXPECT_EQ(LastFormResult(), c.code) << c.request.method;
    EXPECT_STREQ(FormResultMessage(LastFormResult()), c.message);
  }
  // Codes without a message give an empty text, not null.
  EXPECT_STREQ(FormResultMessage(9), "");
  EXPECT_STREQ(FormResultMessage(-1), "");
}

TEST(FormDecodeTest, OptionsIsAnsweredLikeGet) {
  Form form(DecodeForm({"OPTIONS", "", "", "a=1", nullptr}));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Pairs(form.get()), (PairList{{"a", "1"}}));
}

TEST(FormDecodeTest, PostReadsExactlyContentLength) {
  // The body has 7 bytes but the length says 3, so b=2 must stay unread.
  Form form = Post("a=1&b=2", "3");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Pairs(form.get()), (PairList{{"a", "1"}}));

  // An empty body is a valid form without pairs, which differs from the null of a refused request.
  form = Post("", "0");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->first, nullptr);

  form = Post("a=1", " +3xyz");  // leading space, sign, digits up to a non-digit
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Pairs(form.get()), (PairList{{"a", "1"}}));
}

TEST(FormDecodeTest, ShortOrHugeBodyIsAnIoError) {
  // Only 3 of the 10 announced bytes exist; a short read must not pass as a shorter form.
  EXPECT_EQ(Post("a=1", "10"), nullptr);
  EXPECT_EQ(LastFormResult(), kFormIoError);
  // Far more than the body holds: refused without a buffer of that size.
  EXPECT_EQ(Post("a=1", "2147483647"), nullptr);
  EXPECT_EQ(LastFormResult(), kFormIoError);
  // This number exceeds even 64 bits, so it must not wrap round to a small length that would be
  // accepted.
  EXPECT_EQ(Post("a=1", "99999999999999999999"), nullptr);
  EXPECT_EQ(LastFormResult(), kFormIoError);
}

TEST(FormDecodeTest, LargeBodyAndEmbeddedNulBytes) {
  // The value of 102,400 bytes must come back whole; the limit of 1,024 belongs to ReadTextValue,
  // not to decoding.
  std::string big = "q=" + std::string(100 * 1024, 'x') + "&r=2";
  Form form = Post(big, std::to_string(big.size()).c_str());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(std::string(LookUpValue(form.get(), "q")).size(), 100u * 1024);

  // The explicit length of 12 keeps the bytes after the NUL, at which a plain C string would stop.
  // Finding c afterwards shows that a raw NUL ends the value of a but not the parsing of the body.
  std::string with_nul("a=1\0b&c=%00d", 12);
  form = Post(with_nul, "12");
  ASSERT_NE(form, nullptr);
  EXPECT_STREQ(LookUpValue(form.get(), "a"), "1");
  EXPECT_STREQ(LookUpValue(form.get(), "c"), "");  // %00 ends the C text
}

TEST(FormLookupTest, CursorWalksRepeatedNames) {
  Form form = Get("s=1&t=x&s=2&s=3");
  EXPECT_STREQ(LookUpValue(form.get(), "s"), "1");
  // NextValue goes on from the pair found last, passing over t, and gives null once no further s
  // is left.
  EXPECT_STREQ(NextValue(form.get(), "s"), "2");
  EXPECT_STREQ(NextValue(form.get(), "s"), "3");
  EXPECT_EQ(NextValue(form.get(), "s"), nullptr);
  EXPECT_STREQ(LookUpValue(form.get(), "s"), "1");  // a lookup starts again
  EXPECT_EQ(LookUpValue(form.get(), "S"), nullptr);  // case-sensitive
}

TEST(FormReadersTest, IntegerReader) {
  struct Case {
    const char* query;
    int code;
    int32_t value;
  };
  // Without a usable number the reader stores 1, whatever the reason. Numbers beyond 32 bits are
  // clamped to the nearest end of the range and still count as kFormOk. Only spaces may come
  // before the sign or digits, and text after the digits is ignored.
  const Case cases[] = {
      {"n=42", kFormOk, 42},
      {"n=%20%2042", kFormOk, 42},
      {"n=-7", kFormOk, -7},
      {"n=%2B8", kFormOk, 8},
      {"n=20x", kFormOk, 20},
      {"n=%2B", kFormNotLegal, 1},
      {"n=abc", kFormNotLegal, 1},
      {"n=", kFormNoData, 1},
      {"n=%20%20", kFormNoData, 1},
      {"n=%095", kFormNotLegal, 1},  // a tab is not a space
      {"m=5", kFormAbsent, 1},
      {"n=99999999999", kFormOk, 2147483647},
      {"n=-99999999999", kFormOk, -2147483647 - 1},
      {"n=2147483648", kFormOk, 2147483647},
      {"n=-2147483648", kFormOk, -2147483647 - 1},
      {"n=3&n=4", kFormOk, 3},  // the first of two
  };
  for (const Case& c : cases) {
    Form form = Get(c.query);
    // Starts at 0 so that the expected 1 proves that the reader wrote its default.
    int32_t value = 0;
    EXPECT_EQ(ReadIntValue(form.get(), "n", &value), c.code) << c.query;
    EXPECT_EQ(LastFormResult(), c.code) << c.query;
    EXPECT_EQ(value, c.value) << c.query;
  }
}

TEST(FormReadersTest, MultiValuedReader) {
  struct Case {
    const char* query;
    int32_t capacity;
    int32_t limit;
    int code;
    std::vector<int32_t> values;  // empty: count unchanged
  };
  // The first value decides: if it is empty or above the limit the result is kFormNoData, even
  // with a good value after it. Later values of that kind are just left out, so 2, 9, empty, 3
  // with limit 4 gives 2 and 3. The limit itself is allowed, and negative numbers pass.
  const Case cases[] = {
      {"v=2&v=9&v=&v=3", 10, 4, kFormOk, {2, 3}},
      {"v=9&v=2", 10, 4, kFormNoData, {}},
      {"v=&v=2", 10, 4, kFormNoData, {}},
      {"w=1", 10, 4, kFormAbsent, {}},
      {"v=1&v=2&v=3&v=4", 2, 4, kFormOk, {1, 2}},  // capacity bounds the list
      {"v=abc&v=2", 10, 4, kFormOk, {0, 2}},       // no digits gives 0
      {"v=-1&v=4", 10, 4, kFormOk, {-1, 4}},
  };
  for (const Case& c : cases) {
    Form form = Get(c.query);
    std::vector<int32_t> values(static_cast<std::size_t>(c.capacity), 99);
    // Goes in as the room in the array and comes back as the number of values stored.
    int32_t count = c.capacity;
    EXPECT_EQ(ReadMultiIntValue(form.get(), "v", values.data(), &count, c.limit), c.code)
        << c.query;
    if (c.values.empty()) {
      EXPECT_EQ(count, c.capacity) << c.query;
    } else {
      // Drops the unused 99 fillers so that only stored values are compared.
      values.resize(static_cast<std::size_t>(count));
      EXPECT_EQ(values, c.values) << c.query;
    }
  }
}

TEST(FormReadersTest, TextReaderCutsAt1024) {
  std::string exact = "t=" + std::string(1024, 'a');
  std::string longer = "t=" + std::string(1025, 'b');
  // The field takes 1,024 characters and a terminator; the 8 bytes behind it, filled with Z, would
  // show a write past its end.
  char out[1025 + 8];
  std::memset(out, 'Z', sizeof out);

  Form form = Get(exact.c_str());
  EXPECT_EQ(ReadTextValue(form.get(), "t", out), kFormOk);
  EXPECT_EQ(std::string(out), std::string(1024, 'a'));

  form = Get(longer.c_str());
  EXPECT_EQ(ReadTextValue(form.get(), "t", out), kFormCut);
  EXPECT_EQ(std::string(out), std::string(1024, 'b'));
  EXPECT_EQ(out[1025], 'Z');  // nothing past the 1,025-byte field

  form = Get("u=1");
  // The field still holds the b text here, so the empty result shows that an absent name clears
  // it.
  EXPECT_EQ(ReadTextValue(form.get(), "t", out), kFormAbsent);
  EXPECT_STREQ(out, "");
  EXPECT_STREQ(FormResultMessage(LastFormResult()), "No value was submitted");
}

}  // namespace
}  // namespace kerv
