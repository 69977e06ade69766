// Backend 1's elementary functions against their true values (40 digits,
// tests/numtext/data/decimal_handheld_func.txt): within one unit of the 15th
// significant digit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_handheld.h"
#include "numtext/decimal_test_util.h"

using namespace dectest;

namespace { inline namespace TLX_UNITY_ID {

// The exact value of a finite number, as a long double (64-bit mantissa:
// far finer than the 15th digit).
long double ValueOf(const DecimalNumber& x) {
  const std::string hex = Hex(x);
  const int word = std::stoi(hex.substr(22, 2) + hex.substr(20, 2), nullptr, 16);
  if (word == 0) return 0;
  long double mantissa = 0;
  std::string digits = hex.substr(1, 15);
  for (char c : digits) mantissa = mantissa * 10 + (c - '0');
  const int v = ((word >> 12) & 15) * 1000 + ((word >> 8) & 15) * 100 + ((word >> 4) & 15) * 10 + (word & 15);
  const int exponent = v <= 5000 ? v - 1000 : v - 6000;
  const long double value = mantissa * std::pow(10.0L, exponent - 14);
  return v > 5000 ? -value : value;
}

TEST(DecimalHandheldFunctions, WithinOneUnitOfTheFifteenthDigit) {
  const std::map<std::string, std::function<uint16_t(DecimalNumber*)>> ops = {
      {"sinh", BcdSinh}, {"tanh", BcdTanh}, {"asinh", BcdAsinh}, {"atanh", BcdAtanh}};
  const auto rows = ReadGolden("decimal_handheld_func.txt");
  ASSERT_GT(rows.size(), 600u);
  BcdResetBackend();
  BcdSelectBackend(kBcdBackendHandheld);
  BcdResetRoutinePeaks();
  for (const auto& row : rows) {
    const auto& f = row.fields;
    DecimalNumber x = FromHex12(f[1]);
    EXPECT_EQ(ops.at(f[0])(&x), 0);
    const long double truth = std::strtold(f[2].c_str(), nullptr);
    const long double unit = std::pow(10.0L, std::floor(std::log10(std::fabs(truth))) - 14);
    EXPECT_LE(std::fabs(ValueOf(x) - truth), unit) << "line " << row.line << ": " << f[0] << " " << f[2] << " gave "
                                                    << Hex(x);
  }
  // The small-argument routines: three wide multiplications and an addition.
  for (int slot = 59; slot <= 62; ++slot) {
    EXPECT_GT(BcdRoutinePeakInstructions(slot), 0u) << slot;
    EXPECT_LE(BcdRoutinePeakInstructions(slot), 12000u) << slot;
  }
  BcdResetBackend();
}

}}  // namespace
