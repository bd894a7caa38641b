/*
 * Builds a small search index in memory from pages given as plain text and writes it out as a data
 * directory for tests. Build splits the pages into tokens, numbers the words, collects their
 * postings and turns the result, the settings, the spellings and the recommended links into file
 * bytes; WriteBuilt then stores those bytes, and WriteTo does both. The lookups for word ids,
 * punctuation ids and token offsets describe the latest Build, so they are of use only after it.
 * Free functions at the end read, write, cut and patch files.
 */
#include "support/fixture_site.h"

#include <dirent.h>
#include <libstemmer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine.h"
#include "index/lookup_writer.h"
#include "index/page_text_format.h"
#include "text/stemmer.h"

namespace kerv {
namespace {

// Bytes from 128 up are not punctuation, so the bytes of a UTF-8 letter stay together in one word.
bool IsPunct(unsigned char c) { return c < 128 && std::ispunct(c) != 0; }
// Newline is missing here because SplitBody turns it into a block token.
bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool IsWordByte(unsigned char c) { return c != '\n' && !IsSpace(c) && !IsPunct(c) && c != 0; }

struct BodyToken {
  enum Kind { kWord, kPunct, kBlock } kind;
  std::string text;
};

// Splits into words, single punctuation marks and block breaks. With "-" in join, "well-known" is
// one word, while "well- known" gives a word, a mark and a word.
std::vector<BodyToken> SplitBody(const std::string& body, const std::string& join) {
  std::vector<BodyToken> out;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) out.push_back({BodyToken::kWord, word});
    word.clear();
  };
  for (std::size_t i = 0; i < body.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(body[i]);
    if (IsWordByte(c)) {
      word.push_back(static_cast<char>(c));
    } else if (IsPunct(c)) {
      // A mark joins only between two word bytes, so in "a--b" neither dash does.
      bool joins = !word.empty() && join.find(static_cast<char>(c)) != std::string::npos &&
                   i + 1 < body.size() && IsWordByte(static_cast<unsigned char>(body[i + 1]));
      if (joins) {
        word.push_back(static_cast<char>(c));
      } else {
        flush();
        out.push_back({BodyToken::kPunct, std::string(1, static_cast<char>(c))});
      }
    } else {
      // White space and zero bytes end a word without leaving a token of their own.
      flush();
      if (c == '\n') out.push_back({BodyToken::kBlock, ""});
    }
  }
  flush();
  return out;
}

// Base forms as the search compares them: lower-cased and stemmed like the
// query words of a site with these settings.
struct BaseForms {
  // A reference, so the settings must outlive this object; the stemmer is chosen once, in the
  // constructor.
  const SettingsInput& s;
  sb_stemmer* stemmer = nullptr;

  explicit BaseForms(const SettingsInput& settings) : s(settings) {
    if (s.UseStemming == 1 && s.StemmingAlgo >= 0 && s.StemmingAlgo <= 15) {
      stemmer = NewSnowballStemmer(s.StemmingAlgo, s.UseUTF8 != 0);
    }
  }
  ~BaseForms() {
    if (stemmer != nullptr) sb_stemmer_delete(stemmer);
  }

  std::string Of(const std::string& surface) const {
    std::string base = surface;
    if (s.ToLowerSearchWords == 1) {
      for (char& c : base) {
        // Lower-cases ASCII letters only; other bytes pass unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
    }
    if (stemmer != nullptr && base.find_first_of(kStemPreventingChars) == std::string::npos) {
      const sb_symbol* stem = sb_stemmer_stem(
          stemmer, reinterpret_cast<const sb_symbol*>(base.data()), static_cast<int>(base.size()));
      // The stem lies in memory owned by the stemmer and is overwritten by its next call, hence
      // the copy. If no stem comes back, the word stays as it is.
      if (stem != nullptr) base.assign(reinterpret_cast<const char*>(stem));
    }
    return base;
  }
};

// Returns false in every case, so callers can set the message and leave in one statement. A null
// error is allowed.
bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

}  // namespace

FixtureSite::FixtureSite() {
  // A site on which a plain search finds its pages; everything shown is off.
  settings.DictIDLen = 4;
  settings.ToLowerSearchWords = 1;
  settings.MaxMatches = 1000;
  settings.MaxContextSeeks = 1000;
  settings.Charset = "utf-8";
}

// The returned number is the page's position, which its postings and TokenOffset use as well.
int32_t FixtureSite::AddPage(FixturePage page) {
  pages.push_back(std::move(page));
  return static_cast<int32_t>(pages.size() - 1);
}

// Starts from an empty index and empty id maps, so it can be called again after pages or settings
// change. On false, the members may be filled only in part.
bool FixtureSite::Build(std::string* error) {
  index = IndexInput{};
  wordIds_.clear();
  punctuationIds_.clear();
  index.dictIdLen = settings.DictIDLen;
  index.pageText = pageText;

  // Reserved entries.
  index.words.push_back({.word = "[eop]"});
  // A word's id is its position in index.words. The two entries here take ids 0 and 1, so
  // punctuation starts at 2.
  index.words.push_back({.word = "[br]"});
  std::string others;
  for (int c = 33; c < 127; ++c) {
    char ch = static_cast<char>(c);
    if (IsPunct(static_cast<unsigned char>(c)) && suffixChars.find(ch) == std::string::npos &&
        prefixChars.find(ch) == std::string::npos && joinChars.find(ch) == std::string::npos) {
      others.push_back(ch);
    }
  }
  // The groups must be added in this order and without gaps, because the bounds below are computed
  // from their sizes alone.
  for (const std::string* group : {&suffixChars, &prefixChars, &joinChars, &others}) {
    for (char ch : *group) {
      // Catches a mark repeated within one group as well as one listed in two groups.
      if (punctuationIds_.count(ch) != 0) return Fail(error, "punctuation listed twice");
      punctuationIds_[ch] = static_cast<int32_t>(index.words.size());
      index.words.push_back({.word = std::string(1, ch), .common = true});
    }
  }
  // Each bound is the last id of its group: three suffix marks have ids 2 to 4 and give 4, and two
  // prefix marks after them have ids 5 and 6 and give 6.
  settings.DictReservedSuffixes = 1 + static_cast<int32_t>(suffixChars.size());
  settings.DictReservedPrefixes = settings.DictReservedSuffixes + static_cast<int32_t>(prefixChars.size());
  settings.DictReservedNoSpaces = settings.DictReservedPrefixes + static_cast<int32_t>(joinChars.size());
  settings.DictReservedLimit = settings.DictReservedNoSpaces + static_cast<int32_t>(others.size());

  BaseForms forms(settings);
  // Finds or adds the base form and sets variant to 0 when the surface form equals it, else to its
  // place in the variant list counted from 1. With lower-casing and no stemming, "Cat", "CAT" and
  // "cat" in turn share one id and get variants 1, 2 and 0.
  auto wordFor = [&](const std::string& surface, uint8_t* variant) {
    std::string base = forms.Of(surface);
    auto [it, added] = wordIds_.emplace(base, static_cast<int32_t>(index.words.size()));
    if (added) index.words.push_back({.word = base});
    // Taken after the push_back above, which could have moved the elements.
    IndexWordInput& w = index.words[static_cast<std::size_t>(it->second)];
    *variant = 0;
    if (surface != base) {
      std::size_t k = 0;
      while (k < w.variants.size() && w.variants[k] != surface) ++k;
      // A word keeps at most 255 variants, as the number must fit in one byte; further forms get 0
      // and so count as the base form.
      if (k == w.variants.size() && k < 255) w.variants.push_back(surface);
      if (k < 255) *variant = static_cast<uint8_t>(k + 1);
    }
    return it->second;
  };

  // Page texts and page lists.
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const FixturePage& page = pages[p];
    IndexPageInput out;
    out.url = page.url;
    out.title = page.title;
    out.description = page.description;
    out.image = page.image;
    out.fileSize = page.size;
    out.modifiedTime = page.date;
    out.boost = page.boost;
    out.newWindow = page.newWindow;
    out.categories = page.categories;
    out.metaValues = page.meta;
    std::map<int32_t, PostingInput> postings;  // by word, for this page
    std::vector<int32_t> order;                // words in order of first occurrence
    std::vector<BodyToken> body = SplitBody(page.body, settings.WordJoinChars);
    for (const BodyToken& t : body) {
      TextTokenInput token;
      if (t.kind == BodyToken::kBlock) {
        token.wordId = kBlockBreakToken;
      } else if (t.kind == BodyToken::kPunct) {
        // Build has given an id to each ASCII punctuation mark, so the lookup finds one. Marks and
        // block breaks get no posting.
        token.wordId = static_cast<uint32_t>(punctuationIds_[t.text[0]]);
      } else {
        int32_t id = wordFor(t.text, &token.variant);
        token.wordId = static_cast<uint32_t>(id);
        uint32_t k = static_cast<uint32_t>(out.tokens.size());
        // emplace leaves an existing posting alone, so token stays at the first occurrence, while
        // weight counts occurrences and stops at 255.
        auto [it, first] = postings.emplace(id, PostingInput{.page = static_cast<uint32_t>(p),
                                                             .weight = 0, .flags = 0, .token = k});
        if (first) order.push_back(id);
        if (it->second.weight < 255) ++it->second.weight;
      }
      out.tokens.push_back(token);
    }
    // Location flags once the page's length is known.
    for (std::size_t k = 0; k < out.tokens.size(); ++k) {
      auto it = postings.find(static_cast<int32_t>(out.tokens[k].wordId));
      if (it == postings.end() || out.tokens[k].wordId <= static_cast<uint32_t>(settings.DictReservedLimit)) continue;
      // Each bit stands for one eighth of the page, the highest for the first: token 5 of 16 gives
      // 5 * 8 / 16 = 2, which sets 0x20. Without positionFlags a word is marked as being in all
      // locations.
      it->second.flags = positionFlags
                             ? static_cast<uint8_t>(it->second.flags |
                                                    (0x80 >> (k * 8 / out.tokens.size())))
                             : kAllLocationFlags;
    }
    // One posting per word and page; as pages are handled in ascending order, each word's list is
    // sorted by page.
    for (int32_t id : order) index.words[static_cast<std::size_t>(id)].postings.push_back(postings[id]);
    index.pages.push_back(std::move(out));
  }
  // These are looked up as given, without BaseForms, so they must already be base forms. One that
  // is on no page gets an entry without postings.
  for (const std::string& common : commonWords) {
    auto [it, added] = wordIds_.emplace(common, static_cast<int32_t>(index.words.size()));
    if (added) index.words.push_back({.word = common});
    index.words[static_cast<std::size_t>(it->second)].common = true;
  }

  // Categories and meta fields as the settings declare them.
  if (!settings.catNames.empty() || !settings.metaFields.empty()) {
    // ApplyListCounts sets the counts of both lists, so the numbers a test set by hand are put
    // back for a list that is empty.
    int32_t catBytes = settings.NumCatBytes;
    int32_t numCats = settings.NumCats;
    int32_t numMeta = settings.NumMetaFields;
    ApplyListCounts(&settings);
    if (settings.catNames.empty()) { settings.NumCats = numCats; settings.NumCatBytes = catBytes; }
    if (settings.metaFields.empty()) settings.NumMetaFields = numMeta;
  }
  index.useCats = settings.UseCats == 1;
  index.numCatBytes = settings.NumCatBytes;
  index.useMetaFields = settings.UseMetaFields == 1;
  for (const MetaFieldInput& f : settings.metaFields) index.metaFieldTypes.push_back(f.type);

  if (!BuildIndexFiles(index, &files, &summary, error)) return false;
  // Must come before BuildSettingsFile, so that the settings written match the index just built.
  ApplyIndexSummary(summary, &settings);
  if (!BuildSettingsFile(settings, &settingsBytes, error)) return false;

  std::vector<SpellingInput> lines;
  for (const FixtureSpelling& s : spelling) {
    SpellingInput line{.code = s.code};
    for (std::size_t k = 0; k < s.words.size() && k < 3; ++k) {
      int32_t id = WordId(s.words[k]);
      // When the word is not a base form, the variants are searched too; the loop ends with the
      // first entry that has it.
      for (std::size_t w = 0; id < 0 && w < index.words.size(); ++w) {
        for (const std::string& v : index.words[w].variants) {
          if (v == s.words[k]) id = static_cast<int32_t>(w);
        }
      }
      if (id < 0) return Fail(error, "spelling word not in the dictionary: " + s.words[k]);
      line.words[k] = id;
    }
    lines.push_back(line);
  }
  return BuildSpellingFile(lines, &spellingBytes, error) &&
         BuildRecommendedFile(recommended, &recommendedBytes, error);
}

bool FixtureSite::WriteBuilt(const std::string& dir, std::string* error) const {
  if (dir.empty()) return Fail(error, "no directory to write the site into");
  // Stops at the first failure and leaves the files written so far. The lookup file comes last:
  // its writer is given just the directory, not the built bytes.
  return WriteIndexFileSet(files, index.pageText != PageTextMode::kNone, dir, error) &&
         WriteFileBytes(dir, kSettingsFile, settingsBytes, error) &&
         WriteFileBytes(dir, kSpellingFile, spellingBytes, error) &&
         WriteFileBytes(dir, kRecommendedFile, recommendedBytes, error) &&
         (templateHtml.empty() || WriteFileBytes(dir, kTemplateFile, templateHtml, error)) &&
         (!writeLookup || WriteLookupFile(dir, error));
}

bool FixtureSite::WriteTo(const std::string& dir, std::string* error) {
  return Build(error) && WriteBuilt(dir, error);
}

// Returns -1 for an unknown word. With lower-casing on, "Cat" is not found but "cat" is.
int32_t FixtureSite::WordId(const std::string& base) const {
  auto it = wordIds_.find(base);
  return it != wordIds_.end() ? it->second : -1;
}

// Leaves mark as the one character outside the three groups, so the next Build gives it the last
// reserved id: 31 suffix marks take ids 2 to 32 and mark gets 33.
void FixtureSite::MakeHighestReserved(char mark) {
  suffixChars.clear();
  prefixChars.clear();
  joinChars.clear();
  for (int c = 33; c < 127; ++c) {
    if (IsPunct(static_cast<unsigned char>(c)) && c != mark) suffixChars.push_back(static_cast<char>(c));
  }
}

int32_t FixtureSite::PunctuationId(char c) const {
  auto it = punctuationIds_.find(c);
  return it != punctuationIds_.end() ? it->second : -1;
}

// With ids of 4 bytes, token 3 lies 12 bytes after the page's start. An unknown page gives 0; k is
// not checked against the page's length.
uint64_t FixtureSite::TokenOffset(int32_t page, uint32_t k) const {
  if (page < 0 || static_cast<std::size_t>(page) >= summary.pageTextStart.size()) return 0;
  return summary.pageTextStart[static_cast<std::size_t>(page)] +
         uint64_t{k} * static_cast<uint64_t>(index.dictIdLen);
}

// A file that cannot be opened gives the same empty string as an empty file.
std::string ReadFileToString(const std::string& path) {
  std::string out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

bool WriteStringToFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose writes out what is still buffered, so its result counts too; it runs even after a short
  // fwrite, so the file is closed in both cases.
  return std::fclose(f) == 0 && ok;
}

// A size beyond the current end lengthens the file with zero bytes.
bool TruncateFileTo(const std::string& path, std::size_t size) {
  return truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

bool PatchFileBytes(const std::string& path, std::size_t offset, const std::string& bytes) {
  std::string data = ReadFileToString(path);
  // The first test keeps the subtraction from wrapping around. A patch must lie wholly inside the
  // file, so the size never changes.
  if (offset > data.size() || bytes.size() > data.size() - offset) return false;
  data.replace(offset, bytes.size(), bytes);
  return WriteStringToFile(path, data);
}

}  // namespace kerv
