// The solve operations through the pages: refusals with their messages, results against
// closed forms computed here, and random typing that never reaches a routine with bad input.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fin_page_fixture.h"
#include "numtext/decimal_builtin.h"

namespace { inline namespace TLX_UNITY_ID {

using Inputs = std::vector<std::pair<int32_t, const char*>>;

// Tests fill a page through Put and Setting, press solve through Solve and read the outcome
// through Got, so a value takes the same way through the page as in use. The expected results are
// worked out separately in long double.
class FinSolveTest : public FinPageTest {
 protected:
  // A value as stored by an earlier entry: the field shows it, the page holds it whole.
  void Put(int32_t id, long double v, int decimals = 2) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*Lf", decimals, v);
    window->shown->SetFieldValue(id, Field(id), Num(text), false);
  }
  void Setting(int32_t index, int32_t value) { window->shown->Data()->SetSetting(index, value); }
  // The Help tab's message after solving; 0 when none was shown.
  int32_t Solve(int32_t id) {
    // Pending events are handled before the message is cleared, so what they set off is not taken
    // for the outcome of this solve.
    Process();
    window->shownMessage = 0;
    SolveFor(id);
    return window->shownMessage;
  }
  long double Got(int32_t id) const {
    const DecimalNumber* v = Value(id);
    // Without a value the result is NaN, which fails every tolerance check it meets, so a missing
    // result cannot pass for zero.
    return v ? BcdToDouble(v) : std::nanl("");
  }
  static void Near(long double got, long double expected, long double scale, const char* what) {
    // The scale keeps the tolerance from shrinking with the expected value: for 0.001 and a scale
    // of 1 it is 1e-9, not 1e-12.
    const long double tolerance = 1e-9L * std::max(std::fabs(expected), scale);
    EXPECT_NEAR(static_cast<double>(got), static_cast<double>(expected), static_cast<double>(tolerance)) << what;
  }
  // A random number of cents in [lo, hi].
  long double Cents(long double lo, long double hi) {
    // Drawing whole cents gives numbers with at most two decimals, which Put's default stores
    // without loss: Cents(0.5, 15) picks an integer from 50 to 1500.
    std::uniform_int_distribution<int64_t> d(std::llround(lo * 100), std::llround(hi * 100));
    return static_cast<long double>(d(rng)) / 100.0L;
  }
  int Whole(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  // GoogleTest builds a new fixture for each test, so each one starts the sequence afresh,
  // whichever tests ran before it.
  std::mt19937 rng{20261214};
};

// One row of the refusal table: the page to open, its settings as index and value, the texts to
// type, the field to solve for and the message expected.
struct Refusal {
  const char* what;
  int32_t kind;
  std::vector<std::pair<int32_t, int32_t>> settings;
  Inputs inputs;
  int32_t solve;
  int32_t message;  // 0: solved without a message
};

// Rows often come in pairs that mark a limit from both sides. With YR1 at 6 a schedule has N + 1
// years, so N = 100 refuses j = 102 while N = 254 accepts j = 255; with YR1 at 12 it already ends
// at N. The rows expecting 0 guard against refusing too much, such as a negative rate that
// straight line does not use.
const Refusal kRefusals[] = {
    {"same signs", kFinCompoundInterest, {}, {{kFinN, "10"}, {kFinPv, "0"}, {kFinPmt, "0"}, {kFinFv, "0"}}, kFinRate, 2143},
    {"rate -100 first", kFinCompoundInterest, {}, {{kFinRate, "-100"}}, kFinFv, 2142},
    {"N for the rate", kFinCompoundInterest, {}, {{kFinN, "0"}, {kFinPv, "-1"}, {kFinPmt, "0"}, {kFinFv, "2"}}, kFinRate, 2144},
    {"missing input", kFinCompoundInterest, {}, {{kFinN, "10"}, {kFinRate, "5"}}, kFinFv, 1886},
    {"IRR without I%", kFinCashFlow, {}, {}, kFinIrr, 1886},
    {"NPV at -100", kFinCashFlow, {}, {{kFinRate, "-100"}}, kFinNpv, 2142},
    {"PM1 after PM2", kFinAmortization, {},
     {{kFinPm1, "13"}, {kFinPm2, "12"}, {kFinRate, "6"}, {kFinPv, "1000"}, {kFinPmt, "-100"}}, kFinBal, 2117},
    {"360 days for a date shift", kFinDayCount, {{kFinSetDaysInYear, 1}}, {}, kFinD2FromD1, 2136},
    {"date shift too far", kFinDayCount, {{kFinSetDaysInYear, 0}},
     {{kFinD1Month, "12"}, {kFinD1Day, "1"}, {kFinD1Year, "2099"}, {kFinDays, "100"}}, kFinD2FromD1, 2172},
    {"j beyond N + 1", kFinDepreciation, {},
     {{kFinN, "100"}, {kFinPv, "1000"}, {kFinFv, "0"}, {kFinJ, "102"}, {kFinYr1, "6"}}, kFinSl, 2150},
    {"j beyond N", kFinDepreciation, {},
     {{kFinN, "100"}, {kFinPv, "1000"}, {kFinFv, "0"}, {kFinJ, "101"}, {kFinYr1, "12"}}, kFinSyd, 2155},
    {"N above 255", kFinDepreciation, {},
     {{kFinN, "256"}, {kFinPv, "1000"}, {kFinFv, "0"}, {kFinJ, "1"}, {kFinYr1, "12"}}, kFinSl, 2149},
    {"negative rate for FP", kFinDepreciation, {},
     {{kFinN, "10"}, {kFinRate, "-5"}, {kFinPv, "1000"}, {kFinFv, "0"}, {kFinJ, "1"}, {kFinYr1, "12"}}, kFinFp, 2148},
    {"negative FV for SL", kFinDepreciation, {},
     {{kFinN, "10"}, {kFinPv, "1000"}, {kFinFv, "-1"}, {kFinJ, "1"}, {kFinYr1, "12"}}, kFinSl, 2278},
    {"SL ignores a negative rate", kFinDepreciation, {},
     {{kFinN, "10"}, {kFinRate, "-5"}, {kFinPv, "1000"}, {kFinFv, "0"}, {kFinJ, "1"}, {kFinYr1, "12"}}, kFinSl, 0},
    {"N = 254, j = 255", kFinDepreciation, {},
     {{kFinN, "254"}, {kFinPv, "1000"}, {kFinFv, "0"}, {kFinJ, "255"}, {kFinYr1, "6"}}, kFinSl, 0},
    {"negative coupon for PRC", kFinBond, {{kFinSetBondInterval, 1}},
     {{kFinN, "10"}, {kFinRdv, "100"}, {kFinCpn, "-1"}, {kFinYld, "5"}}, kFinBondPrc, 2152},
    {"negative redemption for PRC", kFinBond, {{kFinSetBondInterval, 1}},
     {{kFinN, "10"}, {kFinRdv, "-100"}, {kFinCpn, "1"}, {kFinYld, "5"}}, kFinBondPrc, 2151},
    {"empty d2 day", kFinBond, {{kFinSetBondInterval, 0}},
     {{kFinD1Month, "1"}, {kFinD1Day, "1"}, {kFinD1Year, "2020"}, {kFinD2Month, "1"}, {kFinD2Year, "2030"},
      {kFinRdv, "100"}, {kFinCpn, "3"}, {kFinYld, "5"}}, kFinBondPrc, 1886},
    {"yield with coupon", kFinBond, {{kFinSetBondInterval, 1}},
     {{kFinN, "10"}, {kFinRdv, "100"}, {kFinCpn, "3"}, {kFinBondPrc, "90"}}, kFinYld, 2153},
    {"yield without coupon", kFinBond, {{kFinSetBondInterval, 1}},
     {{kFinN, "10"}, {kFinRdv, "0"}, {kFinCpn, "0"}, {kFinBondPrc, "-90"}}, kFinYld, 2154},
    {"ratio mode needs r% for PRF", kFinBreakEven, {{kFinSetProfit, 1}},
     {{kFinUnitPrc, "10"}, {kFinVcu, "6"}, {kFinFc, "100"}, {kFinQbe, "50"}}, kFinPrf, 1886},
    {"ratio mode PRF", kFinBreakEven, {{kFinSetProfit, 1}},
     {{kFinUnitPrc, "10"}, {kFinVcu, "6"}, {kFinFc, "100"}, {kFinQbe, "50"}, {kFinRatio, "5"}}, kFinPrf, 0},
    {"leverage after an invalid input", kFinFinancialLeverage, {}, {{kFinEbit, "abc"}, {kFinLevInt, "20"}}, kFinDfl,
     1886},
};

}}  // namespace

TEST_F(FinSolveTest, RefusalsShowTheirMessages) {
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.what);
    window->Open(r.kind);
    // Settings go in before the texts because they decide which fields count as inputs, such as
    // dates or a number of periods for a bond.
    for (auto [index, value] : r.settings) Setting(index, value);
    for (auto [id, text] : r.inputs) Type(id, text);
    // The flows are a list and not a typed field, so they are stored directly. They change sign,
    // which leaves the I% field as the reason for a refusal.
    if (r.kind == kFinCashFlow) {
      const DecimalNumber cash[3] = {Int(-100), Int(60), Int(70)};
      window->shown->Data()->SetValues(kFinCash, cash, 3);
    }
    EXPECT_EQ(Solve(r.solve), r.message);
    if (r.message != 0) {
      // The message stays when the field takes the focus back.
      Process();
      EXPECT_EQ(window->helpMessage, r.message);
      // The message has to be in view as well as set: the notebook must be open and on its first
      // tab.
      EXPECT_EQ(window->notebook->CurrentTab(), 0);
      EXPECT_FALSE(window->notebook->Collapsed());
    }
  }
}

TEST_F(FinSolveTest, AmortizationOfOnePayment) {
  window->Open(kFinAmortization);
  // PM1 equals PM2 here, which balance, interest and principal accept, while the sums solved
  // afterwards do not.
  for (auto [id, text] : Inputs{{kFinPm1, "12"}, {kFinPm2, "12"}, {kFinRate, "6"}, {kFinPv, "10000"}, {kFinPmt, "-200"}})
    Type(id, text);
  for (int32_t id : {kFinBal, kFinInt, kFinPrn}) {
    EXPECT_EQ(Solve(id), 0) << id;
    ASSERT_NE(Value(id), nullptr) << id;
    EXPECT_EQ(BcdClassify(Value(id)), kDecimalFinite) << id;
  }
  // The sums need PM1 before PM2: the routine's error value becomes the field's value.
  EXPECT_EQ(Solve(kFinSumInt), 0);
  ASSERT_NE(Value(kFinSumInt), nullptr);
  DecimalNumber expected{};
  EXPECT_EQ(FinAmortSolve(kFinAmortSumInt, &expected, Int(12), Int(12), Int(1), Int(1), 0, Int(6), Int(10000), Int(-200)),
            kFinDomain);
  // An error value is no number to compare by size, so the stored bytes are held against those the
  // routine itself returns for the same inputs.
  EXPECT_EQ(std::memcmp(Value(kFinSumInt)->bytes, expected.bytes, 12), 0);
  EXPECT_NE(BcdClassify(Value(kFinSumInt)), kDecimalFinite);
}

TEST_F(FinSolveTest, AnInvalidEntryReachesNoRoutine) {
  window->Open(kFinSimpleInterest);
  for (auto [id, text] : Inputs{{kFinDays, "30"}, {kFinRate, "5"}, {kFinPv, "-100"}}) Enter(id, text);
  SolveFor(kFinSi);
  // A copy of the earlier result, taken to show that the failed solve neither replaces nor clears
  // it.
  const std::string before = Stored(kFinSi);
  // Type leaves the text waiting in the field, and the solve has to take it up. Since it is no
  // number, the stored rate stays at 5.
  Type(kFinRate, "5..1");
  EXPECT_EQ(Solve(kFinSi), 0);  // the field's own box, no Help message
  EXPECT_EQ(Stored(kFinSi), before);
  EXPECT_EQ(Stored(kFinRate), "5");
  EXPECT_FALSE(FinBoxes().empty());
}

TEST_F(FinSolveTest, SimpleInterestOnBothYearBases) {
  window->Open(kFinSimpleInterest);
  for (int i = 0; i < 200; ++i) {
    const int basis = i % 2;
    Setting(kFinSetDaysInYear, basis);
    // The principal is negative, so the interest comes out positive. For example, 90 days of a
    // 360-day year at 10 % on -1000 give 25, and the future value is 25 + 1000 = 1025.
    const long double days = Whole(1, 2000), rate = Cents(0.01L, 30), pv = Cents(-100000, -1);
    Put(kFinDays, days, 0);
    Put(kFinRate, rate);
    Put(kFinPv, pv);
    const long double si = -days / (basis ? 360.0L : 365.0L) * rate / 100.0L * pv;
    ASSERT_EQ(Solve(kFinSi), 0);
    Near(Got(kFinSi), si, 1e-2L, "SI");
    ASSERT_EQ(Solve(kFinSfv), 0);
    Near(Got(kFinSfv), si - pv, 1e-2L, "SFV");
  }
}

TEST_F(FinSolveTest, CompoundInterestAgainstTheAnnuityFormula) {
  window->Open(kFinCompoundInterest);
  for (int i = 0; i < 200; ++i) {
    const int begin = i % 2;
    Setting(kFinSetPaymentDate, begin);
    const long double n = Whole(1, 120), rate = Cents(0.5L, 15), py = Whole(1, 12), cy = Whole(1, 12);
    const long double pv = Cents(-100000, -100), pmt = Cents(-1000, 0);
    // The rate per payment period, from a yearly rate compounded cy times and paid py times. Both
    // are drawn freely, so they seldom match and the exponent cy / py is really put to use.
    const long double r = std::pow(1 + rate / 100 / cy, cy / py) - 1;
    const long double growth = std::pow(1 + r, n);
    // A payment at the start of a period earns one period more, hence the extra factor 1 + r when
    // begin is 1.
    const long double annuity = (1 + r * begin) * (growth - 1) / r;
    const long double fv = -(pv * growth + pmt * annuity);
    Put(kFinN, n, 0);
    Put(kFinRate, rate);
    Put(kFinPy, py, 0);
    Put(kFinCy, cy, 0);
    Put(kFinPv, pv);
    Put(kFinPmt, pmt);
    ASSERT_EQ(Solve(kFinFv), 0);
    Near(Got(kFinFv), fv, std::fabs(pv), "FV");
    // FV goes back in rounded to cents and is then read again, so the expectations below start
    // from the number the page really holds and not from the longer one it computed.
    Put(kFinFv, Got(kFinFv), 2);
    const long double fvCents = Got(kFinFv);
    ASSERT_EQ(Solve(kFinPv), 0);
    Near(Got(kFinPv), -(fvCents + pmt * annuity) / growth, std::fabs(pv), "PV");
    // Each solved variable is reset to its drawn value before the next one is solved. Otherwise
    // the rounding of one result would leak into the next expectation.
    Put(kFinPv, pv);
    ASSERT_EQ(Solve(kFinPmt), 0);
    if (pmt != 0) Near(Got(kFinPmt), -(pv * growth + fvCents) / annuity, std::fabs(pmt) + 1, "PMT");
    Put(kFinPmt, pmt);
    ASSERT_EQ(Solve(kFinN), 0);
    // Solving pv * G + g * (G - 1) / r + fv = 0 for the growth G gives the quotient in the next
    // line, and N is its logarithm to the base 1 + r.
    const long double g = pmt * (1 + r * begin);
    Near(Got(kFinN), std::log((g - fvCents * r) / (g + pv * r)) / std::log(1 + r), 1, "N");
    Put(kFinN, n, 0);
    // With neither a payment nor a future value nothing stands against PV, and there is no rate to
    // find.
    if (pmt != 0 || fvCents != 0) {
      ASSERT_EQ(Solve(kFinRate), 0);
      const long double solved = Got(kFinRate);
      const long double rs = std::pow(1 + solved / 100 / cy, cy / py) - 1;
      const long double gs = std::pow(1 + rs, n);
      // The rate is judged by what it leaves over in the equation, not by the drawn rate: FV was
      // rounded to cents, so the exact solution has moved a little.
      const long double residual = pv * gs + pmt * (1 + rs * begin) * (gs - 1) / rs + fvCents;
      EXPECT_LE(std::fabs(residual), 1e-9L * std::fabs(pv) * gs + 1e-6L) << "I%";
      Put(kFinRate, rate);
    }
  }
}

TEST_F(FinSolveTest, CashFlowsAgainstDiscountedSums) {
  window->Open(kFinCashFlow);
  for (int i = 0; i < 200; ++i) {
    const int n = Whole(2, 12);
    std::vector<DecimalNumber> cash;
    std::vector<long double> flows;
    for (int t = 0; t < n; ++t) {
      // The first flow is an outlay and the rest may have either sign. Whole amounts make the
      // conversion to a decimal number exact.
      const long double v = t == 0 ? -Whole(100, 10000) : Whole(-1000, 3000);
      flows.push_back(v);
      cash.push_back(Int(static_cast<int32_t>(v)));
    }
    window->shown->Data()->SetValues(kFinCash, cash.data(), n);
    const long double rate = Cents(0.5L, 25);
    Put(kFinRate, rate);
    long double npv = 0;
    // The first flow lies at time 0 and is not discounted, so the last of n flows lies at n - 1.
    // That is also the exponent that turns NPV into NFV below.
    for (int t = 0; t < n; ++t) npv += flows[static_cast<size_t>(t)] / std::pow(1 + rate / 100, t);
    ASSERT_EQ(Solve(kFinNpv), 0);
    Near(Got(kFinNpv), npv, 1e-3L * 1000, "NPV");
    ASSERT_EQ(Solve(kFinNfv), 0);
    Near(Got(kFinNfv), npv * std::pow(1 + rate / 100, n - 1), 1e-3L * 1000, "NFV");
  }
}

TEST_F(FinSolveTest, AmortizationAgainstAPaymentLoop) {
  window->Open(kFinAmortization);
  for (int i = 0; i < 200; ++i) {
    const int begin = i % 2;
    Setting(kFinSetPaymentDate, begin);
    const long double rate = Cents(1, 12), py = Whole(1, 12), cy = Whole(1, 12), pv = Cents(1000, 100000);
    const long double r = std::pow(1 + rate / 100 / cy, cy / py) - 1;
    // The level payment that clears the loan in 60 periods, rounded to cents. PM2 is at most 60,
    // so the loop stays within the term of the loan.
    const long double pmt = -std::round(pv * r / (1 - std::pow(1 + r, -60.0L)) * 100) / 100;
    // PM2 starts at PM1 + 1 because the sums are refused when the two are equal.
    const int pm1 = Whole(1, 40), pm2 = Whole(pm1 + 1, 60);
    Put(kFinPm1, pm1, 0);
    Put(kFinPm2, pm2, 0);
    Put(kFinRate, rate);
    Put(kFinPv, pv);
    Put(kFinPmt, pmt);
    Put(kFinPy, py, 0);
    Put(kFinCy, cy, 0);
    long double bal = pv, sumInt = 0, sumPrn = 0, int1 = 0, prn1 = 0;
    for (int k = 1; k <= pm2; ++k) {
      // With payments at the start of the period the first one carries no interest and goes to
      // principal in full.
      const bool none = k == 1 && begin;
      const long double interest = none ? 0 : -std::fabs(bal * r);
      const long double principal = none ? pmt : bal * r + pmt;
      // Interest and principal are reported for payment PM1 alone, the sums run from PM1 to PM2
      // inclusive, and the balance is the one after PM2.
      if (k == pm1) int1 = interest, prn1 = principal;
      if (k >= pm1) sumInt += interest, sumPrn += principal;
      // This has to come after the lines above, which need the balance from before the payment.
      bal += principal;
    }
    for (auto [id, expected] : {std::pair{kFinBal, bal}, {kFinInt, int1}, {kFinPrn, prn1}, {kFinSumInt, sumInt},
                                {kFinSumPrn, sumPrn}}) {
      ASSERT_EQ(Solve(id), 0);
      // Balances near zero are differences of terms as large as PV grown over the periods.
      Near(Got(id), expected, pv * std::pow(1 + r, pm2), "amortization");
    }
  }
}

TEST_F(FinSolveTest, ClosedFormsOfTheSmallerPages) {
  for (int i = 0; i < 200; ++i) {
    window->Open(kFinInterestConversion);
    const long double n = Whole(1, 365), apr = Cents(0.5L, 30);
    Put(kFinN, n, 0);
    Put(kFinApr, apr);
    ASSERT_EQ(Solve(kFinEff), 0);
    const long double eff = 100 * (std::pow(1 + apr / 100 / n, n) - 1);
    Near(Got(kFinEff), eff, 1, "EFF");
    // EFF is entered with six decimals, and the expected APR starts from the stored value, so the
    // rounding affects both sides alike.
    Put(kFinEff, eff, 6);
    ASSERT_EQ(Solve(kFinApr), 0);
    Near(Got(kFinApr), 100 * n * (std::pow(1 + Got(kFinEff) / 100, 1 / n) - 1), 1, "APR");

    window->Open(kFinCostSellMargin);
    const long double cost = Cents(1, 1000), sell = Cents(1001, 5000);
    Put(kFinCost, cost);
    Put(kFinSell, sell);
    ASSERT_EQ(Solve(kFinMargin), 0);
    Near(Got(kFinMargin), 100 * (1 - cost / sell), 1, "Margin");
    // From here the steps build on one another: the selling price is solved from cost and margin,
    // then the cost from that solved price, so the order matters.
    Put(kFinMargin, 25);
    ASSERT_EQ(Solve(kFinSell), 0);
    Near(Got(kFinSell), cost / 0.75L, 1, "Sell");
    ASSERT_EQ(Solve(kFinCost), 0);
    Near(Got(kFinCost), Got(kFinSell) * 0.75L, 1, "Cost");

    // The ranges keep the denominators clear of zero: in the worst case 5000 - 2000 - 1000 - 500
    // still leaves 1500.
    const long double sal = Cents(5000, 10000), vc = Cents(100, 2000), fc = Cents(100, 1000), in = Cents(10, 500);
    window->Open(kFinOperatingLeverage);
    Put(kFinSal, sal);
    Put(kFinVc, vc);
    Put(kFinFc, fc);
    ASSERT_EQ(Solve(kFinDol), 0);
    Near(Got(kFinDol), (sal - vc) / (sal - vc - fc), 1, "DOL");
    window->Open(kFinFinancialLeverage);
    Put(kFinEbit, sal - vc - fc);
    Put(kFinLevInt, in);
    ASSERT_EQ(Solve(kFinDfl), 0);
    Near(Got(kFinDfl), (sal - vc - fc) / (sal - vc - fc - in), 1, "DFL");
    window->Open(kFinCombinedLeverage);
    Put(kFinSal, sal);
    Put(kFinVc, vc);
    Put(kFinFc, fc);
    Put(kFinLevInt, in);
    ASSERT_EQ(Solve(kFinDcl), 0);
    Near(Got(kFinDcl), (sal - vc) / (sal - vc - fc - in), 1, "DCL");
    window->Open(kFinMarginOfSafety);
    Put(kFinSal, sal);
    // With the break-even set to sales minus fc, the margin of safety is simply fc / sal; the
    // fixed cost only serves as a convenient amount.
    Put(kFinMosSbe, sal - fc);
    ASSERT_EQ(Solve(kFinMos), 0);
    Near(Got(kFinMos), fc / sal, 1, "MOS");

    window->Open(kFinBreakEven);
    // Price starts at 20 and unit cost ends at 19, so the difference that divides the costs is at
    // least 1.
    const long double prc = Cents(20, 100), vcu = Cents(1, 19), prf = Cents(0, 500), qbe = Whole(10, 1000);
    Put(kFinUnitPrc, prc);
    Put(kFinVcu, vcu);
    Put(kFinFc, fc);
    Put(kFinPrf, prf);
    ASSERT_EQ(Solve(kFinQbe), 0);
    Near(Got(kFinQbe), (fc + prf) / (prc - vcu), 1, "QBE");
    // The solved quantity is replaced by an independent whole number, so the profit check does not
    // just undo the step before.
    Put(kFinQbe, qbe, 0);
    ASSERT_EQ(Solve(kFinPrf), 0);
    Near(Got(kFinPrf), (prc - vcu) * qbe - fc, 1, "PRF");

    window->Open(kFinQuantityConversion);
    Put(kFinUnitPrc, prc);
    Put(kFinQtySold, qbe, 0);
    ASSERT_EQ(Solve(kFinSal), 0);
    Near(Got(kFinSal), prc * qbe, 1, "SAL");
    Put(kFinVcu, vcu);
    Put(kFinQtyMade, qbe, 0);
    ASSERT_EQ(Solve(kFinVc), 0);
    Near(Got(kFinVc), vcu * qbe, 1, "VC");
  }
}

TEST_F(FinSolveTest, DayCountsAgainstTheCalendar) {
  using namespace std::chrono;
  window->Open(kFinDayCount);
  // Month, day and year are reached as first, first + 1 and first + 2, so the three field ids must
  // follow one another in this order.
  const auto putDate = [this](int32_t first, year_month_day d) {
    Put(first, static_cast<unsigned>(d.month()), 0);
    Put(first + 1, static_cast<unsigned>(d.day()), 0);
    Put(first + 2, static_cast<int>(d.year()), 0);
  };
  const sys_days lo = sys_days{year{1901} / January / 1}, hi = sys_days{year{2099} / December / 31};
  for (int i = 0; i < 300; ++i) {
    // The two dates are drawn independently, so the second may come first and the count may be
    // negative.
    const sys_days a = lo + days{Whole(0, (hi - lo).count())};
    const sys_days b = lo + days{Whole(0, (hi - lo).count())};
    const year_month_day d1{a}, d2{b};
    putDate(kFinD1Month, d1);
    putDate(kFinD2Month, d2);
    const int basis = i % 2;
    Setting(kFinSetDaysInYear, basis);
    ASSERT_EQ(Solve(kFinDays), 0);
    long double expected = (b - a).count();
    if (basis == 1) {
      const auto feb = [](year_month_day d) {
        return static_cast<unsigned>(d.month()) == 2 && d.day() == year_month_day_last{d.year(), month_day_last{February}}.day();
      };
      int y1 = int(d1.year()), m1 = int(unsigned(d1.month())), x1 = int(unsigned(d1.day()));
      int y2 = int(d2.year()), m2 = int(unsigned(d2.month())), x2 = int(unsigned(d2.day()));
      // The end of February is handled first, because turning x1 into 30 is what lets the next
      // step lower a 31 in the second date. From 28 February to 31 March 2001 both days become 30,
      // and the count is 30.
      if (feb(d1)) {
        if (feb(d2)) x2 = 30;
        x1 = 30;
      }
      if (x2 == 31 && x1 >= 30) x2 = 30;
      if (x1 == 31) x1 = 30;
      expected = 360 * (y2 - y1) + 30 * (m2 - m1) + (x2 - x1);
    }
    // Both sides are whole numbers, so they are compared exactly.
    EXPECT_EQ(Got(kFinDays), expected) << i;
    // The date shift runs on actual days only; on the 360-day basis the page refuses it with a
    // message.
    if (basis == 0) {
      // d2 = d1 + Days back through the calendar.
      const int shift = Whole(-5000, 5000);
      Put(kFinDays, shift, 0);
      const sys_days target = a + days{shift};
      // Targets outside the calendar are skipped here; the refusal table has a row for a shift
      // that goes too far.
      if (target < lo || target > hi) continue;
      EXPECT_EQ(Solve(kFinD2FromD1), 0);
      const year_month_day t{target};
      EXPECT_EQ(Got(kFinD2Month), static_cast<unsigned>(t.month()));
      EXPECT_EQ(Got(kFinD2Day), static_cast<unsigned>(t.day()));
      EXPECT_EQ(Got(kFinD2Year), static_cast<int>(t.year()));
    }
  }
}

TEST_F(FinSolveTest, DepreciationAndBondPricesAgainstTheirFormulas) {
  window->Open(kFinDepreciation);
  for (int i = 0; i < 200; ++i) {
    const long double n = Whole(1, 50), pv = Cents(1000, 100000), fv = Cents(0, 999);
    // With YR1 at 12 the schedule ends with year N, so a j up to N stays inside it. FV below 1000
    // and PV from 1000 up keep the amount to write off positive.
    const int j = Whole(1, static_cast<int>(n));
    Put(kFinN, n, 0);
    Put(kFinPv, pv);
    Put(kFinFv, fv);
    Put(kFinJ, j, 0);
    Put(kFinYr1, 12, 0);
    ASSERT_EQ(Solve(kFinSl), 0);
    Near(Got(kFinSl), (pv - fv) / n, 1, "SL");
    ASSERT_EQ(Solve(kFinSyd), 0);
    // The weights N, N - 1 and so on down to 1 add up to N * (N + 1) / 2: for N = 5 the first year
    // takes 5/15.
    Near(Got(kFinSyd), (pv - fv) * (n - j + 1) / (n * (n + 1) / 2), 1, "SYD");
  }
  window->Open(kFinBond);
  // The bond is priced by a number of periods here, so the test needs no dates and no accrued
  // interest.
  Setting(kFinSetBondInterval, 1);
  for (int i = 0; i < 200; ++i) {
    const int semi = i % 2;
    Setting(kFinSetBondFrequency, semi);
    // The yield starts at 0.5 because the annuity term divides by it; the coupon may be 0.
    const long double n = Whole(1, 60), rdv = Cents(50, 150), cpn = Cents(0, 12), yld = Cents(0.5L, 15);
    Put(kFinN, n, 0);
    Put(kFinRdv, rdv);
    Put(kFinCpn, cpn);
    Put(kFinYld, yld);
    ASSERT_EQ(Solve(kFinBondPrc), 0);
    // Semi-annual bonds halve both coupon and yield, and N then counts half years.
    const long double m = semi ? 2 : 1, y = yld / 100 / m, c = cpn / m;
    const long double price = rdv / std::pow(1 + y, n) + c * (1 - std::pow(1 + y, -n)) / y;
    Near(Got(kFinBondPrc), -price, 1, "PRC");
  }
}

TEST_F(FinSolveTest, RandomTypingNeverBreaksAPage) {
  // A mix of empty text, broken syntax, fractions, very small and large numbers, and values at or
  // just past the limits of fields such as years, days or P/Y.
  const char* const texts[] = {"", "0", "1", "-1", "12", "1E5", "abc", "5..1", "-100", "1.5", "9999", "10000", "257",
                               "2050", "1900", "31", "0.001", "-0", "1E-99", "99999999999999"};
  for (int round = 0; round < 150; ++round) {
    // The draw runs from 0 to kFinQuantityConversion, so a page kind numbered above it would not
    // be visited.
    const int32_t kind = Whole(0, kFinQuantityConversion);
    window->Open(kind);
    std::vector<int32_t> fields, solvable;
    for (const FinFieldEntry* e = FinFieldTable(kind); e->id != kFinTableEnd; ++e) {
      // Table entries without a field on the page are left out, since there is nothing to type
      // into.
      if (Field(e->id)) fields.push_back(e->id);
      if (FinFieldSolvable(kind, e->id)) solvable.push_back(e->id);
    }
    for (int32_t id : fields) Type(id, texts[Whole(0, static_cast<int>(std::size(texts)) - 1)]);
    for (int32_t id : solvable) {
      const int32_t message = Solve(id);
      // Results are not judged here: a solve may succeed or be refused, but a refusal must have a
      // text to show.
      EXPECT_TRUE(message == 0 || MsgGetText(message)[0] != '\0') << kind << "/" << id;
      // Every field holds at most one value.
      for (int32_t f : fields) EXPECT_LE(window->shown->Data()->GetCount(f), 1);
    }
  }
}

TEST_F(FinSolveTest, TypedTextsThatAreNoValidEntryEndInTheirMessages) {
  struct Case {
    int32_t kind, field;
    const char* text;
    const char* box;  // the field's own box
    int32_t solve;
  };
  // Mostly near misses, such as 1900 for a year that starts at 1901 or 257 for a limit of 256; the
  // last two fail as a fraction and as broken syntax. Each row solves for a field that depends on
  // the bad one.
  const Case cases[] = {
      {kFinDayCount, kFinD1Year, "1900", "Value must be between 1901 and 2099", kFinDays},
      {kFinBond, kFinD2Year, "2098", "Value must be between 1902 and 2097", kFinBondPrc},
      {kFinDepreciation, kFinYr1, "13", "Value must be between 1 and 12", kFinSl},
      {kFinDepreciation, kFinJ, "257", "Value must be between 1 and 256", kFinSl},
      {kFinAmortization, kFinPm1, "2.5", "Value must be an integer", kFinBal},
      {kFinCompoundInterest, kFinPv, "1x", "Invalid Syntax", kFinFv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    window->Open(c.kind);
    if (c.kind == kFinBond) Setting(kFinSetBondInterval, 0);  // the dates are inputs
    // Cleared after the page is set up, so that the first box found below belongs to the typed
    // text.
    FinBoxes().clear();
    Type(c.field, c.text);
    EXPECT_EQ(Solve(c.solve), 0);  // no Help message after the field's own box
    // ASSERT rather than EXPECT, because the next line reads the first element and an empty list
    // has none.
    ASSERT_FALSE(FinBoxes().empty());
    EXPECT_EQ(FinBoxes()[0], c.box);
    EXPECT_EQ(Value(c.field), nullptr);
    EXPECT_EQ(Value(c.solve), nullptr);
    // The focus goes to the field with the bad text, not to the one being solved, so the entry can
    // be corrected at once.
    EXPECT_EQ(Focused(), Field(c.field));
  }
}

TEST_F(FinSolveTest, ARateOfReturnOfMinusFiftyOrLessIsRefused) {
  window->Open(kFinCashFlow);
  // I% is required before the page solves for IRR, so it is filled in although the rate of return
  // does not depend on it.
  Type(kFinRate, "5");
  const DecimalNumber lost[2] = {Int(-100), Int(10)};  // IRR -90
  window->shown->Data()->SetValues(kFinCash, lost, 2);
  // 100 paid and 10 returned is a rate of -90 %. The page shows a message and leaves the field
  // without value or text, rather than showing that number.
  EXPECT_EQ(Solve(kFinIrr), kFinMsgCalculationError);
  EXPECT_EQ(Value(kFinIrr), nullptr);
  EXPECT_EQ(Field(kFinIrr)->TextString(), "");
  const DecimalNumber fair[2] = {Int(-100), Int(110)};  // IRR 10
  window->shown->Data()->SetValues(kFinCash, fair, 2);
  // The same page solves the next list, so the earlier refusal leaves nothing behind that blocks
  // it.
  EXPECT_EQ(Solve(kFinIrr), 0);
  EXPECT_NEAR(Got(kFinIrr), 10.0, 1e-9);
  // Two positive flows have no change of sign, which is reported with a different message than the
  // rate that was too low.
  const DecimalNumber same[2] = {Int(100), Int(110)};
  window->shown->Data()->SetValues(kFinCash, same, 2);
  EXPECT_EQ(Solve(kFinIrr), 2147);
}

TEST_F(FinSolveTest, EmptyFieldsShowNoBoxWhenSolving) {
  window->Open(kFinCashFlow);
  const DecimalNumber cash[2] = {Int(-100), Int(110)};
  window->shown->Data()->SetValues(kFinCash, cash, 2);
  // I% is left empty, and that is treated differently from a bad text: the Help message asks for
  // the input, and no box appears.
  EXPECT_EQ(Solve(kFinIrr), kFinMsgRequired);
  EXPECT_TRUE(FinBoxes().empty());
}

TEST_F(FinSolveTest, WhileAnotherWindowIsActiveTextsAreCheckedWithoutBoxes) {
  window->Open(kFinCompoundInterest);
  Enter(kFinPv, "100");
  // From here on captures must stay silent. CaptureField tells by its return value whether the
  // text was taken, 1 for accepted and 0 for rejected, and a rejected text leaves the stored
  // number alone.
  window->active = false;
  Type(kFinPv, "abc");
  EXPECT_EQ(window->shown->CaptureField(kFinPv), 0);
  EXPECT_EQ(Stored(kFinPv), "100");  // not the field's earlier number
  Type(kFinPv, "7");
  EXPECT_EQ(window->shown->CaptureField(kFinPv), 1);
  EXPECT_EQ(Stored(kFinPv), "7");
  // Good syntax but a value P/Y does not allow; the stored 1 remains, so a range failure is
  // handled like a syntax failure.
  Type(kFinPy, "0");  // out of its range
  EXPECT_EQ(window->shown->CaptureField(kFinPy), 0);
  EXPECT_EQ(Stored(kFinPy), "1");
  EXPECT_TRUE(FinBoxes().empty());
}
