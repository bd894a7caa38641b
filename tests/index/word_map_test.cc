// Page lists of the word map.

#include <gtest/gtest.h>

#include "index/dictionary.h"
#include "index/index_files.h"
#include "index/word_map.h"
#include "index_test_util.h"

namespace kerv {
namespace {

// Follows a word from its dictionary entry to its page list in the word map, and checks what
// ReadPageList does when the offset or the count does not fit the file. WordMapSite opens an index
// of two pages, and Offset looks up where a word's list begins. A test that rewrites the word map
// has to open the index again before reading. A list that was read is given back with
// FreePageList, while a failed read leaves no entries to free.
struct WordMapSite {
  FixtureSite site;
  std::unique_ptr<LoadedSite> s;

  WordMapSite() {
    site.commonWords = {"the"};
    site.AddPage({.url = "a.html", .body = "the red apple and the red pear"});
    site.AddPage({.url = "b.html", .body = "a red car"});
    s = std::make_unique<LoadedSite>(site);
    EXPECT_TRUE(OpenIndexFiles(s->E())) << s->Printed();
  }
  int64_t Offset(const char* word) {
    return DictEntry(s->E(), site.WordId(word)).wordMapOffset;
  }
};

TEST(ReadPageList, ReadsTheEntriesTheFixtureComputed) {
  WordMapSite t;
  PageList list;
  ASSERT_EQ(ReadPageList(t.s->E(), t.Offset("red"), &list), 0);
  ASSERT_EQ(list.count, 2u);
  WordMapEntry e0 = PageListEntry(list, 0);
  EXPECT_EQ(e0.pageIndex, 0u);
  EXPECT_EQ(e0.weight, 2);  // two occurrences on page 0
  EXPECT_EQ(e0.flags, kAllLocationFlags);
  // Token 1 of page 0 follows "the"; the second "red" adds to the weight but not to the position.
  EXPECT_EQ(e0.position, t.site.TokenOffset(0, 1));  // first "red"
  WordMapEntry e1 = PageListEntry(list, 1);
  EXPECT_EQ(e1.pageIndex, 1u);
  EXPECT_EQ(e1.weight, 1);
  EXPECT_EQ(e1.position, t.site.TokenOffset(1, 1));
  FreePageList(&list);
  EXPECT_EQ(list.entries, nullptr);
  // A common word stays in the dictionary but has no page list, which the offset -1 marks.
  EXPECT_EQ(DictEntry(t.s->E(), t.site.WordId("the")).wordMapOffset, -1);
  EXPECT_EQ(t.s->Printed(), "");
}

TEST(ReadPageList, EmptyListReadsWithoutError) {
  WordMapSite t;
  // Added to the finished index without any page, so the rebuilt word map holds a list with count
  // 0. Only that file is written again; the dictionary on disk does not know the word, and the
  // offset comes from the build summary.
  t.site.index.words.push_back({.word = "lonely"});
  ASSERT_TRUE(BuildIndexFiles(t.site.index, &t.site.files, &t.site.summary, nullptr));
  ASSERT_TRUE(WriteStringToFile(t.s->dir.File(kWordMapFile), t.site.files.wordMap));
  ASSERT_TRUE(OpenIndexFiles(t.s->E()));
  PageList list;
  EXPECT_EQ(ReadPageList(t.s->E(), t.site.summary.wordMapOffsets.back(), &list), 0);
  EXPECT_EQ(list.count, 0u);
  // Null entries are no sign of failure by themselves: the return value tells an empty list from a
  // failed read.
  EXPECT_EQ(list.entries, nullptr);
  EXPECT_EQ(t.s->Printed(), "");
}

TEST(ReadPageList, ListsThatRunPastTheFile) {
  const char* missing = "Error in wordmap file: expected data not found.";
  struct Case {
    const char* name;
    int64_t offsetFromRed;    // added to the list offset of "red"
    const char* countBytes;   // written over the list's count, when given
    std::size_t truncateBy;   // bytes cut from the end of the file
    const char* output;
  } cases[] = {
      {"count larger than the file", 0, "\xff\xff\xff\x7f", 0, missing},
      {"file ends inside the entries", 0, nullptr, 5, missing},
      {"offset past the end", 1 << 20, nullptr, 0, missing},
      {"negative offset", -(int64_t{1} << 40), nullptr, 0, kSeekErrorText},
  };
  for (const Case& c : cases) {
    WordMapSite t;
    std::string path = t.s->dir.File(kWordMapFile);
    int64_t offset = t.Offset("red");
    if (c.countBytes != nullptr) {
      // A list begins with its four-byte count, low byte first, so ff ff ff 7f claims
      // 2,147,483,647 entries.
      ASSERT_TRUE(PatchFileBytes(path, static_cast<std::size_t>(offset), std::string(c.countBytes, 4)));
    }
    if (c.truncateBy > 0) {
      // "red" is written last but one: cut into the entries of the last list
      // and put "red" at the end instead.
      std::string bytes = ReadFileToString(path);
      // The count and the two entries of "red", one for each page.
      std::string red = bytes.substr(static_cast<std::size_t>(offset), 4 + 2 * kWordMapEntrySize);
      // The count still says 2, but the last entry now lacks its final 5 bytes.
      ASSERT_TRUE(WriteStringToFile(path, red.substr(0, red.size() - c.truncateBy)));
      // The file now holds nothing but this list, so it starts at 0.
      offset = 0;
    }
    // The word map is mapped when the index is opened: open it again.
    ASSERT_TRUE(OpenIndexFiles(t.s->E())) << c.name;
    PageList list;
    EXPECT_NE(ReadPageList(t.s->E(), offset + c.offsetFromRed, &list), 0) << c.name;
    EXPECT_EQ(list.entries, nullptr) << c.name;
    EXPECT_EQ(t.s->Printed(), c.output) << c.name;
  }
}

TEST(CheckWordMapPage, LastPageIsValidNumPagesIsNot) {
  WordMapSite t;
  EXPECT_TRUE(CheckWordMapPage(t.s->E(), 1));
  EXPECT_EQ(t.s->Printed(), "");
  // With two pages the valid numbers are 0 and 1; 2 is the first one refused.
  EXPECT_FALSE(CheckWordMapPage(t.s->E(), 2));
  EXPECT_EQ(t.s->Printed(), "Error in wordmap: page number is invalid.");
  t.s->E().request.xml = 1;
  EXPECT_FALSE(CheckWordMapPage(t.s->E(), 0xFFFFFF));
  // Printed returns everything written so far, so the plain message of the first refusal stands
  // before the wrapped one.
  EXPECT_EQ(t.s->Printed(),
            "Error in wordmap: page number is invalid."
            "<kerv-error>Error in wordmap: page number is invalid.</kerv-error>\n");
}

}  // namespace
}  // namespace kerv
