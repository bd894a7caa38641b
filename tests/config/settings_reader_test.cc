/*
 * Checks the parser that fills a Settings record from the text of a settings file. Load writes a
 * text to a temporary file, runs ReadSettingsStream on it and returns the record with the result
 * code in a Loaded, which frees what the reader allocated. The tests go from single key lines to
 * the constructs that span several lines (category names, meta fields, accent lists), then to
 * damaged input. Many texts include LanguageTextLines, since the language texts are checked apart
 * from the result code.
 */
#include "config/settings_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "support/cgi_runner.h"

namespace kerv {
namespace {

using test::LanguageTextLines;

// Reads `text` as a settings file into a fresh Settings.
struct Loaded {
  std::unique_ptr<Settings> s = std::make_unique<Settings>();
  int code = -1;
  // The body runs while s still exists, so FreeSettings gets a live record, also when the reader
  // gave up halfway.
  ~Loaded() { FreeSettings(*s); }
};

std::unique_ptr<Loaded> Load(const std::string& text) {
  auto loaded = std::make_unique<Loaded>();
  std::FILE* f = tmpfile();
  // Written by size and not as a C string, so texts with NUL bytes reach the reader whole.
  std::fwrite(text.data(), 1, text.size(), f);
  // Needed between writing and reading the same stream; without it the reader would start at the
  // end of the text.
  std::rewind(f);
  loaded->code = ReadSettingsStream(*loaded->s, f);
  std::fclose(f);
  return loaded;
}

TEST(SettingsReaderTest, DefaultsOfTheKeyTable) {
  Settings s;
  EXPECT_EQ(s.StemmingAlgo, 2);
  EXPECT_EQ(s.HighlightLimit, 30);
  EXPECT_EQ(s.MaxKeyWordLineLen, 32);
  EXPECT_EQ(s.KervInfo, 1);
  EXPECT_EQ(s.MaxSearchTime, 30);
  EXPECT_STREQ(s.LogFileName, ".//logs//searchwords.log");
  EXPECT_STREQ(s.MetaMoneyCurrency, "&#36;");
  EXPECT_STREQ(s.querySeparator, "?");
}

TEST(SettingsReaderTest, KeyLines) {
  auto l = Load(
      "UseCats = 1\r\n"
      "NumPages =7\r\n"           // no white space after "=" is fine
      "MinWordLen   =   -3\r\n"
      "UseXML=1\r\n"              // not followed by white space: not a key
      "usecats = 0\r\n"           // keys are case-sensitive
      "Timing = x\r\n"            // not a number: unchanged
      "KervInfo = 0\r\n"
      "KervInfo = 1\r\n"          // a later line wins
      "NumKeywords = 99999999999\r\n"
      "Charset = \"ISO-8859-1\"\r\n"
      "Version = \"\"\r\n"        // empty text: unchanged
      "XMLTitle = \"Title\"\r\n"
      "XMLTitle = \"\"\r\n"       // ...but these texts are emptied by it
      "XMLDesc = \"unterminated\r\n"
      "strUrlPath = /viewer/index.html trailing\r\n"
      "WordJoinChars = \"-.'\"\r\n"
      "NotAKey = 5\r\n" +
      LanguageTextLines());
  ASSERT_EQ(l->code, kSettingsLoaded);
  const Settings& s = *l->s;
  EXPECT_EQ(s.UseCats, 1);
  EXPECT_EQ(s.NumPages, 7);
  EXPECT_EQ(s.MinWordLen, -3);
  EXPECT_EQ(s.UseXML, 0);
  EXPECT_EQ(s.Timing, 0);
  EXPECT_EQ(s.KervInfo, 1);
  // A number too large for the field stops at the largest 32-bit value and does not wrap round.
  EXPECT_EQ(s.NumKeywords, 2147483647);
  EXPECT_STREQ(s.Charset, "ISO-8859-1");
  EXPECT_STREQ(s.Version, "");
  EXPECT_STREQ(s.XMLTitle, "");
  // Without a closing quote the text runs to the end of the line, and the line break is not part
  // of it.
  EXPECT_STREQ(s.XMLDesc, "unterminated");
  // This key takes an unquoted word, so the text after the first space is left out.
  EXPECT_STREQ(s.strUrlPath, "/viewer/index.html");
  EXPECT_STREQ(s.WordJoinChars, "-.'");
}

TEST(SettingsReaderTest, LinkBackUrlSetsTheQuerySeparator) {
  auto l = Load("LinkBackURL = \"search.cgi?site=2\"\r\n" + LanguageTextLines());
  EXPECT_STREQ(l->s->LinkBackURL, "search.cgi?site=2");
  // The link already has a '?', so further parameters must be joined with an ampersand, here in
  // its HTML form. A link without one keeps "?".
  EXPECT_STREQ(l->s->querySeparator, "&amp;");

  // Load always starts from a fresh record, so this case opens its own stream to have a value in
  // place before reading. The empty text replaces that value, unlike an empty Version, which
  // changes nothing.
  auto empty = std::make_unique<Loaded>();
  std::strcpy(empty->s->LinkBackURL, "search.cgi");  // as the engine presets it
  std::FILE* f = tmpfile();
  std::fputs("LinkBackURL = \"\"\r\n", f);
  std::rewind(f);
  EXPECT_EQ(ReadSettingsStream(*empty->s, f), kSettingsLoaded);
  std::fclose(f);
  EXPECT_STREQ(empty->s->LinkBackURL, "");
  EXPECT_STREQ(empty->s->querySeparator, "?");
}

TEST(SettingsReaderTest, ValuesLongerThanTheirFieldAreCut) {
  std::string long_text(3000, 'c');
  auto l = Load("MetaMoneyCurrency = \"EUR-EUR-EUR-EUR\"\r\n"
                "Charset = \"" + std::string(1500, 'x') + "\"\r\n"
                "XMLTitle = \"" + std::string(600, 't') + "\"\r\n"
                "strUrlPath = " + long_text + "\r\n" +
                LanguageTextLines());
  ASSERT_EQ(l->code, kSettingsLoaded);
  EXPECT_STREQ(l->s->MetaMoneyCurrency, "EUR-EUR-EUR");  // 11 of 12 bytes
  EXPECT_EQ(std::strlen(l->s->Charset), 1023u);
  EXPECT_EQ(std::strlen(l->s->XMLTitle), 512u);
  // The line arrives in pieces of 2,047 characters; the word is cut to its
  // 2,048-byte field (2,047 characters) and the rest is a line of its own.
  EXPECT_LE(std::strlen(l->s->strUrlPath), 2047u);
}

TEST(SettingsReaderTest, LongLinesAreReadInPieces) {
  // The second piece of this line starts with a key and is handled as a line.
  std::string line = "Junk " + std::string(2047 - 5, 'j') + "Timing = 1\r\n";
  // "Junk " and 2,042 letters make 2,047 characters, which fill the first piece exactly. With one
  // letter more the second piece would start with a 'j', and with one fewer it would start with
  // "iming"; neither is a key.
  auto l = Load(line + LanguageTextLines());
  ASSERT_EQ(l->code, kSettingsLoaded);
  EXPECT_EQ(l->s->Timing, 1);
}

TEST(SettingsReaderTest, LanguageTexts) {
  // STR_OR is set again after the full list, so the later empty text wins. An empty text still
  // counts as present, and an unknown STR_ name is passed over.
  auto l = Load("STR_OR = \"\"\r\nSTR_UNKNOWN = \"x\"\r\n" + LanguageTextLines() +
                "STR_OR = \"\"\r\n");
  ASSERT_EQ(l->code, kSettingsLoaded);
  EXPECT_TRUE(AllLanguageTextsPresent(*l->s));
  EXPECT_STREQ(l->s->texts[STR_OR], "");
  EXPECT_STREQ(l->s->texts[STR_POWEREDBY], "Search powered by");
}

TEST(SettingsReaderTest, BackLinkDefaultsAndOtherTextsMustBePresent) {
  std::string texts = LanguageTextLines();
  // This cuts off everything from STR_BACK_LINK on, so the line must stay the last one of
  // LanguageTextLines; otherwise other texts would go missing too.
  std::string without_back = texts.substr(0, texts.find("STR_BACK_LINK"));
  auto l = Load(without_back);
  ASSERT_EQ(l->code, kSettingsLoaded);
  EXPECT_TRUE(AllLanguageTextsPresent(*l->s));
  EXPECT_STREQ(l->s->texts[STR_BACK_LINK], "Back");

  std::size_t at = texts.find("STR_SECONDS");
  std::string without_seconds =
      texts.substr(0, at) + texts.substr(texts.find('\n', at) + 1);
  l = Load(without_seconds);
  // A missing text does not fail the load. The caller has to ask AllLanguageTextsPresent as well.
  EXPECT_EQ(l->code, kSettingsLoaded);
  EXPECT_FALSE(AllLanguageTextsPresent(*l->s));
}

TEST(SettingsReaderTest, CategoryNames) {
  // NumCats comes before catnames because it says how many of the following lines are names.
  auto l = Load("UseCats = 1\r\nNumCats = 3\r\ncatnames\r\nFruit\r\nVegetables\r\nNuts\r\n" +
                LanguageTextLines());
  ASSERT_EQ(l->code, kSettingsLoaded);
  ASSERT_EQ(l->s->numCatNames, 3);
  EXPECT_STREQ(l->s->catNames[0], "Fruit");
  EXPECT_STREQ(l->s->catNames[1], "Vegetables");
  EXPECT_STREQ(l->s->catNames[2], "Nuts");
}

TEST(SettingsReaderTest, CategoryNamesFewerThanNumCats) {
  // The block ends at the end of the file; the missing names are empty.
  auto l = Load(LanguageTextLines() + "NumCats = 4\r\ncatnames\r\nA\r\nB");
  ASSERT_EQ(l->code, kSettingsLoaded);
  ASSERT_EQ(l->s->numCatNames, 4);
  EXPECT_STREQ(l->s->catNames[1], "B");
  EXPECT_STREQ(l->s->catNames[2], "");
  EXPECT_STREQ(l->s->catNames[3], "");

  // No catnames block at all, and a NumCats raised after the block.
  l = Load(LanguageTextLines() + "NumCats = 2\r\n");
  ASSERT_EQ(l->s->numCatNames, 2);
  EXPECT_STREQ(l->s->catNames[0], "");
  // The block is read with a count of 1, so it takes just "A". The list follows the final count of
  // 3, keeps that name and fills up with empty ones.
  l = Load(LanguageTextLines() + "NumCats = 1\r\ncatnames\r\nA\r\nNumCats = 3\r\n");
  ASSERT_EQ(l->s->numCatNames, 3);
  EXPECT_STREQ(l->s->catNames[0], "A");
  EXPECT_STREQ(l->s->catNames[2], "");
}

TEST(SettingsReaderTest, CatnamesWithoutCountIsAnOrdinaryLine) {
  // With a count of 0 catnames takes no lines, so the Timing line after it is still read as a key.
  auto l = Load("NumCats = 0\r\ncatnames\r\nTiming = 1\r\n" + LanguageTextLines());
  EXPECT_EQ(l->s->Timing, 1);
}

TEST(SettingsReaderTest, ImplausibleCountsMakeTheFileInvalid) {
  EXPECT_EQ(Load("NumCats = 2000000000\r\n" + LanguageTextLines())->code, kSettingsInvalid);
  // The count is refused with a catnames block as well as without one.
  EXPECT_EQ(Load("NumCats = 2000000000\r\ncatnames\r\nA\r\n")->code, kSettingsInvalid);
  EXPECT_EQ(Load("NumMetaFields = 100000\r\n" + LanguageTextLines())->code, kSettingsInvalid);
  EXPECT_EQ(Load("DictIDLen = 5\r\n" + LanguageTextLines())->code, kSettingsInvalid);
  EXPECT_EQ(Load("DictIDLen = 4\r\n" + LanguageTextLines())->code, kSettingsLoaded);
}

// A group is the type, name, display name, form label, search method and option count, one per
// line, then the options if the type has them. The author group gives a count of 2 without option
// lines, since type 1 has none.
const char kMetaBlock[] =
    "UseMetaFields = 1\r\nNumMetaFields = 3\r\nmetafields\r\n"
    "4\r\nprice\r\nPrice\r\nMax price\r\n1\r\n0\r\n"
    "2\r\ncolour\r\nColour\r\nPick a colour\r\n0\r\n3\r\nred\r\ngreen\r\nblue\r\n"
    "1\r\nauthor\r\nAuthor\r\nBy\r\n0\r\n2\r\n";  // options only for 2 and 3

TEST(SettingsReaderTest, MetaFields) {
  auto l = Load(std::string(kMetaBlock) + "Timing = 1\r\n" + LanguageTextLines());
  ASSERT_EQ(l->code, kSettingsLoaded);
  const Settings& s = *l->s;
  ASSERT_EQ(s.numMetaFieldRecords, 3);
  EXPECT_EQ(s.metaFields[0].type, kMetaMoney);
  EXPECT_STREQ(s.metaFields[0].name, "price");
  EXPECT_STREQ(s.metaFields[0].displayName, "Price");
  EXPECT_STREQ(s.metaFields[0].formLabel, "Max price");
  EXPECT_EQ(s.metaFields[0].searchMethod, 1);
  EXPECT_EQ(s.metaFields[0].optionCount, 0);
  EXPECT_EQ(s.metaFields[1].optionCount, 3);
  EXPECT_STREQ(s.metaFields[1].options[0], "red");
  EXPECT_STREQ(s.metaFields[1].options[2], "blue");
  // Had the reader gone by author's count of 2, it would have taken the Timing line as the first
  // option.
  EXPECT_EQ(s.metaFields[2].options, nullptr);
  EXPECT_EQ(s.Timing, 1);  // the line after the block is an ordinary line
}

TEST(SettingsReaderTest, MetaFieldsCutShort) {
  const std::string block = kMetaBlock;
  // Every prefix that ends inside a group after its first line is invalid;
  // one that ends before a group's first line ends the block early.
  const std::string head = "UseMetaFields = 1\r\nNumMetaFields = 3\r\nmetafields\r\n";
  for (std::size_t cut = head.size(); cut < block.size(); ++cut) {
    // The language texts go in front of the block: behind it, they would be read as the missing
    // lines of the cut group.
    auto l = Load(LanguageTextLines() + block.substr(0, cut));
    EXPECT_TRUE(l->code == kSettingsLoaded || l->code == kSettingsInvalid) << cut;
  }
  // Ends after red and green although the count promises three options.
  auto cut_options = Load(LanguageTextLines() + block.substr(0, block.find("blue")));
  EXPECT_EQ(cut_options->code, kSettingsInvalid);
  // The search is case-sensitive, so this ends after the name line "colour" and before the display
  // name.
  auto cut_group = Load(LanguageTextLines() + block.substr(0, block.find("Colour")));
  EXPECT_EQ(cut_group->code, kSettingsInvalid);
  // An empty first line ends the block: the rest stays zero-filled.
  auto ended = Load(LanguageTextLines() + head + "1\r\na\r\nA\r\nA:\r\n0\r\n0\r\n\r\n");
  ASSERT_EQ(ended->code, kSettingsLoaded);
  ASSERT_EQ(ended->s->numMetaFieldRecords, 3);
  EXPECT_STREQ(ended->s->metaFields[0].name, "a");
  EXPECT_STREQ(ended->s->metaFields[2].name, "");
}

TEST(SettingsReaderTest, LongMetaLinesAreCutToTheirFields) {
  std::string name(3000, 'n');
  std::string option(100, 'o');
  // The name is longer than one piece of 2,047 characters. Inside the block the rest of such a
  // line must be thrown away; taken as a line of its own, it would become the display name and
  // shift each later value.
  auto l = Load(LanguageTextLines() +
                "NumMetaFields = 1\r\nmetafields\r\n2\r\n" + name + "\r\nShown\r\nLabel\r\n0\r\n1\r\n" +
                option + "\r\nTiming = 1\r\n");
  ASSERT_EQ(l->code, kSettingsLoaded);
  EXPECT_EQ(std::strlen(l->s->metaFields[0].name), 1027u);
  EXPECT_STREQ(l->s->metaFields[0].displayName, "Shown");  // still in step
  EXPECT_EQ(std::string(l->s->metaFields[0].options[0]), std::string(64, 'o'));
  EXPECT_EQ(l->s->Timing, 1);
}

TEST(SettingsReaderTest, AccentLists) {
  // Items are the texts between quotes, and the comma between two of them is skipped. "open has no
  // closing quote and is not an item, which leaves three. The NormalChars line must come next, as
  // the two lists are matched by position.
  auto l = Load("MapAccents = 1\r\n"
                "AccentChars =  \"\xC3\xA9\" \"\xC3\xA8\", \"0123456789AB\" \"open\r\n"
                "NormalChars =  \"e\" \"e\" \"abcdef\"\r\n"
                "Timing = 1\r\n" + LanguageTextLines());
  ASSERT_EQ(l->code, kSettingsLoaded);
  const Settings& s = *l->s;
  ASSERT_EQ(s.numAccents, 3);
  EXPECT_STREQ(s.accentChars[0], "\xC3\xA9");
  EXPECT_STREQ(s.accentChars[2], "012345678");  // 9 bytes at most
  EXPECT_STREQ(s.normalChars[1], "e");
  EXPECT_STREQ(s.normalChars[2], "abcd");       // 4 bytes at most
  EXPECT_EQ(s.Timing, 1);

  // Fewer normal items than accent items: the rest are empty.
  l = Load("MapAccents = 1\r\nAccentChars = \"a\" \"b\"\r\nNormalChars = \"x\"\r\n");
  ASSERT_EQ(l->s->numAccents, 2);
  EXPECT_STREQ(l->s->normalChars[1], "");

  // MapAccents 0: the next line is an ordinary line.
  l = Load("MapAccents = 0\r\nTiming = 1\r\n");
  EXPECT_EQ(l->s->numAccents, 0);
  EXPECT_EQ(l->s->Timing, 1);
}

TEST(SettingsReaderTest, BinaryAndTruncatedFilesNeverOverflow) {
  std::string text = std::string(kMetaBlock) + "MapAccents = 1\r\nAccentChars = \"a\"\r\n" +
                     "NumCats = 2\r\ncatnames\r\nA\r\nB\r\n" + LanguageTextLines();
  // Steps of 7 characters let the cuts fall at varied places: inside keys, quotes, counts and line
  // breaks.
  for (std::size_t cut = 0; cut <= text.size(); cut += 7) {
    Load(text.substr(0, cut));  // any outcome, but no out-of-bounds access
  }
  std::string binary;
  // 7919 is odd, so 256 steps in a row give each byte value once, NUL, quotes and line breaks
  // included. The largest product, 19,999 * 7,919, still fits an int.
  for (int i = 0; i < 20000; ++i) binary += static_cast<char>((i * 7919) % 256);
  EXPECT_EQ(Load(binary)->code, kSettingsLoaded);
  // The explicit length is needed, as a string built from the bare literal would stop at the first
  // NUL and be empty.
  EXPECT_EQ(Load(std::string("\0\0\0", 3))->code, kSettingsLoaded);
}

TEST(SettingsReaderTest, MissingFileCannotBeOpened) {
  Settings s;
  EXPECT_EQ(ReadSettingsFile(s, "/nonexistent/kerv/settings.kdat"), kSettingsCannotOpen);
}

}  // namespace
}  // namespace kerv
