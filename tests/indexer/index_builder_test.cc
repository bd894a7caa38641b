/*
 * Feeds small hand-made pages to IndexBuilder and checks the words, numbers, weights and page
 * lists that come out. Pages go in through the Builder wrapper, whose Finish writes the page text
 * and the word map into a temporary folder, loads both files and decodes them into the returned
 * Built. Assertions on tokens and postings therefore read what stands on disk, while variants,
 * word order and the layout of reserved entries come straight from the builder. A test sets skip
 * words and switches first, then adds its pages, then calls Finish once.
 */
#include "index_builder.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine.h"
#include "index/page_text_format.h"
#include "index/word_map_format.h"
#include "support/temp_dir.h"

namespace kerv {
namespace {

// The result of one finished build. Entries of in.words up to layout.limit are reserved, for marks
// and joined words among others, and ordinary words follow; the index into in.words is the number
// that tokens and spelling lines use. Tokens and postings are filled in by ReadBack.
struct Built {
  IndexInput in;
  DictionaryLayout layout;
  std::vector<SpellingInput> spelling;
  std::string pageText, wordMap;  // the files Finish wrote

  // Fills the pages' tokens and the words' page lists from the files, as
  // the in-memory description the writing library takes.
  void ReadBack() {
    const std::size_t width = static_cast<std::size_t>(in.dictIdLen);
    const auto* text = reinterpret_cast<const uint8_t*>(pageText.data());
    std::vector<uint64_t> start;
    std::size_t at = 0;
    // Page starts are found by walking the text: a page runs up to its end token. They are noted
    // in bytes because the word map gives its positions in bytes.
    for (IndexPageInput& page : in.pages) {
      start.push_back(at);
      for (; at + width <= pageText.size(); at += width) {
        uint32_t id, variant;
        DecodeTextToken(text + at, in.dictIdLen, &id, &variant);
        if (id == kEndOfPageToken) break;
        page.tokens.push_back({id, static_cast<uint8_t>(variant)});
      }
      // Steps over the end token, which is as wide as the others. Without this the next page would
      // meet the same token at once and read as empty, and so would all pages after it.
      at += width;
    }
    const auto* map = reinterpret_cast<const uint8_t*>(wordMap.data());
    for (IndexWordInput& w : in.words) {
      if (w.common) continue;
      ASSERT_TRUE(w.wordMapOffset.has_value()) << w.word;
      const auto offset = static_cast<std::size_t>(*w.wordMapOffset);
      // Bounds are checked before each read, first for the count and then for the entries it
      // announces, so that a wrong offset ends in a failed assertion.
      ASSERT_LE(offset + kWordMapCountWidth, wordMap.size());
      const auto count = static_cast<std::size_t>(LoadLittleEndian(map + offset, 4));
      ASSERT_LE(offset + kWordMapCountWidth + count * kWordMapEntrySize, wordMap.size());
      for (std::size_t i = 0; i < count; ++i) {
        const WordMapEntry e =
            DecodeWordMapEntry(map + offset + kWordMapCountWidth + i * kWordMapEntrySize);
        ASSERT_LT(e.pageIndex, start.size());
        // The position counts bytes from the start of the whole file. With a width of 2, a page
        // starting at byte 20 and a position of 30, the token index is (30 - 20) / 2 = 5.
        w.postings.push_back({.page = e.pageIndex,
                              .weight = e.weight,
                              .flags = e.flags,
                              .token = static_cast<uint32_t>((e.position - start[e.pageIndex]) /
                                                             width)});
      }
    }
  }

  // Finds ordinary words only: a reserved entry with the same text is passed over, so a mark or
  // joined word is not taken for a word. Gives -1 when there is none.
  int Id(const std::string& word) const {
    for (std::size_t i = 0; i < in.words.size(); ++i) {
      if (in.words[i].word == word && static_cast<int>(i) > layout.limit) return static_cast<int>(i);
    }
    return -1;
  }
  // For a word that is not there, -1 turns into a huge unsigned index and at() throws, so the test
  // fails instead of reading some other entry.
  const IndexWordInput& Word(const std::string& word) const { return in.words.at(Id(word)); }
  // The page text of `page` rebuilt as "word|variant" and marks, for checks.
  std::string Text(std::size_t page) const {
    std::string out;
    for (const TextTokenInput& t : in.pages.at(page).tokens) {
      if (!out.empty()) out += ' ';
      if (t.wordId == kBlockBreakToken) {
        out += "/";
        continue;
      }
      const IndexWordInput& w = in.words.at(t.wordId);
      // Variant 0 is the base word and variant n is variants[n - 1]: with variants "pruned" and
      // "PRUNING", a token of variant 2 prints PRUNING.
      out += t.variant == 0 ? w.word : w.variants.at(t.variant - 1);
    }
    return out;
  }
};

// Keeps an IndexBuilder together with the normaliser and the temporary folders it works with.
// Stemming is off by default (-1); a test of spilling passes a small buffer size in bytes.
class Builder {
 public:
  explicit Builder(int stemming = -1, const std::string& joins = "",
                   std::size_t listBufferBytes = kDefaultListBufferBytes) {
    NormaliserOptions options;
    options.stemmingAlgo = stemming;
    std::string error;
    // ASSERT_TRUE returns from the function and cannot be used in a constructor, so a failed Init
    // is only recorded here.
    EXPECT_TRUE(normaliser_.Init(options, &error)) << error;
    builder_ = std::make_unique<IndexBuilder>(&normaliser_, joins, tmp_.MakeDir("scratch"),
                                              listBufferBytes);
  }
  IndexBuilder& operator*() { return *builder_; }
  IndexBuilder* operator->() { return builder_.get(); }

  void Add(const std::string& title, std::vector<TextBlock> blocks,
           const std::string& description = "", const std::string& urlPath = "page.html") {
    // PageWords merely points to the blocks, so they are stored here first. The address holds
    // until a later Add makes the outer vector grow and move its elements, which is enough for the
    // AddPage call below.
    blocks_.push_back(std::move(blocks));
    PageWords words;
    words.title = title;
    words.description = description;
    words.blocks = &blocks_.back();
    words.urlPath = urlPath;
    IndexPageInput page;
    page.url = "/" + urlPath;
    builder_->AddPage(&words, std::move(page));
  }

  // Scratch files and finished files have separate folders. textTail asks for that many bytes of
  // closing breaks at the end of the page text. ReadBack must come last: it needs the pages and
  // words that Finish fills in as well as the two files.
  Built Finish(std::size_t textTail = 0) {
    Built b;
    std::string error;
    const std::string out = tmp_.MakeDir("out");
    EXPECT_TRUE(builder_->Finish(out, textTail, &b.in, &b.layout, &b.spelling, &error)) << error;
    b.pageText = test::ReadFile(out + "/" + kPageTextFile);
    b.wordMap = test::ReadFile(out + "/" + kWordMapFile);
    b.ReadBack();
    return b;
  }

 private:
  // The order of these members matters. They are destroyed from last to first, so the builder goes
  // before the normaliser it points to and before the folder with its scratch files.
  test::TempDir tmp_;
  WordNormaliser normaliser_;
  std::unique_ptr<IndexBuilder> builder_;
  std::vector<std::vector<TextBlock>> blocks_ = std::vector<std::vector<TextBlock>>();
};

TEST(IndexBuilder, ReservedEntriesComeFirstInTheOrderOfTheSnippetSpacing) {
  Builder b;
  b.Add("Title", {{BlockKind::kText, "a, b (c) d-e \xe2\x80\x9cq\xe2\x80\x9d x - y"}});
  Built built = b.Finish();
  // Each number is the last entry of a range, and the ranges follow one another: 2 to suffixes,
  // then up to prefixes, up to noSpaces and up to limit. The last range may be empty, hence the LE
  // below.
  const DictionaryLayout& l = built.layout;
  EXPECT_LT(1, l.suffixes);
  EXPECT_LT(l.suffixes, l.prefixes);
  EXPECT_LT(l.prefixes, l.noSpaces);
  EXPECT_LE(l.noSpaces, l.limit);
  // Searches one range at a time because a mark can stand in several: "-" has one entry without
  // spaces for "d-e" and another, spaced like a word, for "x - y".
  auto idOf = [&](const std::string& text, int from, int to) {
    for (int i = from; i <= to; ++i) {
      if (built.in.words[i].word == text) return i;
    }
    return -1;
  };
  // The marks every site has keep fixed numbers.
  EXPECT_EQ(idOf(".", 2, l.suffixes), 2);
  EXPECT_EQ(idOf(",", 2, l.suffixes), 3);
  EXPECT_EQ(idOf("]", 2, l.suffixes), 9);
  EXPECT_EQ(idOf("(", l.suffixes + 1, l.prefixes), l.suffixes + 1);
  EXPECT_NE(idOf("-", l.prefixes + 1, l.noSpaces), -1);
  // Typographic quotes take the class of where they stand.
  EXPECT_NE(idOf("\xe2\x80\x9c", l.suffixes + 1, l.prefixes), -1);
  EXPECT_NE(idOf("\xe2\x80\x9d", 2, l.suffixes), -1);
  // A dash between spaces is spaced like a word.
  EXPECT_NE(idOf("-", l.noSpaces + 1, l.limit), -1);
  // Joined words are switched off here, so no reserved entry may have a page list. ReadBack relies
  // on the common flag to pass them over.
  for (int i = 0; i <= l.limit; ++i) {
    EXPECT_TRUE(built.in.words[i].common) << "reserved entry " << i << " has a page list";
  }
  EXPECT_EQ(built.Text(0), "a , b ( c ) d - e \xe2\x80\x9c q \xe2\x80\x9d x - y / Title");
}

TEST(IndexBuilder, SurfaceFormsBecomeVariantsOfTheBaseWord) {
  Builder b(2);  // english stemming
  b.Add("Pruning", {{BlockKind::kText, "prune, pruned and PRUNING; Pruning again & AT&T"}});
  Built built = b.Finish();
  const IndexWordInput& prune = built.Word("prune");
  // Variants are numbered by first appearance. "prune" equals the base and needs none, "pruned" is
  // 1, "PRUNING" 2 and "Pruning" 3, which the title then shares.
  EXPECT_EQ(prune.variants, (std::vector<std::string>{"pruned", "PRUNING", "Pruning"}));
  // An ampersand is a token of its own, stored as an HTML entity, so "AT&T" comes back as three
  // tokens.
  EXPECT_EQ(built.Text(0), "prune , pruned and PRUNING ; Pruning again &#38; AT &#38; T / Pruning");
  // The base word is what queries are compared with: lower-cased, stemmed.
  EXPECT_NE(built.Id("again"), -1);
  EXPECT_EQ(built.Id("Pruning"), -1);
}

TEST(IndexBuilder, VariantsAreBoundedInCountAndLength) {
  Builder b;
  std::string text;
  // 300 spellings of "ab...": a-b cased differently, all lower-casing alike.
  for (int i = 0; i < 300; ++i) {
    // The low six bits of i choose the capitals, which gives 64 spellings, and i / 64 appends up
    // to four x's, which gives five base words. For example, i = 65 makes "Casingx".
    std::string w = "casing";
    for (int bit = 0; bit < 6; ++bit) {
      if (i & (1 << bit)) w[bit] = static_cast<char>(w[bit] - 'a' + 'A');
    }
    w += std::string(static_cast<std::size_t>(i / 64), 'x');
    text += w + " ";
  }
  const std::string longWord(75, 'Q');
  text += longWord;
  b.Add("", {{BlockKind::kText, text}});
  Built built = b.Finish();
  std::size_t total = 0;
  for (const IndexWordInput& w : built.in.words) {
    EXPECT_LE(w.variants.size(), kMaxVariantsPerWord);
    for (const std::string& v : w.variants) EXPECT_LE(v.size(), kMaxVariantBytes);
    total += w.variants.size();
  }
  // One spelling in each group is all lower case and equals its base, so the groups offer 4 * 63 +
  // 43 = 295 variants. The lower limit shows that the bounds above are not met by simply dropping
  // variants.
  EXPECT_GT(total, 250u);
  // Too long to be a variant: the page text shows the base word.
  const int q = built.Id(std::string(75, 'q'));
  ASSERT_NE(q, -1);
  EXPECT_TRUE(built.in.words[q].variants.empty());
  // With an empty title nothing follows the body, so the long word is the last token of the page.
  EXPECT_EQ(built.in.pages[0].tokens.back().wordId, static_cast<uint32_t>(q));
  EXPECT_EQ(built.in.pages[0].tokens.back().variant, 0);
}

TEST(IndexBuilder, WeightsWeighTheWordsOfEachPageAgainstTheSite) {
  Builder b;
  b.Add("Apples", {{BlockKind::kHeading, "Apples and pears"},
                   {BlockKind::kText, "apples apples plums"}},
        "about plums", "fruit/pears.html");
  std::string many;
  for (int i = 0; i < 400; ++i) many += "cherry ";
  b.Add("Cherries", {{BlockKind::kText, many + "plums"}});
  Built built = b.Finish();
  auto weight = [&](const std::string& w, uint32_t page) -> int {
    for (const PostingInput& p : built.Word(w).postings) {
      if (p.page == page) return p.weight;
    }
    return -1;
  };
  // Page 0 has 7 words (title 1, heading 3, text 3), page
  // 1 has 401; "plums" is on both pages, the others on one.
  const SiteWordStats site{.pages = 2, .meanPageWords = (7.0 + 401.0) / 2};
  // Puts counts worked out by hand through the same WordWeight function, so the checks test what
  // the builder counted and in which places, not the formula itself.
  auto expect = [&](uint32_t occurrences, uint8_t places, uint32_t words, uint32_t pages) {
    return static_cast<int>(WordWeight({occurrences, places, words, pages}, site));
  };
  // One in the title, one in the heading and two in the text make 4. Description and URL set a
  // place flag but add no occurrence: "pears" stays at 1 although the URL has it too.
  EXPECT_EQ(weight("apples", 0), expect(4, kInTitle | kInHeading, 7, 1));
  EXPECT_EQ(weight("pears", 0), expect(1, kInHeading | kInUrl, 7, 1));
  EXPECT_EQ(weight("plums", 0), expect(1, kInDescription, 7, 2));
  EXPECT_EQ(weight("plums", 1), expect(1, 0, 401, 2));
  // Only in the description: still found.
  EXPECT_GE(weight("about", 0), 1);
  // Without stemming the title's "Cherries" is a different word, so "cherry" gets no title flag.
  EXPECT_EQ(weight("cherry", 1), expect(400, 0, 401, 1));
  EXPECT_EQ(weight("cherry", 0), -1);
}

TEST(IndexBuilder, LocationFlagsMarkTitleWordsAndPassEveryPhrase) {
  Builder b;
  b.Add("Pruning apples", {{BlockKind::kText, "apples are pruned in winter"}});
  std::string text = "first ";
  for (int i = 0; i < 800; ++i) text += "filler ";
  b.Add("", {{BlockKind::kText, text + "last"}});
  Built built = b.Finish();
  // A fatal assertion cannot be used in a lambda that returns a value, so a missing posting is
  // recorded as a failure and an empty one is returned.
  auto post = [&](const std::string& w, uint32_t page) {
    for (const PostingInput& p : built.Word(w).postings) {
      if (p.page == page) return p;
    }
    ADD_FAILURE() << w << " not on page " << page;
    return PostingInput();
  };
  // 0xFF and 0xBF differ in bit 0x40 alone, which is set for words of the title. The other bits
  // stay set wherever a word stands: "first" and "last" are 800 words apart and get the same
  // value.
  EXPECT_EQ(post("apples", 0).flags, 0xFF);
  EXPECT_EQ(post("winter", 0).flags, 0xBF);
  EXPECT_EQ(post("first", 1).flags, 0xBF);
  EXPECT_EQ(post("last", 1).flags, 0xBF);
  // Positions point at the first occurrence.
  EXPECT_EQ(post("apples", 0).token, 0u);  // the body's, not the title's
  EXPECT_EQ(post("winter", 0).token, 4u);
}

TEST(IndexBuilder, TheTitleComesLastSoABodyWordIsPlacedInTheBody) {
  Builder b;
  b.Add("Apple pruning", {{BlockKind::kHeading, "Winter work"}, {BlockKind::kText, "Cut the apple"}});
  Built built = b.Finish();
  EXPECT_EQ(built.Text(0), "Winter work / Cut the apple / Apple pruning");
  // Block breaks take a token number too: Winter 0, work 1, break 2, Cut 3, the 4, apple 5, break
  // 6, Apple 7, pruning 8.
  auto token = [&](const std::string& w) { return built.Word(w).postings.at(0).token; };
  EXPECT_EQ(token("apple"), 5u);    // in the body, not the title's token 7
  EXPECT_EQ(token("pruning"), 8u);  // only in the title
}

TEST(IndexBuilder, SkipWordsAreCommonAndStillInTheText) {
  Builder b(2);
  // Skip words are lower-cased like the words of a page, so "The" covers "the" as well.
  b->AddSkipWord("The");
  b->AddSkipWord("and");
  b.Add("The apples", {{BlockKind::kText, "the apples and the pears"}});
  Built built = b.Finish();
  // The stem "appl" stands on no page, so even the first spelling found has to be a variant.
  EXPECT_EQ(built.Word("appl").variants, (std::vector<std::string>{"apples"}));
  EXPECT_TRUE(built.Word("the").common);
  EXPECT_TRUE(built.Word("the").postings.empty());
  EXPECT_TRUE(built.Word("and").common);
  EXPECT_FALSE(built.Word("appl").common);
  EXPECT_EQ(built.Text(0), "the apples and the pears / The apples");
}

TEST(IndexBuilder, WordsOnMostPagesAreNumberedFirst) {
  Builder b;
  // "rare" is met first but is on one page against three, so the numbers follow the count of pages
  // and not the order of arrival.
  b.Add("rare common", {});
  b.Add("common", {});
  b.Add("common", {});
  Built built = b.Finish();
  EXPECT_EQ(built.Id("common"), built.layout.limit + 1);
  EXPECT_EQ(built.Id("rare"), built.layout.limit + 2);
  // The length covers a whole token, word number and variant together.
  EXPECT_EQ(built.in.dictIdLen, 2);
}

TEST(IndexBuilder, SpellingLinesGroupWordsBySoundAlikeKey) {
  Builder b;
  // knight, night and nite share the key NT; night is the most frequent.
  b.Add("night night night knight nite nit nut", {});
  b.Add("1984 2001", {});
  Built built = b.Finish();
  std::vector<std::string> keys;
  for (const SpellingInput& s : built.spelling) keys.push_back(s.code);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  // Five words of key NT: a full line, then the rest, most frequent first.
  std::vector<const SpellingInput*> nt;
  for (const SpellingInput& s : built.spelling) {
    if (s.code == "NT") nt.push_back(&s);
  }
  // Zero marks an unused slot. A filled third slot in the first line and a zero there in the
  // second show how the five words are split. "night" leads with three occurrences against one for
  // each of the others.
  ASSERT_EQ(nt.size(), 2u);
  EXPECT_EQ(nt[0]->words[0], built.Id("night"));
  EXPECT_NE(nt[0]->words[2], 0);
  EXPECT_NE(nt[1]->words[0], 0);
  EXPECT_EQ(nt[1]->words[2], 0);
  // Numbers have no key and no line.
  for (const SpellingInput& s : built.spelling) {
    for (int w : s.words) {
      EXPECT_NE(w, built.Id("1984"));
    }
  }
}

// The page lists spilled in runs to disk and merged give the same files as
// the lists kept in memory, whatever the size of the buffer, with the
// joined words' lists or without them.
TEST(IndexBuilder, SpilledRunsWriteTheSameFilesAsTheListsInMemory) {
  // Seven beginnings and five endings give 35 words, some with capitals, so that the lists have to
  // deal with variants as well as base words.
  std::vector<std::string> vocabulary;
  for (const char* a : {"ka", "Ro", "mi", "te", "su", "LA", "ven"}) {
    for (const char* b : {"dor", "pi", "an", "El", "os"}) vocabulary.push_back(std::string(a) + b);
  }
  struct Runs {
    std::size_t words = 0, joined = 0;
  };
  // Makes the same site at each call, since the generator starts from the same seed; only the
  // buffer size and the keeping of joined words change.
  auto build = [&](bool compounds, std::size_t bufferBytes, Runs* runs) {
    Builder b(2, "", bufferBytes);
    b->AddSkipWord("kados");
    b->KeepCompounds(compounds);
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1);
    auto words = [&](int n) {
      std::string text;
      for (int i = 0; i < n; ++i) {
        // The remainder by a second random number favours the start of the vocabulary, so some
        // words are frequent and others rare. After words 3, 6, 12 and so on comes a "." without a
        // space, which makes joined words; the ", " after 0, 9 and 18 and the plain spaces keep
        // words apart.
        text += vocabulary[pick(rng) % (1 + pick(rng))] + (i % 9 ? (i % 3 ? " " : ".") : ", ");
      }
      return text;
    };
    for (int page = 0; page < 60; ++page) {
      b.Add(words(3) + std::to_string(page),
            {{BlockKind::kHeading, words(4)}, {BlockKind::kText, words(5 + page % 40)}}, words(2),
            "p/" + vocabulary[static_cast<std::size_t>(page) % vocabulary.size()] + ".html");
    }
    *runs = {b->spilledRuns(), b->spilledJoinedRuns()};
    // The run counts were taken before this call, so they cover only what was spilled while pages
    // were being added.
    return b.Finish(128);
  };
  for (const bool compounds : {false, true}) {
    SCOPED_TRACE(compounds ? "with joined words" : "without joined words");
    Runs inMemoryRuns;
    const Built inMemory = build(compounds, kDefaultListBufferBytes, &inMemoryRuns);
    // The reference must come from memory alone; a spill here would mean comparing merged runs
    // with merged runs.
    EXPECT_EQ(inMemoryRuns.words, 0u);
    EXPECT_EQ(inMemoryRuns.joined, 0u);
    if (compounds) {
      // Shows that the pages did yield joined words, without which this pass would only repeat the
      // other one.
      EXPECT_GT(inMemory.layout.limit, inMemory.layout.noSpaces + 10);
    }
    for (std::size_t entries : {std::size_t{1}, std::size_t{37}}) {
      Runs runs;
      const Built spilled = build(compounds, entries * sizeof(PendingPosting), &runs);
      // Makes sure that runs were written and merged. If the lists had stayed in memory, equal
      // files would prove nothing.
      EXPECT_GT(runs.words, 10u);
      if (compounds) {
        EXPECT_GT(runs.joined, 10u);
      }
      EXPECT_EQ(spilled.layout.limit, inMemory.layout.limit);
      EXPECT_EQ(spilled.pageText, inMemory.pageText);
      EXPECT_EQ(spilled.wordMap, inMemory.wordMap);
      ASSERT_EQ(spilled.in.words.size(), inMemory.in.words.size());
      for (std::size_t i = 0; i < inMemory.in.words.size(); ++i) {
        const IndexWordInput& a = spilled.in.words[i];
        const IndexWordInput& b = inMemory.in.words[i];
        EXPECT_EQ(a.word, b.word);
        EXPECT_EQ(a.variants, b.variants);
        EXPECT_EQ(a.common, b.common);
        EXPECT_EQ(a.wordMapOffset, b.wordMapOffset);
      }
      EXPECT_EQ(spilled.spelling.size(), inMemory.spelling.size());
    }
    // The closing breaks, whole tokens of them.
    EXPECT_EQ(inMemory.pageText.size() % static_cast<std::size_t>(inMemory.in.dictIdLen), 0u);
    EXPECT_EQ(inMemory.pageText.substr(inMemory.pageText.size() - 128), std::string(128, '\0'));
    // Rules out a comparison of nearly empty files: 60 pages must fill more than the space of 600
    // entries.
    EXPECT_GT(inMemory.wordMap.size(), 60u * 10 * kWordMapEntrySize);
  }
}

// The last letters of CJK runs are reserved entries beyond the limit on
// punctuation: thousands of one kind go through the scratch file of the
// page texts and come back as themselves.
TEST(IndexBuilder, ThousandsOfReservedLettersOfOneKindKeepTheirNumbers) {
  // Encodes in three bytes, which is right from U+0800 to U+FFFF: U+4E00 gives E4 B8 80. The
  // letters used below end at U+6197.
  auto utf8 = [](uint32_t c) {
    return std::string{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (c & 0x3F))};
  };
  Builder b;
  b->SetCjkPairs(true);
  std::string text;
  std::vector<std::string> last;
  for (uint32_t i = 0; i < 5000; ++i) {
    last.push_back(utf8(0x4E10 + i));
    // Each run has two letters, a fixed first one and a last one that no other run shares, so 5000
    // runs need 5000 different reserved entries.
    text += utf8(0x4E00) + last.back() + " ";
  }
  b.Add("", {{BlockKind::kText, text}});
  Built built = b.Finish();
  std::vector<std::string> marks;
  for (const TextTokenInput& t : built.in.pages.at(0).tokens) {
    // Leaves out the breaks, which have the lowest numbers, and the ordinary words above the
    // limit. What remains is the last letters in the order of the text.
    if (t.wordId > kBlockBreakToken && static_cast<int>(t.wordId) <= built.layout.limit) {
      marks.push_back(built.in.words.at(t.wordId).word);
    }
  }
  EXPECT_EQ(marks, last);
}

TEST(IndexBuilder, AScratchFileThatCannotBeMadeFailsTheRun) {
  test::TempDir tmp;
  WordNormaliser normaliser;
  std::string error;
  ASSERT_TRUE(normaliser.Init(NormaliserOptions(), &error)) << error;
  // The scratch folder is a path that was not created, and a buffer of one byte forces a spill
  // right away.
  IndexBuilder builder(&normaliser, "", tmp.File("missing"), 1);
  const std::vector<TextBlock> blocks = {{BlockKind::kText, "apples and pears"}};
  for (int page = 0; page < 3; ++page) {
    PageWords words;
    words.title = "Fruit";
    words.blocks = &blocks;
    // Nothing is reported at this point. The failure has to be kept until Finish, and further
    // pages must be accepted in the meantime.
    builder.AddPage(&words, IndexPageInput());
  }
  IndexInput in;
  DictionaryLayout layout;
  std::vector<SpellingInput> spelling;
  EXPECT_FALSE(builder.Finish(tmp.path(), 0, &in, &layout, &spelling, &error));
  EXPECT_NE(error.find("scratch file"), std::string::npos) << error;
}

// The joined words of the pages: reserved entries after the marks, every
// part of a run, with page lists of their own pointing at the compound's
// first word.
TEST(IndexBuilder, JoinedWordsAreReservedEntriesWithPageLists) {
  Builder b;
  b->KeepCompounds(true);
  b.Add("Os.path.join", {{BlockKind::kText, "call os.path.join and os.path.join; max_connections"}});
  b.Add("", {{BlockKind::kText, "then os.path.join, max_connections, f-string, x=y; a-"},
             {BlockKind::kText, "b"}});
  b.Add("", {{BlockKind::kText, "no os path join here, f string x=y a-b"}});
  Built built = b.Finish();
  // A joined word is stored with a leading "[", which tells it from ordinary words. Only reserved
  // entries are searched, and a match must lie after the marks. The returned pointer stays good as
  // long as built.in.words is not changed.
  auto joined = [&](const std::string& key) -> const IndexWordInput* {
    for (int i = 0; i <= built.layout.limit; ++i) {
      if (built.in.words[static_cast<std::size_t>(i)].word == key) {
        EXPECT_GT(i, built.layout.noSpaces) << key;
        return &built.in.words[static_cast<std::size_t>(i)];
      }
    }
    return nullptr;
  };
  const IndexWordInput* whole = joined("[os.path.join");
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(whole->postings.size(), 2u);
  EXPECT_EQ(whole->postings[0].page, 0u);
  EXPECT_EQ(whole->postings[0].token, 1u);  // "os" after "call", in the body
  EXPECT_EQ(whole->postings[0].flags, 0xFF);  // it stands in the title too
  EXPECT_EQ(whole->postings[1].page, 1u);
  EXPECT_EQ(whole->postings[1].flags, 0xBF);
  for (const char* part : {"[os.path", "[path.join", "[max_connections"}) {
    const IndexWordInput* e = joined(part);
    ASSERT_NE(e, nullptr) << part;
    EXPECT_EQ(e->postings.size(), 2u) << part;
  }
  // Twice on the page: weighs more than the compound found once.
  EXPECT_GT(whole->postings[0].weight, joined("[max_connections")->postings[0].weight);
  // Words apart, punctuation a query cannot join words with, a run across
  // two blocks and a compound of a single page make no entry; the words
  // keep their own.
  for (const char* none : {"[os", "[f", "[x=y", "[a-b", "[join", "[f-string"}) {
    // An entry needs two pages. "f-string" is on page 1 alone, and "a-b" counts on page 2 alone
    // because page 1 splits it over two blocks. "x=y" is on two pages, but "=" does not join
    // words.
    EXPECT_EQ(joined(none), nullptr) << none;
  }
  EXPECT_EQ(built.Word("os").postings.size(), 3u);
}

TEST(IndexBuilder, JoinedWordsAreKeptOnlyWhenAsked) {
  Builder b;
  b.Add("", {{BlockKind::kText, "os.path.join max_connections"}});
  Built built = b.Finish();
  // The loop takes in the reserved entries, where a joined word would stand, and looks for "path"
  // anywhere in the text, so no form of the compound can slip through.
  for (const IndexWordInput& w : built.in.words) {
    EXPECT_TRUE(w.word.find("path") == std::string::npos || w.word == "path") << w.word;
  }
}

}  // namespace
}  // namespace kerv
