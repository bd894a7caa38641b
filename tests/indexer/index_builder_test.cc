#include "index_builder.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index/page_text_format.h"

namespace kerv {
namespace {

struct Built {
  IndexInput in;
  DictionaryLayout layout;
  std::vector<SpellingInput> spelling;

  int Id(const std::string& word) const {
    for (std::size_t i = 0; i < in.words.size(); ++i) {
      if (in.words[i].word == word && static_cast<int>(i) > layout.limit) return static_cast<int>(i);
    }
    return -1;
  }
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
      out += t.variant == 0 ? w.word : w.variants.at(t.variant - 1);
    }
    return out;
  }
};

class Builder {
 public:
  explicit Builder(int stemming = -1, const std::string& joins = "") {
    NormaliserOptions options;
    options.stemmingAlgo = stemming;
    std::string error;
    EXPECT_TRUE(normaliser_.Init(options, &error)) << error;
    builder_ = std::make_unique<IndexBuilder>(&normaliser_, joins);
  }
  IndexBuilder& operator*() { return *builder_; }
  IndexBuilder* operator->() { return builder_.get(); }

  void Add(const std::string& title, std::vector<TextBlock> blocks,
           const std::string& description = "", const std::string& urlPath = "page.html") {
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

  Built Finish() {
    Built b;
    std::string error;
    EXPECT_TRUE(builder_->Finish(&b.in, &b.layout, &b.spelling, &error)) << error;
    return b;
  }

 private:
  WordNormaliser normaliser_;
  std::unique_ptr<IndexBuilder> builder_;
  std::vector<std::vector<TextBlock>> blocks_ = std::vector<std::vector<TextBlock>>();
};

TEST(IndexBuilder, ReservedEntriesComeFirstInTheOrderOfTheSnippetSpacing) {
  Builder b;
  b.Add("Title", {{BlockKind::kText, "a, b (c) d-e \xe2\x80\x9cq\xe2\x80\x9d x - y"}});
  Built built = b.Finish();
  const DictionaryLayout& l = built.layout;
  EXPECT_LT(1, l.suffixes);
  EXPECT_LT(l.suffixes, l.prefixes);
  EXPECT_LT(l.prefixes, l.noSpaces);
  EXPECT_LE(l.noSpaces, l.limit);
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
  for (int i = 0; i <= l.limit; ++i) {
    EXPECT_TRUE(built.in.words[i].common) << "reserved entry " << i << " has a page list";
  }
  EXPECT_EQ(built.Text(0), "Title / a , b ( c ) d - e \xe2\x80\x9c q \xe2\x80\x9d x - y");
}

TEST(IndexBuilder, SurfaceFormsBecomeVariantsOfTheBaseWord) {
  Builder b(2);  // english stemming
  b.Add("Pruning", {{BlockKind::kText, "prune, pruned and PRUNING; Pruning again & AT&T"}});
  Built built = b.Finish();
  const IndexWordInput& prune = built.Word("prune");
  EXPECT_EQ(prune.variants, (std::vector<std::string>{"Pruning", "pruned", "PRUNING"}));
  EXPECT_EQ(built.Text(0), "Pruning / prune , pruned and PRUNING ; Pruning again &#38; AT &#38; T");
  // The base word is what queries are compared with: lower-cased, stemmed.
  EXPECT_NE(built.Id("again"), -1);
  EXPECT_EQ(built.Id("Pruning"), -1);
}

TEST(IndexBuilder, VariantsAreBoundedInCountAndLength) {
  Builder b;
  std::string text;
  // 300 spellings of "ab...": a-b cased differently, all lower-casing alike.
  for (int i = 0; i < 300; ++i) {
    std::string w = "casing";
    for (int bit = 0; bit < 6; ++bit) {
      if (i & (1 << bit)) w[bit] = static_cast<char>(w[bit] - 'a' + 'A');
    }
    w += std::string(static_cast<std::size_t>(i / 64), 'x');
    text += w + " ";
  }
  const std::string longWord(75, 'Q');
  text += longWord;
  b.Add("t", {{BlockKind::kText, text}});
  Built built = b.Finish();
  std::size_t total = 0;
  for (const IndexWordInput& w : built.in.words) {
    EXPECT_LE(w.variants.size(), kMaxVariantsPerWord);
    for (const std::string& v : w.variants) EXPECT_LE(v.size(), kMaxVariantBytes);
    total += w.variants.size();
  }
  EXPECT_GT(total, 250u);
  // Too long to be a variant: the page text shows the base word.
  const int q = built.Id(std::string(75, 'q'));
  ASSERT_NE(q, -1);
  EXPECT_TRUE(built.in.words[q].variants.empty());
  EXPECT_EQ(built.in.pages[0].tokens.back().wordId, static_cast<uint32_t>(q));
  EXPECT_EQ(built.in.pages[0].tokens.back().variant, 0);
}

TEST(IndexBuilder, WeightsCountOccurrencesAndBonuses) {
  Builder b;
  b.Add("Apples", {{BlockKind::kHeading, "Apples and pears"},
                   {BlockKind::kText, "apples apples plums"}},
        "about plums", "fruit/pears.html");
  std::string many;
  for (int i = 0; i < 400; ++i) many += "cherry ";
  b.Add("Cherries", {{BlockKind::kText, many}});
  Built built = b.Finish();
  auto weight = [&](const std::string& w, uint32_t page) -> int {
    for (const PostingInput& p : built.Word(w).postings) {
      if (p.page == page) return p.weight;
    }
    return -1;
  };
  // apples: 4 occurrences, title, heading.
  EXPECT_EQ(weight("apples", 0), 4 + kTitleBonus + kHeadingBonus);
  // pears: heading and URL.
  EXPECT_EQ(weight("pears", 0), 1 + kHeadingBonus + kUrlBonus);
  // plums: text and description.
  EXPECT_EQ(weight("plums", 0), 1 + kDescriptionBonus);
  // about: only in the description, still found.
  EXPECT_EQ(weight("about", 0), kDescriptionBonus);
  EXPECT_EQ(weight("cherry", 1), 255);
  EXPECT_EQ(weight("cherry", 0), -1);
}

TEST(IndexBuilder, LocationFlagsMarkTheEighthsOfThePage) {
  Builder b;
  // A small page: every word gets all bits.
  b.Add("small", {{BlockKind::kText, "one two three"}});
  // 798 tokens: "first" in the first eighth, "last" in the last, "both" in
  // the first and (token 398) the fourth.
  std::string text = "first both ";
  for (int i = 0; i < 396; ++i) text += "filler ";
  text += "both ";
  for (int i = 0; i < 398; ++i) text += "filler ";
  text += "last";
  b.Add("", {{BlockKind::kText, text}});
  Built built = b.Finish();
  auto post = [&](const std::string& w, uint32_t page) {
    for (const PostingInput& p : built.Word(w).postings) {
      if (p.page == page) return p;
    }
    ADD_FAILURE() << w << " not on page " << page;
    return PostingInput();
  };
  EXPECT_EQ(post("two", 0).flags, 255);
  EXPECT_EQ(post("first", 1).flags, 0x80);
  EXPECT_EQ(post("last", 1).flags, 0x01);
  EXPECT_EQ(post("both", 1).flags, 0x80 | 0x10);
  EXPECT_EQ(post("filler", 1).flags, 0xFF);
  // Positions point at the first occurrence.
  EXPECT_EQ(post("both", 1).token, 1u);
  EXPECT_EQ(post("three", 0).token, 2u + 2u);  // "small" and the block break come first
}

TEST(IndexBuilder, SkipWordsAreCommonAndStillInTheText) {
  Builder b(2);
  b->AddSkipWord("The");
  b->AddSkipWord("and");
  b.Add("The apples", {{BlockKind::kText, "the apples and the pears"}});
  Built built = b.Finish();
  EXPECT_EQ(built.Word("appl").variants, (std::vector<std::string>{"apples"}));
  EXPECT_TRUE(built.Word("the").common);
  EXPECT_TRUE(built.Word("the").postings.empty());
  EXPECT_TRUE(built.Word("and").common);
  EXPECT_FALSE(built.Word("appl").common);
  EXPECT_EQ(built.Text(0), "The apples / the apples and the pears");
}

TEST(IndexBuilder, WordsOnMostPagesAreNumberedFirst) {
  Builder b;
  b.Add("rare common", {});
  b.Add("common", {});
  b.Add("common", {});
  Built built = b.Finish();
  EXPECT_EQ(built.Id("common"), built.layout.limit + 1);
  EXPECT_EQ(built.Id("rare"), built.layout.limit + 2);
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

}  // namespace
}  // namespace kerv
