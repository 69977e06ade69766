// Raw Unicode data of the handheld character set, read by mbunicode.cpp only.
#pragma once

#include <cstdint>

namespace mbunicode_data {

// UTF-16 value of each second byte under the leads 0xEC, 0xED and 0xEE; 0 when
// the character has no single equivalent.
extern const uint16_t kLeadEC[256];
extern const uint16_t kLeadED[256];
extern const uint16_t kLeadEE[256];

// Replacement text of a character without a single equivalent, by code.
struct WideEntry {
  uint16_t code;
  const char16_t* text;
};
extern const WideEntry kWideMap[];  // sorted by code
extern const int kWideMapSize;

// One formatted piece of the export split, in the order of the keys' lists.
struct AnsiPiece {
  uint16_t key;  // the two bytes, first byte high
  uint8_t kind;
  const char* text;
};
extern const AnsiPiece kAnsiPieces[];
extern const int kAnsiPieceCount;

}  // namespace mbunicode_data
