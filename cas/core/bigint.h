// Exact integers of up to 254 base-256 digits in engine memory, with overflow
// carried as a kind instead of raised.
#pragma once

#include <cstdint>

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

// Decimal text. FromText skips leading '0's and stops at the first non-digit
// (an empty text gives 0). ToText consumes a, writes "-" for a negative value
// and the digits, terminated, into out; raises 4 when they would not fit in
// capacity bytes; returns the position of the terminator.
BigInt* BigIntFromText(const char* text);
char* BigIntToText(BigInt* a, char* out, int capacity);
int BigIntTextWidth(const BigInt* a);
