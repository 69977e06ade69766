// The command token table: names of the two-byte command, function and
// system-variable tokens, and the lookups the rest of the software makes in it.
//
// Tokens are 16-bit codes with lead byte 0xE0-0xEB (0xE001-0xE934 in the
// table). Names are handheld text. The table is a coalesced hash table: the
// chain of every name starts at the entry whose index is the name's hash.
#pragma once

#include <cstdint>

// One entry of the table. Argument counts c0-c3: when c3 is 1 a range c0..c1
// (c1 = 0 meaning up to 99), otherwise a list of accepted counts.
struct CommandTableEntry {
  uint32_t token;  // only the low 16 bits are significant
  const char* name;
  uint8_t keyword;  // 1: a word valid only among the arguments of a command
  uint8_t counts[4];
  uint8_t zero;
  uint16_t next;  // next entry of the hash chain, kTokenChainEnd ends it
};

constexpr int kCommandTableSize = 743;
constexpr int kTokenHashSize = 635;  // home entries 0-634, overflow 635-742
constexpr uint16_t kTokenChainEnd = 0xFFFF;
constexpr int kTokenNameMax = 17;  // longest name in bytes, without terminator
constexpr uint16_t kGraphFuncMarker = 1;

// Token classes.
enum TokenClassValue : int {
  kTokClassNone = 0,
  kTokClassOperator = 1,     // 0xE001-0xE009
  kTokClassFunction = 2,     // 0xE020-0xE3FF
  kTokClassConstant = 3,     // 0xE401-0xE40B
  kTokClassSystemVar = 4,    // 0xE410-0xE7FF
  kTokClassInternal = 5,     // 0xE801-0xE80A
  kTokClassCommand = 6,      // 0xE810-0xEBFF
  kTokClassGraphFunc = 7,    // the graph-function marker 1
  kTokClassNotToken = 8,
};

// The 743 entries in hash-table order (a static table built on first use).
const CommandTableEntry* CommandTable();

// Hash 0-634 of a name of length bytes (0 for length <= 0).
int TokenHash(const char* name, int length);

// 16-bit token of the name of the given byte length, 0 when not found, 1 for a
// graph-function name; *index (may be null) receives the entry's position when
// found in the table, else -1. Letters match without case. A two-byte name
// with lead 0xE0-0xEB is its own token.
uint16_t TokenFromName(const char* name, int length, int* index);
// TokenFromName on a zero-terminated text (0 for null).
uint16_t TokenFromText(const char* text);
// Copies the token's name, terminated, into out (kTokenNameMax + 1 bytes) and
// returns true; a token without an entry writes "Unknown" and returns false.
bool TokenToName(uint16_t token, char* out);
// Writes the token's two bytes, lead first, no terminator; 0xE0C6 (exp) is
// written as 0xE4 0x03 '^'. Returns the byte count (2 or 3; 0 for a null out).
int TokenToChars(char* out, uint16_t token);
// The token from two bytes, lead first (0 for a null or empty text).
uint16_t TokenRead(const char* text);
// The class of a 16-bit code (TokenClassValue).
int TokenClass(uint16_t token);
// The table entry of a token, or null.
const CommandTableEntry* TokenEntry(uint16_t token);

// The argument-count rule of an entry's c0-c3.
bool TokenArgCountAccepted(const uint8_t counts[4], int count);

// Stored form of a zero-terminated variable name into out (at least 9 bytes):
// a system-variable token (two bytes 0xE410-0xE7FF) or graph-function name
// is written unchanged, a system-variable name as its two token bytes and a
// terminator: true. Any other name: at most 8 bytes, terminated: false.
bool NameToTokenText(const char* name, char* out);

// Graph-function names: a prefix (y, x, xt, yt, z, xst, yst, zst, r, any case)
// and an index 1-100, at most 5 bytes.
bool IsGraphFuncName(const char* name, int length);
// The independent variable of a graph-function name ("x", "y", "t", "x,y",
// "s,t", or the polar angle character 0xED6E), or null.
const char* GraphFuncVariable(const char* name);
// For a graph-function name of length bytes writes its normalised form (lower
// case; the first letter capital when "st" follows it), terminated, to out
// (length + 1 bytes) and returns true; else false and out is untouched.
bool GraphFuncNormalise(const char* name, char* out, int length);
