#include "cgi/form_data.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "field_limits.h"

namespace kerv {
namespace {

// The one process-wide result code of the form operations.
int g_last_result = kFormOk;

int SetResult(int code) {
  g_last_result = code;
  return code;
}

const char* EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Leading white space, an optional sign, digits up to the first non-digit;
// no digits gives 0 and a value beyond 32 bits the nearest 32-bit value.
int32_t DecimalValue(const char* p) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    value = value * 10 + (*p - '0');
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

// The digit value of one character after "%": "A" to 127 count as their
// upper-case form minus 55, anything else as its code minus 48. No check
// that it is a hexadecimal digit.
int HexValue(unsigned char c) {
  if (c >= 'A' && c <= 127) {
    return std::toupper(c) - 55;
  }
  return static_cast<int>(c) - 48;
}

// Decodes [value, end) in place: "+" becomes a space, then "%XY" the byte
// they give. A "%" with fewer than two characters left stays as it is.
void DecodeValue(char* value, char* end) {
  for (char* p = value; p < end; ++p) {
    if (*p == '+') *p = ' ';
  }
  char* w = value;
  for (char* r = value; r < end;) {
    if (*r == '%' && end - r >= 3) {
      int byte = 16 * HexValue(static_cast<unsigned char>(r[1])) +
                 HexValue(static_cast<unsigned char>(r[2]));
      *w++ = static_cast<char>(static_cast<unsigned>(byte) & 0xFFu);
      r += 3;
    } else {
      *w++ = *r++;
    }
  }
  *w = '\0';
}

// Splits the buffer into pairs and decodes the values in place. Splitting
// happens before decoding, so a decoded "=" or "&" stays inside its value.
bool ParsePairs(FormData* form) {
  char* p = form->buffer;
  char* const end = form->buffer + form->length;
  FormPair** tail = &form->first;
  while (p < end) {
    char* eq = static_cast<char*>(std::memchr(p, '=', static_cast<std::size_t>(end - p)));
    if (eq == nullptr) break;
    *eq = '\0';
    char* value = eq + 1;
    char* amp = static_cast<char*>(
        std::memchr(value, '&', static_cast<std::size_t>(end - value)));
    char* value_end = amp != nullptr ? amp : end;
    *value_end = '\0';  // the buffer has its NUL at `end`
    FormPair* pair = static_cast<FormPair*>(std::malloc(sizeof(FormPair)));
    if (pair == nullptr) return false;
    pair->name = p;
    pair->value = value;
    pair->next = nullptr;
    *tail = pair;
    tail = &pair->next;
    DecodeValue(value, value_end);
    if (amp == nullptr) break;
    p = amp + 1;
  }
  return true;
}

// Reads exactly `length` bytes of body. The buffer grows as bytes arrive, so
// a length that the body does not back up never sizes a large allocation.
bool ReadBody(FormData* form, std::FILE* body, int32_t length, int* code) {
  constexpr std::size_t kFirstChunk = 64 * 1024;
  const std::size_t want = static_cast<std::size_t>(length);
  std::size_t capacity = (want < kFirstChunk ? want : kFirstChunk) + 1;
  char* buffer = static_cast<char*>(std::malloc(capacity));
  if (buffer == nullptr) {
    *code = kFormNoMemory;
    return false;
  }
  std::size_t have = 0;
  while (have < want) {
    if (have + 1 == capacity) {
      std::size_t grown = capacity * 2;
      if (grown > want + 1) grown = want + 1;
      char* bigger = static_cast<char*>(std::realloc(buffer, grown));
      if (bigger == nullptr) {
        std::free(buffer);
        *code = kFormNoMemory;
        return false;
      }
      buffer = bigger;
      capacity = grown;
    }
    std::size_t n = body != nullptr
                        ? std::fread(buffer + have, 1, capacity - 1 - have, body)
                        : 0;
    if (n == 0) {
      std::free(buffer);
      *code = kFormIoError;
      return false;
    }
    have += n;
  }
  buffer[want] = '\0';
  form->buffer = buffer;
  form->length = length;
  return true;
}

FormData* Fail(FormData* form, int code) {
  FreeForm(form);
  SetResult(code);
  return nullptr;
}

}  // namespace

CgiRequest RequestFromEnvironment() {
  return CgiRequest{EnvOrEmpty("REQUEST_METHOD"), EnvOrEmpty("CONTENT_TYPE"),
                    EnvOrEmpty("CONTENT_LENGTH"), EnvOrEmpty("QUERY_STRING"),
                    stdin};
}

FormData* DecodeForm(const CgiRequest& request) {
  FormData* form = static_cast<FormData*>(std::calloc(1, sizeof(FormData)));
  if (form == nullptr) {
    SetResult(kFormNoMemory);
    return nullptr;
  }
  const char* method = OrEmpty(request.method);
  if (std::strcmp(method, "POST") == 0) {
    if (std::strcmp(OrEmpty(request.contentType),
                    "application/x-www-form-urlencoded") != 0) {
      return Fail(form, kFormContentType);
    }
    const int32_t length = DecimalValue(OrEmpty(request.contentLength));
    // No buffer is ever sized from a negative length.
    if (length < 0) return Fail(form, kFormIoError);
    if (length > 0) {
      int code = kFormOk;
      if (!ReadBody(form, request.body, length, &code)) return Fail(form, code);
      if (!ParsePairs(form)) return Fail(form, kFormNoMemory);
    }
  } else if (std::strcmp(method, "GET") == 0 ||
             std::strcmp(method, "OPTIONS") == 0) {
    const char* query = OrEmpty(request.queryString);
    const std::size_t length = std::strlen(query);
    if (length > static_cast<std::size_t>(INT32_MAX)) return Fail(form, kFormNoMemory);
    if (length > 0) {
      form->buffer = static_cast<char*>(std::malloc(length + 1));
      if (form->buffer == nullptr) return Fail(form, kFormNoMemory);
      std::memcpy(form->buffer, query, length + 1);
      form->length = static_cast<int32_t>(length);
      if (!ParsePairs(form)) return Fail(form, kFormNoMemory);
    }
  } else {
    return Fail(form, kFormMethod);
  }
  form->cursor = form->first;
  SetResult(kFormOk);
  return form;
}

const char* LookUpValue(FormData* form, const char* name) {
  form->cursor = form->first;
  return NextValue(form, name);
}

const char* NextValue(FormData* form, const char* name) {
  while (form->cursor != nullptr) {
    FormPair* pair = form->cursor;
    form->cursor = pair->next;
    if (std::strcmp(pair->name, name) == 0) return pair->value;
  }
  return nullptr;
}

int ReadIntValue(FormData* form, const char* name, int32_t* out) {
  *out = 1;
  const char* value = LookUpValue(form, name);
  if (value == nullptr) return SetResult(kFormAbsent);
  if (value[0] == '\0') return SetResult(kFormNoData);
  const char* p = value;
  while (*p == ' ') ++p;
  if (*p == '\0') return SetResult(kFormNoData);
  if (*p == '+' || *p == '-') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return SetResult(kFormNotLegal);
  *out = DecimalValue(value);
  return SetResult(kFormOk);
}

int ReadMultiIntValue(FormData* form, const char* name, int32_t* values,
                      int32_t* count, int32_t limit) {
  const int32_t capacity = *count;
  const char* value = LookUpValue(form, name);
  if (value == nullptr) return SetResult(kFormAbsent);
  if (value[0] == '\0' || capacity < 1) return SetResult(kFormNoData);
  values[0] = DecimalValue(value);
  if (values[0] > limit) return SetResult(kFormNoData);
  int32_t i = 1;
  while (i < capacity && (value = NextValue(form, name)) != nullptr) {
    if (value[0] == '\0') continue;
    values[i] = DecimalValue(value);
    if (values[i] <= limit) ++i;  // a number above the limit is overwritten
  }
  *count = i;
  return SetResult(kFormOk);
}

int ReadTextValue(FormData* form, const char* name, char* out) {
  const char* value = LookUpValue(form, name);
  if (value == nullptr) {
    out[0] = '\0';
    return SetResult(kFormAbsent);
  }
  const std::size_t n = strnlen(value, kMaxFormTextLen + 1);
  const std::size_t kept = n > kMaxFormTextLen ? kMaxFormTextLen : n;
  std::memcpy(out, value, kept);
  out[kept] = '\0';
  return SetResult(n > kMaxFormTextLen ? kFormCut : kFormOk);
}

int LastFormResult() { return g_last_result; }

const char* FormResultMessage(int code) {
  static const char* const kMessages[] = {
      "The function successfully performed",
      "Out-of-memory error",
      "MIME content type error",
      "Request method error",
      "I/O error",
      "Value was cut short",
      "Value was not a legal type",
      "Value contained no data",
      "No value was submitted",
  };
  if (code < 0 || code >= static_cast<int>(sizeof kMessages / sizeof kMessages[0])) {
    return "";
  }
  return kMessages[code];
}

void FreeForm(FormData* form) {
  if (form == nullptr) return;
  for (FormPair* pair = form->first; pair != nullptr;) {
    FormPair* next = pair->next;
    std::free(pair);
    pair = next;
  }
  std::free(form->buffer);
  std::free(form);
}

}  // namespace kerv
