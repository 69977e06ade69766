// The 12-byte decimal number, its 14-byte working form and complex pair: layout,
// classification, constants and the accessors of their parts.
#pragma once

#include <cstdint>
#include <type_traits>

// 12-byte packed-decimal real: byte 0 kind tag (high nibble) and first digit,
// bytes 1-7 digits 2 to 15, bytes 8-9 zero in results, bytes 10-11 the BCD
// exponent word (exponent + 1000, + 0x5000 when negative) in host byte order.
// Zero is twelve zero bytes. Trivially copyable: it is stored as raw bytes.
class MbString;
class DataStream;

struct DecimalNumber {
  uint8_t bytes[12];

  // A default value is zero; an int converts exactly. Copies are the 12 bytes.
  DecimalNumber() : bytes{} {}
  explicit DecimalNumber(int n);

  // --- the value layer (decimal_value.cpp): operands are never changed and
  // errors show only in the resulting value ---
  DecimalNumber& Clear();
  // 2 plus infinity, 3 minus infinity, 4 zero, any other undefined.
  DecimalNumber& SetKind(int kind);

  // Comparisons by the answer masks; any error answer matches none, so they
  // are false for error, undefined, TRUE and FALSE operands, except !=.
  bool operator==(const DecimalNumber& other) const;
  bool operator!=(const DecimalNumber& other) const;
  bool operator<(const DecimalNumber& other) const;
  bool operator>(const DecimalNumber& other) const;
  bool operator<=(const DecimalNumber& other) const;
  bool operator>=(const DecimalNumber& other) const;

  DecimalNumber operator+(const DecimalNumber& other) const;
  DecimalNumber operator-(const DecimalNumber& other) const;
  DecimalNumber operator*(const DecimalNumber& other) const;
  DecimalNumber operator/(const DecimalNumber& other) const;
  DecimalNumber UnaryMinus() const;
  // += and -= answer 1; *= and /= the object.
  int operator+=(const DecimalNumber& other);
  int operator-=(const DecimalNumber& other);
  DecimalNumber& operator*=(const DecimalNumber& other);
  DecimalNumber& operator/=(const DecimalNumber& other);

  DecimalNumber SafeReciprocal() const;
  DecimalNumber& RoundTo(int digits);
  uint16_t Normalize();
  uint16_t RoundSignificant(int n);
  bool IsNegative() const;
  bool IsSpecial() const;
  bool IsInfinite() const;
  uint16_t ErrorCode() const;
  // A finite value of magnitude below 1e7.
  bool IsBelowLimit() const;
  int32_t ToIntSaturated() const;
  int16_t ToShortSaturated() const;

  // Members of toolkit types, defined in ui/ (numtext never calls them).
  DecimalNumber& AssignFromText(const MbString& text);
  void ReadFrom(DataStream& stream);
  void WriteTo(DataStream& stream) const;
  MbString ToText() const;
  MbString ToTextAbs(int* negative) const;
  MbString ToDisplayText() const;
  MbString ToFormattedText() const;
  MbString ToRoundedText(int digits) const;
  MbString ToRoundedTextAbs(int* negative, int digits) const;
};
static_assert(sizeof(DecimalNumber) == 12, "stored in main memory as 12 bytes");
static_assert(std::is_trivially_copyable_v<DecimalNumber>);

// 14-byte working form: tag and 23 digits in bytes 0-11, exponent word at 12-13.
struct WideDecimal {
  uint8_t bytes[14];
};
static_assert(sizeof(WideDecimal) == 14);
static_assert(std::is_trivially_copyable_v<WideDecimal>);

// Complex number: real part then imaginary part; a real number has im zero.
struct ComplexDecimal {
  DecimalNumber re;
  DecimalNumber im;
};
static_assert(sizeof(ComplexDecimal) == 24);

// Result of classification (a 16-bit value).
enum DecimalKind : uint16_t {
  kDecimalTrue = 0,
  kDecimalFalse = 1,
  kDecimalPlusInfinity = 2,
  kDecimalMinusInfinity = 3,
  kDecimalFinite = 4,
  kDecimalUndefined = 5,
  kDecimalError = 240,
};

// Comparison answers: 4 greater (positive), 2 less (negative), 1 equal (zero),
// 240 error; equality and zero tests answer 1 or 6.
using BcdCompareResult = uint16_t;

// Angle unit argument: 0 degrees, 1 radians, 2 grads.
using AngleUnit = uint16_t;
constexpr AngleUnit kAngleDegrees = 0;
constexpr AngleUnit kAngleRadians = 1;
constexpr AngleUnit kAngleGrads = 2;

// Error codes the decimal layer sets itself.
constexpr uint16_t kBcdIncorrectArgument = 8;
constexpr uint16_t kBcdDomain = 16;
constexpr uint16_t kBcdNonReal = 17;
constexpr uint16_t kBcdInvalidRange = 28;
constexpr uint16_t kBcdEmptyValue = 31;
constexpr uint16_t kBcdInvalidDataType = 32;

// --- Classification and parts (the kind is decided by the current backend) ---

// Kind of x: 4 finite, 2/3 plus/minus infinity, 5 undefined, 0 TRUE, 1 FALSE,
// 240 an error value or any unknown tag.
DecimalKind BcdClassify(const DecimalNumber* x);
// Error code carried by x (byte 10 when the tag is 0xF), else 0.
uint16_t BcdGetError(const DecimalNumber* x);
// Signed decimal exponent of a finite x, 0 for zero, 5000 for any other kind.
int16_t BcdGetExponent(const DecimalNumber* x);

// --- Setting values: each writes only the bytes of its kind ---

// Makes x an error value carrying code (tag 0xF0, code in the exponent word); returns code.
uint16_t BcdSetError(uint16_t code, DecimalNumber* x);
uint16_t BcdWideSetError(uint16_t code, WideDecimal* w);
void BcdSetTrue(DecimalNumber* x);
void BcdSetFalse(DecimalNumber* x);
void BcdSetUndefined(DecimalNumber* x);
void BcdSetPlusInfinity(DecimalNumber* x);
void BcdSetMinusInfinity(DecimalNumber* x);
void BcdWideSetUndefined(WideDecimal* w);
void BcdWideSetPlusInfinity(WideDecimal* w);
void BcdWideSetMinusInfinity(WideDecimal* w);
// Twelve (fourteen) zero bytes.
void BcdSetZero(DecimalNumber* x);
void BcdWideSetZero(WideDecimal* w);

// Sets x to the integer digit 0 to 10 (taken as unsigned 16-bit); 16 "Domain"
// (and x an error value) above 10.
uint16_t BcdFromDigit(DecimalNumber* x, int digit);
// The same on 14 bytes; above 10 returns 16 and leaves w untouched.
uint16_t BcdWideFromDigit(WideDecimal* w, int digit);

// Error value: its code; finite: the backend's normalisation, 0; infinities
// unchanged, 0; TRUE, FALSE, undefined become undefined, 0.
uint16_t BcdNormalize(DecimalNumber* x);

// --- Constants, written byte by byte (unlisted digit bytes cleared) ---
void BcdSetHalf(DecimalNumber* x);
void BcdSet32767(DecimalNumber* x);
void BcdSetPi(DecimalNumber* x);  // 3.14159265358980 (14 correct digits, then 0)
void BcdSetTwoPi(DecimalNumber* x);
void BcdSetHalfPi(DecimalNumber* x);
void BcdSetQuarterPi(DecimalNumber* x);
void BcdSetE(DecimalNumber* x);
void BcdSetTrigLimitDegrees(DecimalNumber* x);  // 9 x 10^9
void BcdSetTrigLimitRadians(DecimalNumber* x);  // 1.57079632679489 x 10^8
void BcdSetTrigLimitGrads(DecimalNumber* x);    // 10^10
void BcdSetSmallArgLimit(DecimalNumber* x);     // 10^-7
void BcdSetLargeArgLimit(DecimalNumber* x);     // 5 x 10^999
void BcdWideSetPi(WideDecimal* w);              // pi to 23 digits
void BcdWideSet180(WideDecimal* w);
void BcdWideSet200(WideDecimal* w);
void BcdWideSetNineTenths(WideDecimal* w);
void BcdWideSetPiOver200(WideDecimal* w);  // pi/200 to 23 digits

// Every user of the number needs its arithmetic too.
#include "numtext/decimal_arith.h"
