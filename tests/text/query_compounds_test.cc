/*
 * Checks how words joined by punctuation, such as f-string or os.path.join, survive normalisation
 * and are then taken apart. Engine builds a search engine with the settings compounds depend on,
 * and Normalise runs a copy of the query through NormaliseQuery. One test gives the expected text,
 * one compares results with the setting on and off, and the last feeds single terms straight to
 * ParseCompound.
 */
#include "text/query_compounds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "text/query_normalise.h"

namespace kerv {
namespace {

// Exact phrases are switched on here because CompoundTerms has no effect without them.
std::unique_ptr<SearchEngine> Engine(int compoundTerms, const char* joinChars = "") {
  auto engine = std::make_unique<SearchEngine>();
  engine->settingsStore.CompoundTerms = compoundTerms;
  engine->settingsStore.AllowExactPhrase = 1;
  engine->settingsStore.ToLowerSearchWords = 1;
  engine->settingsStore.UseUTF8 = 1;
  std::strcpy(engine->settingsStore.WordJoinChars, joinChars);
  return engine;
}

std::string Normalise(const SearchEngine& engine, const std::string& query) {
  std::vector<char> text(kQueryTextSize, '\0');
  // The buffer starts zero-filled and at most kMaxQueryLen bytes are copied, so the text stays
  // terminated as long as kQueryTextSize is the larger of the two.
  std::memcpy(text.data(), query.data(), std::min(query.size(), kMaxQueryLen));
  NormaliseQuery(const_cast<SearchEngine&>(engine), text.data());
  return text.data();
}

// In "e.g. 3.14." the inner dots stay and each final dot turns into a space, which next to the
// typed space gives two. Quoted text gets no compound treatment, so f-string loses its hyphen
// there.
TEST(CompoundTerms, NormalisationKeepsCompoundsAsTyped) {
  struct Case {
    const char* query;
    const char* expected;
    const char* joinChars = "";
  } cases[] = {
      {"f-string", "f-string"},
      {"Os.Path.Join tips", "os.path.join tips"},
      {"snake_case __init__()", "snake_case __init__"},
      {"-f-string x", "-f-string x"},
      // Each run keeps its place: a final '.' becomes a space as before.
      {"e.g. 3.14. it's o'clock", "e.g  3.14  it's o'clock"},
      {"http://example.com/a", "http://example.com/a"},
      {"c#.net a+b a+b++ c", "c#.net a+b a+b++ c"},
      {"one_ two a_ _b", "one_ two a_ _b"},
      {"__init__.", "__init__"},
      // Quoted phrases: as before.
      {"\"f-string x\"", "\"f string x\""},
      {"c# k++ --v", "c# k++ - v"},
      // A join character of the site belongs to its words.
      {"e-mail.txt", "e-mail.txt", "-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Normalise(*Engine(1, c.joinChars), c.query), c.expected) << c.query;
  }
}

// Each result is compared with that of an engine without the setting, so no expected strings are
// listed. The f-string in this list stands behind an unclosed quote and therefore counts as quoted
// text.
TEST(CompoundTerms, AQueryWithoutCompoundsNormalisesAsWithoutTheSetting) {
  const char* queries[] = {
      "red apples", "\"free software\" -\"closed source\"", "k++ and j# -beta", "a+ b++ c",
      "3. 14 one _ two", "it ' s", "$5, 100%", "(x) [y] {z} a|b ^c", "ab* ?b *x",
      "x\x01-y", "\xC3\x89" "COLE caf\xC3\xA9", "\xC2\xA3" "5 5\xA3" "5", "- -- ---",
      "a_* _b?", "\"unclosed f-string", "f-s* a - b x- http://x.org/?", "",
  };
  for (const char* q : queries) {
    EXPECT_EQ(Normalise(*Engine(1), q), Normalise(*Engine(0), q)) << q;
  }
  // Without phrases there are no compounds either.
  auto engine = Engine(1);
  engine->settingsStore.AllowExactPhrase = 0;
  EXPECT_EQ(Normalise(*engine, "f-string os.path"), "f string os path");
}

// For a compound, before, the words with the joiners between them, and after spell the term again,
// so there is one joiner fewer than words. A final '#' or "++" belongs to its word, as in
// "c#.net", which gives "c#" and "net". A wildcard rules a compound out, and a join character of
// the site does not cut: with '-' set, "e-mail.txt" splits only at the dot.
TEST(CompoundTerms, ACompoundIsCutIntoWordsJoinersAndMarks) {
  struct Case {
    const char* term;
    bool compound;
    std::vector<std::string> words;
    std::vector<std::string> joiners;
    std::string before, after;
    const char* joinChars = "";
  } cases[] = {
      {"f-string", true, {"f", "string"}, {"-"}, "", ""},
      {"os.path.join", true, {"os", "path", "join"}, {".", "."}, "", ""},
      {"__init__", true, {"init"}, {}, "__", "__"},
      {"_private", true, {"private"}, {}, "_", ""},
      {"http://example.com", true, {"http", "example", "com"}, {"://", "."}, "", ""},
      {"c#.net", true, {"c#", "net"}, {"."}, "", ""},
      {"k++_x", true, {"k++", "x"}, {"_"}, "", ""},
      {"a--b", true, {"a", "b"}, {"--"}, "", ""},
      {"x-", false, {}, {}, "", ""},
      {"plain", false, {}, {}, "", ""},
      {"c#", false, {}, {}, "", ""},
      {"k++", false, {}, {}, "", ""},
      {"__", false, {}, {}, "", ""},
      {"f-str*", false, {}, {}, "", ""},
      {"e-mail", false, {}, {}, "", "", "-"},
      {"e-mail.txt", true, {"e-mail", "txt"}, {"."}, "", "", "-"},
  };
  for (const Case& c : cases) {
    CompoundParts parts;
    EXPECT_EQ(ParseCompound(*Engine(1, c.joinChars), c.term, &parts), c.compound) << c.term;
    // These checks also run for terms that are no compound, where all four parts must stay empty.
    EXPECT_EQ(parts.words, c.words) << c.term;
    EXPECT_EQ(parts.joiners, c.joiners) << c.term;
    EXPECT_EQ(parts.before, c.before) << c.term;
    EXPECT_EQ(parts.after, c.after) << c.term;
  }
}

}  // namespace
}  // namespace kerv
