// The run form of programs: statement ends, separators, the execution
// context of one program level, and which commands each kind of run may use.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"
#include "numtext/prgtext.h"

// Bytes of the run form.
constexpr uint8_t kPrgLineEnd = 0x00;
constexpr uint8_t kPrgSeparator = 0x01;
constexpr uint8_t kPrgStoreMarker = 0x02;
constexpr uint8_t kPrgProgramEnd = 0xFF;
// The store arrow's token. The tokeniser writes it without the 0x02 marker
// and keeps ":" as it stands, so both forms end a statement.
constexpr uint16_t kPrgStoreToken = 0xE009;
// The control keywords, which the tokeniser copies after the internal
// tokens it writes for them; the interpreter steps over them as blanks.
constexpr uint16_t kPrgFirstKeyword = 0xE810;
constexpr uint16_t kPrgLastKeyword = 0xE824;
constexpr uint16_t kPrgKeywordGoto = 0xE815;
constexpr uint16_t kPrgKeywordLbl = 0xE818;

// The internal control tokens are numtext's PrgInternalToken; these run in
// the executor's own switch too.
constexpr uint16_t kPrgTokReturn = 0xE825;
constexpr uint16_t kPrgTokStop = 0xE826;
constexpr uint16_t kPrgTokPause = 0xE827;
constexpr uint16_t kPrgTokWait = 0xE828;

// Scan modes: 0 a whole statement, 1 also up to a store marker, 2 also up to
// an internal control token.
enum PrgScanMode : int { kPrgScanStatement = 0, kPrgScanStore = 1, kPrgScanControl = 2 };

// How a scanned text ends.
enum PrgEndKind : int {
  kPrgEndLine = 1,       // 0x00
  kPrgEndSeparator = 2,  // 0x01
  kPrgEndProgram = 3,    // 0xFF, or the end of the program's data
  kPrgEndStore = 5,      // 0x02
  kPrgEndControl = 6,    // 0xE801 to 0xE80A
};

// The length of the text at p up to its end in mode, and the end kind. A ":"
// outside a string ends a statement as 0x01 does; the store token, with or
// without its 0x02 marker, is a store outside a string.
// Two-byte characters are stepped as units (a lead byte 0x80 to 0xFE takes
// the next byte, but never a 0x00 after it); a jump token takes its 4-byte
// offset with it, whatever bytes that holds. end (null: none) bounds the
// scan: reaching it ends the text as 0xFF does, as does a two-byte character
// cut by it.
int PrgScanStatement(const char* p, const char* end, int mode, int* endKind);

// The length of the separator at p: 0x00 1, 0x01 2, 0x02 3, ":" 1, a bare
// store token 2, anything else 0 (also at or past end, or when the separator
// is cut by end).
int PrgSeparatorLength(const char* p, const char* end);

// Whether the statement ends at p in mode (0x00, 0x01, 0xFF or end; 0x02 in
// modes 1 and 2; an internal control token in mode 2).
bool PrgStatementEnd(const char* p, const char* end, int mode);

// The 16-bit token of the two bytes at p, most significant first.
inline uint16_t PrgTokenAt(const char* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) << 8 | static_cast<uint8_t>(p[1]));
}
inline bool PrgIsControlToken(uint16_t token) { return token >= kPrgTokCondition && token <= kPrgTokSwitchEnd; }
inline bool PrgIsKeyword(uint16_t token) { return token >= kPrgFirstKeyword && token <= kPrgLastKeyword; }

// Kinds of run (execution modes of the statement loop).
enum PrgExecMode : int { kPrgExecDirect = 0, kPrgExecFunction = 1, kPrgExecProgram = 2 };

// How a program level was entered.
enum PrgCallKind : uint8_t {
  kPrgCallTop = 0,
  kPrgCallProgramFromProgram = 1,
  kPrgCallFunction = 2,
  kPrgCallFunctionFromProgram = 3,
};

// The execution context of one program level; stored whole as "prg_kCTR".
struct PrgContext {
  DecimalNumber caseValue;  // the current Switch value
  // 1: a For start has just run (the next For test reads its state without
  // stepping); 2: the For state belongs to another loop, or the last test
  // ended a loop (the next test re-reads and steps); 0: current (only steps).
  uint8_t forState;
  uint8_t condition;  // the last condition, Case comparison or For test: 1 true, 0 false
  uint8_t callKind;   // a PrgCallKind
  uint8_t spare;
};
static_assert(sizeof(PrgContext) == 16);

// caseValue 0, forState 1, condition 0 (callKind and spare are kept).
void PrgResetContext(PrgContext* context);

// Result codes of the interpreter that are signals, never shown to the user.
constexpr int kPrgReturned = 50;
constexpr int kPrgPaused = 105;
constexpr int kPrgCompleted = 106;
constexpr int kPrgStopped = 122;

// Whether mode may run token: 0, 41 (not in direct text) or 42 (not in a
// function body). A program may run every token.
int PrgCheckTokenAllowed(uint16_t token, int mode);

// Whether a result code is one of the four signals.
inline bool PrgIsSignal(int code) {
  return code == kPrgReturned || code == kPrgPaused || code == kPrgCompleted || code == kPrgStopped;
}

// End kind of an argument: a "," at depth 0 outside strings.
constexpr int kPrgEndComma = 4;

// Where the argument at text ends: at a "," outside strings with every
// bracket depth ((), [] and {}) 0 (4, *offset at the ","), or at the
// statement's end (0x00, 0x01, ":" outside strings, 0xFF or end: that end
// kind). Inside a string a backslash escapes the next byte.
int PrgFindArgumentEnd(const char* text, const char* end, int* offset);
