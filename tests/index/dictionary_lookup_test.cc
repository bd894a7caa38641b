// The dictionary served from the lookup file: the same entries as the loaded
// dictionary, found by binary search, and never used when it does not
// belong to the dictionary and settings at hand.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "index/dictionary.h"
#include "index/dictionary_lookup.h"
#include "index/lookup_format.h"
#include "index/lookup_writer.h"
#include "index/byte_cursor.h"
#include "index/word_map_format.h"
#include "index/settings_writer.h"
#include "output/search_clock.h"
#include "index_test_util.h"
#include "search/term_lookup.h"

namespace kerv {
namespace {

// Checks that a dictionary read through the lookup file cannot be told apart from one parsed from
// the dictionary file. A small site is built and its data directory opened by two engines, and
// entries, variants, exact searches and prefix searches are compared between them. The later tests
// alter a file or a setting first, then open the lookup, because opening decides whether the file
// is served. Damage that opening lets through must show up on reading, where the engine switches
// to the dictionary file without printing anything. Engines reused across rounds are emptied with
// FreeDictionary before the next open.
FixtureSite VariedSite() {
  FixtureSite site;
  site.commonWords = {"the", "and"};
  site.AddPage({.url = "a.html", .body = "The Red apples and red APPLES, apple-pie; Zebra zebras"});
  site.AddPage({.url = "b.html", .body = "Apple apricot APRICOT apricots, a b c: the end"});
  site.AddPage({.url = "c.html", .body = "\xc3\xa9t\xc3\xa9 Ete ete applesauce apple"});
  return site;
}

// The same data directory opened twice: through the lookup file and by
// loading the dictionary.
struct TwoWays {
  // The constructor fills s from site and loaded from the directory in s, so this order matters.
  // Destruction runs backwards, and the second engine goes before the object holding its
  // directory.
  FixtureSite site = VariedSite();
  std::unique_ptr<LoadedSite> s;
  std::unique_ptr<SiteEngine> loaded;

  // Loads settings only. Neither dictionary is opened here, which lets a test change files or
  // settingsStore before it calls OpenDictionaryLookup.
  TwoWays() {
    s = std::make_unique<LoadedSite>(site);
    loaded = std::make_unique<SiteEngine>(s->dir.path());
    EXPECT_TRUE(loaded->LoadSettings());
  }
  // Returns whether the lookup was served; a failed load of the other engine is reported here as a
  // test failure instead.
  bool OpenBoth() {
    bool served = OpenDictionaryLookup(s->E());
    EXPECT_EQ(LoadDictionary(**loaded), 0);
    return served;
  }
};

TEST(DictionaryLookup, ServesEveryEntryAsTheLoaderLoadsIt) {
  TwoWays t;
  ASSERT_TRUE(t.OpenBoth());
  SearchEngine& a = t.s->E();
  SearchEngine& b = **t.loaded;
  ASSERT_EQ(a.index.numEntries, b.index.numEntries);
  ASSERT_EQ(a.index.numWords, b.index.numWords);
  int32_t withVariants = 0;
  // Guards against an empty comparison: without entries that store variants, the variant loop
  // below would prove little.
  for (int32_t d = 0; d < b.index.numWords; ++d) withVariants += DictEntry(b, d).storedVariants > 0;
  EXPECT_GE(withVariants, 3);  // red/Red, apples/APPLES, apricot/APRICOT, ...
  // Runs one step past the table at both ends, so out-of-range indexes must also read alike.
  for (int64_t d = -1; d <= a.index.numEntries; ++d) {
    DictionaryEntry x = DictEntry(a, d);
    DictionaryEntry y = DictEntry(b, d);
    EXPECT_STREQ(x.word, y.word) << d;
    EXPECT_EQ(x.wordMapOffset, y.wordMapOffset) << d;
    EXPECT_EQ(x.variantCount, y.variantCount) << d;
    EXPECT_EQ(x.storedVariants, y.storedVariants) << d;
    // Variant 0 is the base word, and variantCount + 1 is past the last variant. With two
    // variants, v takes 0 to 3.
    for (uint32_t v = 0; v <= y.variantCount + 1; ++v) {
      EXPECT_STREQ(WordText(a, d, v), WordText(b, d, v)) << d << " " << v;
    }
    const char* f = FirstWordForm(a, d);
    const char* g = FirstWordForm(b, d);
    // FirstWordForm can return null, so agreement on null is checked before the texts are
    // compared.
    EXPECT_EQ(f == nullptr, g == nullptr) << d;
    if (f != nullptr && g != nullptr) {
      EXPECT_STREQ(f, g) << d;
    }
  }
  EXPECT_EQ(t.s->Printed(), "");
}

TEST(DictionaryLookup, FindsWordsAndPrefixesAsAScanWould) {
  TwoWays t;
  ASSERT_TRUE(t.OpenBoth());
  SearchEngine& a = t.s->E();
  SearchEngine& b = **t.loaded;
  std::vector<std::string> texts = {"apple", "Apple", "APPLES", "apricot", "zebra", "ete", "Ete",
                                    "the", "", "applez", "a", "\xc3\xa9t\xc3\xa9", "-", ","};
  for (int32_t d = 0; d < b.index.numWords; ++d) texts.push_back(DictEntry(b, d).word);
  const int32_t end = b.settings.NumKeywords;
  for (const std::string& text : texts) {
    EXPECT_EQ(FindDictionaryWord(a, text.c_str()), FindDictionaryWord(b, text.c_str())) << text;
    // The search range starts at first, so a word that occurs only before it must give -1, as the
    // scan does.
    for (int32_t first : {0, 5, b.settings.DictReservedLimit + 1}) {
      int32_t scan = -1;
      for (int32_t d = first; d < end && scan < 0; ++d) {
        if (std::strcmp(DictEntry(b, d).word, text.c_str()) == 0) scan = d;
      }
      EXPECT_EQ(LookupExactWord(a.index, text.c_str(), first, end), scan) << text << first;
    }
    // Prefixes are cut by bytes, not characters: n = 1 splits the two-byte first letter of the
    // accented text. The empty text has no prefix to try.
    for (std::size_t n = 1; n <= text.size(); ++n) {
      std::vector<int32_t> found;
      LookupPrefixWords(a.index, text.c_str(), n, 0, end, &found);
      std::vector<int32_t> scan;
      for (int32_t d = 0; d < end; ++d) {
        const char* w = DictEntry(b, d).word;
        // The length test comes first and keeps w[i] within the word.
        bool same = std::strlen(w) >= n;
        for (std::size_t i = 0; same && i < n; ++i) {
          // Both sides are folded here, unlike the exact search above, which compares bytes with
          // strcmp.
          same = LookupFold(static_cast<unsigned char>(w[i])) ==
                 LookupFold(static_cast<unsigned char>(text[i]));
        }
        if (same) scan.push_back(d);
      }
      // Comparing whole vectors also fixes the order: matches must come back by ascending index,
      // with no repeats.
      EXPECT_EQ(found, scan) << text.substr(0, n);
    }
  }
}

bool SetModifiedTime(const std::string& path, int64_t secondsFromNow) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec += secondsFromNow;
  // utimensat takes the access time first and the modification time second; both get the shifted
  // value.
  times[1] = times[0];
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// Each case gets a fresh pair of engines and is changed before the lookup is opened. A refusal has
// to be silent, since Printed() must stay empty either way.
TEST(DictionaryLookup, OnlyTheRecordedDictionaryAndSettingsAreServed) {
  struct Case {
    const char* name;
    void (*change)(TwoWays&);
  } cases[] = {
      {"intact", [](TwoWays&) {}},
      {"no lookup file",
       [](TwoWays& t) { std::remove(t.s->dir.File(kLookupFile).c_str()); }},
      {"dictionary changed in place, same size and time",
       [](TwoWays& t) {
         std::string path = t.s->dir.File(kDictionaryFile);
         struct stat before;
         ASSERT_EQ(stat(path.c_str(), &before), 0);
         std::string bytes = ReadFileToString(path);
         std::size_t at = bytes.find("zebra");
         ASSERT_NE(at, std::string::npos);
         bytes[at] = 'y';
         ASSERT_TRUE(WriteStringToFile(path, bytes));
         // Puts back the times read before the rewrite. As one letter was swapped for another,
         // size and modification time both match the old file, and only the content can cause the
         // refusal.
         struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       }},
      {"dictionary of a later run",
       [](TwoWays& t) { ASSERT_TRUE(SetModifiedTime(t.s->dir.File(kDictionaryFile), 5)); }},
      {"settings shape the dictionary otherwise",
       [](TwoWays& t) { ++t.s->E().settingsStore.NumVariants; ++(*t.loaded)->settingsStore.NumVariants; }},
      {"more keywords",
       [](TwoWays& t) { ++t.s->E().settingsStore.NumKeywords; ++(*t.loaded)->settingsStore.NumKeywords; }},
  };
  for (const Case& c : cases) {
    TwoWays t;
    c.change(t);
    bool intact = std::strcmp(c.name, "intact") == 0;
    EXPECT_EQ(OpenDictionaryLookup(t.s->E()), intact) << c.name;
    EXPECT_EQ(t.s->Printed(), "") << c.name;
  }
}

// What the served dictionary reads against the loaded one after damage to
// its file: every entry, variant and word search as loaded (a read that
// meets a damaged block loads the dictionary file in the lookup's place).
void ReadsAsLoaded(SearchEngine& a, SearchEngine& b, const std::string& what) {
  // The scan of a loaded dictionary stops at the time limit.
  a.output.clockStart = b.output.clockStart = ReadClock();
  // Reading a may switch it from the lookup to the loaded dictionary partway through, so the
  // bounds come from b, which stays the same.
  for (int64_t d = -1; d <= b.index.numEntries; ++d) {
    DictionaryEntry x = DictEntry(a, d);
    DictionaryEntry y = DictEntry(b, d);
    // A fatal check leaves only this helper, at the first differing entry; the calling test
    // carries on.
    ASSERT_TRUE(std::strcmp(x.word, y.word) == 0 && x.wordMapOffset == y.wordMapOffset &&
                x.variantCount == y.variantCount && x.storedVariants == y.storedVariants)
        << what << " word " << d;
    for (uint32_t v = 0; v <= y.variantCount + 1; ++v) {
      EXPECT_STREQ(WordText(a, d, v), WordText(b, d, v)) << what << " word " << d << " variant " << v;
    }
  }
  std::unordered_map<std::string, int32_t> firstOf;
  // Walks from the last word down so that the lowest index is written last and stays. A word at 9
  // and 2 ends up as 2, the index FindDictionaryWord must return.
  for (int32_t d = b.index.numWords; d-- > 0;) firstOf[DictEntry(b, d).word] = d;
  for (int32_t d = 0; d < b.index.numWords; ++d) {
    const char* word = DictEntry(b, d).word;
    EXPECT_EQ(FindDictionaryWord(a, word), firstOf[word]) << what << " " << word;
  }
}

TEST(DictionaryLookup, DamageIsRefusedOrGivesWayToTheDictionaryFile) {
  TwoWays t;
  ASSERT_TRUE(t.OpenBoth());
  const std::string path = t.s->dir.File(kLookupFile);
  const std::string good = ReadFileToString(path);
  ASSERT_GT(good.size(), kLookupHeaderSize);
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string bad = good;
    // Flipping one bit always changes the byte, so no round tests an undamaged file by accident.
    bad[at] = static_cast<char>(bad[at] ^ 0x10);
    ASSERT_TRUE(WriteStringToFile(path, bad));
    const std::string what = "byte " + std::to_string(at);
    if (!OpenDictionaryLookup(t.s->E())) continue;
    // The header and the block table are checked when the file is opened;
    // the body's one block when it is read.
    EXPECT_GE(at, kLookupHeaderSize) << what;
    ReadsAsLoaded(t.s->E(), **t.loaded, what);
    EXPECT_FALSE(t.s->E().index.lookup.active) << what;
    // Drops the dictionary loaded in the lookup's place, so that the next round opens the lookup
    // afresh.
    FreeDictionary(t.s->E());
  }
  // Cuts the file to nothing, to part of the header, to the header alone and to one byte short.
  // Each must be refused on opening, before any entry is read.
  for (std::size_t size : {std::size_t{0}, std::size_t{8}, kLookupHeaderSize, good.size() - 1}) {
    ASSERT_TRUE(WriteStringToFile(path, good.substr(0, size)));
    ASSERT_FALSE(OpenDictionaryLookup(t.s->E())) << "size " << size;
  }
  // The same engine must serve the restored file, which shows that the earlier refusals and
  // switches left nothing behind.
  ASSERT_TRUE(WriteStringToFile(path, good));
  EXPECT_TRUE(OpenDictionaryLookup(t.s->E()));
  ReadsAsLoaded(t.s->E(), **t.loaded, "intact");
  EXPECT_TRUE(t.s->E().index.lookup.active);
  EXPECT_EQ(t.s->Printed(), "");
}

TEST(DictionaryLookup, ADamagedBlockGivesWayOnlyWhenRead) {
  // Enough words for a body of many blocks.
  FixtureSite site;
  std::string body;
  // The multiplier gives distinct words: w0x, w7919x, w15838x and so on.
  for (int k = 0; k < 1500; ++k) body += "w" + std::to_string(k * 7919) + "x ";
  site.AddPage({.url = "a.html", .body = body});
  LoadedSite s(site);
  SiteEngine loaded(s.dir.path());
  ASSERT_TRUE(loaded.LoadSettings());
  ASSERT_EQ(LoadDictionary(*loaded), 0);
  const std::string path = s.dir.File(kLookupFile);
  const std::string good = ReadFileToString(path);
  // The division rounds down, so a shorter last block is not counted and the middle of every
  // counted block lies inside the file.
  const std::size_t blocks = (good.size() - kLookupHeaderSize) / kLookupBlockSize;
  ASSERT_GE(blocks, 4u);
  for (std::size_t b = 0; b < blocks; ++b) {
    std::string bad = good;
    std::size_t at = kLookupHeaderSize + b * kLookupBlockSize + kLookupBlockSize / 2;
    bad[at] = static_cast<char>(bad[at] ^ 0x01);
    ASSERT_TRUE(WriteStringToFile(path, bad));
    const std::string what = "block " + std::to_string(b);
    ASSERT_TRUE(OpenDictionaryLookup(s.E())) << what;
    // The first word's record and text lie in other blocks than the last
    // word's: one of the two reads without touching the damage.
    const int32_t last = loaded->index.numWords - 1;
    const DictionaryEntry first = DictEntry(s.E(), 1);
    // Sampled between the two reads, because reading the last word may itself make the lookup give
    // way.
    const bool firstRead = s.E().index.lookup.active;
    const DictionaryEntry end = DictEntry(s.E(), last);
    EXPECT_STREQ(first.word, DictEntry(*loaded, 1).word) << what;
    EXPECT_STREQ(end.word, DictEntry(*loaded, last).word) << what;
    ReadsAsLoaded(s.E(), *loaded, what);
    EXPECT_FALSE(s.E().index.lookup.active) << what;
    // A word read from the lookup before it gave way stays readable.
    if (firstRead) {
      EXPECT_STREQ(first.word, DictEntry(*loaded, 1).word) << what;
    }
    // Comes after the last use of first.word, which points to text held by the engine.
    FreeDictionary(s.E());
  }
  EXPECT_EQ(s.Printed(), "");
}

TEST(DictionaryLookup, StaysWhenTheDictionaryFileDoesNotLoad) {
  TwoWays t;
  ASSERT_TRUE(t.OpenBoth());
  const std::string path = t.s->dir.File(kLookupFile);
  std::string bad = ReadFileToString(path);
  bad[kLookupHeaderSize] = static_cast<char>(bad[kLookupHeaderSize] ^ 0x10);
  ASSERT_TRUE(WriteStringToFile(path, bad));
  // The lookup is opened while the dictionary file still exists, because opening checks it against
  // that file. Removing it afterwards leaves the damaged read nothing to fall back on.
  ASSERT_TRUE(OpenDictionaryLookup(t.s->E()));
  ASSERT_EQ(std::remove(t.s->dir.File(kDictionaryFile).c_str()), 0);
  // Damaged words read as no word, and nothing is printed.
  for (int32_t d = 0; d < (*t.loaded)->index.numWords; ++d) {
    DictionaryEntry x = DictEntry(t.s->E(), d);
    EXPECT_TRUE(std::strcmp(x.word, DictEntry(**t.loaded, d).word) == 0 ||
                (x.word[0] == '\0' && x.wordMapOffset == kNoWordMapOffset)) << d;
  }
  EXPECT_TRUE(t.s->E().index.lookup.active);
  // The failed fallback must not leave a partly loaded table behind.
  EXPECT_EQ(t.s->E().index.dictionary, nullptr);
  EXPECT_EQ(t.s->Printed(), "");
}

TEST(DictionaryLookup, VouchesForThePageRecordsAsRecorded) {
  struct Case {
    const char* name;
    void (*change)(TwoWays&);
    bool vouched;
  } cases[] = {
      {"intact", [](TwoWays&) {}, true},
      {"page information of a later run",
       [](TwoWays& t) { ASSERT_TRUE(SetModifiedTime(t.s->dir.File(kPageInfoFile), 5)); }, false},
      {"another page count", [](TwoWays& t) { ++t.s->E().settingsStore.NumPages; }, false},
      {"another PageInfoSize", [](TwoWays& t) { --t.s->E().settingsStore.PageInfoSize; }, false},
  };
  for (const Case& c : cases) {
    TwoWays t;
    c.change(t);
    // The dictionary is served in every case: changed page information withdraws only the vouched
    // record size, which then reads as 0.
    ASSERT_TRUE(OpenDictionaryLookup(t.s->E())) << c.name;
    uint32_t size = VouchedPageRecordSize(t.s->E());
    if (c.vouched) {
      const std::string info = ReadFileToString(t.s->dir.File(kPageInfoFile));
      ASSERT_GE(info.size(), 2u);
      EXPECT_EQ(size, LoadLittleEndian(reinterpret_cast<const uint8_t*>(info.data()), 2)) << c.name;
      // The vouched size holds for each record, so size times pages gives the whole: 3 pages of 20
      // bytes would need a PageInfoSize of 60. The product is taken in 64 bits to avoid overflow.
      EXPECT_EQ(uint64_t{size} * static_cast<uint64_t>(t.s->E().settings.NumPages),
                static_cast<uint64_t>(t.s->E().settings.PageInfoSize)) << c.name;
    } else {
      EXPECT_EQ(size, 0u) << c.name;
    }
  }
}

TEST(DictionaryLookup, NoneIsLeftForADictionaryThatDoesNotLoadCleanly) {
  FixtureSite site = VariedSite();
  test::TempDir dir;
  std::string error;
  ASSERT_TRUE(site.WriteTo(dir.path(), &error)) << error;
  struct stat st;
  // Shows that writing the site produced a lookup file, so its absence at the end means that
  // WriteLookupFile removed it.
  ASSERT_EQ(stat(dir.File(kLookupFile).c_str(), &st), 0);
  // A base word store too small for the words: the loader reports it, and
  // only the loader may.
  site.settings.OutputBasewordBufferSize = 8;
  // A stored base word takes its bytes and a terminating zero, so "apricot" alone fills the 8
  // bytes. WriteLookupFile still reports success, as leaving no lookup is a valid outcome.
  ASSERT_TRUE(WriteSettingsFile(site.settings, dir.path(), &error)) << error;
  ASSERT_TRUE(WriteLookupFile(dir.path(), &error)) << error;
  EXPECT_NE(stat(dir.File(kLookupFile).c_str(), &st), 0);
}

}  // namespace
}  // namespace kerv
