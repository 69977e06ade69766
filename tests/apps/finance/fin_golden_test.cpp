// Every row of the committed reference table (Python decimal at 40 digits, datetime for the
// day counts; regenerated and checked by tools/fin_reference.py) run through the routine
// it names.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "apps/finance/fin_routines.h"
#include "decimal_text.h"
#include "numtext/decimal_func.h"
#include "numtext/number_text.h"

#ifndef TLX_SOURCE_DIR
// Fallback for builds that don't define the macro: the table's path then starts at the working
// directory, so the test must be run from the source root.
#define TLX_SOURCE_DIR "."
#endif

namespace { inline namespace TLX_UNITY_ID {

using Args = std::vector<DecimalNumber>;
using Routine = std::function<uint16_t(DecimalNumber*, const Args&)>;

// Rows carry switches as decimals like every other argument, and this turns one into the int that
// the routines take.
int Flag(const DecimalNumber& x) { return x.ToIntSaturated(); }

// Splits the number so that the text conversion only deals with the mantissa: a value with
// exponent 3 is scaled by 10^-3, read as text and multiplied by 10^3 again. This keeps very large
// and very small results clear of the text form's own exponent notation.
long double ToLongDouble(const DecimalNumber& x) {
  DecimalNumber mantissa = x;
  const int exponent = BcdGetExponent(&x);
  BcdScale10(&mantissa, -exponent);
  char text[64];
  BcdToTextStandard(&mantissa, text);
  std::string s(text);
  // The text can hold the character set's own minus signs, 0x1A and 0xB0. std::stold only knows
  // the ASCII one, so both are replaced before parsing.
  for (auto& c : s) {
    if (c == '\x1A' || c == '\xB0') c = '-';
  }
  return std::stold(s) * std::pow(10.0L, exponent);
}

// Maps the name in a row's first column to a call that unpacks the arguments by position. Nothing
// checks the argument count, so a row must hold at least as many words as its entry indexes. The
// cash flow entries take the first word as the rate argument and pass all later words as the
// flows, with size() - 1 as their count.
const std::map<std::string, Routine>& Routines() {
  static const std::map<std::string, Routine> table = {
      {"si", [](DecimalNumber* r, const Args& a) { return FinSimpleInterest(r, a[0], a[1], a[2], Flag(a[3])); }},
      {"sfv", [](DecimalNumber* r, const Args& a) { return FinSimpleFutureValue(r, a[0], a[1], a[2], Flag(a[3])); }},
      {"eff", [](DecimalNumber* r, const Args& a) { return FinEffFromApr(r, a[0], a[1]); }},
      {"apr", [](DecimalNumber* r, const Args& a) { return FinAprFromEff(r, a[0], a[1]); }},
      {"cost", [](DecimalNumber* r, const Args& a) { return FinCostFromMargin(r, a[0], a[1]); }},
      {"sell", [](DecimalNumber* r, const Args& a) { return FinSellFromMargin(r, a[0], a[1]); }},
      {"margin", [](DecimalNumber* r, const Args& a) { return FinMarginFromCost(r, a[0], a[1]); }},
      {"mossal", [](DecimalNumber* r, const Args& a) { return FinMosSales(r, a[0], a[1]); }},
      {"mossbe", [](DecimalNumber* r, const Args& a) { return FinMosBreakEven(r, a[0], a[1]); }},
      {"mos", [](DecimalNumber* r, const Args& a) { return FinMosMargin(r, a[0], a[1]); }},
      {"doldeg", [](DecimalNumber* r, const Args& a) { return FinDolDegree(r, a[0], a[1], a[2]); }},
      {"dolsal", [](DecimalNumber* r, const Args& a) { return FinDolSales(r, a[0], a[1], a[2]); }},
      {"dfldeg", [](DecimalNumber* r, const Args& a) { return FinDflDegree(r, a[0], a[1]); }},
      {"dcldeg", [](DecimalNumber* r, const Args& a) { return FinDclDegree(r, a[0], a[1], a[2], a[3]); }},
      {"dclsal", [](DecimalNumber* r, const Args& a) { return FinDclSales(r, a[0], a[1], a[2], a[3]); }},
      {"bevqty", [](DecimalNumber* r, const Args& a) { return FinBevQuantity(r, a[0], a[1], a[2], a[3], a[4], Flag(a[5])); }},
      {"bevqtyr", [](DecimalNumber* r, const Args& a) { return FinBevQuantity(r, a[0], a[1], a[2], a[3], a[4], Flag(a[5])); }},
      {"bevsales", [](DecimalNumber* r, const Args& a) { return FinBevSales(r, a[0], a[1], a[2], a[3], a[4], Flag(a[5])); }},
      {"bevprofit", [](DecimalNumber* r, const Args& a) { return FinBevProfit(r, a[0], a[1], a[2], a[3], a[4], Flag(a[5])); }},
      {"tvmpmt", [](DecimalNumber* r, const Args& a) { return FinTvmSolve(kFinTvmPmt, r, a[0], a[1], a[2], a[3], a[4], a[5], a[6], Flag(a[7]), kFinOddOff); }},
      {"tvmpv", [](DecimalNumber* r, const Args& a) { return FinTvmSolve(kFinTvmPv, r, a[0], a[1], a[2], a[3], a[4], a[5], a[6], Flag(a[7]), kFinOddOff); }},
      {"tvmfv", [](DecimalNumber* r, const Args& a) { return FinTvmSolve(kFinTvmFv, r, a[0], a[1], a[2], a[3], a[4], a[5], a[6], Flag(a[7]), kFinOddOff); }},
      {"npv", [](DecimalNumber* r, const Args& a) { return FinCashFlowSolve(kFinCashNpv, r, a[0], uint16_t(a.size() - 1), a.data() + 1); }},
      {"nfv", [](DecimalNumber* r, const Args& a) { return FinCashFlowSolve(kFinCashNfv, r, a[0], uint16_t(a.size() - 1), a.data() + 1); }},
      {"bal", [](DecimalNumber* r, const Args& a) { return FinAmortSolve(kFinAmortBal, r, a[0], a[1], a[2], a[3], Flag(a[4]), a[5], a[6], a[7]); }},
      {"int", [](DecimalNumber* r, const Args& a) { return FinAmortSolve(kFinAmortInt, r, a[0], a[1], a[2], a[3], Flag(a[4]), a[5], a[6], a[7]); }},
      {"prn", [](DecimalNumber* r, const Args& a) { return FinAmortSolve(kFinAmortPrn, r, a[0], a[1], a[2], a[3], Flag(a[4]), a[5], a[6], a[7]); }},
      {"sumint", [](DecimalNumber* r, const Args& a) { return FinAmortSolve(kFinAmortSumInt, r, a[0], a[1], a[2], a[3], Flag(a[4]), a[5], a[6], a[7]); }},
      {"sumprn", [](DecimalNumber* r, const Args& a) { return FinAmortSolve(kFinAmortSumPrn, r, a[0], a[1], a[2], a[3], Flag(a[4]), a[5], a[6], a[7]); }},
      {"days", [](DecimalNumber* r, const Args& a) {
         // All seven arguments are whole numbers here, so each one goes through Flag, not just a
         // trailing switch.
         return FinDaysBetween(r, Flag(a[0]), Flag(a[1]), Flag(a[2]), Flag(a[3]), Flag(a[4]), Flag(a[5]), Flag(a[6]));
       }},
  };
  // The same static map is returned on each call, which is why an iterator from one call may be
  // compared with end() from another.
  return table;
}

}}  // namespace

// Each data line has tab-separated fields: routine name, arguments separated by spaces, expected
// value and an optional scale. An unknown name or a nonzero status ends the test at that row,
// while a value out of tolerance is reported and the loop goes on.
TEST(FinGolden, EveryRowWithinOnePartInTenToTheNine) {
  std::ifstream in(std::string(TLX_SOURCE_DIR) + "/tests/apps/finance/data/fin_golden.tsv");
  ASSERT_TRUE(in) << "reference table missing";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    // Blank lines and comments are skipped before the counter, so they don't help to reach the row
    // minimum below.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, argText, expectedText;
    std::getline(fields, name, '\t');
    std::getline(fields, argText, '\t');
    std::getline(fields, expectedText, '\t');
    std::string scaleText;
    // With no fourth column this read fails and scaleText stays empty, which selects the default
    // scale.
    std::getline(fields, scaleText, '\t');
    const auto routine = Routines().find(name);
    ASSERT_NE(routine, Routines().end()) << name;
    Args args;
    std::istringstream words(argText);
    for (std::string word; words >> word;) args.push_back(DecimalFromText(word.c_str()));
    DecimalNumber result;
    ASSERT_EQ(routine->second(&result, args), 0) << line;
    const long double expected = std::stold(expectedText);
    // The scale sets the size that the relative error is measured against. A row can name a larger
    // one than its result, which matters when the result is a small difference of large amounts.
    const long double scale = scaleText.empty() ? std::fabs(expected) : std::stold(scaleText);
    // The tolerance has a relative and an absolute part: for an expected 2000 without a scale it
    // is 2e-6 + 1e-9. The absolute part keeps a row with expected value 0 from demanding an exact
    // match.
    EXPECT_NEAR(static_cast<double>(ToLongDouble(result)), static_cast<double>(expected),
                static_cast<double>(scale) * 1e-9 + 1e-9)
        << line;
    ++rows;
  }
  // A table that is empty or cut off would otherwise pass, as the loop would simply have less to
  // compare.
  EXPECT_GT(rows, 700);
}
