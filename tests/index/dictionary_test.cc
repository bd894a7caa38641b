// Loading the dictionary and reading words and their variants.

#include <gtest/gtest.h>

#include <string>

#include "index/dictionary.h"
#include "index_test_util.h"
#include "output/error_report.h"

namespace kerv {
namespace {

// A dictionary file written as given, loaded with hand-set counts.
struct DictionaryFile {
  test::TempDir dir;
  SiteEngine engine{dir.path()};
  int result = -1;

  DictionaryFile(const std::string& text, int32_t numKeywords, int32_t numVariants,
                 int32_t baseStore = 0, int32_t variantStore = 0) {
    EXPECT_TRUE(WriteStringToFile(dir.File(kDictionaryFile), text));
    Settings& s = engine->settingsStore;
    s.NumKeywords = numKeywords;
    s.NumVariants = numVariants;
    s.OutputBasewordBufferSize = baseStore;
    s.OutputVariantBufferSize = variantStore;
    result = LoadDictionary(*engine);
  }
  const DictionaryEntry& Entry(int i) { return engine->index.dictionary[i]; }
  std::string Printed() { return engine.Printed(); }
};

TEST(LoadDictionary, WorkedExample) {
  DictionaryFile d("a 0 0\nb 40 2\nbb\nbbb\nc -1 0\n", 3, 2);
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(d.engine->index.numWords, 3);
  EXPECT_STREQ(d.Entry(0).word, "a");
  EXPECT_EQ(d.Entry(0).wordMapOffset, 0);
  EXPECT_STREQ(d.Entry(1).word, "b");
  EXPECT_EQ(d.Entry(1).wordMapOffset, 40);
  EXPECT_EQ(d.Entry(1).variantCount, 2u);
  EXPECT_STREQ(d.Entry(2).word, "c");
  EXPECT_EQ(d.Entry(2).wordMapOffset, -1);

  SearchEngine& e = *d.engine;
  EXPECT_STREQ(WordText(e, 1, 0), "b");
  EXPECT_STREQ(WordText(e, 1, 1), "bb");
  EXPECT_STREQ(WordText(e, 1, 2), "bbb");
  EXPECT_STREQ(WordText(e, 1, 3), "b");  // beyond variantCount: the base word
  EXPECT_STREQ(WordText(e, 0, 1), "a");  // no variants
  EXPECT_STREQ(WordText(e, 3, 0), "");   // the spare entry NumKeywords
  EXPECT_STREQ(WordText(e, 99, 0), "");
  EXPECT_STREQ(WordText(e, -1, 0), "");
  EXPECT_STREQ(FirstWordForm(e, 1), "bb");
  EXPECT_STREQ(FirstWordForm(e, 2), "c");
  EXPECT_EQ(FirstWordForm(e, 3), nullptr);
  EXPECT_EQ(d.Printed(), "");
}

TEST(LoadDictionary, LineFormsAndNumbers) {
  // CR LF line ends, extra spaces, a missing count, a number with junk, a
  // missing offset, a negative variant count.
  DictionaryFile d("one 12 1\r\nuno\r\ntwo   7  \r\nthree 5x 0\nfour \nfive 3 -2\nsix 1 0\n", 6, 1);
  ASSERT_EQ(d.result, 0) << d.Printed();
  EXPECT_STREQ(d.Entry(0).word, "one");
  EXPECT_EQ(d.Entry(0).wordMapOffset, 12);
  EXPECT_STREQ(WordText(*d.engine, 0, 1), "uno");
  EXPECT_STREQ(d.Entry(1).word, "two");
  EXPECT_EQ(d.Entry(1).wordMapOffset, 7);
  EXPECT_EQ(d.Entry(1).variantCount, 0u);
  EXPECT_EQ(d.Entry(2).wordMapOffset, 5);
  EXPECT_EQ(d.Entry(3).wordMapOffset, 0);
  EXPECT_EQ(d.Entry(4).variantCount, 0u);
  EXPECT_STREQ(d.Entry(5).word, "six");  // "five" announced no variants
}

TEST(LoadDictionary, TooFewVariantLinesTakeTheNextBaseLine) {
  DictionaryFile d("b 40 2\nbb\nc 0 0\nd 0 0\n", 3, 2);
  ASSERT_EQ(d.result, 0);
  EXPECT_STREQ(WordText(*d.engine, 0, 2), "c");  // the line's first token
  EXPECT_STREQ(d.Entry(1).word, "d");
  EXPECT_EQ(d.engine->index.numWords, 2);
}

TEST(LoadDictionary, FinalLineWithoutLineFeedIsNotLoaded) {
  DictionaryFile d("a 0 0\nb 0 0", 2, 0);
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(d.engine->index.numWords, 1);
  EXPECT_STREQ(WordText(*d.engine, 1, 0), "");
  EXPECT_EQ(d.Entry(1).wordMapOffset, -1);  // an unfilled entry has no list
}

TEST(LoadDictionary, OverlongLineEndsLoadingWithoutError) {
  std::string big = "x" + std::string(40000, 'y') + " 0 0\n";
  DictionaryFile d("a 0 0\n" + big + "c 0 0\n", 3, 0, 100000);
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(d.engine->index.numWords, 1);
  EXPECT_EQ(d.Printed(), "");

  // The longest line that fits: 31,998 bytes and its LF.
  std::string fits = std::string(31998 - 4, 'w') + " 0 0\n";
  ASSERT_EQ(fits.size(), kDictMaxLineLen);
  DictionaryFile ok("a 0 0\n" + fits + "c 0 0\n", 3, 0, 100000);
  ASSERT_EQ(ok.result, 0);
  EXPECT_EQ(ok.engine->index.numWords, 3);
  DictionaryFile over("a 0 0\nw" + fits + "c 0 0\n", 3, 0, 100000);
  EXPECT_EQ(over.engine->index.numWords, 1);
}

TEST(LoadDictionary, LongVariantIsSkippedAndLaterOnesReadAsTheBaseWord) {
  std::string v70(70, 'v');
  std::string v69(69, 'w');
  DictionaryFile d("a 0 3\nfirst\n" + v70 + "\nthird\nb 0 1\n" + v69 + "\n", 2, 4, 0, 1000);
  ASSERT_EQ(d.result, 0);
  SearchEngine& e = *d.engine;
  EXPECT_EQ(d.Entry(0).variantCount, 3u);
  EXPECT_STREQ(WordText(e, 0, 1), "first");
  EXPECT_STREQ(WordText(e, 0, 2), "a");  // the lost variant
  EXPECT_STREQ(WordText(e, 0, 3), "a");  // never another variant's text
  EXPECT_EQ(std::string(WordText(e, 1, 1)), v69);
  EXPECT_EQ(d.Printed(), "");
}

TEST(LoadDictionary, StoresTooSmallForTheWords) {
  // Base store of 4 bytes: "a" (2) and "b" (2) fit, "c" does not and its
  // line is skipped without taking an entry.
  DictionaryFile base("a 0 0\nb 0 0\nc 0 0\nd 0 0\n", 4, 0, 4);
  ASSERT_EQ(base.result, 0);
  EXPECT_EQ(base.engine->index.numWords, 2);
  const std::string full =
      "Error: Out of memory for storing base words. Settings file have been modified or "
      "invalid.<br />";
  EXPECT_EQ(base.Printed(), full + full);

  // Variant store of 5 bytes: "xy" (4) fits, "z" (3) does not.
  DictionaryFile var("a 0 2\nxy\nz\nb 0 0\n", 2, 2, 0, 5);
  ASSERT_EQ(var.result, 0);
  EXPECT_STREQ(WordText(*var.engine, 0, 1), "xy");
  EXPECT_STREQ(WordText(*var.engine, 0, 2), "a");
  EXPECT_STREQ(var.Entry(1).word, "b");
  EXPECT_EQ(var.Printed(),
            "Error: Out of memory for storing word variants. Settings file have been modified "
            "or invalid.<br />");
}

TEST(LoadDictionary, DefaultStoreSizes) {
  // 1,000 lines of 80 bytes: a file that can fill all the settings ask for.
  std::string text;
  for (int k = 0; k < 1000; ++k) text += "w 0 0" + std::string(74, ' ') + "\n";
  DictionaryFile d(text, 1000, 30);
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(d.engine->index.baseWordsSize, 71000u);
  EXPECT_EQ(d.engine->index.variantStoreSize, 300u);
  EXPECT_EQ(d.engine->index.numEntries, 1001);
}

// Counts and store sizes from the settings size nothing beyond what the file
// can fill: a base word line takes at least 2 bytes and each stored byte of
// a word one byte of the file, a variant at most two store bytes per byte.
TEST(LoadDictionary, SizesAreCutToWhatTheFileCanHold) {
  struct Case {
    int32_t numKeywords, numVariants, baseStore, variantStore;
    uint64_t fileSize;
    int64_t entries, baseBytes, variantBytes;
  };
  const Case cases[] = {
      {1000, 30, 0, 0, 6, 4, 6, 12},
      {1000, 30, 0, 0, 100000, 1001, 71000, 300},
      {2147483647, 2147483647, 0, 0, 6, 4, 6, 12},
      {2147483647, 0, 2147483647, 2147483647, 6, 4, 6, 12},
      {3, 2, 5, 7, 1000, 4, 5, 7},
      {-1, 0, 0, 0, 6, 0, -71, 0},
      {5, 0, -5, -5, 6, 4, -5, -5},
      {2147483647, 2147483647, 0, 0, UINT64_MAX, 1073741824, 2147483647, 4294967294},
  };
  for (const Case& c : cases) {
    Settings s;
    s.NumKeywords = c.numKeywords;
    s.NumVariants = c.numVariants;
    s.OutputBasewordBufferSize = c.baseStore;
    s.OutputVariantBufferSize = c.variantStore;
    DictionarySizes z = SizeDictionary(s, c.fileSize);
    EXPECT_EQ(z.entries, c.entries) << c.numKeywords << " " << c.fileSize;
    EXPECT_EQ(z.baseWordBytes, c.baseBytes) << c.numKeywords << " " << c.fileSize;
    EXPECT_EQ(z.variantBytes, c.variantBytes) << c.numKeywords << " " << c.fileSize;
  }
  // The largest counts load a small file at once.
  DictionaryFile d("a 0 0\nb 40 2\nbb\nbbb\nc -1 0\n", 2147483647, 2147483647);
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(d.engine->index.numWords, 3);
  EXPECT_STREQ(WordText(*d.engine, 1, 2), "bbb");
}

TEST(LoadDictionary, ReservedLimitPastTheTableIsRefused) {
  for (int32_t limit : {4, 2147483647}) {
    test::TempDir dir;
    SiteEngine engine(dir.path());
    ASSERT_TRUE(WriteStringToFile(dir.File(kDictionaryFile), "a 0 0\nb 0 0\nc 0 0\n"));
    engine->settingsStore.NumKeywords = 3;
    engine->settingsStore.DictReservedLimit = limit;
    EXPECT_EQ(LoadDictionary(*engine), 1);
    EXPECT_EQ(engine.Printed(), kInvalidSettingsText);
    EXPECT_EQ(engine->index.dictionary, nullptr);
  }
  // Up to the table's spare entry the limit only leaves no word to search.
  test::TempDir dir;
  SiteEngine engine(dir.path());
  ASSERT_TRUE(WriteStringToFile(dir.File(kDictionaryFile), "a 0 0\n"));
  engine->settingsStore.NumKeywords = 1;
  engine->settingsStore.DictReservedLimit = 1;
  EXPECT_EQ(LoadDictionary(*engine), 0);
}

TEST(LoadDictionary, MoreBaseLinesThanTheTableStopsAtItsEnd) {
  DictionaryFile d("a 0 0\nb 0 1\nbb\nc 0 0\nd 0 0\n", 1, 1);
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(d.engine->index.numEntries, 2);
  EXPECT_EQ(d.engine->index.numWords, 2);
  EXPECT_STREQ(WordText(*d.engine, 1, 1), "bb");  // variants of the last entry still load
  EXPECT_STREQ(WordText(*d.engine, 2, 0), "");
}

TEST(LoadDictionary, Failures) {
  DictionaryFile corrupt("a 0 0\nbroken\nc 0 0\n", 3, 0);
  EXPECT_EQ(corrupt.result, 1);
  EXPECT_EQ(corrupt.Printed(),
            "Error: Corrupted dictionary data. Invalid dictionary entry at record #1<br />");
  EXPECT_EQ(corrupt.engine->index.dictionary, nullptr);

  DictionaryFile negative("a 0 0\n", -1, 0);
  EXPECT_EQ(negative.result, 1);
  EXPECT_EQ(negative.Printed(), "Error: out of memory");

  DictionaryFile badBase("a 0 0\n", 1, 0, -5);
  EXPECT_EQ(badBase.result, 1);
  EXPECT_EQ(badBase.Printed(), "Error: Could not allocate memory for storing base words.<br />");

  DictionaryFile badVariants("a 0 0\n", 1, 0, 0, -5);
  EXPECT_EQ(badVariants.result, 1);
  EXPECT_EQ(badVariants.Printed(), "Error: Out of memory for storing word variants.<br />");

  test::TempDir dir;
  SiteEngine engine(dir.path());
  EXPECT_EQ(LoadDictionary(*engine), 1);
  EXPECT_EQ(engine.Printed(), kMissingIndexFilesText);
}

// Every prefix of a valid file loads without error or stray reads.
TEST(LoadDictionary, EveryTruncationLoadsAPrefix) {
  const std::string text = "a 0 0\nb 40 2\nbb\nbbb\nc -1 0\n";
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    DictionaryFile d(text.substr(0, cut), 3, 2);
    EXPECT_EQ(d.result, 0) << cut;
    EXPECT_LE(d.engine->index.numWords, 3);
  }
}

}  // namespace
}  // namespace kerv

namespace kerv {
namespace {

// Lines in the indexer's own form take a quick path through the loader; the
// same lines with a leading space (which the loader skips) take the general
// one. Both must load alike for words and numbers of every length around the
// quick path's 32-byte window, negative offsets, CR LF ends and variants.
TEST(LoadDictionary, EveryLineFormLoadsAlikeOnBothPaths) {
  std::string plain;
  std::string spaced;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const int kWords = 400;
  int variants = 0;
  for (int w = 0; w < kWords; ++w) {
    std::string word(1 + next(36), static_cast<char>('a' + w % 26));
    word += std::to_string(w);
    long long offset = next(5) == 0 ? -1 : static_cast<long long>(next(1u << 30)) << next(11);
    int count = static_cast<int>(next(4));
    const char* end = next(3) == 0 ? "\r\n" : "\n";
    std::string line = word + " " + std::to_string(offset) + " " + std::to_string(count) + end;
    plain += line;
    spaced += " " + line;
    for (int v = 0; v < count; ++v, ++variants) {
      std::string variant(1 + next(34), static_cast<char>('A' + v));
      variant += std::to_string(w);
      plain += variant + end;
      spaced += " " + variant + end;
    }
  }
  DictionaryFile a(plain, kWords, variants);
  DictionaryFile b(spaced, kWords, variants);
  ASSERT_EQ(a.result, 0) << a.Printed();
  ASSERT_EQ(b.result, 0) << b.Printed();
  ASSERT_EQ(a.engine->index.numWords, kWords);
  ASSERT_EQ(b.engine->index.numWords, kWords);
  for (int i = 0; i < kWords; ++i) {
    EXPECT_STREQ(a.Entry(i).word, b.Entry(i).word) << i;
    EXPECT_EQ(a.Entry(i).wordMapOffset, b.Entry(i).wordMapOffset) << i;
    EXPECT_EQ(a.Entry(i).variantCount, b.Entry(i).variantCount) << i;
    for (uint32_t v = 1; v <= a.Entry(i).variantCount; ++v) {
      EXPECT_STREQ(WordText(*a.engine, i, v), WordText(*b.engine, i, v)) << i << " " << v;
    }
  }
}

}  // namespace
}  // namespace kerv
