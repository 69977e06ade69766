// Fitting numbers into a display width: the mode and digits chosen, the text written, and
// the number layer's formatted text going through the installed formatter.
#include "apps/spreadsheet/cells/bcd_format_display.h"

#include <gtest/gtest.h>

#include <string>

#include "numtext/decimal.h"
#include "numtext/number_text.h"
#include "sprd_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

DecimalNumber Number(const char* text) {
  DecimalNumber d;
  BcdFromText(text, &d);
  return d;
}

// The writer's own text of x in a mode with digits.
std::string Written(const DecimalNumber& x, int mode, int digits) {
  char text[kBcdDisplayTextSize] = {};
  switch (mode) {
    case 0: BcdToTextFix(&x, text, digits); break;
    case 1: BcdToTextSci(&x, text, digits); break;
    default: BcdToTextNormal(&x, text, mode); break;
  }
  return text;
}

std::string Fitted(const DecimalNumber& x, int width, int mode, int digits) {
  char text[kBcdDisplayTextSize] = {};
  EXPECT_EQ(BcdFormatDisplay(&x, text, static_cast<int16_t>(width), static_cast<int16_t>(mode),
                             static_cast<int16_t>(digits)),
            0);
  return text;
}

struct FitCase {
  const char* number;
  int width;
  int mode;
  int digits;
  int fittedMode;
  int fittedDigits;
};

TEST(SprdFitNumber, ChoosesModeAndDigitsForTheWidth) {
  const FitCase cases[] = {
      {"123.456", 10, 2, 1, 2, 1},    // fits as it is
      {"123.456", 5, 2, 1, 0, 1},     // Fix with what fits: 123.5
      {"-123.456", 6, 2, 1, 0, 1},    // the sign takes a character
      {"0.001234", 10, 2, 1, 1, 4},   // below Normal 1's range: its significant digits in Sci
      {"0.001234", 7, 2, 1, 1, 3},    // then cut to the width
      {"0.001234", 10, 3, 2, 3, 2},   // inside Normal 2's range
      {"99.97", 4, 2, 1, 0, 0},       // rounding carries into a new digit: no decimal left
      {"9999900000", 7, 1, 0, 1, 2},  // a carry to 10 digits of exponent costs one digit
      {"12345", 3, 2, 1, 1, 1},       // nothing fits: Sci with one digit
      {"42", 2, 2, 1, 2, 1},          // an integer fits without a point
  };
  for (const FitCase& c : cases) {
    const DecimalNumber x = Number(c.number);
    EXPECT_EQ(Fitted(x, c.width, c.mode, c.digits), Written(x, c.fittedMode, c.fittedDigits))
        << c.number << " width " << c.width << " mode " << c.mode;
  }
  EXPECT_EQ(Fitted(Number("123.456"), 5, 2, 1), "123.5");
  // The Fix writer puts the point after the last integer digit: four characters.
  EXPECT_EQ(Fitted(Number("99.97"), 4, 2, 1), "100.");
}

TEST(SprdFitNumber, FixAndSpecialValuesAreWrittenWithoutFitting) {
  const DecimalNumber x = Number("123.456");
  EXPECT_EQ(Fitted(x, 2, 0, 3), Written(x, 0, 3));
  DecimalNumber infinity;
  BcdSetPlusInfinity(&infinity);
  EXPECT_EQ(Fitted(infinity, 1, 2, 1), Written(infinity, 2, 1));
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  EXPECT_EQ(Fitted(undefined, 2, 1, 3), Written(undefined, 1, 3));
  EXPECT_EQ(Fitted(x, 10, 4, 1), "");
}

TEST(SprdFitNumber, AnalysisFindsTheCarryPoint) {
  BcdDisplayLayout layout;
  layout.Analyze(Number("99.97"));
  EXPECT_EQ(layout.valid, 1);
  EXPECT_EQ(layout.exponent, 1);
  EXPECT_EQ(layout.significantDigits, 4);
  EXPECT_EQ(layout.carryDigits, 3);
  EXPECT_EQ(layout.carryDecimals, 1);
  layout.Analyze(Number("9999900000"));
  EXPECT_EQ(layout.exponent, 9);
  EXPECT_EQ(layout.carryExponentStep, 1);
  EXPECT_EQ(layout.SciDigitsThatFit(7), 2);
  layout.Analyze(Number("-0.5"));
  EXPECT_EQ(layout.negative, 1);
  EXPECT_EQ(layout.carryDigits, 0);
  EXPECT_EQ(layout.carryDecimals, -1000);
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  layout.Analyze(undefined);
  EXPECT_EQ(layout.valid, 0);
}

// The value layer's formatted text is BcdFormatDisplay with width 8, Normal 1 and digit 1
// once the handheld software is installed.
TEST_F(SprdEngineTest, FormattedTextGoesThroughTheFitting) {
  const DecimalNumber x = Number("123456.789");
  EXPECT_STREQ(x.ToFormattedText().Text(), Fitted(x, 8, 2, 1).c_str());
  EXPECT_STREQ(x.ToFormattedText().Text(), "123456.8");
}

}}  // namespace
