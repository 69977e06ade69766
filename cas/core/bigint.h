// Exact integers of up to 254 base-256 digits in engine memory, with overflow
// carried as a kind instead of raised.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// Engine-memory block of length + 2 bytes: flags (bit 0 sign, bits 1-3 kind),
// length n (1 to 254; 255 only after an overflowed product), then n magnitude
// bytes, least significant first. Ordinary values have no leading zero byte
// and zero is never negative.
struct BigInt {
  uint8_t flags;
  uint8_t length;
  uint8_t* Mag() { return reinterpret_cast<uint8_t*>(this) + 2; }
  const uint8_t* Mag() const { return reinterpret_cast<const uint8_t*>(this) + 2; }
};

constexpr int kBigIntMaxLength = 254;
constexpr int kBigIntOverflow = 4;  // the one special kind these operations make

inline int BigIntKind(const BigInt* a) { return (a->flags >> 1) & 7; }
inline bool BigIntIsSpecial(const BigInt* a) { return BigIntKind(a) != 0; }
inline bool BigIntIsNegative(const BigInt* a) { return (a->flags & 1) != 0; }

// Construction (every result is a new engine-memory block; 4 is raised when
// memory runs out).
BigInt* BigIntAlloc(int n);
BigInt* BigIntCopy(const BigInt* a);
void BigIntFree(BigInt* a);
BigInt* BigIntFromByte(uint8_t v);
BigInt* BigIntFromShort(int16_t v);
BigInt* BigIntFromInt(int32_t v);
// Raises 4 when the magnitude is above 0x7FFF.
int16_t BigIntToShort(const BigInt* a);
// The low four magnitude bytes with the sign; no range check.
int32_t BigIntToInt(const BigInt* a);

// Comparisons answer 0 equal, 1 greater, 2 less; nothing is consumed.
int BigIntCompare(const BigInt* a, const BigInt* b);
int BigIntCompareMagnitude(const BigInt* a, const BigInt* b);
int BigIntCompareByte(const BigInt* a, uint8_t v);
int BigIntCompareSmall(const BigInt* a, uint8_t v);
int BigIntCompareUShort(const BigInt* a, uint16_t v);
int BigIntCompareShort(const BigInt* a, int16_t v);
int BigIntCompareMagnitudeInt(const BigInt* a, uint32_t v);
int BigIntCompareInt(const BigInt* a, int32_t v);
bool BigIntTestBit(const BigInt* a, int k);

// Arithmetic: operands are consumed (freed or reused for the result); passing
// one BigInt twice is allowed. Results are normalised; a result beyond 254
// bytes gets the overflow kind.
BigInt* BigIntAdd(BigInt* a, BigInt* b);
BigInt* BigIntSub(BigInt* a, BigInt* b);
BigInt* BigIntAddSmall(BigInt* a, uint8_t v);
BigInt* BigIntSubSmall(BigInt* a, uint8_t v);
BigInt* BigIntMul(BigInt* a, BigInt* b);
// Quotient truncated toward zero; *remainder (may be null: then freed) takes
// the dividend's sign, so a = q * b + r. Raises 201 for 0/0, 202 for x/0.
BigInt* BigIntDivMod(BigInt* a, BigInt* b, BigInt** remainder);
BigInt* BigIntPow(BigInt* a, BigInt* e);
BigInt* BigIntPowByte(BigInt* a, uint8_t k);
BigInt* BigIntFactorial(BigInt* n);
BigInt* BigIntBinomial(BigInt* n, BigInt* k);

// In place (the block may move: use the returned BigInt).
BigInt* BigIntNegate(BigInt* a);
BigInt* BigIntClearSign(BigInt* a);
BigInt* BigIntDouble(BigInt* a);
BigInt* BigIntHalve(BigInt* a);
BigInt* BigIntScale(BigInt* a, uint8_t v);
BigInt* BigIntMulByte(BigInt* a, uint8_t v);
// Divides the magnitude by v (1 to 255) in place; returns the remainder byte.
uint8_t BigIntDivByte(BigInt* a, uint8_t v);
void BigIntNormalize(BigInt* a);
void BigIntSetOverflow(BigInt* a);

// Engine-memory block of an unsigned 16-bit count and that many bytes: decimal
// characters or base-100 digits inside the text and decimal conversions.
struct DigitString {
  uint16_t count;
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this) + 2; }
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this) + 2; }
};
// A DigitString of count bytes (not cleared); 4 is raised when memory runs out.
DigitString* DigitStringAlloc(int count);
void DigitStringFree(DigitString* s);
// The base-100 digits of a's magnitude, least significant first (at least
// one; no zero digit on top except for zero itself). Consumes a.
DigitString* BigIntToBase100(BigInt* a);

// Decimal text. FromText skips leading '0's and stops at the first non-digit
// (an empty text gives 0).
BigInt* BigIntFromText(const char* text);
// Consumes a and appends "-" for a negative value and its digits at out
// through the counted text output, which raises 4 past its limit; returns the
// position of the terminator. The buffer is one of the engine's text buffers.
char* BigIntToText(BigInt* a, char* out);
// As BigIntToText, with the output count at 0 for the number and restored after it.
char* BigIntToTextFresh(BigInt* a, char* out);
// Digits of a, plus one for a negative value; a is not consumed.
int BigIntTextWidth(const BigInt* a);

// The decimal value of a (consumed), summed from the least significant base-100
// digit. *code gets 0 or the engine code of the first failing decimal step,
// the sum reached so far being returned; a special a gives the signed infinity
// with 15 (overflow) or undefined with 201 (any other kind).
DecimalNumber BigIntToDecimal(BigInt* a, int* code);
// The exact integer part of a finite decimal (the overflow kind when it needs
// more than 254 bytes); a value that is not finite raises its code or 15.
BigInt* BigIntFromDecimal(const DecimalNumber& x);
