// Base-N integer calculation: Main's lines of 32-bit signed integers in
// binary, octal, decimal or hexadecimal with + - * / ^, and, or, xor, not and
// baseConvert(number, from base, to base). The line is first rewritten into a
// fully parenthesised text by an operator-precedence pass over two stacks of
// texts, then that text is evaluated from left to right on BigInts.
//
// Codes: 2 syntax, 4 memory (a stack of 255 texts full, a rewritten text of
// 15360 characters), 14 division by zero or 0^0 (the calculation answers
// "Undefined" instead), 28 a value outside the signed 32-bit range.
#pragma once

#include <cstdint>

struct BigInt;

// Lines of this many bytes or more give 2.
constexpr int kCasBaseNLineLimit = 3072;
// Size of CasBaseNCalculate's result text: 32 binary digits, the base letter
// and the terminator.
constexpr int kCasBaseNResultSize = 34;

// Token classes of a line (letters in either case).
enum CasBaseNClass : int {
  kBaseNOpen = 0,
  kBaseNPower = 1,
  kBaseNUnary = 3,  // "not(" or the negative sign 0xEE 0x32
  kBaseNProduct = 5,
  kBaseNSum = 6,
  kBaseNComma = 7,
  kBaseNConvert = 8,  // "baseConvert("
  kBaseNWord = 12,    // and, or, xor
  kBaseNClose = 13,
  kBaseNOperand = 15,
  kBaseNAns = 16,
  kBaseNOther = 18,
};

// The class of the token at text, and its length in bytes.
int CasBaseNTokenClass(const char* text, int* length);

// Evaluates line in the mode base (2, 8, 10 or 16) into out
// (kCasBaseNResultSize bytes): the value with its base letter, the bare digits
// of a baseConvert line, or "Undefined" for a division by zero. 0 or the
// code. An engine failure is raised to the caller's catch level when one is
// open.
int CasBaseNCalculate(const char* line, int base, char* out);

// Rewrites text (capacity bytes) in place into its fully parenthesised form.
int CasBaseNParenthesize(char* text, int capacity);

// The value of a parenthesised text; *target is the to-base of a baseConvert
// line, else 0. Null with *code on failure.
BigInt* CasBaseNEvaluate(const char* text, int base, int* code, int* target);

// One step of the evaluation: op 0 or -1 gives b, 1 to 5 + - * / ^, 6 to 8
// and, or, xor, 9 not b. Consumes both values (acc may be null).
BigInt* CasBaseNApply(BigInt* acc, BigInt* b, int op, int* code, const char* operandText);
// and (6), or (7), xor (8) of the 32-bit patterns of a and b.
BigInt* CasBaseNBitwise(BigInt* a, BigInt* b, int op, int* code);

// The arguments after "baseConvert(": number, from base, to base and ")".
BigInt* CasBaseNConvertArgs(const char* text, int* code, int* target);

// Readers: digits of their base with an optional final base letter.
BigInt* CasBaseNParseBinary(const char* text, int* code);
BigInt* CasBaseNParseOctal(const char* text, int* code);
BigInt* CasBaseNParseDecimal(const char* text, int* code);
BigInt* CasBaseNParseHex(const char* text, int* code);
// Digits of base from (2 to 16; to must lie there too), as a 32-bit pattern.
BigInt* CasBaseNParseDigits(const char* text, int from, int to, int* code);

// A value taken as a 32-bit pattern: 2^31 .. 2^32 - 1 become negative, more
// (or less than -2^31) is 28.
BigInt* CasBaseNToSigned32(BigInt* v, int* code);
// *inRange: v lies in -2^31 .. 2^31 - 1. v is returned as it is.
BigInt* CasBaseNCheckInt32(BigInt* v, bool* inRange);

// Digits of v in base (negative values other than in base 10 as their
// 32-bit pattern) into out (kCasBaseNResultSize bytes). v is not consumed.
int CasBaseNFormat(const BigInt* v, char* out, int base);
// CasBaseNFormat with the digit-count limits of the base and its letter.
int CasBaseNFormatSuffixed(const BigInt* v, char* out, int base);

// The operator after the base letter at text (blanks skipped): 0 the end,
// 1 to 8 + - * / ^ and or xor, -1 none.
int CasBaseNOperatorAfter(const char* text);
