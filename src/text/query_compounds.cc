#include "text/query_compounds.h"

#include <cstring>

namespace kerv {
namespace {

// The characters that join the words of a compound, in the order of their
// marks (kFirstMark + position).
constexpr char kJoining[] = "-._'$,:&/\\+#";
constexpr unsigned char kFirstMark = 0x10;
constexpr std::size_t kJoiningCount = sizeof kJoining - 1;
static_assert(kFirstMark + kJoiningCount <= 0x20, "the marks are control bytes");

enum class Kind { kDelimiter, kWildcard, kJoin, kWord };

// How the query's characters read for compounds. Characters of
// WordJoinChars belong to words, as they do in the index.
struct Classes {
  Kind of[256];
  explicit Classes(const SearchEngine& engine) {
    for (int c = 0; c < 256; ++c) of[c] = Kind::kWord;
    for (const char c : {' ', '\t', '"', '(', ')', '^', '[', ']', '|', '{', '}', '%'}) {
      of[static_cast<unsigned char>(c)] = Kind::kDelimiter;
    }
    of[0] = Kind::kDelimiter;
    of[0xA3] = Kind::kDelimiter;  // the pound sign, a separator in queries
    of[static_cast<unsigned char>('*')] = Kind::kWildcard;
    of[static_cast<unsigned char>('?')] = Kind::kWildcard;
    const char* joinChars = engine.settings.WordJoinChars;
    for (const char* j = kJoining; *j != '\0'; ++j) {
      if (std::strchr(joinChars, *j) == nullptr) of[static_cast<unsigned char>(*j)] = Kind::kJoin;
    }
  }
  Kind operator()(char c) const { return of[static_cast<unsigned char>(c)]; }
};

// The compound shape of one run [0, n) of text (no delimiters inside).
struct Shape {
  bool compound = false;
  std::size_t begin = 0;  // where the compound starts (after an exclusion '-')
  std::size_t end = 0;    // where its last mark ends
};

// Walks a run as the indexer cuts page text: words of word characters
// (a word may end in '#' or in two or more '+', as c# and c++ do), joined
// by runs of joining characters; underscores may stand before the first
// word and after the last. Calls `word`, `joiner`, `before` and `after`
// with the pieces, in order.
template <typename Visit>
Shape WalkRun(const Classes& kind, const char* run, std::size_t n, Visit visit) {
  Shape shape;
  for (std::size_t i = 0; i < n; ++i) {
    if (kind(run[i]) == Kind::kWildcard) return shape;
  }
  std::size_t i = 0;
  if (n > 0 && run[0] == '-') i = 1;  // the exclusion marker
  shape.begin = i;
  const bool underscores = kind('_') == Kind::kJoin;
  std::size_t lead = i;
  while (underscores && lead < n && run[lead] == '_') ++lead;
  const auto isWord = [&](std::size_t at) { return at < n && kind(run[at]) == Kind::kWord; };
  // One word from `at`: returns its end, `at` when there is none.
  const auto wordEnd = [&](std::size_t at) {
    std::size_t e = at;
    while (isWord(e)) ++e;
    if (e == at) return e;
    if (e < n && run[e] == '#' && kind('#') == Kind::kJoin && !isWord(e + 1) &&
        !(e + 1 < n && run[e + 1] == '#')) {
      return e + 1;
    }
    std::size_t plus = e;
    while (plus < n && run[plus] == '+') ++plus;
    if (kind('+') == Kind::kJoin && plus - e >= 2 && !isWord(plus)) return plus;
    return e;
  };
  std::size_t e = wordEnd(lead);
  if (e == lead) return shape;
  visit('b', run + i, lead - i);
  visit('w', run + lead, e - lead);
  bool joined = false;
  i = e;
  for (;;) {
    std::size_t j = i;
    while (j < n && kind(run[j]) == Kind::kJoin) ++j;
    if (j == i) break;
    std::size_t next = wordEnd(j);
    if (next > j) {
      visit('j', run + i, j - i);
      visit('w', run + j, next - j);
      joined = true;
      i = next;
      continue;
    }
    // A run of joining characters after the last word: its underscores
    // are a mark, the rest is left to normalisation.
    std::size_t trail = i;
    while (underscores && trail < j && run[trail] == '_') ++trail;
    visit('a', run + i, trail - i);
    shape.compound = joined || lead > shape.begin || trail > i;
    shape.end = trail;
    // Anything after the run of joining characters: not a compound.
    if (j < n) shape.compound = false;
    return shape;
  }
  visit('a', run + i, 0);
  shape.compound = (joined || lead > shape.begin) && i == n;
  shape.end = i;
  return shape;
}

}  // namespace

bool CompoundTermsOn(const SearchEngine& engine) {
  return engine.settings.CompoundTerms == 1 && engine.settings.AllowExactPhrase == 1;
}

bool ProtectCompounds(const SearchEngine& engine, char* text) {
  const std::size_t n = std::strlen(text);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t') return false;
  }
  const Classes kind(engine);
  bool inQuote = false;
  bool marked = false;
  std::size_t i = 0;
  while (i < n) {
    if (text[i] == '"') inQuote = !inQuote;
    if (kind(text[i]) == Kind::kDelimiter) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < n && kind(text[end]) != Kind::kDelimiter) ++end;
    if (!inQuote) {
      const Shape shape = WalkRun(kind, text + i, end - i, [](char, const char*, std::size_t) {});
      if (shape.compound) {
        for (std::size_t k = i + shape.begin; k < i + shape.end; ++k) {
          const char* at = std::strchr(kJoining, text[k]);
          if (at != nullptr && text[k] != '\0' && kind(text[k]) == Kind::kJoin) {
            text[k] = static_cast<char>(kFirstMark + (at - kJoining));
            marked = true;
          }
        }
      }
    }
    i = end;
  }
  return marked;
}

void RestoreCompounds(char* text) {
  for (char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= kFirstMark && c < kFirstMark + kJoiningCount) *p = kJoining[c - kFirstMark];
  }
}

bool ParseCompound(const SearchEngine& engine, const char* term, CompoundParts* parts) {
  *parts = CompoundParts();
  const Classes kind(engine);
  const std::size_t n = std::strlen(term);
  for (std::size_t i = 0; i < n; ++i) {
    if (kind(term[i]) == Kind::kDelimiter) return false;
  }
  const Shape shape = WalkRun(kind, term, n, [&](char piece, const char* at, std::size_t len) {
    switch (piece) {
      case 'b': parts->before.assign(at, len); break;
      case 'w': parts->words.emplace_back(at, len); break;
      case 'j': parts->joiners.emplace_back(at, len); break;
      default: parts->after.assign(at, len); break;
    }
  });
  // The whole term must be the compound: a term that only starts like one
  // is read as before.
  if (!shape.compound || shape.begin != 0 || shape.end != n) {
    *parts = CompoundParts();
    return false;
  }
  return true;
}

}  // namespace kerv
