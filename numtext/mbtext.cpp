// The handheld character set: classes, stepping, MbStr functions, name checks
// and small integer/text conversions.
#include "numtext/mbtext.h"

#include <new>

#include "numtext/tokens.h"

namespace {

// char may be signed, so bytes are read as unsigned; otherwise 0x80 and up would be negative and
// fail the range tests.
inline uint8_t At(const char* p, int i = 0) { return static_cast<uint8_t>(p[i]); }

// General rule: 0x80-0xFE start a two-byte character.
inline bool IsLead(uint8_t b) { return b >= 0x80 && b <= 0xFE; }
// Rule of the text views: 0xEC-0xFF start a two-byte character.
inline bool IsViewLead(uint8_t b) { return b >= 0xEC; }

inline bool IsAsciiLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Byte width of the character at p under the general rule; a lead byte
// followed by the terminator counts one so that callers land on the terminator.
inline int CharWidth(const char* p) { return (IsLead(At(p)) && At(p, 1) != 0) ? 2 : 1; }

bool IsLetterSymbol(uint8_t second) {
  switch (second) {
    case 0x28: case 0x29: case 0x79: case 0x7A: case 0x7D: case 0x7E:
      return true;
    default:
      return (second >= 0x80 && second <= 0x84) || (second >= 0x89 && second <= 0x8C) ||
             (second >= 0xA2 && second <= 0xA5);
  }
}

// For leads 0xEC and 0xED the range 0xA1 to 0xBA holds 26 codes, which MbVarLetterToName turns
// into A to Z and a to z.
bool IsVarLetterCode(uint8_t lead, uint8_t second) {
  if (lead == 0xEC || lead == 0xED) return second >= 0xA1 && second <= 0xBA;
  if (lead == 0xEE) return IsLetterSymbol(second);
  return false;
}

// Each code that IsVarLetterCode accepts is accepted here too. A caller that must tell them apart
// has to test for the variable letter first, as MbCheckName does.
bool IsWideLetterCode(uint8_t lead, uint8_t second) {
  if (lead == 0xEC || lead == 0xED) {
    if (second >= 0x01 && second <= 0xDF) return true;
    return lead == 0xED && second == 0xEB;
  }
  if (lead == 0xEE) return IsLetterSymbol(second);
  return false;
}

// Folding of MbStrCompareNoCase, applied to the lead or one-byte character.
inline uint8_t FoldByte(uint8_t b, uint8_t second) {
  if (b >= 'A' && b <= 'Z') return static_cast<uint8_t>(b + 0x20);
  // The two leads share second bytes, so replacing 0xEC with 0xED is the whole case fold. Second
  // bytes from 0xE0 up are left alone.
  if (b == 0xEC && second >= 0x01 && second <= 0xDF) return 0xED;
  return b;
}

}  // namespace

// ---------------------------------------------------------------------------
// Character tests and stepping

bool MbIsLeadByte(const char* text) { return text && IsLead(At(text)); }

// The step is made without a test for the end: at the terminator the width is 1 and the pointer
// moves past it. Callers must check for the terminator before stepping.
const char* MbNextChar(const char** pointer) {
  if (!pointer || !*pointer) return nullptr;
  *pointer += CharWidth(*pointer);
  return *pointer;
}

char* MbNextChar(char** pointer) {
  if (!pointer || !*pointer) return nullptr;
  *pointer += CharWidth(*pointer);
  return *pointer;
}

int MbCountCharsBetween(const char* start, const char* end) {
  int count = 0;
  if (!start) return 0;
  // A character that starts before end is counted even if end falls between its two bytes. The
  // terminator stops the count early.
  for (const char* p = start; p < end && *p; p += CharWidth(p)) ++count;
  return count;
}

// This is narrower than IsLead, which takes 0x80 to 0xFE. Choosing the wrong rule changes where
// characters begin, so each function must keep to one of them.
bool MbIsSpecialLead(uint8_t byte) { return byte >= 0xEC && byte <= 0xEE; }
bool MbIsSpecialLeadAt(const char* text) { return text && MbIsSpecialLead(At(text)); }
bool MbIsSpecialCode(uint16_t code) { return code >= 0xEC00 && code <= 0xEEFF; }
bool MbIsTextCode(uint16_t code) { return (code >= 0x20 && code <= 0x7E) || MbIsSpecialCode(code); }

bool MbIsWideLetter(const char* text) {
  if (!text || !MbIsSpecialLead(At(text))) return false;
  // The first byte is not zero here, so the second can be read. If it is the terminator, it is
  // outside every accepted range and the result is false.
  return IsWideLetterCode(At(text), At(text, 1));
}

bool MbIsDisplayable(const char* text) {
  if (!text) return false;
  const uint8_t b = At(text);
  if (b < 0x80) return b >= 0x20 && b <= 0x7E;
  if (!MbIsSpecialLead(b)) return false;
  const uint8_t s = At(text, 1);
  // The sets differ by lead: second byte 0xEB is accepted after 0xEC but not after 0xED, and 0x4A
  // is left out after 0xEE. 0xBB to 0xDF are refused here although MbIsWideLetter accepts them.
  switch (b) {
    case 0xEC:
      return (s >= 0x01 && s <= 0xBA) || (s >= 0xE0 && s <= 0xEB) || (s >= 0xF0 && s <= 0xFE);
    case 0xED:
      return (s >= 0x01 && s <= 0xBA) || (s >= 0xE0 && s <= 0xEA) || (s >= 0xF0 && s <= 0xFE);
    default:  // 0xEE
      return (s >= 0x01 && s <= 0x49) || (s >= 0x4B && s <= 0xAF);
  }
}

void MbCharToUpper(char* text) {
  if (!text) return;
  const uint8_t b = At(text);
  if (b >= 'a' && b <= 'z') {
    text[0] = static_cast<char>(b - 0x20);
  } else if (b == 0xED && At(text, 1) >= 0x01 && At(text, 1) <= 0xDF) {
    // Changing the lead is enough: 0xED 0x41 becomes 0xEC 0x41. The character keeps its width, so
    // the text can be changed in place.
    text[0] = static_cast<char>(0xEC);
  }
}

void MbCharToLower(char* text) {
  if (!text) return;
  const uint8_t b = At(text);
  if (b >= 'A' && b <= 'Z') {
    text[0] = static_cast<char>(b + 0x20);
  } else if (b == 0xEC && At(text, 1) >= 0x01 && At(text, 1) <= 0xDF) {
    text[0] = static_cast<char>(0xED);
  }
}

void MbVarLetterToName(const char* text, char* out) {
  if (!text || !out) return;
  const uint8_t b = At(text);
  const uint8_t s = MbIsSpecialLead(b) ? At(text, 1) : 0;
  if (b == 0xEC || b == 0xED) {
    // 0xEC 0xA1 gives 0xA1 - 0x60 = 0x41, 'A', and 0xED 0xA1 gives 0xA1 - 0x40 = 0x61, 'a'. One
    // byte is written with no terminator, and a second byte outside the range leaves out
    // untouched.
    if (s >= 0xA1 && s <= 0xBA) out[0] = static_cast<char>(b == 0xEC ? s - 0x60 : s - 0x40);
    return;
  }
  if (b == 0xEE) {
    if (IsLetterSymbol(s)) {
      // A symbol keeps its two-byte form, so out needs three bytes with the terminator.
      out[0] = text[0];
      out[1] = text[1];
      out[2] = 0;
    }
    return;
  }
  out[0] = 0;
}

bool MbIsDigit(const char* text) { return text && At(text) >= '0' && At(text) <= '9'; }

bool MbIsSmallWideChar(const char* text) {
  if (!text) return false;
  const uint8_t b = At(text);
  return (b == 0xEC || b == 0xED) && At(text, 1) >= 0xE0 && At(text, 1) <= 0xFE;
}

bool MbIsInvalidLead(uint8_t byte) {
  // 0xEF is in neither range, and MbIsSpecialLead refuses it as well.
  return (byte >= 0x80 && byte <= 0xEB) || (byte >= 0xF0 && byte <= 0xFE);
}

bool MbIsVariableLetter(const char* text) {
  if (!text || !MbIsSpecialLead(At(text))) return false;
  return IsVarLetterCode(At(text), At(text, 1));
}

bool MbIsNameDelimiter(const char* text) {
  if (!text) return true;
  const uint8_t b = At(text);
  // In the one-byte range, whatever cannot be part of a name ends it, the terminator included.
  if (b < 0x80) return !(IsAsciiLetter(b) || (b >= '0' && b <= '9') || b == '_');
  if (b == 0xFF) return true;
  const uint8_t s = At(text, 1);
  // A variable letter is a complete name by itself, so it also ends the name before it.
  if (IsVarLetterCode(b, s)) return true;
  if (b != 0xEE) return false;
  if (s >= 0x01 && s <= 0x56) return !(s == 0x0C || s == 0x0D || s == 0x0E || s == 0x51);
  return s == 0x92;
}

bool MbIsDelimiter(const char* text) {
  if (!text) return true;
  const uint8_t b = At(text);
  // For one-byte characters this is the same set as in MbIsNameDelimiter. The two functions differ
  // in that variable letters are not delimiters here.
  if (b < 0x80) return b <= '/' || (b >= ':' && b <= '@') || (b >= '[' && b <= '^') || b == '`' || b >= '{';
  if (b == 0xFF) return true;
  if (b != 0xEE) return false;
  const uint8_t s = At(text, 1);
  if (s >= 0x01 && s <= 0x56) return !(s == 0x0C || s == 0x0D || s == 0x0E || s == 0x51);
  return s == 0x92;
}

bool TokConvertMulDiv(const char* text, char* out, int charBytes, int* outLength, bool toDisplay) {
  if (!text || !out) return false;
  if (toDisplay) {
    // '*' is the one character converted in this direction; '/' returns false. When the result is
    // false, out and outLength are left as they were.
    if (charBytes != 1 || text[0] != '*') return false;
    out[0] = static_cast<char>(0xEE);
    out[1] = static_cast<char>(0x92);
    if (outLength) *outLength = 2;
    return true;
  }
  if (charBytes != 2 || At(text) != 0xEE) return false;
  const uint8_t s = At(text, 1);
  if (s != 0x10 && s != 0x92 && s != 0x15) return false;
  // 0x10 and 0x92 both become '*', so converting back can give 0x92 where 0x10 stood. No
  // terminator is written, so the caller uses outLength.
  out[0] = s == 0x15 ? '/' : '*';
  if (outLength) *outLength = 1;
  return true;
}

// ---------------------------------------------------------------------------
// Copying and appending

char* MbStrCopy(char* dst, const char* src) {
  if (!dst) return nullptr;
  if (!src) {
    // A null source gives an empty string instead of leaving the old text in dst.
    dst[0] = 0;
    return dst;
  }
  int i = 0;
  while ((dst[i] = src[i]) != 0) ++i;
  return dst;
}

char* MbStrCopyChars(char* dst, const char* src, int n) {
  if (!dst) return nullptr;
  if (!src) src = "";
  int i = 0;
  // n counts characters, so up to 2n bytes are written, plus a terminator if src ends first. After
  // n full characters no terminator is added, which allows overwriting the start of a longer text.
  for (int chars = 0; chars < n; ++chars) {
    if (src[i] == 0) {
      dst[i] = 0;
      return dst;
    }
    const int w = CharWidth(src + i);
    for (int k = 0; k < w; ++k, ++i) dst[i] = src[i];
  }
  return dst;
}

char* MbStrCopyBytes(char* dst, const char* src, int n) {
  if (!dst) return nullptr;
  if (!src) src = "";
  // n counts bytes, so the copy can stop between the halves of a two-byte character. A source of n
  // or more bytes leaves dst without a terminator.
  for (int i = 0; i < n; ++i) {
    dst[i] = src[i];
    if (src[i] == 0) break;
  }
  return dst;
}

char* MbStrCopyBounded(char* dst, int dstSize, const char* src) {
  if (!dst || dstSize <= 0) return dst;
  if (!src) src = "";
  int i = 0;
  while (src[i] != 0) {
    const int w = CharWidth(src + i);
    // One byte is kept for the terminator and a character is copied whole or not at all. With
    // dstSize 4 and "AB" followed by a two-byte character, 2 + 2 > 3 stops the copy at "AB".
    if (i + w > dstSize - 1) break;
    for (int k = 0; k < w; ++k, ++i) dst[i] = src[i];
  }
  dst[i] = 0;
  return dst;
}

char* MbStrCopyField(char* dst, int size, const char* src) {
  if (!dst || size <= 0) return dst;
  if (!src) src = "";
  int i = 0;
  for (; i < size && src[i] != 0; ++i) dst[i] = src[i];
  // The rest of the field is zeroed, so no old bytes remain. A source of size or more bytes fills
  // the field with no terminator.
  for (; i < size; ++i) dst[i] = 0;
  return dst;
}

namespace {
// The result points at the terminator, where appending starts. CharWidth counts a lead before the
// terminator as one byte, so the walk cannot jump over it.
char* EndOf(char* text) {
  while (*text) text += CharWidth(text);
  return text;
}
}  // namespace

char* MbStrConcat(char* dst, const char* src) {
  if (!dst) return nullptr;
  MbStrCopy(EndOf(dst), src);
  return dst;
}

char* MbStrConcatBytes(char* dst, const char* src, int n) {
  if (!dst) return nullptr;
  char* end = EndOf(dst);
  int i = 0;
  if (src) {
    // n limits the bytes taken from src, and the terminator comes on top, so dst needs room for n
    // + 1 bytes after its text.
    for (; i < n && src[i] != 0; ++i) end[i] = src[i];
  }
  end[i] = 0;
  return dst;
}

// ---------------------------------------------------------------------------
// Comparing

int MbStrCompare(const char* a, const char* b) {
  // A null a sorts first, even when b is null too, so two nulls do not compare as equal.
  if (!a) return -1;
  if (!b) return 1;
  for (int i = 0;;) {
    const uint8_t x = At(a, i), y = At(b, i);
    // The difference also settles the end of a text: "AB" against "A" gives 0x42 - 0 = 66, so the
    // shorter text sorts first.
    if (x == 0 || y == 0 || x != y) return x - y;
    if (IsLead(x)) {
      const uint8_t x2 = At(a, i + 1), y2 = At(b, i + 1);
      if (x2 != y2) return x2 - y2;
      if (x2 == 0) return 0;  // both end right after the same lead byte
      i += 2;
    } else {
      ++i;
    }
  }
}

int MbStrCompareNoCase(const char* a, const char* b) {
  if (!a) return -1;
  if (!b) return 1;
  for (int i = 0, j = 0;;) {
    const uint8_t x0 = At(a, i), y0 = At(b, j);
    // The second byte is read just after a lead, which is not zero, so the read stays within the
    // text and its terminator.
    const uint8_t x2 = IsLead(x0) ? At(a, i + 1) : 0;
    const uint8_t y2 = IsLead(y0) ? At(b, j + 1) : 0;
    const uint8_t x = FoldByte(x0, x2), y = FoldByte(y0, y2);
    if (x == 0 || y == 0 || x != y) return x - y;
    // Equal folded bytes mean both sides are leads or neither is, so testing x0 is enough and both
    // indexes move by the same width.
    if (IsLead(x0)) {
      // Second bytes are compared unfolded: 0xEC 0x41 and 0xED 0x41 match because their leads fold
      // alike.
      if (x2 != y2) return x2 - y2;
      if (x2 == 0) return 0;
      i += 2;
      j += 2;
    } else {
      ++i;
      ++j;
    }
  }
}

int MbStrCompareChars(const char* a, const char* b, int n) {
  if (!a) return -1;
  if (!b) return 1;
  int i = 0;
  // n counts characters, so a two-byte character uses up one. With n of 0 or less, non-null texts
  // compare equal.
  for (int chars = 0; chars < n; ++chars) {
    const uint8_t x = At(a, i), y = At(b, i);
    if (x == 0 || y == 0 || x != y) return x - y;
    if (IsLead(x)) {
      const uint8_t x2 = At(a, i + 1), y2 = At(b, i + 1);
      if (x2 != y2) return x2 - y2;
      if (x2 == 0) return 0;
      i += 2;
    } else {
      ++i;
    }
  }
  return 0;
}

int MbStrCompareBytes(const char* a, const char* b, int n) {
  if (!a) return -1;
  if (!b) return 1;
  for (int i = 0; i < n; ++i) {
    const uint8_t x = At(a, i), y = At(b, i);
    // Bytes are compared with no regard to characters, so n may end inside a two-byte one. A
    // shared terminator returns 0 before n is reached.
    if (x == 0 || y == 0 || x != y) return x - y;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Measuring and searching

int MbStrCharCount(const char* text) {
  if (!text) return 0;
  int count = 0;
  // Characters are counted by the general rule. A lead right before the terminator counts as one.
  for (const char* p = text; *p; p += CharWidth(p)) ++count;
  return count;
}

int MbStrLength(const char* text) {
  if (!text) return 0;
  int n = 0;
  while (text[n]) ++n;
  return n;
}

bool MbStrFindChar(const char* text, uint16_t code, int* offset) {
  int pos = 0;
  if (offset) *offset = 0;
  if (!text) return false;
  // This code is searched for as another one, so a hit reports the position of 0xE403.
  if (code == 0xE0C6) code = 0xE403;
  // The top bit decides whether a two-byte character is sought. Without it, the low byte alone is
  // compared.
  const bool wide = (code & 0x8000) != 0;
  const uint8_t hi = static_cast<uint8_t>(code >> 8), lo = static_cast<uint8_t>(code);
  while (At(text, pos) != 0) {
    const uint8_t b = At(text, pos);
    // Moving by whole characters keeps a second byte from matching: 'A' sought in 0xEC 0x41 0x41
    // is found at offset 2, not 1.
    const int w = CharWidth(text + pos);
    const bool match = w == 2 ? (wide && b == hi && At(text, pos + 1) == lo)
                                 : (!wide && !IsLead(b) && b == lo);
    if (match) {
      if (offset) *offset = pos;
      return true;
    }
    pos += w;
  }
  // On a miss the offset is that of the terminator, which is the byte length of the text.
  if (offset) *offset = pos;
  return false;
}

int UiCharCount(const char* text) {
  if (!text) return 0;
  int count = 0;
  for (int i = 0; At(text, i) != 0; ++count) {
    // The view rule treats 0x80 to 0xEB as single bytes, so 0x90 0x41 counts as two characters
    // here and as one in MbStrCharCount.
    i += (IsViewLead(At(text, i)) && At(text, i + 1) != 0) ? 2 : 1;
  }
  return count;
}

int UiCharsToBytes(const char* text, int n) {
  if (!text || n <= 0) return 0;
  int i = 0;
  // The count stops at the terminator, so an n beyond the text gives its full byte length.
  for (int chars = 0; chars < n && At(text, i) != 0; ++chars) {
    i += (IsViewLead(At(text, i)) && At(text, i + 1) != 0) ? 2 : 1;
  }
  return i;
}

int UiFirstLineLength(const char* text) {
  if (!text) return 0;
  int i = 0;
  for (;;) {
    const uint8_t b = At(text, i);
    if (b == 0 || b == '\r' || b == '\n') return i;
    // Skipping the second byte keeps one equal to '\r' or '\n' from ending the line. The length
    // returned leaves out the line break itself.
    i += (MbIsSpecialLead(b) && At(text, i + 1) != 0) ? 2 : 1;
  }
}

char* UiCopyFirstLine(const char* text) {
  if (!text) return nullptr;
  const int n = UiFirstLineLength(text);
  // The caller owns the copy and frees it with delete[]. Null means a null text or failed
  // allocation.
  char* copy = new (std::nothrow) char[n + 1];
  if (!copy) return nullptr;
  for (int i = 0; i < n; ++i) copy[i] = text[i];
  copy[n] = 0;
  return copy;
}

char* UiTabsToSpaces(char* text) {
  if (!text) return nullptr;
  char* p = text;
  while (*p) {
    // A second byte equal to the tab code belongs to its character and must stay, or the character
    // would change.
    if (MbIsSpecialLead(At(p)) && p[1] != 0) {
      p += 2;
      continue;
    }
    if (*p == '\t') *p = ' ';
    ++p;
  }
  // The result is the position of the terminator, not the start of the text.
  return p;
}

// ---------------------------------------------------------------------------
// Name checks

int MbCheckName(const char* text, uint16_t length, int* single) {
  // The flag is cleared before any test, so each error return leaves it 0.
  if (single) *single = 0;
  if (!text || length == 0) return kMbErrInvalidName;
  // The limit is in bytes, so it allows eight one-byte or four two-byte characters.
  if (length > 8) return kMbErrNameTooLong;
  // Every two-byte test below reads its second byte only inside length.
  if (length >= 2 && MbIsVariableLetter(text)) {
    // A name that starts with a variable letter must be that letter alone. This comes before the
    // general letter test, which would accept the same code as the start of a longer name.
    if (length != 2) return kMbErrInvalidName;
    if (single) *single = 1;
    return 0;
  }
  int i = 0;
  // The first character must be a letter; digits, '_' and small wide characters are accepted from
  // the second one on.
  if (IsAsciiLetter(At(text))) {
    i = 1;
  } else if (length >= 2 && MbIsWideLetter(text)) {
    i = 2;
  } else {
    return kMbErrInvalidName;
  }
  while (i < length) {
    const uint8_t b = At(text, i);
    if (IsAsciiLetter(b) || (b >= '0' && b <= '9') || b == '_') {
      ++i;
    } else if (i + 1 < length && (MbIsWideLetter(text + i) || MbIsSmallWideChar(text + i))) {
      i += 2;
    } else {
      return kMbErrInvalidName;
    }
  }
  return 0;
}

int MbCheckNewName(const char* text, int* single) {
  if (single) *single = 0;
  if (!text) return kMbErrInvalidName;
  const int length = MbStrLength(text);
  int index = -1;
  // The token check comes first, so a name known as a token is reported as reserved whatever its
  // length or form.
  if (TokenFromName(text, length, &index) != 0) return kMbErrReservedName;
  // Anything longer than 8 bytes is refused anyway; keep the 16-bit length
  // from wrapping a huge text into a short one.
  return MbCheckName(text, static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length), single);
}

int MbCheckText(const char* text, int size) {
  if (!text) return 0;
  // size includes the terminator's place, so characters start within the first size - 1 bytes. A
  // size of 1 or less checks nothing.
  for (int i = 0; i < size - 1 && At(text, i) != 0;) {
    if (IsLead(At(text, i))) {
      if (MbIsVariableLetter(text + i)) return kMbErrInvalidName;
      // A lead right before the terminator ends the check without an error; stepping by 2 would go
      // past the end.
      if (At(text, i + 1) == 0) break;
      i += 2;
    } else {
      ++i;
    }
  }
  return 0;
}

namespace {

// One character as MbCatalogCompare ranks it: letter first, then width, then the bytes.
struct CatChar {
  uint8_t first;
  uint8_t second;  // 0 for a one-byte character
  bool wide;
  bool letter;
};

CatChar ClassifyCatalog(const char* p) {
  CatChar c{At(p), 0, false, false};
  // A lead right before the terminator is classed as a one-byte non-letter, so i moves by 1 and
  // reaches the terminator.
  if (IsLead(c.first) && At(p, 1) != 0) {
    c.wide = true;
    c.second = At(p, 1);
    c.letter = MbIsWideLetter(p);
  } else {
    c.letter = IsAsciiLetter(c.first);
  }
  return c;
}

}  // namespace

int MbCatalogCompare(const char* a, const char* b) {
  if (!a) return -1;
  if (!b) return 1;
  int i = 0, j = 0;
  for (;;) {
    // The text that ends first sorts first, and two that end together give 0.
    if (At(a, i) == 0 || At(b, j) == 0) return At(a, i) - At(b, j);
    const CatChar x = ClassifyCatalog(a + i), y = ClassifyCatalog(b + j);
    // Letters sort before other characters, and within each group one-byte characters sort before
    // two-byte ones. Results mix fixed values with byte differences, so the sign is what carries
    // the order.
    if (x.letter != y.letter) return x.letter ? -100 : 100;
    if (x.wide != y.wide) return x.wide ? 100 : -100;
    if (!x.wide) {
      if (x.letter) {
        // The low five bits number the letters without case: 'a' gives 1 and 'B' gives 2, so 'a'
        // sorts before 'B'. For the same letter the line below puts 'A' before 'a', 0x41 - 0x61 =
        // -32.
        const int d = (x.first & 0x1F) - (y.first & 0x1F);
        if (d != 0) return d;
      }
      if (x.first != y.first) return x.first - y.first;
    } else if (x.letter) {
      // The second byte is compared before the lead, so the 0xEC and 0xED forms of a letter sort
      // next to each other.
      if (x.second != y.second) return x.second - y.second;
      if (x.first != y.first) return x.first - y.first;
    } else {
      if (x.first != y.first) return x.first - y.first;
      if (x.second != y.second) return x.second - y.second;
    }
    // Both characters are identical at this point, so the two indexes stay equal.
    i += x.wide ? 2 : 1;
    j += y.wide ? 2 : 1;
  }
}

// ---------------------------------------------------------------------------
// Small conversions

int32_t TextToInt(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  // Any run of signs is accepted and each '-' flips the result, so "--5" gives 5. A space after a
  // sign ends the parse with 0.
  for (; *p == '+' || *p == '-'; ++p) {
    if (*p == '-') negative = !negative;
  }
  uint32_t value = 0;
  // Unsigned arithmetic wraps on overflow, where signed would be undefined: "4294967297" gives 1.
  // The first non-digit ends the number.
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

char* IntToDecimalText(int32_t value, char* out, int n) {
  if (!out) return nullptr;
  if (n < 1) n = 1;
  // Ten digits cover every 32-bit magnitude, and 10^9 is the largest power of ten that fits in
  // power.
  if (n > 10) n = 10;
  int k = 0;
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    out[k++] = '-';
    // Negating as unsigned also works for -2147483648, whose magnitude does not fit in int32_t.
    magnitude = 0u - magnitude;
  }
  uint32_t power = 1;
  for (int i = 1; i < n; ++i) power *= 10;
  bool started = false;
  for (; power > 0; power /= 10) {
    // A value with more than n digits keeps its last n: 12345 with n = 3 starts at power 100 and
    // gives 3, 4, 5.
    const uint32_t digit = (magnitude / power) % 10;
    // Leading zeros are skipped, but the units digit is written in any case, so 0 gives "0".
    if (digit != 0 || started || power == 1) {
      out[k++] = static_cast<char>('0' + digit);
      started = true;
    }
  }
  out[k] = 0;
  return out;
}

// out needs up to 12 bytes: a sign, ten digits and the terminator.
char* IntToText(int32_t value, char* out) { return IntToDecimalText(value, out, 10); }
// Five digits hold any 16-bit magnitude up to 32768, so out needs up to 7 bytes.
char* ShortToText(int16_t value, char* out) { return IntToDecimalText(value, out, 5); }

char* IntToHexText(uint32_t value, char* out, int n) {
  if (!out) return nullptr;
  if (n < 1) n = 1;
  if (n > 8) n = 8;
  static const char kDigits[] = "0123456789ABCDEF";
  // Digits are filled from the right, with leading zeros kept and higher digits dropped: 0x1234
  // with n = 2 gives "34". out needs n + 1 bytes.
  for (int i = n - 1; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 0xF];
  out[n] = 0;
  return out;
}

char* IntToHex8(uint32_t value, char* out) { return IntToHexText(value, out, 8); }
char* ShortToHex4(uint16_t value, char* out) { return IntToHexText(value, out, 4); }
char* ByteToHex2(uint8_t value, char* out) { return IntToHexText(value, out, 2); }
