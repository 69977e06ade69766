// The front end's entry points: command text to a tree ready for evaluation,
// and the tables that turn two-byte tokens into ops.
#pragma once

#include <cstdint>

struct ExprNode;

// Parses text (changed in place) in standard mode and prepares the tree:
// commands checked, nested complex-form commands dropped, literals checked,
// escaped quotes restored, complex leaves refused in Real mode (error node
// 17). Returns null with *errorCode and *errorPos on a syntax error (2), or
// with code 35 and position 0 for a text that is the "Identity" result or uses
// move, cursor or select. Either out pointer may be null.
ExprNode* CasParseText(char* text, int32_t* errorPos, int16_t* errorCode);
// The same in Assist mode: subtraction, negation and division stay as their
// own nodes and nested complex forms stay.
ExprNode* CasParseTextAssist(char* text, int32_t* errorPos, int16_t* errorCode);

// Below the top node, every compToPol or compToTrig node becomes its first
// argument. Takes t and returns it.
ExprNode* CasDropNestedCompForms(ExprNode* t);
// In every string leaf, each byte 0x05 (an escaped quote) becomes a double
// quote; the second byte of a two-byte character is left alone.
void CasRestoreQuotes(ExprNode* t);

// The op of a function token (0 when the table has none) and of a constant
// token (0 when none); tokens are the two bytes, lead byte high.
int CasTokenToOp(uint16_t token);
int CasConstTokenToOp(uint16_t token);

// Set by the entry points when the input may hold complex numbers (Complex
// setting), cleared in Real mode.
bool CasComplexInput();
void CasSetComplexInput(bool on);
// While set, recalling a sequence variable or FStep answers "not found".
bool CasSysVarSwitch();
void CasSetSysVarSwitch(bool on);

struct CasTokenOpRow {
  uint8_t op;
  uint16_t token;
};
constexpr int kCasFunctionTokenCount = 167;
constexpr int kCasConstantTokenCount = 9;
extern const CasTokenOpRow kCasFunctionTokens[kCasFunctionTokenCount];
extern const CasTokenOpRow kCasConstantTokens[kCasConstantTokenCount];
