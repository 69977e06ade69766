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

// Entry points into buffers of the sizes above.
void BcdToTextNormal(const DecimalNumber* x, char* out, int variant);
void BcdToTextFix(const DecimalNumber* x, char* out, int decimals);
void BcdToTextSci(const DecimalNumber* x, char* out, int n);
void BcdToTextStandard(const DecimalNumber* x, char* out);
// By the set-up: flag 0 (1 Fix, 2 Sci, else Normal) and flag 1 (decimals,
// digits, or 2 for Normal 2), read through the store's services.
void BcdToTextBySetup(const DecimalNumber* x, char* out);
