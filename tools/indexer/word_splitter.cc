#include "word_splitter.h"

#include <cstdint>

#include "text/cjk_chars.h"

namespace kerv {
namespace {

enum class CharClass {
  kSpace,
  kWord,
  kPunct,
  kJoin,      // one of WordJoinChars: inside a word when a word goes on after it
  kHash,      // '#': ends a word such as c# or f#
  kPlus,      // '+': a run of two or more ends a word such as c++
  kAt,        // '@': inside a word such as user@example
};

// Length and code point of the UTF-8 character at the start of `s` (not
// empty). Malformed bytes are one character each, with code point -1.
std::size_t DecodeChar(std::string_view s, int32_t* cp) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t len = b0 < 0x80 ? 1 : b0 >= 0xF0 && b0 < 0xF8 ? 4 : b0 >= 0xE0 ? 3
                  : b0 >= 0xC0 ? 2 : 0;
  if (len == 0 || len > s.size() || b0 >= 0xF8) {
    *cp = -1;
    return 1;
  }
  int32_t value = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) {
      *cp = -1;
      return 1;
    }
    value = (value << 6) | (b & 0x3F);
  }
  *cp = value;
  return len;
}

bool IsUnicodeSpace(int32_t cp) {
  return cp == 0xA0 || (cp >= 0x2000 && cp <= 0x200B) || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000 || cp == 0xFEFF;
}

// Punctuation and symbols outside ASCII that end a word: typographic quotes,
// dashes, ellipses, guillemets, currency and similar signs, CJK punctuation.
bool IsUnicodePunct(int32_t cp) {
  switch (cp) {
    case 0xA1: case 0xA2: case 0xA3: case 0xA4: case 0xA5: case 0xA6: case 0xA7:
    case 0xA9: case 0xAB: case 0xAE: case 0xB0: case 0xB1: case 0xB6: case 0xB7:
    case 0xBB: case 0xBF: case 0xD7: case 0xF7: case 0x20AC: case 0x2122:
    case 0xFF01: case 0xFF08: case 0xFF09: case 0xFF0C: case 0xFF0E: case 0xFF1A:
    case 0xFF1B: case 0xFF1F:
      return true;
    default:
      break;
  }
  return (cp >= 0x2010 && cp <= 0x2027) || (cp >= 0x2030 && cp <= 0x205E) ||
         (cp >= 0x2190 && cp <= 0x21FF) || (cp >= 0x2500 && cp <= 0x27BF) ||
         (cp >= 0x3001 && cp <= 0x3003) || (cp >= 0x3008 && cp <= 0x3011);
}

CharClass Classify(std::string_view s, std::string_view joinChars, std::size_t* len);
CharClass ClassifyAscii(char c, std::string_view joinChars);

inline CharClass ClassifyFast(std::string_view s, const SplitClasses& t, std::size_t* len) {
  const auto b = static_cast<unsigned char>(s[0]);
  if (b < 0x80) {
    *len = 1;
    return static_cast<CharClass>(t.ascii[b]);
  }
  return Classify(s, t.joinChars, len);
}

CharClass Classify(std::string_view s, std::string_view joinChars, std::size_t* len) {
  int32_t cp;
  *len = DecodeChar(s, &cp);
  if (cp < 0) return CharClass::kWord;  // a stray byte: part of a word
  if (cp >= 0x80) {
    if (IsUnicodeSpace(cp)) return CharClass::kSpace;
    return IsUnicodePunct(cp) ? CharClass::kPunct : CharClass::kWord;
  }
  return ClassifyAscii(static_cast<char>(cp), joinChars);
}

CharClass ClassifyAscii(char c, std::string_view joinChars) {
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
    return CharClass::kSpace;
  }
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    return CharClass::kWord;
  }
  if (c < 0x20 || c == 0x7F) return CharClass::kSpace;
  if (joinChars.find(c) != std::string_view::npos) return CharClass::kJoin;
  if (c == '#') return CharClass::kHash;
  if (c == '+') return CharClass::kPlus;
  if (c == '@') return CharClass::kAt;
  return CharClass::kPunct;
}

struct CharInfo {
  CharClass cls;
  std::size_t start;
  std::size_t len;
  bool inWord;
};

// Decides, for the characters of one run of non-space text, which ones
// belong to words. Join characters, '@', '#' and '+' belong to a word only
// in the places where a query keeps them.
void MarkWordChars(std::vector<CharInfo>& chars) {
  const std::size_t n = chars.size();
  auto isWord = [&](std::size_t i) { return i < n && chars[i].cls == CharClass::kWord; };
  for (std::size_t i = 0; i < n; ++i) chars[i].inWord = chars[i].cls == CharClass::kWord;
  for (std::size_t i = 0; i < n; ++i) {
    const CharClass cls = chars[i].cls;
    const bool afterWord = i > 0 && chars[i - 1].inWord;
    if (cls == CharClass::kJoin || cls == CharClass::kAt) {
      // Inside a word: a word stands before it and goes on after the run of
      // join characters that it starts.
      std::size_t j = i;
      while (j < n && chars[j].cls == cls) ++j;
      if (afterWord && isWord(j)) {
        for (std::size_t k = i; k < j; ++k) chars[k].inWord = true;
      }
      i = j - 1;
    } else if (cls == CharClass::kHash) {
      // c#, f#: a '#' that ends a word.
      if (afterWord && !isWord(i + 1) && !(i + 1 < n && chars[i + 1].cls == CharClass::kHash)) {
        chars[i].inWord = true;
      }
    } else if (cls == CharClass::kPlus) {
      // c++, ++: a run of two or more '+' that ends a word.
      std::size_t j = i;
      while (j < n && chars[j].cls == CharClass::kPlus) ++j;
      const bool standsAlone = i == 0 && !isWord(j);
      if (j - i >= 2 && !isWord(j) && (afterWord || standsAlone)) {
        for (std::size_t k = i; k < j; ++k) chars[k].inWord = true;
      }
      i = j - 1;
    }
  }
}

void AppendPunctuation(std::string_view run, PieceKind kind, std::vector<TextPiece>* out) {
  std::size_t keep = run.size();
  if (keep > kMaxPunctuationRun) {
    // Cut at a character boundary.
    keep = kMaxPunctuationRun;
    while (keep > 0 && (static_cast<unsigned char>(run[keep]) & 0xC0) == 0x80) --keep;
  }
  if (keep > 0) out->push_back({kind, run.substr(0, keep)});
}

// One run of non-space text.
void SplitRun(std::string_view run, std::vector<CharInfo>& chars, std::vector<TextPiece>* out) {
  MarkWordChars(chars);
  bool seenWord = false;
  std::size_t i = 0;
  const std::size_t n = chars.size();
  while (i < n) {
    std::size_t j = i;
    const bool word = chars[i].inWord;
    while (j < n && chars[j].inWord == word) ++j;
    const std::size_t from = chars[i].start;
    const std::size_t to = chars[j - 1].start + chars[j - 1].len;
    std::string_view text = run.substr(from, to - from);
    if (word) {
      out->push_back({PieceKind::kWord, text});
      seenWord = true;
    } else {
      const bool last = j == n;
      PieceKind kind = !seenWord ? (last ? PieceKind::kSpaced : PieceKind::kPrefix)
                                 : (last ? PieceKind::kSuffix : PieceKind::kJoiner);
      AppendPunctuation(text, kind, out);
    }
    i = j;
  }
}

}  // namespace

SplitClasses MakeSplitClasses(std::string_view joinChars) {
  SplitClasses t;
  t.joinChars = std::string(joinChars);
  for (int c = 0; c < 256; ++c) t.fast[c] = 0;
  for (int c = 0; c < 128; ++c) {
    const CharClass cls = ClassifyAscii(static_cast<char>(c), joinChars);
    t.ascii[c] = static_cast<uint8_t>(cls);
    if (cls == CharClass::kWord) t.fast[c] |= kFastWord;
    if (cls == CharClass::kSpace) t.fast[c] |= kFastSpace;
  }
  for (char c : {'.', ',', ';', ':', '!', '?', ')'}) {
    if (joinChars.find(c) == std::string_view::npos) {
      t.fast[static_cast<unsigned char>(c)] |= kFastMark;
    }
  }
  return t;
}

void SplitText(std::string_view text, std::string_view joinChars, std::vector<TextPiece>* out) {
  SplitText(text, MakeSplitClasses(joinChars), out);
}

void SplitText(std::string_view text, const SplitClasses& ascii, std::vector<TextPiece>* out) {
  std::vector<CharInfo> chars;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Skip white space, then collect one run of non-space characters.
    std::size_t len;
    CharClass cls = ClassifyFast(text.substr(pos), ascii, &len);
    if (cls == CharClass::kSpace) {
      pos += len;
      continue;
    }
    const std::size_t runStart = pos;
    // Most runs are a plain word of ASCII letters and digits, perhaps with a
    // mark after it: those need no closer look.
    const auto bits = [&](std::size_t at) {
      return ascii.fast[static_cast<unsigned char>(text[at])];
    };
    std::size_t end = pos;
    while (end < text.size() && (bits(end) & kFastWord) != 0) ++end;
    if (end > pos) {
      // ... and then perhaps one closing mark such as "," or ".".
      std::size_t after = end;
      const auto isSpace = [&](std::size_t at) { return (bits(at) & kFastSpace) != 0; };
      if (after < text.size() && (bits(after) & kFastMark) != 0 &&
          (after + 1 == text.size() || isSpace(after + 1))) {
        ++after;
      }
      if (after == text.size() || isSpace(after)) {
        out->push_back({PieceKind::kWord, text.substr(pos, end - pos)});
        if (after > end) out->push_back({PieceKind::kSuffix, text.substr(end, 1)});
        pos = after;
        continue;
      }
    }
    chars.clear();
    while (pos < text.size()) {
      cls = ClassifyFast(text.substr(pos), ascii, &len);
      if (cls == CharClass::kSpace) break;
      chars.push_back({cls, pos - runStart, len, false});
      pos += len;
    }
    SplitRun(text.substr(runStart, pos - runStart), chars, out);
  }
}

bool MayHoldCjk(std::string_view word) {
  for (const char c : word) {
    if (static_cast<unsigned char>(c) >= 0xE0) return true;
  }
  return false;
}

void SplitCjkRuns(std::string_view word, std::vector<WordPart>* out) {
  std::size_t pos = 0;
  while (pos < word.size()) {
    const std::size_t start = pos;
    std::size_t len = CjkCharLength(word.data() + pos, word.size() - pos);
    const bool cjk = len > 0;
    bool letters = false;
    while (pos < word.size()) {
      len = CjkCharLength(word.data() + pos, word.size() - pos);
      if ((len > 0) != cjk) break;
      if (len == 0) {
        const auto b = static_cast<unsigned char>(word[pos]);
        letters = letters || b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') ||
                  (b >= 'A' && b <= 'Z');
        len = 1;
      }
      pos += len;
    }
    const std::string_view text = word.substr(start, pos - start);
    out->push_back({cjk ? WordPart::kCjk : letters ? WordPart::kWord : WordPart::kJoiner, text});
  }
}

void CjkCharacters(std::string_view run, std::vector<std::string_view>* out) {
  std::size_t pos = 0;
  while (pos < run.size()) {
    std::size_t len = CjkCharLength(run.data() + pos, run.size() - pos);
    if (len == 0) len = 1;  // not a CJK run: byte by byte
    out->push_back(run.substr(pos, len));
    pos += len;
  }
}

}  // namespace kerv
