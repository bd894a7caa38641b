// The JSON string writer: the exact text for each kind of byte sequence it
// must make valid (the end-to-end tests read whole answers back with a real
// parser), and the plain text of HTML error reports.

#include "output/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kerv {
namespace {

std::string Json(const std::string& bytes, bool utf8 = true, bool entities = false) {
  std::string out;
  AppendJsonString(&out, bytes.data(), bytes.size(), JsonSource{utf8, entities});
  return out;
}

TEST(JsonText, EveryInputBecomesAValidString) {
  struct Case {
    std::string in;
    const char* out;
  };
  const Case cases[] = {
      {"plain café", "\"plain café\""},
      {"\"\\/", "\"\\\"\\\\/\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
      {"\x01\x1f\x7f\n\r\t", "\"\\u0001\\u001f\x7f\\n\\r\\t\""},
      {"</script>&", "\"\\u003c/script\\u003e\\u0026\""},
      {"\xe2\x80\xa8\xe2\x80\xa9", "\"\\u2028\\u2029\""},
      {"\xf0\x9f\x8d\x8e", "\"\xf0\x9f\x8d\x8e\""},        // U+1F34E stays
      {"\xff\xfe", "\"\xef\xbf\xbd\xef\xbf\xbd\""},          // not UTF-8 at all
      {"\x80x", "\"\xef\xbf\xbdx\""},                        // stray continuation
      {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},          // overlong '/'
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // a lone surrogate
      {"\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // > U+10FFFF
      {"\xe2\x82", "\"\xef\xbf\xbd\xef\xbf\xbd\""},          // cut off at the end
  };
  for (const Case& c : cases) EXPECT_EQ(Json(c.in), c.out) << c.in;
  // A 10,000-character text is written whole.
  EXPECT_EQ(Json(std::string(10000, 'x')), "\"" + std::string(10000, 'x') + "\"");
}

TEST(JsonText, OtherSitesAreReadAsWindows1252) {
  EXPECT_EQ(Json("caf\xe9 \x80 \x81 \x9f", false), "\"café € \xef\xbf\xbd Ÿ\"");
}

TEST(JsonText, CharacterReferencesOfStoredTextsAreDecoded) {
  EXPECT_EQ(Json("a &#38; b &amp; &lt;i&gt; &#x263A; &quot;&apos;&nbsp;", true, true),
            "\"a \\u0026 b \\u0026 \\u003ci\\u003e ☺ \\\"'\xc2\xa0\"");
  // References to what is not a character are U+FFFD; broken ones stay text.
  EXPECT_EQ(Json("&#55296;&#0;&#x110000;&#99999999;", true, true),
            "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\\u0026#99999999;\"");
  EXPECT_EQ(Json("&#; &#x; &amp &unknown; &", true, true),
            "\"\\u0026#; \\u0026#x; \\u0026amp \\u0026unknown; \\u0026\"");
  // Typed text is never decoded.
  EXPECT_EQ(Json("&#38;"), "\"\\u0026#38;\"");
}

TEST(JsonText, PlainTextOfAnErrorReport) {
  EXPECT_EQ(PlainTextOfHtml("Unable to open x<br />No such file<br />\nCheck  it "),
            "Unable to open x No such file Check it");
  EXPECT_EQ(PlainTextOfHtml(nullptr), "");
  EXPECT_EQ(PlainTextOfHtml("a < b"), "a < b");
}

}  // namespace
}  // namespace kerv
