// The value layer's text forms and its evaluation from text.
#include <gtest/gtest.h>

#include "numtext/decimal_backend.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "ui/mb_string.h"

namespace { inline namespace TLX_UNITY_ID {

// Checks how decimal values become text and how text becomes a value again through an evaluator
// that can be installed. N parses a literal into a number, so most cases read as text in, text
// out. The evaluator is set globally, so the test that installs one also removes it.
DecimalNumber N(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

TEST(DecimalText, TextForms) {
  BcdResetBackend();
  EXPECT_STREQ(N("0.00000000001").ToText().Text(), "0");
  EXPECT_STREQ(DecimalNumber().SetKind(5).ToText().Text(), "indeterminate");
  EXPECT_STREQ(DecimalNumber().SetKind(3).ToText().Text(), "-\xEE\x05");
  EXPECT_STREQ(DecimalNumber().SetKind(2).ToText().Text(), "\xEE\x05");
  EXPECT_STREQ(N("2.5").ToText().Text(), "2.5");
  // Starts at -1 so that the expected 1 can only come from the call.
  int negative = -1;
  EXPECT_STREQ(N("-2.5").ToTextAbs(&negative).Text(), "2.5");
  EXPECT_EQ(negative, 1);
  // Four significant digits: 123.456 rounds to 123.5.
  EXPECT_STREQ(N("123.456").ToRoundedText(4).Text(), "123.5");
  EXPECT_STREQ(N("-123.456").ToRoundedTextAbs(&negative, 4).Text(), "123.5");
  EXPECT_EQ(negative, 1);
  EXPECT_STREQ(N("1.23456789012345").ToFormattedText().Text(), "1.23456789");
  EXPECT_STREQ(N("0.00000000001").ToDisplayText().Text(), "0");
}

TEST(DecimalText, AssignFromTextGoesThroughTheEvaluator) {
  // Starts at 3, so an assignment that left the number untouched would show.
  DecimalNumber x(3);
  x.AssignFromText(MbString("1+1"));
  EXPECT_EQ(DecClassifyDirect(x), 5);  // no evaluator installed: undefined
  DecSetTextEvaluator([](const char*, DecimalNumber* out) {
    *out = DecimalNumber(2);
    return true;
  });
  x.AssignFromText(MbString("1+1"));
  EXPECT_TRUE(x == DecimalNumber(2));
  DecSetTextEvaluator(nullptr);
}

}}  // namespace
