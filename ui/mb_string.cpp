// The handheld string class.
#include "ui/mb_string.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "numtext/mbtext.h"
#include "ui/data_stream.h"

namespace {

// Where char is signed, 0xED would widen to a negative number and spoil the shifts and comparisons
// on codes.
uint8_t Byte(const char* p) { return static_cast<uint8_t>(*p); }

// Width of the character at p by the string class's rule.
int CharWidth(const char* p) { return (MbIsSpecialLead(Byte(p)) && p[1] != '\0') ? 2 : 1; }

// Joins the bytes high first, so ED A1 gives 0xEDA1. A lead byte right before the terminator
// counts as a character of its own, which keeps walks from stepping over the end.
uint16_t CodeAt(const char* p) {
  if (MbIsSpecialLead(Byte(p)) && p[1] != '\0') return static_cast<uint16_t>((Byte(p) << 8) | Byte(p + 1));
  return Byte(p);
}

// Writes the character and a terminator; returns its byte count.
int PutChar(char* out, uint16_t code) {
  // out needs room for three bytes. A code that is not special keeps only its low byte.
  if (MbIsSpecialCode(code)) {
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    out[2] = '\0';
    return 2;
  }
  out[0] = static_cast<char>(code & 0xFF);
  out[1] = '\0';
  return 1;
}

// Copies exactly n bytes and adds the terminator, so text may be the start or middle of a longer
// one. The caller owns the result; null means out of memory.
char* CopyText(const char* text, int32_t n) {
  char* copy = new (std::nothrow) char[static_cast<size_t>(n) + 1];
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, static_cast<size_t>(n));
  copy[n] = '\0';
  return copy;
}

// Gives an empty string for n of zero or less, and also when the copy fails, since Adopt accepts
// null.
MbString FromBytes(const char* text, int32_t n) {
  MbString result;
  if (n > 0) result.Adopt(CopyText(text, n));
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------

void MbCharCursor::Next() {
  // Stops on the terminator first and becomes null only on the following call; from then on the
  // cursor stays null.
  if (at == nullptr) return;
  if (*at == '\0') {
    at = nullptr;
    return;
  }
  at += CharWidth(at);
}

// Returns 0 both on the terminator and for a finished cursor.
uint16_t MbCharCursor::Get() const { return at ? CodeAt(at) : 0; }

// Writes in place without making room. A two-byte code is dropped when only one byte is left
// before the terminator, which it would overwrite.
void MbCharCursor::Put(uint16_t code) {
  if (at == nullptr) return;
  if (code < 256) {
    at[0] = static_cast<char>(code);
  } else if (at[1] != '\0') {
    at[0] = static_cast<char>(code >> 8);
    at[1] = static_cast<char>(code & 0xFF);
  }
}

// ---------------------------------------------------------------------------

MbString::MbString(const char* text) {
  if (text == nullptr) return;
  const size_t n = std::strlen(text);
  // Text that is too long gives an empty string, not a shortened one.
  if (n == 0 || n > kMaxBytes) return;
  Take(CopyText(text, static_cast<int32_t>(n)));
}

// The counts are set only once the copy exists, so a failed allocation leaves a consistent empty
// string.
MbString::MbString(const MbString& other) {
  if (other.byteLength_ == 0) return;
  buffer_ = CopyText(other.buffer_, other.byteLength_);
  if (buffer_ == nullptr) return;
  byteLength_ = other.byteLength_;
  charCount_ = other.charCount_;
}

MbString::MbString(MbString&& other) noexcept
    : byteLength_(other.byteLength_), charCount_(other.charCount_), buffer_(other.buffer_) {
  // Without this both strings would delete the same buffer.
  other.ClearNoFree();
}

MbString& MbString::operator=(const MbString& other) {
  // Equal buffers mean self-assignment or two strings without one; either way nothing has to
  // change.
  if (buffer_ == other.buffer_) return *this;
  MbString copy(other);
  return *this = std::move(copy);
}

MbString& MbString::operator=(MbString&& other) noexcept {
  if (this == &other) return *this;
  delete[] buffer_;
  buffer_ = other.buffer_;
  byteLength_ = other.byteLength_;
  charCount_ = other.charCount_;
  other.ClearNoFree();
  return *this;
}

// The temporary copies the text before the old buffer is freed, so text may point into this very
// string.
MbString& MbString::operator=(const char* text) { return *this = MbString(text); }

MbString::~MbString() { delete[] buffer_; }

// Needed after each change that can move the terminator. The counts are 16 bits wide, so the
// length has to be checked against kMaxBytes beforehand.
void MbString::Recount() {
  byteLength_ = static_cast<int16_t>(buffer_ ? std::strlen(buffer_) : 0);
  charCount_ = static_cast<int16_t>(buffer_ ? UiCharCount(buffer_) : 0);
}

// Takes ownership of a new[] buffer, or of null to become empty. It must not be the current
// buffer, which is freed first.
void MbString::Take(char* text) {
  delete[] buffer_;
  buffer_ = text;
  Recount();
}

// Code 0 gives an empty string, as its byte is the terminator.
MbString MbString::FromChar(uint16_t code) {
  char text[3];
  PutChar(text, code);
  return MbString(text);
}

// The longest result, -2147483648, takes 11 characters and a terminator.
MbString MbString::FromInt(int32_t value) {
  char text[16];
  return MbString(IntToText(value, text));
}

MbString MbString::FromNumber(const DecimalNumber& number) {
  char text[64] = {};
  MbNumberToText(number, 2, text);
  return MbString(text);
}

// On false the string is unchanged and the caller still owns heapText; on true it belongs to this
// string.
bool MbString::Adopt(char* heapText) {
  if (heapText != nullptr && std::strlen(heapText) > kMaxBytes) return false;
  Take(heapText);
  return true;
}

// The caller must delete[] the result, which is null if the string held no buffer.
char* MbString::Detach() {
  char* text = buffer_;
  ClearNoFree();
  return text;
}

// Forgets the buffer without freeing it, so it is only for use once another owner has the pointer.
void MbString::ClearNoFree() {
  buffer_ = nullptr;
  byteLength_ = charCount_ = 0;
}

// ---------------------------------------------------------------------------

void MbString::Append(const MbString& other) {
  // An append that would pass kMaxBytes is skipped whole, leaving the string as it was.
  if (other.byteLength_ == 0 || byteLength_ + other.byteLength_ > kMaxBytes) return;
  const int32_t total = byteLength_ + other.byteLength_;
  char* joined = new (std::nothrow) char[static_cast<size_t>(total) + 1];
  if (joined == nullptr) {
    // Out of memory also drops the text held so far, unlike the length check above.
    Take(nullptr);
    return;
  }
  std::memcpy(joined, Text(), static_cast<size_t>(byteLength_));
  std::memcpy(joined + byteLength_, other.Text(), static_cast<size_t>(other.byteLength_));
  joined[total] = '\0';
  const int16_t chars = static_cast<int16_t>(charCount_ + other.charCount_);
  delete[] buffer_;  // after the copy: other may be this string
  buffer_ = joined;
  byteLength_ = static_cast<int16_t>(total);
  charCount_ = chars;
}

void MbString::AppendCStr(const char* text) { Append(MbString(text)); }

MbString MbConcat(const MbString& a, const MbString& b) {
  MbString result(a);
  // A sum of 32768 bytes or more returns a alone: 20000 and 13000 bytes give just the first 20000.
  if (a.ByteLength() + b.ByteLength() < 0x8000) result.Append(b);
  return result;
}

// Counts bytes, not characters, so n should fall on a character boundary; LeftChars finds one.
MbString MbString::Left(int32_t n) const {
  if (n <= 0) return MbString();
  return FromBytes(Text(), std::min<int32_t>(n, byteLength_));
}

// Compares addresses as integers because the pointer may lie outside the buffer. Before the start
// gives nothing, past the end the whole text; Mid mirrors this.
MbString MbString::Left(const char* pointer) const {
  const auto start = reinterpret_cast<uintptr_t>(Text());
  const auto p = reinterpret_cast<uintptr_t>(pointer);
  if (p < start) return MbString();
  if (p <= start + static_cast<uintptr_t>(byteLength_)) return Left(static_cast<int32_t>(p - start));
  return *this;
}

// A negative n counts as 0 and returns the whole text.
MbString MbString::Mid(int32_t n) const {
  n = std::max<int32_t>(n, 0);
  if (n >= byteLength_) return MbString();
  return FromBytes(Text() + n, byteLength_ - n);
}

MbString MbString::Mid(const char* pointer) const {
  const auto start = reinterpret_cast<uintptr_t>(Text());
  const auto p = reinterpret_cast<uintptr_t>(pointer);
  if (p < start) return *this;
  if (p <= start + static_cast<uintptr_t>(byteLength_)) return Mid(static_cast<int32_t>(p - start));
  return MbString();
}

// Walks n characters to find the byte offset: for A, 0xEDA1, B and n = 2 the steps are 1 + 2, so
// Left(3) is returned and MidChars(2) gives B.
MbString MbString::LeftChars(int32_t n) const {
  if (n < 0) return MbString();
  if (n >= charCount_) return *this;
  const char* p = Text();
  for (int32_t i = 0; i < n && *p != '\0'; ++i) p += CharWidth(p);
  return Left(static_cast<int32_t>(p - Text()));
}

MbString MbString::MidChars(int32_t n) const {
  if (n < 0) return *this;
  if (n >= charCount_) return MbString();
  const char* p = Text();
  for (int32_t i = 0; i < n && *p != '\0'; ++i) p += CharWidth(p);
  return Mid(static_cast<int32_t>(p - Text()));
}

void MbString::FirstLine() {
  if (buffer_ == nullptr) return;
  // The length is measured before the tabs are replaced and applied afterwards, so the replacement
  // must keep byte positions.
  const int length = UiFirstLineLength(buffer_);
  UiTabsToSpaces(buffer_);
  buffer_[length] = '\0';
  Recount();
}

// ---------------------------------------------------------------------------

uint16_t MbString::CharAtPtr(const char* pointer) const {
  const auto start = reinterpret_cast<uintptr_t>(Text());
  const auto p = reinterpret_cast<uintptr_t>(pointer);
  // The terminator's position is allowed and yields 0, the same as a pointer outside the text.
  if (p < start || p > start + static_cast<uintptr_t>(byteLength_)) return 0;
  return CodeAt(Text() + (p - start));
}

uint16_t MbString::CharAt(int32_t n) const {
  if (n < 0 || n >= charCount_) return 0;
  const char* p = Text();
  for (int32_t i = 0; i < n && *p != '\0'; ++i) p += CharWidth(p);
  return CodeAt(p);
}

// Looks at the byte before the last one instead of walking the text: if it is a lead byte, the two
// form the last character.
uint16_t MbString::LastChar() const {
  if (byteLength_ == 0) return 0;
  const char* last = Text() + byteLength_ - 1;
  if (byteLength_ >= 2 && MbIsSpecialLead(Byte(last - 1))) return CodeAt(last - 1);
  return Byte(last);
}

// Counts the characters that start within the first n bytes. With A followed by 0xEDA1, n = 2
// gives 2, although the second character ends beyond n.
int MbCountChars(const char* text, int n) {
  if (text == nullptr) return 0;
  int count = 0;
  for (const char* p = text; p < text + n && *p != '\0'; p += CharWidth(p)) ++count;
  return count;
}

// Stepping by whole characters keeps a second byte from matching alone: 0x6E is not found in the
// pair ED 6E.
bool MbString::ContainsChar(uint16_t code) const {
  for (const char* p = Text(); *p != '\0'; p += CharWidth(p)) {
    if (CodeAt(p) == code) return true;
  }
  return false;
}

int MbString::Compare(const char* text) const {
  const int c = std::strcmp(Text(), text ? text : "");  // strcmp compares as unsigned char
  return (c > 0) - (c < 0);
}

bool MbEqualCStr(const MbString& a, const char* b) { return a.Compare(b) == 0; }
bool MbEqualCStr(const char* a, const MbString& b) { return b.Compare(a) == 0; }

// ---------------------------------------------------------------------------

void MbString::ToUpper() {
  // Changes the buffer in place without a recount, which relies on the case change keeping each
  // character's width. ToLower and ToggleCase do too.
  for (char* p = buffer_; p && *p != '\0'; p += CharWidth(p)) MbCharToUpper(p);
}

void MbString::ToLower() {
  for (char* p = buffer_; p && *p != '\0'; p += CharWidth(p)) MbCharToLower(p);
}

void MbString::ToggleCase() {
  for (char* p = buffer_; p && *p != '\0'; p += CharWidth(p)) {
    const uint16_t before = CodeAt(p);
    MbCharToUpper(p);
    // Unchanged by the upper-case step means it was upper case already or has no case; the latter
    // is left as is by both.
    if (CodeAt(p) == before) MbCharToLower(p);
  }
}

// The pointer must stand on the start of a character before the terminator. A change of width
// builds a new buffer, and the caller's pointer is moved to the same offset in it. When the change
// is refused, text and pointer stay as they were.
void MbString::SetCharAt(char** pointer, uint16_t code) {
  if (pointer == nullptr || buffer_ == nullptr) return;
  const auto start = reinterpret_cast<uintptr_t>(buffer_);
  const auto p = reinterpret_cast<uintptr_t>(*pointer);
  if (p < start || p >= start + static_cast<uintptr_t>(byteLength_)) return;
  const int32_t offset = static_cast<int32_t>(p - start);
  const int oldWidth = CharWidth(buffer_ + offset);
  char replacement[3];
  const int newWidth = PutChar(replacement, code);
  // With equal widths neither count changes, so the bytes can be overwritten directly.
  if (oldWidth == newWidth) {
    std::memcpy(buffer_ + offset, replacement, static_cast<size_t>(newWidth));
    return;
  }
  const int32_t total = byteLength_ - oldWidth + newWidth;
  if (total > kMaxBytes) return;
  char* rebuilt = new (std::nothrow) char[static_cast<size_t>(total) + 1];
  if (rebuilt == nullptr) return;
  std::memcpy(rebuilt, buffer_, static_cast<size_t>(offset));
  std::memcpy(rebuilt + offset, replacement, static_cast<size_t>(newWidth));
  // The extra byte carries the terminator along.
  std::memcpy(rebuilt + offset + newWidth, buffer_ + offset + oldWidth,
              static_cast<size_t>(byteLength_ - offset - oldWidth) + 1);
  // Frees the old buffer, so other pointers into the text end here.
  Take(rebuilt);
  *pointer = buffer_ + offset;
}

void MbString::ReplaceChar(uint16_t oldCode, uint16_t newCode) {
  char* p = buffer_;
  while (p != nullptr && *p != '\0') {
    if (CodeAt(p) == oldCode) {
      // p goes by address because the buffer may be replaced; the step below then passes the new
      // character, which is not examined again.
      SetCharAt(&p, newCode);
      if (CodeAt(p) != newCode) return;  // refused: stop rather than loop
    }
    p += CharWidth(p);
  }
}

// Closes the gaps in place: out never gets ahead of in, and the buffer keeps its size. memmove is
// needed because a two-byte character may move by a single byte and overlap itself.
void MbString::RemoveChar(uint16_t code) {
  if (buffer_ == nullptr) return;
  char* out = buffer_;
  for (const char* in = buffer_; *in != '\0';) {
    const int width = CharWidth(in);
    if (CodeAt(in) != code) {
      std::memmove(out, in, static_cast<size_t>(width));
      out += width;
    }
    in += width;
  }
  *out = '\0';
  Recount();
}

// ---------------------------------------------------------------------------

void MbString::Format(const char* format, std::initializer_list<MbFormatArg> args) {
  const std::string pattern = format ? format : "";  // the format may be this string's text
  const MbFormatArg* arg = args.begin();
  // Gives null once the arguments run out, and the cases below treat that like an argument of the
  // wrong kind.
  const auto next = [&]() -> const MbFormatArg* { return arg != args.end() ? arg++ : nullptr; };
  // The result is built apart and assigned at the end, so text arguments may point into this
  // string as well.
  std::string out;
  // Each piece goes in whole or not at all, as Append would take it.
  const auto put = [&out](const char* text, size_t n) {
    if (n > 0 && out.size() + n <= static_cast<size_t>(kMaxBytes)) out.append(text, n);
  };
  const char* p = pattern.c_str();
  const char* literal = p;
  while (*p != '\0') {
    const char c = *p;
    // Plain characters only extend the run that starts at literal. Moving by character width keeps
    // a second byte equal to % or a backslash from being read as a format mark.
    if (c != '%' && c != '\\') {
      p += CharWidth(p);
      continue;
    }
    put(literal, static_cast<size_t>(p - literal));
    const char kind = p[1];
    // A mark at the very end has no kind, so only the mark is skipped and p stops on the
    // terminator.
    p += (kind == '\0') ? 1 : 1 + CharWidth(p + 1);
    literal = p;
    char text[64] = {};
    if (c == '\\') {
      switch (kind) {
        case '\\': case '"': case '\'': case '?': case '%': text[0] = kind; break;
        case 'n': case 'r': text[0] = '\n'; break;
        default: break;
      }
      put(text, std::strlen(text));
      continue;
    }
    const MbFormatArg* a = nullptr;
    switch (kind) {
      case 'c': case 'C':
        a = next();
        if (a != nullptr && a->kind == MbFormatArg::kInt) PutChar(text, static_cast<uint16_t>(a->integer));
        break;
      case 'd': case 'D': case 'i': case 'I': case 'u': case 'U':
        a = next();
        // A missing or wrong argument prints as 0 here and for x, while c, s and the number kinds
        // print nothing. A wrong one is still used up.
        IntToText(a != nullptr && a->kind == MbFormatArg::kInt ? a->integer : 0, text);
        break;
      case 'x': case 'X':
        a = next();
        IntToHex8(static_cast<uint32_t>(a != nullptr && a->kind == MbFormatArg::kInt ? a->integer : 0), text);
        break;
      case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
        a = next();
        if (a != nullptr && a->kind == MbFormatArg::kNumber) {
          MbNumberToText(a->number, (kind == 'e' || kind == 'E') ? 1 : 2, text);
        }
        break;
      case 's':
        a = next();
        if (a != nullptr && a->kind == MbFormatArg::kText && a->text != nullptr) {
          // Added directly because it may be longer than the 64-byte buffer; text stays empty, so
          // the put below adds nothing.
          put(a->text, std::strlen(a->text));
        }
        break;
      default:
        break;
    }
    put(text, strnlen(text, sizeof text - 1));
  }
  put(literal, static_cast<size_t>(p - literal));
  *this = MbString(out.c_str());
}

// ---------------------------------------------------------------------------

void MbString::Save(DataStream& stream) const {
  // Stores the byte length and then the bytes without a terminator; an empty string is just the
  // length 0.
  stream.WriteInt32(byteLength_);
  if (byteLength_ > 0) stream.WriteBytes(buffer_, byteLength_);
}

void MbString::Load(DataStream& stream) {
  const int32_t length = stream.ReadInt32();
  // The old text survives only this failure; once it is dropped below, any later error leaves the
  // string empty.
  if (stream.Failed()) return;
  Take(nullptr);
  if (length == 0) return;
  // Checked before allocating, so a damaged length cannot ask for more memory than the limit or
  // the stream's remaining data allows.
  if (length < 0 || length > kMaxBytes || length > stream.MaxReadable()) {
    stream.SetErrorFlagged(kStreamErrBadLength);
    return;
  }
  char* text = new (std::nothrow) char[static_cast<size_t>(length) + 1];
  if (text == nullptr) {
    stream.SetErrorFlagged(kStreamErrRead);
    return;
  }
  if (stream.ReadBytes(text, length) != length) {
    delete[] text;
    return;
  }
  // Save writes no terminator, so it is added here. Take then counts up to the first zero byte.
  text[length] = '\0';
  Take(text);
}
