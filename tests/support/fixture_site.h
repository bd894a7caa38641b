#ifndef KERV_TESTS_SUPPORT_FIXTURE_SITE_H_
#define KERV_TESTS_SUPPORT_FIXTURE_SITE_H_

// A small indexed site for tests: describe pages (URL, title, description,
// image, date, size, boost, categories, meta values, body text) and get a
// complete data directory: settings.kdat, the five index files, the spelling
// and recommended lists and a search template.
//
//   FixtureSite site;
//   site.settings.DisplayContext = 1;
//   site.AddPage({.url = "a.html", .title = "Fruit", .body = "red apples, green pears."});
//   test::TempDir dir;
//   ASSERT_TRUE(site.WriteTo(dir.path()));
//   site.WordId("apples")  // the dictionary number the query term "apples" finds
//
// Dictionary layout: 0 end-of-page break "[eop]", 1 block break "[br]", then
// one reserved entry per ASCII punctuation character, grouped for spacing in
// context snippets: suffix characters (no space before), prefix characters
// (no space after), joining characters (no space either side), the rest
// (spaced like words). DictReservedSuffixes, -Prefixes, -NoSpaces and -Limit
// are set from those groups. Words follow, numbered in order of first
// appearance over the pages (common words included).
//
// Body text: words are runs of letters, digits and bytes 128-255 (a
// WordJoinChars character between two word characters belongs to the word);
// each ASCII punctuation character is a token of its own; a line feed is a
// block break; other white space separates. A word's base form is its
// lower-cased text when ToLowerSearchWords is 1 (ASCII), then stemmed with
// the configured libstemmer algorithm when UseStemming is 1; other spellings
// become variants, numbered in order of appearance. Each page's text ends in
// an end-of-page break. Page lists: one entry per page the word is on,
// weight = occurrences (at most 255), flags 255 (or, with
// `positionFlags`, bit 7 - (token * 8 / page tokens) for every occurrence),
// position = the word's first occurrence.
//
// For damaged files: Build(), edit `index` or `files`, then WriteBuilt();
// or write and then change bytes with the file helpers below.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "index/index_writer.h"
#include "index/settings_writer.h"
#include "index/word_lists_writer.h"
#include "support/temp_dir.h"

namespace kerv {

struct FixturePage {
  std::string url{};
  std::string title{};
  std::string description{};
  std::string image{};
  int32_t date = 0;  // modifiedTime
  uint32_t size = 0;
  uint8_t boost = 0;
  uint8_t newWindow = 0;
  std::vector<int32_t> categories{};
  std::vector<MetaValueInput> meta{};  // one per declared meta field
  std::string body{};
};

// A spelling line given by words; the words are looked up as base words,
// then as spellings (variants) of base words.
struct FixtureSpelling {
  std::string code{};
  std::vector<std::string> words{};  // up to three
};

struct FixtureSite {
  SettingsInput settings;  // see the constructor for the fixture's defaults
  std::string suffixChars = ".,;:!?)]}%";
  std::string prefixChars = "([{$#";
  std::string joinChars = "-/'@_";
  // Makes `mark` the highest reserved token (DictReservedLimit): every other
  // ASCII mark becomes a suffix mark, so `mark` alone stands after them.
  void MakeHighestReserved(char mark);
  std::vector<std::string> commonWords{};  // written without a page list (base forms)
  std::vector<FixturePage> pages{};
  std::vector<FixtureSpelling> spelling{};
  std::vector<RecommendedInput> recommended{};
  PageTextMode pageText = PageTextMode::kTokens;
  bool positionFlags = false;
  // Also write the dictionary lookup file, as the indexer does.
  bool writeLookup = true;
  std::string templateHtml = "<html><body>\n<!--KERVSEARCH-->\n</body></html>\n";

  // Filled by Build().
  IndexInput index;
  IndexFiles files;
  IndexSummary summary;
  std::string settingsBytes{};
  std::string spellingBytes{};
  std::string recommendedBytes{};

  FixtureSite();

  // Returns the new page's number.
  int32_t AddPage(FixturePage page);

  // Computes the dictionary, page lists and page texts, and encodes every
  // file. Sets `error` and returns false when something cannot be encoded.
  bool Build(std::string* error = nullptr);
  // Writes what Build() produced (after any edits of index/files) into dir.
  bool WriteBuilt(const std::string& dir, std::string* error = nullptr) const;
  // Build() and WriteBuilt().
  bool WriteTo(const std::string& dir, std::string* error = nullptr);

  // After Build(): the word number of a base word, or -1.
  int32_t WordId(const std::string& base) const;
  // After Build(): the reserved entry of a punctuation character, or -1.
  int32_t PunctuationId(char c) const;
  // After Build(): byte offset of token `k` of page `page` in the page text.
  uint64_t TokenOffset(int32_t page, uint32_t k) const;

 private:
  std::map<std::string, int32_t> wordIds_;
  std::map<char, int32_t> punctuationIds_;
};

// Plain file edits for damaged-file tests.
std::string ReadFileToString(const std::string& path);
bool WriteStringToFile(const std::string& path, const std::string& bytes);
bool TruncateFileTo(const std::string& path, std::size_t size);
bool PatchFileBytes(const std::string& path, std::size_t offset, const std::string& bytes);

}  // namespace kerv

#endif  // KERV_TESTS_SUPPORT_FIXTURE_SITE_H_
