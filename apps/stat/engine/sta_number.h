// Decimal-number helpers of the statistics engine: exact constants from text, and value-style
// arithmetic over the decimal layer so that the formulas read as formulas.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"
#include "numtext/decimal_arith.h"

// The exact number of a constant text: an optional "-", digits with at most one ".", then an
// optional "E" and a signed exponent (at most 15 significant digits; "1E-99", "-9.99E299").
DecimalNumber StaConstant(const char* text);
// The number of a constant text (a string literal), parsed once at each place it is written:
// the parse costs more than most decimal operations, so formulas on hot paths use this.
#define STA_CONSTANT(text)                                        \
  ([]() -> const DecimalNumber& {                                 \
    static const DecimalNumber kParsedOnce = StaConstant(text);   \
    return kParsedOnce;                                           \
  }())
// The small integer n (0 to 10) as a number.
DecimalNumber StaDigit(int n);
// A 32-bit integer as a number.
DecimalNumber StaFromInt(int32_t n);
// Plus or minus infinity.
DecimalNumber StaInfinity(bool plus);

// Value-style operations beside the number's own operators: each applies one operation of
// the decimal layer on the current backend; error values pass through as there.
namespace sta_ops {

inline DecimalNumber operator-(DecimalNumber a) {
  BcdNegate(&a);
  return a;
}

DecimalNumber Abs(DecimalNumber a);
DecimalNumber Exp(DecimalNumber a);
DecimalNumber Ln(DecimalNumber a);
DecimalNumber Sqrt(DecimalNumber a);
DecimalNumber Floor(DecimalNumber a);
// ln(1 + a) keeping the relative digits of a small a (the built-in backend forms 1 + a on
// doubles first, which leaves ln(1 + 1E-11) with five right digits): 2 atanh(a/(2 + a)) by its
// series below |a| = 1E-2.
DecimalNumber Ln1p(DecimalNumber a);
DecimalNumber Square(DecimalNumber a);  // the decimal power function with exponent 2

// Comparisons by BcdCompare on copies: false when the operands do not compare.
bool Less(const DecimalNumber& a, const DecimalNumber& b);
bool LessEqual(const DecimalNumber& a, const DecimalNumber& b);
bool Greater(const DecimalNumber& a, const DecimalNumber& b);
bool GreaterEqual(const DecimalNumber& a, const DecimalNumber& b);
bool Equal(const DecimalNumber& a, const DecimalNumber& b);
bool IsZero(const DecimalNumber& a);

}  // namespace sta_ops
