// The built-in double-precision backend's conversions between decimal numbers, text and doubles.
//
// The built-in backend computes on doubles: an operand's digits become the
// correctly rounded double (what reading its scientific text gives), and a
// result double becomes 13 significant digits as the C library's fixed-digit
// conversion rounds them; both directly, without text.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// Room for the longest scientific text (a wide number, or a corrupt exponent word) and its zero.
constexpr int kBcdScientificTextSize = 40;

// Writes finite x as ASCII into text (at least kBcdScientificTextSize bytes):
// "0" for zero, else optional "-", d "." and 14 more digits, then "E" and the
// exponent unless it is 0 (-1234.5 gives "-1.23450000000000E3"). A digit nibble
// above 9 is written as "?", which no reader accepts. Returns 0.
int BcdToScientificText(const DecimalNumber* x, char* text);
// The same for a wide number, with 22 digits after the point.
int BcdWideToScientificText(const WideDecimal* w, char* text);

// Builds x from ASCII digits (at most 15 are used), the point position (value
// 0.d1d2... x 10^point, point + 999 within 1 to 1999) and a sign. The string
// "0" gives zero. Overwrites each digit character with its value. Returns 0.
int BcdFromDigitText(char* digits, int point, bool negative, DecimalNumber* x);
// The same on 14 bytes (at most 23 digits); a first digit "0" gives zero.
int BcdWideFromDigitText(char* digits, int point, bool negative, WideDecimal* w);

// d rounded to 13 significant digits; zero gives the zero value. d must be finite.
void BcdFromDouble(double d, DecimalNumber* x);
void BcdWideFromDouble(double d, WideDecimal* w);
// As BcdWideFromDouble, but an infinity gives the signed infinity and a NaN undefined.
void BcdWideFromDoubleChecked(double d, WideDecimal* w);

// The double nearest to a finite w (as its scientific text reads). An
// infinity gives +-HUGE_VAL; any other kind, or digits that are not BCD, NaN.
double BcdWideToDouble(const WideDecimal* w);
double BcdToDouble(const DecimalNumber* x);

// The four operations of the built-in backend on two numbers of tag 0 (finite),
// in one step: a = a op b for op '+', '-', '*' or '/', exactly as the general
// dispatch would leave it. False, with a untouched, when the result is not a
// finite double (or an operand's digits are not BCD): the general rules decide.
bool BcdBuiltinFiniteArithmetic(char op, DecimalNumber* a, const DecimalNumber* b);

// BcdAdd and BcdSubtract while the built-in code is current: two plain numbers (tag 0, a first
// digit not 0, BCD digits, exponents within -256 to 255) in one step; anything else is left to
// otherwise (a, b), the general way, whose result is returned.
using BcdSumFallback = uint16_t (*)(DecimalNumber* a, const DecimalNumber* b);
uint16_t BcdBuiltinAdd(DecimalNumber* a, const DecimalNumber* b, BcdSumFallback otherwise);
uint16_t BcdBuiltinSubtract(DecimalNumber* a, const DecimalNumber* b, BcdSumFallback otherwise);

// True when d is beyond the double range (infinite).
bool BcdDoubleOverflows(double d);
// 1 or -1 for the infinities, else 1, 0 or -1 by the sign of d.
int BcdDoubleSign(double d);
