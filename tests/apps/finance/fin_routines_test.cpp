// The financial routines on the worked examples, each expected value computed independently
// (exact fractions in the comments, closed forms in long double where a root is involved).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "apps/finance/fin_routines.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_func.h"
#include "decimal_text.h"

namespace { inline namespace TLX_UNITY_ID {

// Values with a fraction, such as "0.2" or "2.6", come in as text, so no binary rounding enters an
// exact compare.
DecimalNumber D(const char* text) { return DecimalFromText(text); }
// The literal 0 picks this overload: int is an exact match, while the text overload would need a
// null pointer conversion.
DecimalNumber D(int n) { return DecimalNumber(n); }

// Through the mantissa's text, so that the handheld's exponent sign never needs parsing.
double ToDouble(const DecimalNumber& x) {
  // BcdScale10 changes its operand in place, so the scaling works on a copy and the caller's
  // number stays as it was.
  DecimalNumber mantissa = x;
  const int exponent = BcdGetExponent(&x);
  // Shifting by the negated exponent leaves a number whose text needs no exponent part; the last
  // line multiplies the power of ten back in. With exponent 3, for instance, 1250 goes through the
  // text as 1.25.
  BcdScale10(&mantissa, -exponent);
  char text[64];
  BcdToTextStandard(&mantissa, text);
  std::string s(text);
  for (auto& c : s) {
    // std::stod knows only the ASCII minus and would throw on a text that starts with either of
    // these bytes.
    if (c == '\x1A' || c == '\xB0') c = '-';  // the handheld's minus signs
  }
  return std::stod(s) * std::pow(10.0, exponent);
}

// A failed ASSERT in this void helper returns from the helper alone, so the calling test goes on
// with its next line. The error code is checked first because an error value has no number to
// compare.
void ExpectNear(const DecimalNumber& x, long double expected, double relative = 1e-12) {
  ASSERT_EQ(BcdGetError(&x), 0);
  const double got = ToDouble(x);
  // The margin is relative plus a fixed 1e-12: an expected 1000 allows about 1e-9, and an expected
  // 0 still has a margin above zero.
  EXPECT_NEAR(got, static_cast<double>(expected), std::fabs(static_cast<double>(expected)) * relative + 1e-12);
}

}}  // namespace

// These helpers answer with codes rather than with -1, 0 and 1. A smaller first operand gives 2
// and an equal one 1, and FinSign puts zero together with the positive numbers under 1.
TEST(FinSupport, ComparisonsSignsAndBounds) {
  EXPECT_EQ(FinCompare(D(1), D(2)), 2);
  EXPECT_EQ(FinCompare(D(2), D(2)), 1);
  EXPECT_EQ(FinCompareSigned(D(3), D(2)), 1);
  EXPECT_EQ(FinSign(D(0)), 1);
  EXPECT_EQ(FinSign(D(-4)), 2);
  DecimalNumber error;
  // The code returned and the error stored in the number can differ: kFinDomain is returned as it
  // is but stored as kBcdIncorrectArgument, whereas kFinNoResult further down is stored unchanged.
  EXPECT_EQ(FinSetError(&error, kFinDomain), kFinDomain);
  EXPECT_EQ(BcdGetError(&error), kBcdIncorrectArgument);
  // An error value has no sign, so it gets a code of its own, apart from 1 and 2.
  EXPECT_EQ(FinSign(error), 240);
  FinSetError(&error, kFinNoResult);
  EXPECT_EQ(BcdGetError(&error), kFinNoResult);
  // The range is that of a signed 16-bit integer and so lopsided: -32768 passes while 32768 is
  // refused.
  EXPECT_EQ(FinCheckShortRange(D(32768)), kFinNoResult);
  EXPECT_EQ(FinCheckShortRange(D(-32768)), 0);
  int32_t v = 0;
  // Both bounds are passed in and the upper one is inclusive: 12 is accepted and written to v, 13
  // is refused.
  EXPECT_EQ(FinCheckIntBounds(D(12), 1, 12, &v), 0);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(FinCheckIntBounds(D(13), 1, 12, &v), kFinNoResult);
  EXPECT_TRUE(FinYearDays(1) == D(360));
  EXPECT_TRUE(FinYearDays(0) == D(365));
}

// Interest has the opposite sign of the principal: 90/360 of 10 % of 1000 is 25, returned as -25.
// That quotient is exact and compared with ==, while 90/365 does not terminate and needs a
// tolerance.
TEST(FinClosed, SimpleInterestOnBothYearBases) {
  DecimalNumber r;
  ASSERT_EQ(FinSimpleInterest(&r, D(90), D(10), D(1000), kFinYearActual), 0);
  ExpectNear(r, -24.6575342465753424657534L);  // -(90/365) * 100
  FinSimpleInterest(&r, D(90), D(10), D(1000), kFinYear360);
  EXPECT_TRUE(r == D(-25));
  // The future value is the interest minus the principal, here -25 - 1000 = -1025 on the 360-day
  // base.
  FinSimpleFutureValue(&r, D(90), D(10), D(1000), kFinYearActual);
  ExpectNear(r, -1024.6575342465753424657534L);
  FinSimpleFutureValue(&r, D(90), D(10), D(1000), kFinYear360);
  EXPECT_TRUE(r == D(-1025));
}

TEST(FinClosed, ConversionsMarginsAndLeverages) {
  DecimalNumber r;
  FinEffFromApr(&r, D(12), D(12));
  ExpectNear(r, (std::pow(1.01L, 12.0L) - 1) * 100);
  // Kept in a variable of its own, because r is the output of the next call, which has to lead
  // back to the 12 % this value came from.
  const DecimalNumber eff = r;
  FinAprFromEff(&r, D(12), eff);
  ExpectNear(r, 12.0L, 1e-13);
  // Four periods of 3 % give 1.03^4 = 1.12550881, which terminates, so the expected percentage is
  // written out in full.
  FinEffFromApr(&r, D(4), D(12));
  ExpectNear(r, 12.550881L, 1e-12);
  // Cost, selling price and margin form a triangle in which each is found from the other two: 200
  // * (1 - 25/100) = 150. The margin is a percentage of the selling price, not of the cost.
  FinCostFromMargin(&r, D(25), D(200));
  EXPECT_TRUE(r == D(150));
  FinMarginFromCost(&r, D(150), D(200));
  EXPECT_TRUE(r == D(25));
  FinSellFromMargin(&r, D(150), D(25));
  EXPECT_TRUE(r == D(200));
  // This margin is a plain ratio, not a percentage: (1000 - 800) / 1000 = 0.2. The next two calls
  // invert it, 800 / (1 - 0.2) = 1000 and 1000 * (1 - 0.2) = 800.
  FinMosMargin(&r, D(1000), D(800));
  EXPECT_TRUE(r == D("0.2"));
  FinMosSales(&r, D("0.2"), D(800));
  EXPECT_TRUE(r == D(1000));
  FinMosBreakEven(&r, D(1000), D("0.2"));
  EXPECT_TRUE(r == D(800));
  // SAL - VC - FC = 0: the division by zero shows in the result.
  EXPECT_NE(FinDolDegree(&r, D(500), D(500), D(1000)) + (BcdClassify(&r) != kDecimalFinite), 0);
  // The arguments run fixed cost, variable cost, sales: (1000 - 500) / (1000 - 500 - 200) =
  // 500/300. Swapping the first two would give 800/300.
  FinDolDegree(&r, D(200), D(500), D(1000));
  ExpectNear(r, 500.0L / 300.0L);
  // 100 / (100 - 20) = 1.25, and the inverse below is 1.25 * 20 / (1.25 - 1) = 100.
  FinDflDegree(&r, D(20), D(100));
  EXPECT_TRUE(r == D("1.25"));
  FinDflEbit(&r, D("1.25"), D(20));
  EXPECT_TRUE(r == D(100));
  // Sales less variable cost is 500; taking off 200 and 50 as well leaves 250, so the degree is 2.
  // Solving (S - 500) / (S - 750) = 2 then leads back to S = 1000.
  FinDclDegree(&r, D(1000), D(200), D(50), D(500));
  ExpectNear(r, 500.0L / 250.0L);
  FinDclSales(&r, D(2), D(200), D(50), D(500));
  EXPECT_TRUE(r == D(1000));
  // Quantity, profit and price are three views of one balance: (1000 + 500) / (30 - 20) = 150, (30
  // - 20) * 150 - 1000 = 500 and (1000 + 500) / 150 + 20 = 30.
  FinBevQuantity(&r, D(1000), D(30), D(500), D(0), D(20), 0);
  EXPECT_TRUE(r == D(150));
  FinBevProfit(&r, D(1000), D(30), D(150), D(0), D(20), 0);
  EXPECT_TRUE(r == D(500));
  FinBevPrice(&r, D(1000), D(500), D(150), D(0), D(0), D(20), 0, 0);
  EXPECT_TRUE(r == D(30));
  // The selector decides which operands count, and the others are passed as zero. 241 multiplies
  // the first two, 30 * 7, and 246 divides the fourth by the fifth, 140 / 20.
  FinQuantityConvert(241, &r, D(30), D(7), D(0), D(0), D(0));
  EXPECT_TRUE(r == D(210));
  FinQuantityConvert(246, &r, D(0), D(0), D(0), D(140), D(20));
  EXPECT_TRUE(r == D(7));
}

TEST(FinTvm, ClosedFormsAndRefusals) {
  DecimalNumber r;
  // At a zero rate the annuity formula would divide by zero; the payment is then the plain share
  // -(1000 + 0) / 12.
  ASSERT_EQ(FinTvmSolve(kFinTvmPmt, &r, D(12), D(0), D(1000), D(0), D(0), D(1), D(1), kFinPayEnd, kFinOddOff), 0);
  EXPECT_TRUE(r == D("-83.3333333333333"));
  // A rate of -100 % makes the growth factor 1 + i zero. The rate's own selector is absent from
  // the list because there the rate is the unknown.
  for (uint8_t sel : {kFinTvmN, kFinTvmPv, kFinTvmPmt, kFinTvmFv}) {
    EXPECT_EQ(FinTvmSolve(sel, &r, D(12), D(-100), D(1000), D(-100), D(0), D(1), D(1), 0, 2), kFinDomain);
  }
  // Two kinds of refusal for P/Y: 12.5 fails for not being whole, 10000 is whole but outside the
  // accepted range.
  EXPECT_EQ(FinTvmSolve(kFinTvmPmt, &r, D(12), D(5), D(1000), D(0), D(0), D("12.5"), D(1), 0, 2), kFinNotInteger);
  EXPECT_EQ(FinTvmSolve(kFinTvmPmt, &r, D(12), D(5), D(1000), D(0), D(0), D(10000), D(1), 0, 2), kFinDomain);
  // P/Y 12, C/Y 4: the periodic rate is (1 + I%/400)^(1/3) - 1.
  FinTvmContext ctx;
  // FinTvmSetup takes no selector argument, so the context gets its selector beforehand.
  ctx.selector = kFinTvmPmt;
  FinTvmSetup(&ctx, D(12), D(8), D(1000), D(0), D(0), D(12), D(4));
  // The context holds the periodic rate as a fraction: 8 / 400 = 0.02 per quarter, and the cube
  // root of 1.02 less 1 is about 0.00662 per month.
  ExpectNear(ctx.rate, std::pow(1.02L, 1.0L / 3) - 1, 1e-12);
  // Payment of a 12-period loan at 1 %: 1000 i / (1 - (1 + i)^-12).
  FinTvmSolve(kFinTvmPmt, &r, D(12), D(1), D(1000), D(0), D(0), D(1), D(1), kFinPayEnd, kFinOddOff);
  ExpectNear(r, -1000 * 0.01L / (1 - std::pow(1.01L, -12.0L)), 1e-12);
  // N need not be whole. Setting 1000 = 100 * (1 - 1.01^-N) / 0.01 gives 1.01^-N = 0.9, so N is
  // about 10.59.
  FinTvmSolve(kFinTvmN, &r, D(0), D(1), D(1000), D(-100), D(0), D(1), D(1), kFinPayEnd, kFinOddOff);
  ExpectNear(r, std::log(1 / 0.9L) / std::log(1.01L), 1e-12);
}

// A rate has no closed form here, so the test puts the solved rate back into the annuity equation
// and looks at what is left over.
TEST(FinTvm, RateByNewtonHasSmallResidual) {
  struct Case {
    int pmt;
    bool positive;
  };
  // Twelve payments of 100 repay 1200 for 1000, which needs a positive rate; twelve of 80 repay
  // only 960, so the rate is negative.
  for (Case c : {Case{-100, true}, Case{-80, false}}) {
    DecimalNumber rate;
    ASSERT_EQ(FinTvmSolve(kFinTvmRate, &rate, D(12), D(0), D(1000), D(c.pmt), D(0), D(1), D(1), kFinPayEnd,
                          kFinOddOff),
              0);
    EXPECT_EQ(rate > D(0), c.positive);
    // Residual in long double: PV + PMT a(n, i).
    const long double i = ToDouble(rate) / 100.0L;
    // With P/Y and C/Y both 1 the rate divided by 100 is the periodic rate. The formula divides by
    // i, so neither case may have a zero rate.
    const long double residual = 1000 + c.pmt * (1 - std::pow(1 + i, -12.0L)) / i;
    EXPECT_LT(std::fabs(residual), 1e-9L * 1000);
  }
  DecimalNumber r;
  // Without a change of sign no rate balances the flows. Three positive amounts count as a domain
  // error, but with FV zero the same situation is reported as no result.
  EXPECT_EQ(FinTvmSolve(kFinTvmRate, &r, D(12), D(0), D(1000), D(100), D(10), D(1), D(1), 0, 2), kFinDomain);
  EXPECT_EQ(FinTvmSolve(kFinTvmRate, &r, D(12), D(0), D(1000), D(100), D(0), D(1), D(1), 0, 2), kFinNoResult);
  // 1000 + 200 equals twelve payments of 100, so the flows balance at a zero rate and the solver
  // must accept it. With payments of 50 the undiscounted flows leave 600 over, and no result is
  // found.
  EXPECT_EQ(FinTvmSolve(kFinTvmRate, &r, D(12), D(0), D(1000), D(-100), D(200), D(1), D(1), 0, 2), 0);
  EXPECT_EQ(FinTvmSolve(kFinTvmRate, &r, D(12), D(0), D(1000), D(-50), D(200), D(1), D(1), 0, 2), kFinNoResult);
}

// Each round solves for the payment first, then takes the five variables in turn as the unknown
// and expects the value the other four were built from.
TEST(FinTvm, RandomLoansReproduceEachVariable) {
  // The constant seed makes each run test the same 40 loans, so a failing round can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed](int lo, int hi) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so they are shifted out before
    // the remainder is taken. Unsigned arithmetic makes the overflow in the step above a defined
    // wraparound.
    return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
  };
  for (int round = 0; round < 40; ++round) {
    // Monthly loans up to 30 years or yearly ones up to 40: growth stays well conditioned.
    const bool monthly = next(0, 1) != 0;
    const DecimalNumber n(monthly ? next(12, 360) : next(2, 40));
    // Whole hundredths from 0.01 to 20 %; zero is left out, since the rate's absence from the
    // formulas is a case of its own.
    const DecimalNumber rate = DecimalNumber(next(1, 2000)) / DecimalNumber(100);
    const DecimalNumber pv(next(1000, 500000));
    const DecimalNumber fv(-next(0, 1000));
    const DecimalNumber py(monthly ? 12 : 1);
    const int timing = next(0, 1);
    DecimalNumber pmt;
    ASSERT_EQ(FinTvmSolve(kFinTvmPmt, &pmt, n, rate, pv, D(0), fv, py, py, timing, kFinOddOff), 0);
    const DecimalNumber inputs[] = {n, rate, pv, pmt, fv};
    // Indexing by sel - kFinTvmN needs the selectors to be consecutive, in the order N, rate, PV,
    // PMT, FV used by both arrays.
    for (uint8_t sel = kFinTvmN; sel <= kFinTvmFv; ++sel) {
      DecimalNumber v[5] = {n, rate, pv, pmt, fv};
      // Blanking the unknown shows that the answer comes from the other four and is not just the
      // input handed back.
      v[sel - kFinTvmN] = D(0);
      DecimalNumber got;
      ASSERT_EQ(FinTvmSolve(sel, &got, v[0], v[1], v[2], v[3], v[4], py, py, timing, kFinOddOff), 0)
          << "round " << round << " selector " << int(sel) << " n " << ToDouble(n) << " rate " << ToDouble(rate)
          << " pv " << ToDouble(pv) << " fv " << ToDouble(fv) << " py " << ToDouble(py) << " timing " << timing;
      const double want = ToDouble(inputs[sel - kFinTvmN]);
      // FV is a small difference of amounts grown by (1 + i)^N: judged against their size.
      const long double growth = std::pow(1 + ToDouble(rate) / 100 / ToDouble(py), ToDouble(n));
      // At 20 % over 40 years growth is about 1470, so a PV of 500000 becomes some 735 million,
      // while FV is at most 1000 in size. A tolerance relative to FV itself would ask for more
      // digits than the subtraction leaves.
      const double scale = sel == kFinTvmFv ? static_cast<double>(ToDouble(pv) * growth) : std::fabs(want);
      EXPECT_NEAR(ToDouble(got), want, scale * 1e-10 + 1e-9) << "round " << round << " sel " << int(sel);
    }
  }
}

TEST(FinCashFlow, WorkedExamples) {
  const DecimalNumber flows[] = {D(-1000), D(300), D(400), D(500)};
  DecimalNumber r;
  ASSERT_EQ(FinCashFlowSolve(kFinCashNpv, &r, D(0), 4, flows), 0);
  EXPECT_TRUE(r == D(200));
  // The running sums are -1000, -700, -300 and 200. Two periods pass with money still missing and
  // the third brings 500 for the missing 300, hence 2 + 300/500 = 2.6.
  FinCashFlowSolve(kFinCashPbp, &r, D(0), 4, flows);
  EXPECT_TRUE(r == D("2.6"));
  FinCashFlowSolve(kFinCashNfv, &r, D(0), 4, flows);
  EXPECT_TRUE(r == D(200));
  // With three flows the running sum ends at -300, so the outlay is not paid back.
  EXPECT_EQ(FinCashFlowSolve(kFinCashPbp, &r, D(0), 3, flows), kFinNoResult);
  EXPECT_EQ(FinCashFlowSolve(kFinCashIrr, &r, D(0), 1, flows), kFinDomain);
  // A list without a negative flow has no change of sign and so no rate of return.
  const DecimalNumber noChange[] = {D(0), D(5)};
  EXPECT_EQ(FinCashFlowSolve(kFinCashIrr, &r, D(0), 2, noChange), kFinNoResult);
  EXPECT_EQ(FinCashFlowSolve(kFinCashNpv, &r, D(0), 0, flows), kFinEmptyList);
  EXPECT_EQ(FinCashFlowSolve(kFinCashNpv, &r, D(-100), 4, flows), kFinDomain);
  // The first flow is already positive, so payback is immediate and the later -5 does not matter.
  const DecimalNumber first[] = {D(10), D(-5)};
  FinCashFlowSolve(kFinCashPbp, &r, D(0), 2, first);
  EXPECT_TRUE(r == D(0));
  // IRR: the NPV at the answer vanishes.
  ASSERT_EQ(FinCashFlowSolve(kFinCashIrr, &r, D(0), 4, flows), 0);
  const long double i = ToDouble(r) / 100;
  const long double npv = -1000 + 300 / (1 + i) + 400 / std::pow(1 + i, 2.0L) + 500 / std::pow(1 + i, 3.0L);
  EXPECT_LT(std::fabs(npv), 1e-7L);
  // NPV at 10 % against the sum written out.
  FinCashFlowSolve(kFinCashNpv, &r, D(10), 4, flows);
  ExpectNear(r, -1000 + 300 / 1.1L + 400 / (1.1L * 1.1L) + 500 / (1.1L * 1.1L * 1.1L));
}

TEST(FinAmortization, FirstPaymentAndSums) {
  DecimalNumber r;
  // The lambda writes into the shared r, so each check must directly follow the call it belongs
  // to. The yearly 12 % with P/Y and C/Y of 12 makes exactly 1 % a month.
  auto amort = [&r](uint8_t sel, int pm1, int pm2, int timing) {
    return FinAmortSolve(sel, &r, D(pm1), D(pm2), D(12), D(12), timing, D(12), D(1000), D(-100));
  };
  ASSERT_EQ(amort(kFinAmortInt, 1, 1, kFinPayEnd), 0);
  // One percent of 1000 is 10 of interest, reported as negative; the other 90 of the payment
  // reduce the balance to 910.
  EXPECT_TRUE(r == D(-10));
  amort(kFinAmortPrn, 1, 1, kFinPayEnd);
  EXPECT_TRUE(r == D(-90));
  amort(kFinAmortBal, 1, 1, kFinPayEnd);
  EXPECT_TRUE(r == D(910));
  // A payment at the start of the period comes before any interest has built up, so the first one
  // is principal in full.
  amort(kFinAmortInt, 1, 1, kFinPayBegin);
  EXPECT_TRUE(r == D(0));
  amort(kFinAmortPrn, 1, 1, kFinPayBegin);
  EXPECT_TRUE(r == D(-100));
  // The sums want PM1 strictly before PM2, and payments are numbered from 1, so payment 0 is
  // refused as well.
  EXPECT_EQ(amort(kFinAmortSumInt, 3, 3, kFinPayEnd), kFinDomain);
  EXPECT_EQ(amort(kFinAmortBal, 0, 0, kFinPayEnd), kFinDomain);
  EXPECT_EQ(FinAmortSolve(kFinAmortInt, &r, D("1.5"), D(2), D(12), D(12), 0, D(12), D(1000), D(-100)),
            kFinNotInteger);
  // Sums over payments 2 to 5 against the loop in long double.
  long double balance = 1000, sumInt = 0, sumPrn = 0;
  // The loop starts at payment 1 even though the sums start at 2, because payment 2 needs the
  // balance left by payment 1: 9.10 of interest on 910.
  for (int k = 1; k <= 5; ++k) {
    const long double interest = -std::fabs(balance * 0.01L);
    const long double principal = balance * 0.01L - 100;
    if (k >= 2) {
      sumInt += interest;
      sumPrn += principal;
    }
    // The balance moves last, since both parts of a payment are worked out from the balance before
    // it.
    balance += principal;
  }
  amort(kFinAmortSumInt, 2, 5, kFinPayEnd);
  ExpectNear(r, sumInt);
  amort(kFinAmortSumPrn, 2, 5, kFinPayEnd);
  ExpectNear(r, sumPrn);
  amort(kFinAmortBal, 1, 5, kFinPayEnd);
  ExpectNear(r, balance);
}

TEST(FinDates, SerialsAgainstTheCalendar) {
  using namespace std::chrono;
  const sys_days origin = year{1901} / January / 1;
  EXPECT_EQ(FinDateSerial(1901, 1, 1), 1);
  EXPECT_EQ(FinDateSerial(1901, 12, 31), 365);
  EXPECT_EQ(FinDateSerial(1902, 1, 1), 366);
  EXPECT_EQ(FinDateSerial(2099, 12, 31), kFinLastSerial);
  // Walks through the whole supported range, so each leap day and each turn of a year is tried in
  // both directions.
  for (sys_days d = origin; d <= sys_days{year{2099} / December / 31}; d += days{1}) {
    const year_month_day ymd{d};
    const int y = int(ymd.year()), m = int(unsigned(ymd.month())), dd = int(unsigned(ymd.day()));
    const int32_t serial = FinDateSerial(y, m, dd);
    // Serial 1 is the first day itself, hence the + 1 on the difference. ASSERT ends the test at
    // the first mismatch instead of reporting thousands that follow from it.
    ASSERT_EQ(serial, (d - origin).count() + 1) << y << "-" << m << "-" << dd;
    int y2 = 0, m2 = 0, d2 = 0;
    FinSerialToDate(serial, &y2, &m2, &d2);
    // Packing year, month and day into one number lets a single compare cover all three.
    ASSERT_EQ(y2 * 10000 + m2 * 100 + d2, y * 10000 + m * 100 + dd) << serial;
  }
}

TEST(FinDates, DayCountsAndShifts) {
  struct Case {
    int y1, m1, d1, y2, m2, d2, basis, days;
  };
  // Basis 0 counts real days, basis 1 months of 30. From 31 January to 1 March 2001 the latter
  // gives 60 + 1 - 30 = 31. A last day of February counts as the 30th, so 28 February to 31 March
  // 2001 is 30, but 28 February 2000 is not the last day and gives 30 + 1 - 28 = 3.
  const Case cases[] = {
      {2001, 1, 31, 2001, 3, 1, 0, 29},  {2001, 1, 31, 2001, 3, 1, 1, 31},
      {2001, 2, 28, 2001, 3, 31, 1, 30}, {2000, 2, 28, 2000, 3, 1, 1, 3},
      {2000, 2, 29, 2000, 3, 1, 0, 1},   {2001, 3, 1, 2001, 1, 31, 0, -29},
  };
  for (const Case& c : cases) {
    DecimalNumber r;
    ASSERT_EQ(FinDaysBetween(&r, c.y1, c.m1, c.d1, c.y2, c.m2, c.d2, c.basis), 0);
    EXPECT_TRUE(r == D(c.days)) << c.y1 << "-" << c.m1 << "-" << c.d1 << " basis " << c.basis;
  }
  int y1 = 2099, m1 = 12, d1 = 1, y2 = 0, m2 = 0, d2 = 0;
  // One day past the calendar's end: 1 December 2099 plus 31 days would be 1 January 2100. Thirty
  // days land on the last valid date.
  EXPECT_EQ(FinDateShift(kFinShiftForward, 0, &y1, &m1, &d1, &y2, &m2, &d2, D(31)), kFinNoResult);
  EXPECT_EQ(FinDateShift(kFinShiftForward, 0, &y1, &m1, &d1, &y2, &m2, &d2, D(30)), 0);
  EXPECT_EQ(y2 * 10000 + m2 * 100 + d2, 20991231);
  EXPECT_EQ(FinDateShift(kFinShiftForward, 0, &y1, &m1, &d1, &y2, &m2, &d2, D(-1)), 0);
  EXPECT_EQ(y2 * 10000 + m2 * 100 + d2, 20991130);
  EXPECT_EQ(FinDateShift(kFinShiftForward, 0, &y1, &m1, &d1, &y2, &m2, &d2, D("1.5")), kFinNoResult);
  // The same shift on the other day basis is refused, even though a single day is well in range.
  EXPECT_EQ(FinDateShift(kFinShiftForward, 1, &y1, &m1, &d1, &y2, &m2, &d2, D(1)), kFinNoResult);
  y2 = 2000, m2 = 3, d2 = 1;
  // Shifting back reads the second date and overwrites the first, the reverse of the calls above.
  EXPECT_EQ(FinDateShift(kFinShiftBack, 0, &y1, &m1, &d1, &y2, &m2, &d2, D(1)), 0);
  EXPECT_EQ(y1 * 10000 + m1 * 100 + d1, 20000229);
}

TEST(FinDepreciationSchedules, WorkedSchedules) {
  struct Case {
    uint8_t method;
    int n, rate, pv, fv, yr1;
    std::vector<long double> years;  // depreciation of each schedule year, computed by hand
  };
  // With YR1 at 6 the first year takes 6/12 of 1800, and the missing 900 falls into a sixth year.
  // DB takes 200 / 5 = 40 % of what is left, 10000, 6000, 3600, 2160, until the last year is
  // limited to 1296 - 1000 = 296. FP takes 60 % of 4000 = 2400 in its second year; 60 % of 1600
  // would be 960, but only 600 remain above FV.
  const Case cases[] = {
      {kFinDeprSL, 5, 0, 10000, 1000, 12, {1800, 1800, 1800, 1800, 1800}},
      {kFinDeprSL, 5, 0, 10000, 1000, 6, {900, 1800, 1800, 1800, 1800, 900}},
      {kFinDeprDB, 5, 200, 10000, 1000, 12, {4000, 2400, 1440, 864, 296}},
      // SYD: (N - k + 1) / 15 of 9000.
      {kFinDeprSYD, 5, 0, 10000, 1000, 12, {3000, 2400, 1800, 1200, 600}},
      // FP at 60 %: 6000, then 60 % of 4000 would cross FV: cut to the 3000 left, then 0.
      {kFinDeprFP, 4, 60, 10000, 1000, 12, {6000, 2400, 600, 0}},
  };
  for (const Case& c : cases) {
    // The amount still to be written off starts at PV - FV and falls by each year's share; it is
    // what the second output must show.
    long double left = c.pv - c.fv;
    for (size_t k = 0; k < c.years.size(); ++k) {
      DecimalNumber r, rdv, third;
      ASSERT_EQ(FinDepreciation(c.method, &r, &rdv, &third, D(c.n), D(c.rate), D(c.pv), D(c.fv),
                                D(int(k) + 1), D(c.yr1)),
                0);
      left -= c.years[k];
      ExpectNear(r, c.years[k]);
      ExpectNear(rdv, left);
      EXPECT_TRUE(third == D(int(k) + 1));
    }
    DecimalNumber r, rdv, third;
    // One year past the end of the schedule is refused, and the three outputs carry the error, so
    // no figure from the year before can be mistaken for a result.
    EXPECT_EQ(FinDepreciation(c.method, &r, &rdv, &third, D(c.n), D(c.rate), D(c.pv), D(c.fv),
                              D(int(c.years.size()) + 1), D(c.yr1)),
              kFinNoResult);
    EXPECT_EQ(BcdGetError(&r), kFinNoResult);
    EXPECT_EQ(BcdGetError(&rdv), kFinNoResult);
    EXPECT_EQ(BcdGetError(&third), kFinNoResult);
  }
  DecimalNumber r, rdv, third;
  // Four refusals in turn: FV above PV, YR1 above 12, N above 255 and a negative rate, the last
  // even though straight line has no use for a rate.
  EXPECT_EQ(FinDepreciation(kFinDeprSL, &r, &rdv, &third, D(5), D(0), D(100), D(200), D(1), D(12)), kFinNoResult);
  EXPECT_EQ(FinDepreciation(kFinDeprSL, &r, &rdv, &third, D(5), D(0), D(100), D(0), D(1), D(13)), kFinNoResult);
  EXPECT_EQ(FinDepreciation(kFinDeprSL, &r, &rdv, &third, D(256), D(0), D(100), D(0), D(1), D(12)), kFinNoResult);
  EXPECT_EQ(FinDepreciation(kFinDeprSL, &r, &rdv, &third, D(5), D(-1), D(100), D(0), D(1), D(12)), kFinNoResult);
  // The last year takes whatever is left: 50 % of 100 would be 50, but with N = 1 the whole 90
  // goes at once.
  ASSERT_EQ(FinDepreciation(kFinDeprDB, &r, &rdv, &third, D(1), D(50), D(100), D(10), D(1), D(12)), 0);
  EXPECT_TRUE(r == D(90));
  EXPECT_TRUE(rdv == D(0));
}

TEST(FinBonds, SchedulesPricesAndYields) {
  // Semi-annual, 30/360: 15 March 2020 to 1 September 2025.
  DecimalNumber a, dsc, e, days;
  int32_t nc = 0;
  // Coupon days follow from the maturity: 1 March and 1 September. Fourteen days have passed since
  // the last one and 166 of the 180 remain; eleven coupons follow, one in 2020 and two in each of
  // the years 2021 to 2025.
  ASSERT_EQ(FinBondPeriods(&a, &dsc, &e, &nc, &days, {2020, 3, 15, 2025, 9, 1}, kFinYear360, 1), 0);
  EXPECT_TRUE(a == D(14) && dsc == D(166) && e == D(180));
  EXPECT_EQ(nc, 11);
  // The same on actual days: previous coupon 1 March 2020, next 1 September 2020.
  ASSERT_EQ(FinBondPeriods(&a, &dsc, &e, &nc, &days, {2020, 3, 15, 2025, 9, 1}, kFinYearActual, 1), 0);
  EXPECT_TRUE(a == D(14) && dsc == D(170) && e == D(184));
  EXPECT_EQ(nc, 11);
  EXPECT_EQ(FinBondPeriods(&a, &dsc, &e, &nc, &days, {1901, 3, 15, 2025, 9, 1}, 0, 1), kFinNoResult);

  DecimalNumber prc, interest, cost, prcTerm, i2, c2;
  // Buying on a coupon day leaves no accrued interest and exactly eleven periods, so pricing by
  // dates and pricing by a term of 11 must agree to the last digit.
  const FinBondDates onCoupon{2020, 3, 1, 2025, 9, 1};
  ASSERT_EQ(FinBondPrice(&prc, &interest, &cost, D(100), D(5), D(6), D(0), onCoupon, kFinYear360, 1, 0), 0);
  EXPECT_TRUE(interest == D(0));
  ASSERT_EQ(FinBondPrice(&prcTerm, &i2, &c2, D(100), D(5), D(6), D(11), onCoupon, kFinYear360, 1, 1), 0);
  EXPECT_TRUE(prc == prcTerm);
  // Price by the textbook sum: 2.5 per half year, 3 % per half year, 11 periods.
  long double expected = 100 / std::pow(1.03L, 11.0L);
  for (int k = 1; k <= 11; ++k) expected += 2.5L / std::pow(1.03L, static_cast<long double>(k));
  // The price is money paid out and therefore negative, while redemption and coupons are positive.
  ExpectNear(prc, -expected);
  // When coupon and yield are equal, the price over whole periods is the redemption value itself.
  FinBondPrice(&prc, &interest, &cost, D(100), D(5), D(5), D(0), onCoupon, kFinYear360, 1, 0);
  ExpectNear(prc, -100.0L);
  EXPECT_EQ(FinBondPrice(&prc, &interest, &cost, D(100), D(5), D(5), D(0), {2025, 9, 1, 2025, 9, 1}, 0, 1, 0),
            kFinDomain);
  EXPECT_EQ(BcdGetError(&prc), kBcdIncorrectArgument);
  EXPECT_EQ(FinBondPrice(&prc, &interest, &cost, D(100), D(5), D(5), D("2.5"), onCoupon, 0, 1, 1), kFinNotInteger);

  // Yield back from the price, off a coupon date, on both bases; and a zero coupon.
  for (int basis : {kFinYearActual, kFinYear360}) {
    for (int cpn : {0, 7}) {
      const FinBondDates dates{2021, 6, 17, 2031, 2, 28};
      FinBondPrice(&prc, &interest, &cost, D(100), D(cpn), D("4.25"), D(0), dates, basis, 1, 0);
      DecimalNumber yld;
      // The negative price goes back in just as it was returned. The wider margin of 1e-6 is there
      // because the yield is searched for, not computed from a formula.
      ASSERT_EQ(FinBondYield(&yld, D(100), D(cpn), prc, D(0), dates, basis, 1, 0), 0);
      EXPECT_NEAR(ToDouble(yld), 4.25, 1e-6);
    }
  }
  DecimalNumber yld;
  // A positive price has the same sign as the redemption and the coupons, so no yield can balance
  // them. The next call fails for another reason: the purchase is one day after maturity.
  EXPECT_EQ(FinBondYield(&yld, D(100), D(5), D(100), D(10), onCoupon, 0, 1, 1), kFinDomain);
  EXPECT_EQ(FinBondYield(&yld, D(100), D(5), D(-90), D(0), {2025, 9, 2, 2025, 9, 1}, 0, 1, 0), kFinDomain);
}

TEST(FinTvm, NewtonStopsAtItsStepBudgetWithTheBestRate) {
  FinTvmContext ctx;
  ctx.rate = D(0);
  DecimalNumber result;
  uint16_t step = 1;
  int calls = 0;
  // A residual that never shrinks: each step moves the rate by 1 and never converges.
  while (step == 1 && calls < 1000) {
    // With a slope of 1 each residual of 1 lowers the rate by 1. Three calls bring it from 0 to
    // -3, and the fourth meets the smaller residual 0.5 there.
    ctx.residual = calls == 3 ? D("0.5") : D(1);
    ctx.slope = D(1);
    // A return of 1 asks for another step. The limit of 1000 in the loop condition ends the test
    // even if the routine's own budget did not.
    step = FinNewtonStep(&ctx, &result);
    ++calls;
  }
  EXPECT_EQ(step, kFinNoResult);
  EXPECT_EQ(calls, kFinNewtonMaxSteps);
  EXPECT_EQ(BcdGetError(&result), kFinNoResult);
  EXPECT_TRUE(ctx.rate == D(-3));  // where the smallest residual was met
}
