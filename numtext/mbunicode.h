// Unicode mapping of the handheld character set: UTF-16 values of characters,
// replacement texts, and the split of a text into formatted export pieces.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// UTF-16 value of a handheld code: for leads 0xEC-0xEE the table value, or the
// code itself when the character has no single equivalent; any other code
// gives its low byte (one-byte characters map to U+0000-U+00FF).
uint16_t MbCharToUnicode(uint16_t code);

// Replacement texts for the characters without a single Unicode equivalent.
class CharReplacementMapWide {
 public:
  CharReplacementMapWide();
  // The replacement of code, or null when the map has none. The text is static.
  const char16_t* Find(uint16_t code) const;
  int Size() const { return static_cast<int>(map_.size()); }

 private:
  std::map<uint16_t, const char16_t*> map_;
};

// Kinds of the export pieces.
enum MbPieceKind : uint8_t {
  kPiecePlain = 0,
  kPieceSubscript = 1,
  kPieceSuperscript = 2,
  kPieceSmall = 3,   // small centred text
  kPieceSymbol = 4,  // text in the symbol font
  kPieceBoldOn = 7,
  kPieceBoldOff = 8,
};

// One formatted piece of an exported text; text is handheld bytes (plain
// pieces are turned into Unicode with MbTextConverter::ToWide).
struct MbTextPiece {
  uint8_t kind;
  std::string text;
  bool operator==(const MbTextPiece&) const = default;
};

class MbString;

// Map from two-byte handheld sequences (first byte high) to their pieces.
class CharReplacementMapAnsi {
 public:
  CharReplacementMapAnsi();
  // Appends a piece to the key's list, creating the key when new.
  void AddReplacement(uint16_t key, uint8_t kind, std::string_view text);
  // The pieces of key, or null.
  const std::vector<MbTextPiece>* Find(uint16_t key) const;
  int KeyCount() const { return static_cast<int>(map_.size()); }

  // Splits the first length bytes of text (fewer when the terminator comes
  // first) into pieces: keys in ascending order replace their occurrences in
  // the plain pieces; empty plain pieces are dropped. A key matches only where
  // a character starts (0xEC-0xEE begin two-byte characters), so it never
  // matches across two characters.
  std::vector<MbTextPiece> Split(const char* text, int length) const;
  // The same on a string of the toolkit (defined in ui/).
  std::vector<MbTextPiece> Split(const MbString& text) const;

 private:
  std::map<uint16_t, std::vector<MbTextPiece>> map_;
};

class MbTextConverter {
 public:
  // UTF-16 form of the first length bytes of text (fewer at the terminator):
  // 0xEC-0xEE start two-byte characters, every other byte is one character; a
  // character of the wide map gives its replacement, any other its
  // MbCharToUnicode value. A lead byte without its second byte ends the text.
  static std::u16string ToWide(const char* text, int length);
  // The same on a string of the toolkit (defined in ui/).
  static std::u16string ToWide(const MbString& text);
};
