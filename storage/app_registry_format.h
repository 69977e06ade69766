// Byte format of the application data lists: padded lines, bounded reader, fields, item specs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Limits of the pieces of a list.
inline constexpr size_t kAppLinkMaxTagText = 255;    // "<", "/", name, ">"
inline constexpr size_t kAppLinkMaxEntryText = 254;  // application TAB label TAB item spec
inline constexpr size_t kAppLinkMaxSpec = 255;       // an item spec assembled by the builders

// Bytes of a tag line: "<" (or "</") name ">" padded with 1 to 4 zero bytes to
// a multiple of 4. Empty when the text would pass kAppLinkMaxTagText.
std::vector<uint8_t> AppLinkTagBytes(std::string_view name, bool closing);

// Bytes of an entry line: application TAB label TAB item spec, a zero, and
// 1 to 4 more zero bytes up to a multiple of 4. Empty when a piece would pass
// 255 bytes or the text kAppLinkMaxEntryText.
std::vector<uint8_t> AppLinkEntryBytes(std::string_view application, std::string_view label,
                                       std::string_view spec);

// The end mark: four bytes 0xFF.
inline constexpr uint8_t kAppLinkEndMark[4] = {0xFF, 0xFF, 0xFF, 0xFF};

// Reads the lines of a list's data (the 4-byte header first). Every read stays
// inside the given bytes, whatever they hold; the reader does not own them.
class AppLinkReader {
 public:
  AppLinkReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Reads the line at *position (a byte offset) into line and advances
  // *position past its terminator (a zero byte or a carriage return). False at
  // the end mark (0xFF), at the end of the data or for a position outside it.
  // Padding bytes read as empty lines.
  bool ReadLine(size_t* position, std::string* line) const;

  // Finds the opening tag of name: its line's offset after the tag in *first,
  // and the count of lines (empty padding lines included) from there up to and
  // including the closing tag. 0 when the tag is not found, and when its
  // closing tag is missing (a damaged list has no lines).
  int FindTag(std::string_view name, size_t* first) const;

  // The k-th line (0-based, padding lines included) after the opening tag that
  // FindTag gave at first; false when the list ends before it.
  bool ReadLineAfter(size_t first, int k, std::string* line) const;

 private:
  const uint8_t* data_;
  size_t size_;
};

// Name of a tag line: the text after its "<" up to ">"; empty for a line
// without "<" or without ">" after it.
std::string AppLinkTagName(std::string_view line);

// The first three fields of an entry line: split at TAB, blanks at the start
// of each field skipped, "//" ending the line. Missing fields are empty.
struct AppLinkFields {
  std::string application;
  std::string label;
  std::string spec;
};
AppLinkFields AppLinkParseFields(std::string_view line);

// Application numbers chosen by an entry's application field.
enum AppLinkApplication : int {
  kAppLinkNone = 0,
  kAppLinkGraph = 1,
  kAppLinkStat = 2,
  kAppLinkRuncas = 3,
  kAppLinkSolve = 4,
  kAppLinkCalc = 5,
  kAppLinkSetup = 6,
};

// The number of an application field, compared without regard to case.
int AppLinkApplicationNumber(std::string_view application);

// True when the two ASCII texts are equal without regard to letter case.
bool AppLinkSameNoCase(std::string_view a, std::string_view b);

// What an item spec's items ask for, in order. A system variable is its
// 16-bit code: lead byte * 256 + second byte, or the one-byte character.
class AppLinkSpecVisitor {
 public:
  virtual ~AppLinkSpecVisitor() = default;
  virtual void SystemVariable(uint16_t code) = 0;
  // The codes after the first of a range, from to to (from > to: none), in order; by default
  // one SystemVariable each. A range may name tens of thousands of codes: a visitor that does
  // more than note them takes them at once here.
  virtual void SystemRange(uint16_t from, uint16_t to) {
    for (uint32_t code = from; code <= to; ++code) SystemVariable(static_cast<uint16_t>(code));
  }
  // folder and name of up to 8 bytes each; either may be empty.
  virtual void QuotedName(std::string_view folder, std::string_view name) = 0;
  virtual void SpecialItem(std::string_view text) = 0;
};

// Walks the items of spec in order, a range giving every code from its first
// to its last. True when the text ended after a complete item; false when it
// stopped at a malformed item or separator (the items before it are visited).
bool AppLinkWalkSpec(std::string_view spec, AppLinkSpecVisitor& visitor);

// The stored name of a system variable code: two bytes for a code of 0x100 or
// more, else one byte.
std::string AppLinkSystemName(uint16_t code);
