// Number text both ways: reading a number written in the handheld character
// set (in token form), and writing real numbers in the display formats Normal,
// Fix and Sci, the 15-digit standard form and a form limited to a width.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"
#include "numtext/decimal_round.h"

// Reads the number in text (token form, zero-terminated) into x. Never fails:
// every text gives a valid number (zero, an infinity, a constant, TRUE, FALSE,
// undefined or the empty value 31). Characters it does not know are skipped.
// Returns 1.
int BcdFromText(const char* text, DecimalNumber* x);

// Modes of the mantissa writer.
enum NumMantissaMode : int {
  kNumScientific = 0,  // all requested digits, no trailing point
  kNumNormal = 1,      // trailing zeros of the fraction removed
  kNumFixed = 2,       // no zeros removed; a point even after the last integer digit
};

// Longest texts, terminator included. Fix takes at most kNumFixMaxDecimals
// decimals and Sci at most 10 digits (larger settings are taken as these).
constexpr int kNumFixMaxDecimals = 9;
constexpr int kNumTextNormalSize = 24;
constexpr int kNumTextFixSize = 24;
constexpr int kNumTextSciSize = 24;
constexpr int kNumTextStandardSize = 28;
constexpr int kNumTextBySetupSize = 24;
constexpr int kNumTextSize = 28;  // room for any of the forms above
// The width-limited form: widths 1 to kNumMaxWidth characters (others are
// taken as the nearest), each character at most two bytes, and the mark.
constexpr int kNumMaxWidth = 30;
constexpr int kNumTextDigitsSize = 2 * kNumMaxWidth + 4;
// Complex forms: two parts, a sign and the unit.
constexpr int kComplexTextSize = 2 * kNumTextSize + 8;
constexpr int kComplexTextDigitsSize = kNumTextDigitsSize;

// Writers of the parts; each writes a zero-terminated text and returns 1.
// The point position of digits must be set.
int NumFormatMantissa(const DecimalDigits* digits, int count, int mode, char* out, int plus);
int NumFormatExponent(const DecimalDigits* digits, char* out);
int NumFormatSpecial(const DecimalNumber* x, char* out, int plus);

// The formatters: x the number, digits a work record, plus 1 writes "+"
// before a positive number. Each returns 1.
int NumFormatNormal(const DecimalNumber* x, char* out, int variant, DecimalDigits* digits, int plus);
int NumFormatFix(const DecimalNumber* x, char* out, int decimals, DecimalDigits* digits, int plus);
int NumFormatSci(const DecimalNumber* x, char* out, int n, DecimalDigits* digits, int plus);
int NumFormatStandard(const DecimalNumber* x, char* out, DecimalDigits* digits, int plus);

// A number in at most width characters (see the width rules in the source):
// mode 2 or 3 Normal (variant 2 below 0.01), 1 Sci with n digits, 0 Fix with
// n decimals (Normal 2 when the shown value is below 0.01). Another mode
// writes nothing and returns the number's kind. Returns 1.
int NumFormatDigits(const DecimalNumber* x, char* out, int width, int mode, int n, int plus);

// Complex numbers: the real text, the imaginary text with its sign and the
// unit 0xEE01; a special part is written alone, a zero part left out. In the
// normal and standard forms the imaginary parts 1 and -1 are the sign alone.
int ComplexFormatNormal(const ComplexDecimal* z, char* out, int variant);
int ComplexFormatFix(const ComplexDecimal* z, char* out, int decimals);
int ComplexFormatSci(const ComplexDecimal* z, char* out, int n);
int ComplexFormatStandard(const ComplexDecimal* z, char* out);
int ComplexFormatDigits(const ComplexDecimal* z, char* out, int width, int mode, int n);
// r 0xEE02 angle 0xEE01 in at most width characters, the angle in unit.
int ComplexFormatPolar(const ComplexDecimal* z, char* out, int width, int mode, int n, int unit);

// Entry points into buffers of the sizes above.
void BcdToTextNormal(const DecimalNumber* x, char* out, int variant);
void BcdToTextFix(const DecimalNumber* x, char* out, int decimals);
void BcdToTextSci(const DecimalNumber* x, char* out, int n);
void BcdToTextStandard(const DecimalNumber* x, char* out);
void BcdToTextDigits(const DecimalNumber* x, char* out, int width, int mode, int n);
void ComplexToTextNormal(const ComplexDecimal* z, char* out, int variant);
void ComplexToTextFix(const ComplexDecimal* z, char* out, int decimals);
void ComplexToTextSci(const ComplexDecimal* z, char* out, int n);
void ComplexToTextStandard(const ComplexDecimal* z, char* out);
void ComplexToTextDigits(const ComplexDecimal* z, char* out, int width, int mode, int n);
void ComplexToTextPolar(const ComplexDecimal* z, char* out, int width, int mode, int n, int unit);
// By the set-up: flag 0 (1 Fix, 2 Sci, else Normal) and flag 1 (decimals,
// digits, or 2 for Normal 2), read through the store's services.
void BcdToTextBySetup(const DecimalNumber* x, char* out);
