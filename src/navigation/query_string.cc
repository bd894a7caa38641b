#include "navigation/query_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kerv {
namespace {

bool KeptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool AppendText(TextBuffer* buffer, const char* text) {
  return AppendToTextBuffer(buffer, text, std::strlen(text));
}

// Empties a link piece, giving it storage on first use.
void EmptyText(TextBuffer* buffer) {
  if (buffer->data == nullptr) {
    CreateTextBuffer(buffer, 128);  // without storage appends fail and it stays ""
    return;
  }
  buffer->length = 0;
  buffer->data[0] = '\0';
}

const char* TextOf(const TextBuffer& buffer) {
  return buffer.data != nullptr ? buffer.data : "";
}

// Room for one meta piece: "&amp;" + name + "=" + the encoded value (three
// characters per byte of a value of at most 1024).
constexpr std::size_t kMetaPieceSize =
    5 + kMetaNameSize + 1 + 3 * kMaxMetaValueLen + 1;

}  // namespace

std::size_t UrlEncodeInto(const char* text, char* out, std::size_t outSize) {
  static const char kHex[] = "0123456789ABCDEF";
  if (outSize == 0) return 0;
  std::size_t n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
       *p != '\0'; ++p) {
    std::size_t need = KeptAsIs(*p) || *p == ' ' ? 1 : 3;
    if (need > outSize - 1 - n) break;  // keep room for the terminator
    if (KeptAsIs(*p)) {
      out[n++] = static_cast<char>(*p);
    } else if (*p == ' ') {
      out[n++] = '+';
    } else {
      out[n++] = '%';
      out[n++] = kHex[*p >> 4];
      out[n++] = kHex[*p & 0x0F];
    }
  }
  out[n] = '\0';
  return n;
}

void UrlEncodeQuery(char* text, std::size_t capacity) {
  if (capacity == 0) return;
  // Encode from a copy: the result grows over the bytes still to be read.
  std::size_t len = strnlen(text, capacity - 1);
  char* copy = static_cast<char*>(std::malloc(len + 1));
  if (copy == nullptr) {
    text[0] = '\0';  // an empty query piece rather than a half-encoded one
    return;
  }
  std::memcpy(copy, text, len);
  copy[len] = '\0';
  UrlEncodeInto(copy, text, capacity);
  std::free(copy);
}

void BuildEncodedQuery(SearchEngine& engine, const char* workingQuery) {
  char* out = engine.nav.encodedQuery;
  UrlEncodeInto(workingQuery != nullptr ? workingQuery : "", out,
                sizeof(engine.nav.encodedQuery));
}

bool BuildMetaParams(SearchEngine& engine) {
  TextBuffer* meta = &engine.nav.metaParams;
  EmptyText(meta);
  const Settings& s = engine.settings;
  if (s.UseMetaFields != 1 || s.metaFields == nullptr ||
      engine.request.metaValues == nullptr) {
    return true;
  }
  int32_t fields = s.NumMetaFields;
  if (fields > s.numMetaFieldRecords) fields = s.numMetaFieldRecords;
  if (fields > engine.request.numMetaValues) {
    fields = engine.request.numMetaValues;
  }
  char piece[kMetaPieceSize];
  bool ok = true;
  for (int32_t f = 0; f < fields; ++f) {
    const MetaField& field = s.metaFields[f];
    const char* value = engine.request.metaValues[f];
    if (value == nullptr) continue;
    if (field.type == kMetaMulti) {
      // Byte 0 counts the chosen options, bytes 1..n hold them as signed
      // bytes (the any-option choice is 0xFF, written as -1).
      int n = static_cast<signed char>(value[0]);
      for (int k = 1; k <= n; ++k) {
        std::snprintf(piece, sizeof(piece), "&amp;%s[]=%d", field.name,
                      static_cast<int>(static_cast<signed char>(value[k])));
        ok = AppendText(meta, piece) && ok;
      }
    } else if (value[0] != '\0') {
      int n = std::snprintf(piece, sizeof(piece), "&amp;%s=", field.name);
      if (n < 0) continue;
      std::size_t used = static_cast<std::size_t>(n);
      if (used >= sizeof(piece)) used = sizeof(piece) - 1;
      // The value is encoded so that it can never end the attribute.
      UrlEncodeInto(value, piece + used, sizeof(piece) - used);
      ok = AppendText(meta, piece) && ok;
    }
  }
  return ok;
}

const char* MetaParams(const SearchEngine& engine) {
  return TextOf(engine.nav.metaParams);
}

const char* LinkBase(const SearchEngine& engine) {
  return engine.settings.LinkBackURL;
}

const char* QuerySeparator(const SearchEngine& engine) {
  return engine.settings.querySeparator;
}

void ReleaseNavigation(SearchEngine& engine) {
  FreeTextBuffer(&engine.nav.metaParams);
  engine.nav.backLinkShown = false;
}

}  // namespace kerv
