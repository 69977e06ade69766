// MbString: the handheld software's string of handheld text (MbText).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "numtext/decimal.h"

class DataStream;

// Character cursor over a text, by the string class's rule: only the lead
// bytes 0xEC-0xEE begin two-byte characters (codes 0xEC00-0xEEFF).
struct MbCharCursor {
  char* at;
  // Steps one character; at the terminator the cursor becomes null.
  void Next();
  // The code at the cursor; 0 for a null cursor.
  uint16_t Get() const;
  // Stores a code: below 256 as one byte; a two-byte code as two bytes only
  // when the byte after the cursor is not the terminator.
  void Put(uint16_t code);
};

// One argument of MbString::Format.
struct MbFormatArg {
  enum Kind : uint8_t { kInt, kText, kNumber };
  Kind kind;
  int32_t integer = 0;
  const char* text = nullptr;
  DecimalNumber number{};
  MbFormatArg(int32_t v) : kind(kInt), integer(v) {}                          // NOLINT
  MbFormatArg(uint32_t v) : kind(kInt), integer(static_cast<int32_t>(v)) {}   // NOLINT
  MbFormatArg(const char* t) : kind(kText), text(t) {}                        // NOLINT
  MbFormatArg(const DecimalNumber& n) : kind(kNumber), number(n) {}           // NOLINT
};

// Owns one heap buffer of handheld text (new[]-allocated, byte length + 1
// bytes) and keeps its byte length and character count beside it. A null
// buffer reads as "". The byte length never exceeds kMaxBytes: operations
// that would pass it refuse (see each). Allocation failures leave an empty
// string; nothing throws.
class MbString {
 public:
  static constexpr int32_t kMaxBytes = 0x7FFF;

  MbString() = default;
  // Copies text; null or a text longer than kMaxBytes gives an empty string.
  MbString(const char* text);  // NOLINT: strings convert from text freely
  MbString(const MbString& other);
  MbString(MbString&& other) noexcept;
  MbString& operator=(const MbString& other);
  MbString& operator=(MbString&& other) noexcept;
  MbString& operator=(const char* text);
  ~MbString();

  static MbString FromChar(uint16_t code);
  static MbString FromInt(int32_t value);
  // The normal display text of a number.
  static MbString FromNumber(const DecimalNumber& number);

  // Takes a new[]-allocated text as the buffer, freeing the old one. A text
  // longer than kMaxBytes is refused (false; the caller keeps it); null
  // empties the string.
  bool Adopt(char* heapText);
  // Gives the buffer (new[]-allocated, may be null) to the caller and leaves
  // the string empty.
  char* Detach();
  // Forgets the buffer without freeing it.
  void ClearNoFree();

  const char* Text() const { return buffer_ ? buffer_ : ""; }
  char* Buffer() { return buffer_; }
  int32_t ByteLength() const { return byteLength_; }
  int32_t CharCount() const { return charCount_; }
  bool IsEmpty() const { return byteLength_ == 0; }

  // Appends other (itself allowed); nothing when it is empty or the sum
  // would pass kMaxBytes.
  void Append(const MbString& other);
  void AppendCStr(const char* text);

  // Parts by byte offset, by pointer into the text, and by characters.
  MbString Left(int32_t n) const;
  MbString Left(const char* pointer) const;
  MbString Mid(int32_t n) const;
  MbString Mid(const char* pointer) const;
  MbString LeftChars(int32_t n) const;
  MbString MidChars(int32_t n) const;
  // Keeps the first line, tabs turned into blanks.
  void FirstLine();

  // Code at a pointer from the start to the terminator; 0 elsewhere.
  uint16_t CharAtPtr(const char* pointer) const;
  // Code of character n; 0 outside 0 .. CharCount() - 1.
  uint16_t CharAt(int32_t n) const;
  uint16_t LastChar() const;
  bool ContainsChar(uint16_t code) const;
  // -1, 0 or 1 over the bytes as unsigned values.
  int Compare(const char* text) const;
  int Compare(const MbString& other) const { return Compare(other.Text()); }
  bool operator==(const MbString& other) const { return Compare(other) == 0; }
  bool operator!=(const MbString& other) const { return Compare(other) != 0; }

  void ToUpper();
  void ToLower();
  // Each character upper-cased, or lower-cased when that changed nothing.
  void ToggleCase();
  // Replaces the character at *pointer (a pointer into this string's text);
  // *pointer follows to the same offset when the buffer is rebuilt. A
  // pointer outside the text, or a change past kMaxBytes, changes nothing.
  void SetCharAt(char** pointer, uint16_t code);
  void ReplaceChar(uint16_t oldCode, uint16_t newCode);
  void RemoveChar(uint16_t code);

  // Replaces the contents by the format with its conversions: %c character,
  // %d %i %u integer, %x eight hex digits, %e %f %g number text, %s text;
  // escapes \\ \" \' \? \% and \n \r (line feed). Arguments are used in
  // order; a missing one counts as 0 or "".
  void Format(const char* format, std::initializer_list<MbFormatArg> args);
  template <typename... Args>
  void Format(const char* format, const Args&... args) {
    Format(format, std::initializer_list<MbFormatArg>{MbFormatArg(args)...});
  }

  // 32-bit byte length, then the bytes without terminator.
  void Save(DataStream& stream) const;
  // Reads what Save wrote. A length below 0, above kMaxBytes or beyond what
  // the stream holds sets stream error 25 and leaves the string empty; after
  // an earlier stream failure the string is unchanged.
  void Load(DataStream& stream);

 private:
  // Takes ownership of text (new[]) of n bytes plus terminator.
  void Take(char* text);
  void Recount();

  int16_t byteLength_ = 0;
  int16_t charCount_ = 0;
  char* buffer_ = nullptr;
};

// a + b; a copy of a when the sum of byte lengths reaches 0x8000.
MbString MbConcat(const MbString& a, const MbString& b);
// Characters in the first n bytes of text (leads 0xEC-0xEE).
int MbCountChars(const char* text, int n);
bool MbEqualCStr(const MbString& a, const char* b);
bool MbEqualCStr(const char* a, const MbString& b);

// Number text for MbString: variant 1 for %e, 2 for %f/%g and FromNumber.
// The one place that number formatting enters this class; it writes the
// number's normal display text into out (at least 64 bytes).
void MbNumberToText(const DecimalNumber& number, int variant, char* out);
