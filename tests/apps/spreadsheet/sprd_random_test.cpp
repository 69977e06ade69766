// Values read through references against an independent computation: a few hundred random
// small integer cells (fixed seed), their sum and mean, and a formula of three references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "numtext/decimal.h"
#include "numtext/number_text.h"
#include "sprd_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Converts a decimal by printing it and letting strtod read the text. The two-byte exponent and
// sign sequences are first replaced by "e", "-" and "+"; otherwise strtod would stop at the first
// of them and return only the digits before it.
double AsDouble(const DecimalNumber& d) {
  char text[kNumTextSize] = {};
  BcdToTextStandard(&d, text);
  std::string s = text;
  // The exponent character and its sign characters as the C library reads them.
  const std::string e = "\xEE\x03";
  if (size_t at = s.find(e); at != std::string::npos) s.replace(at, 2, "e");
  if (size_t at = s.find("\xEC\xEB"); at != std::string::npos) s.replace(at, 2, "-");
  if (size_t at = s.find("\xEC\xEA"); at != std::string::npos) s.replace(at, 2, "+");
  return std::strtod(s.c_str(), nullptr);
}

TEST_F(SprdEngineTest, SumsMeansAndFormulasAgreeWithAnIndependentComputation) {
  SprdTestSheet sheet;
  SprdSetCurrentSheet(&sheet);
  // The seed fixes the generator's sequence, but the standard leaves the distribution's algorithm
  // open, so cell values may differ between libraries. The expected results come from the same
  // draws and hold either way.
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> value(-60, 60);
  constexpr int kRows = 240;
  std::vector<int> a(kRows);
  std::vector<int> b(kRows);
  long total = 0;
  for (int r = 1; r <= kRows; ++r) {
    a[r - 1] = value(random);
    b[r - 1] = value(random);
    total += a[r - 1] + b[r - 1];
    ASSERT_EQ(sheet.At(r, 1).SetFromText(std::to_string(a[r - 1]).c_str()), 0);
    ASSERT_EQ(sheet.At(r, 2).SetFromText(std::to_string(b[r - 1]).c_str()), 0);
    // Both constants are evaluated as soon as they are entered, so their values are ready before
    // the formulas refer to them.
    SprdTestSheet::Evaluate(sheet.At(r, 1));
    SprdTestSheet::Evaluate(sheet.At(r, 2));
  }
  const std::string last = std::to_string(kRows);
  ASSERT_EQ(sheet.Put("D1", ("=sum(A1:B" + last + ")").c_str()), 0);
  EXPECT_EQ(DecToInt(sheet.At("D1").ValueAsNumber()), total);
  ASSERT_EQ(sheet.Put("D2", ("=mean(A1:B" + last + ")").c_str()), 0);
  // The mean divides by 2 * 240 = 480 cells. Decimal and binary division round differently, hence
  // a tolerance here while the integer sum is compared exactly.
  EXPECT_NEAR(AsDouble(sheet.At("D2").ValueAsNumber()), static_cast<double>(total) / (2 * kRows), 1e-9);
  for (int k = 0; k < 40; ++k) {
    const int i = 1 + static_cast<int>(random() % kRows);
    const int j = 1 + static_cast<int>(random() % kRows);
    const int m = 1 + static_cast<int>(random() % kRows);
    // Rows are counted from 1 and the vectors from 0: "=A3*B5-A7" must equal a[2] * b[4] - a[6].
    // The result stays within 60 * 60 + 60 = 3660 in size, so it can be compared as an integer.
    const std::string formula = "=A" + std::to_string(i) + "*B" + std::to_string(j) + "-A" + std::to_string(m);
    ASSERT_EQ(sheet.Put("E1", formula.c_str()), 0) << formula;
    EXPECT_EQ(DecToInt(sheet.At("E1").ValueAsNumber()), a[i - 1] * b[j - 1] - a[m - 1]) << formula;
  }
}

}}  // namespace
