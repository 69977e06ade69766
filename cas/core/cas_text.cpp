/*
 * Copies, compares, searches and edits zero-terminated byte texts in buffers the caller owns, and
 * reads decimal digits. Appending and replacing finish through CasStrCopy, and opening a gap goes
 * through the right shift. Those block moves use memmove, so source and target may overlap. Only
 * the truncating copy and the replacement are told the buffer size; elsewhere the caller must
 * provide the room.
 */
#include "cas/core/cas_text.h"

#include <climits>
#include <cstring>
#include <string>

#include "cas/core/expr_node.h"

namespace {

int Length(const char* text) { return CasStrLen(text); }

}  // namespace

// Returns the address of the new terminator, so further text can be written there without
// measuring again.
char* CasStrCopy(char* dst, const char* src) {
  const int n = Length(src);
  std::memmove(dst, src ? src : "", static_cast<size_t>(n));
  dst[n] = 0;
  return dst + n;
}

// Writes no terminator and no padding: abc with n = 5 changes three bytes only.
void CasStrCopyN(char* dst, const char* src, int n) {
  for (int i = 0; i < n && src && src[i]; ++i) dst[i] = src[i];
}

// With size 4, abcdef becomes abc; a null source gives an empty text.
void CasStrCopyTrunc(char* dst, const char* src, int size) {
  if (size < 1) return;
  int i = 0;
  for (; i < size - 1 && src && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
}

void* CasMemCopy(void* dst, const void* src, int n) {
  if (n > 0) std::memmove(dst, src, static_cast<size_t>(n));
  return dst;
}

void CasMemFill(void* dst, int byte, int n) {
  if (n > 0) std::memset(dst, byte, static_cast<size_t>(n));
}

void CasStrAppend(char* dst, const char* src) { CasStrCopy(dst + Length(dst), src); }

int CasStrCompareN(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII.
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

bool CasTextEqualNoCase(const char* a, const char* b) {
  auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  for (;; ++a, ++b) {
    const auto x = static_cast<unsigned char>(*a);
    const auto y = static_cast<unsigned char>(*b);
    if (fold(x) != fold(y)) return false;
    if (x == 0) return true;
  }
}

int CasStrFind(const char* text, const char* pattern) {
  // strstr would find an empty pattern at 0; here it counts as not found.
  if (!text || !pattern || !*pattern) return -1;
  const char* hit = std::strstr(text, pattern);
  return hit ? static_cast<int>(hit - text) : -1;
}

void CasStrRemoveFront(char* text, int n) {
  const int length = Length(text);
  if (n <= 0) return;
  if (n > length) n = length;
  // The extra byte carries the terminator along.
  std::memmove(text, text + n, static_cast<size_t>(length - n) + 1);
}

int CasStrReplaceAll(char* text, const char* pattern, const char* replacement, int capacity) {
  const int patternLength = Length(pattern);
  const int replacementLength = Length(replacement);
  if (!text || patternLength == 0) return 0;
  // Count first, so that a result too long for the buffer leaves the text alone.
  int hits = 0;
  // Steps over whole matches, as the replacing loop does, so aa counts once in aaa.
  for (const char* p = std::strstr(text, pattern); p; p = std::strstr(p + patternLength, pattern))
    ++hits;
  const long resultLength =
      Length(text) + static_cast<long>(hits) * (replacementLength - patternLength);
  // For a+b+c with + replaced by two characters the result is 5 + 2 * 1 = 7 bytes, so capacity
  // must be at least 8.
  if (resultLength + 1 > capacity) return 0;
  if (hits == 0) return 1;
  // A longer replacement would overwrite input not yet read, so reading goes on from a copy.
  const std::string copy(text);
  char* out = text;
  const char* in = copy.c_str();
  for (const char* p = std::strstr(in, pattern); p; p = std::strstr(in, pattern)) {
    std::memcpy(out, in, static_cast<size_t>(p - in));
    out += p - in;
    std::memcpy(out, replacement, static_cast<size_t>(replacementLength));
    out += replacementLength;
    in = p + patternLength;
  }
  CasStrCopy(out, in);
  return 1;
}

void CasStrShiftRight(char* text, int n) {
  if (n > 0) std::memmove(text + n, text, static_cast<size_t>(Length(text)) + 1);
}

void CasStrOpenGap(char* text, int n) {
  // The first byte stays and the gap keeps its old bytes: abc with n = 2 becomes abcbc.
  if (n > 0 && text[0]) CasStrShiftRight(text + 1, n);
}

void CasSetCharText(char* dst, char c) {
  dst[0] = c;
  dst[1] = 0;
}

// Stops at the first non-digit and takes no sign: 12x gives 12, and -5 gives 0.
long CasParseDigits(const char* text) {
  // Saturates rather than overflowing on a text of many digits.
  long value = 0;
  for (; text && *text >= '0' && *text <= '9'; ++text)
    value = value > (LONG_MAX - 9) / 10 ? LONG_MAX : value * 10 + (*text - '0');
  return value;
}
