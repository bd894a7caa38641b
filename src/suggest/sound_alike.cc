#include "suggest/sound_alike.h"

#include <cstring>

namespace kerv {
namespace {

bool IsVowel(char c) {
  return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
}

bool IsFrontVowel(char c) { return c == 'E' || c == 'I' || c == 'Y'; }

// The prepared letters of a word, with the look-arounds the coding rules use.
// Positions outside the word read as a space.
struct Letters {
  char text[kMaxSoundAlikeLetters + 1];
  std::size_t n;

  char At(std::size_t p) const { return p < n ? text[p] : ' '; }
  char Prev(std::size_t p) const { return p > 0 ? text[p - 1] : ' '; }
};

// The letters that are coded: the upper-cased ASCII letters of the word,
// with its start simplified (AE, GN, KN, PN, WR lose their first letter, X
// reads as S, WH as W) and a final S dropped.
void PrepareLetters(const char* word, Letters* letters) {
  std::size_t n = 0;
  for (const char* p = word; *p != '\0' && n < kMaxSoundAlikeLetters; ++p) {
    char c = *p;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') letters->text[n++] = c;
  }
  char* t = letters->text;
  if (n >= 2) {
    const char a = t[0], b = t[1];
    if ((a == 'A' && b == 'E') || (a == 'G' && b == 'N') ||
        (a == 'K' && b == 'N') || (a == 'P' && b == 'N') ||
        (a == 'W' && b == 'R')) {
      std::memmove(t, t + 1, n - 1);
      --n;
    }
  }
  if (n >= 1 && t[0] == 'X') t[0] = 'S';
  if (n >= 2 && t[0] == 'W' && t[1] == 'H') {
    std::memmove(t + 1, t + 2, n - 2);
    --n;
  }
  if (n >= 1 && t[n - 1] == 'S') --n;
  t[n] = '\0';
  letters->n = n;
}

// The code of the letter at p, read with its neighbours: zero, one or two
// characters written to `out`; returns their number.
int CodeLetter(const Letters& w, std::size_t p, std::size_t keyLen,
               char out[2]) {
  const std::size_t n = w.n;
  const char c = w.At(p);
  const char prev = w.Prev(p);
  const char next = w.At(p + 1);
  const char next2 = p + 2 < n ? w.At(p + 2) : ' ';
  const char next3 = p + 3 < n ? w.At(p + 3) : ' ';
  const bool last = p + 1 == n;

  auto emit = [&](char x) {
    out[0] = x;
    return 1;
  };

  switch (c) {
    case 'A': case 'E': case 'I': case 'O': case 'U':
      return 0;
    case 'B':
      if (last && prev == 'M') return 0;
      return emit('B');
    case 'C':
      if (p > 1 && prev == 'S' && IsFrontVowel(next)) return 0;
      if (p > 0 && next == 'I' && next2 == 'A') return emit('X');
      if (IsFrontVowel(next)) return emit('S');
      if (p > 1 && prev == 'S') return emit('K');
      if (next == 'H') return emit(p == 0 && !IsVowel(next2) ? 'K' : 'X');
      if (prev == 'C') return emit('C');
      return emit('K');
    case 'D':
      if (next == 'G' && IsFrontVowel(next2)) return emit('J');
      return emit('T');
    case 'F': case 'J': case 'L': case 'M': case 'N': case 'R':
      return emit(c);
    case 'G':
      if (next == 'H' && p + 2 < n && !IsVowel(next2)) return 0;
      if (n >= 4 && p == n - 4 && next == 'N' && next2 == 'E' && next3 == 'D')
        return 0;
      if (n >= 2 && p == n - 2 && next == 'N') return 0;
      if (prev == 'D' && IsFrontVowel(next)) return 0;
      if (!IsFrontVowel(next)) return emit('K');
      if (prev == 'G') return emit('K');
      return emit('J');
    case 'H':
      if (IsVowel(prev) && !IsVowel(next)) return 0;
      if (prev == 'C' || prev == 'S' || prev == 'P' || prev == 'T' ||
          prev == 'G')
        return 0;
      return emit('H');
    case 'K':
      if (prev == 'C') return 0;
      return emit('K');
    case 'P':
      return emit(next == 'H' ? 'F' : 'P');
    case 'Q':
      return emit('K');
    case 'S':
      if (p > 1 && next == 'I') {
        return emit(next2 == 'O' || next2 == 'A' ? 'X' : 'S');
      }
      if (next == 'H') return emit('X');
      return emit('S');
    case 'T':
      if (p > 1 && next == 'I' && (next2 == 'O' || next2 == 'A'))
        return emit('X');
      if (next == 'H') return emit(p > 0 || IsVowel(next2) ? '0' : 'T');
      if (p + 3 < n && next == 'C' && next2 == 'H') return 0;
      return emit('T');
    case 'V':
      return emit('F');
    case 'W': case 'Y':
      if (!last && IsVowel(next)) return emit(c);
      return 0;
    case 'X':
      if (keyLen <= 1) {
        out[0] = 'K';
        out[1] = 'S';
        return 2;
      }
      return emit('K');
    case 'Z':
      return emit('S');
    default:
      return 0;
  }
}

}  // namespace

bool SoundAlikeKey(const char* word, char key[kSoundAlikeKeySize]) {
  key[0] = '\0';
  Letters letters;
  PrepareLetters(word, &letters);
  std::size_t len = 0;
  for (std::size_t p = 0; p < letters.n && len < kMaxSoundAlikeKeyLen; ++p) {
    const char c = letters.text[p];
    char code[2];
    int count;
    if (p == 0 && IsVowel(c)) {
      code[0] = c;
      count = 1;
    } else if (c == letters.At(p + 1)) {
      count = 0;  // a doubled letter is coded once, at its second occurrence
    } else {
      count = CodeLetter(letters, p, len, code);
    }
    for (int i = 0; i < count && len < kMaxSoundAlikeKeyLen; ++i) {
      key[len++] = code[i];
    }
  }
  key[len] = '\0';
  return len > 0;
}

}  // namespace kerv
