// The financial routines' iterative and looping work, with QuantLib's IRR and bond yield on
// the same data in the same run as the peer.
#include <benchmark/benchmark.h>

#include <ql/cashflows/simplecashflow.hpp>
#include <ql/cashflows/cashflows.hpp>
#include <ql/instruments/bonds/fixedratebond.hpp>
#include <ql/pricingengines/bond/bondfunctions.hpp>
#include <ql/settings.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/thirty360.hpp>
#include <ql/time/schedule.hpp>

#include <random>
#include <vector>

#include "apps/finance/fin_routines.h"

namespace {

// 80 flows: an outlay, then returns of 30 to 130 (fixed seed).
std::vector<double> Flows() {
  // A fresh generator with a fixed seed gives the same list on every call, so the two IRR
  // benchmarks work on identical flows. The mapping from generator to integers is left to the
  // standard library, so the amounts may differ between library implementations.
  std::mt19937 rng(72);
  std::uniform_int_distribution<int> amount(30, 130);
  // Index 0 is the outlay and indices 1 to 79 the returns. Returns average 80, so their expected
  // sum is about 6320 against 5000, which calls for a small positive rate.
  std::vector<double> flows = {-5000};
  for (int t = 1; t < 80; ++t) flows.push_back(amount(rng));
  return flows;
}

void BM_FinTvmRate(benchmark::State& state) {
  for (auto _ : state) {
    // The result is declared inside the loop, so no solve starts from the previous answer.
    DecimalNumber r;
    FinTvmSolve(kFinTvmRate, &r, DecimalNumber(360), DecimalNumber(0), DecimalNumber(200000), DecimalNumber(-1200),
                DecimalNumber(0), DecimalNumber(12), DecimalNumber(12), kFinPayEnd, kFinOddOff);
    // The result counts as used here, so the compiler cannot drop the work that produced it.
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FinTvmRate);

void BM_FinIrr80(benchmark::State& state) {
  std::vector<DecimalNumber> flows;
  // The flows are whole numbers, so the cast to int loses nothing. Converting before the loop
  // keeps this cost out of the time.
  for (double f : Flows()) flows.emplace_back(static_cast<int>(f));
  for (auto _ : state) {
    DecimalNumber r;
    FinCashFlowSolve(kFinCashIrr, &r, DecimalNumber(0), static_cast<uint16_t>(flows.size()), flows.data());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FinIrr80);

// This peer works in binary doubles while the routine above works in DecimalNumber, so the ratio
// of the two times includes the cost of the arithmetic as well as that of the solver.
void BM_QuantLibIrr80(benchmark::State& state) {
  using namespace QuantLib;
  const Date start(1, January, 2020);
  // The evaluation date is global to QuantLib, so each of the two QuantLib benchmarks sets its own
  // before it builds anything.
  Settings::instance().evaluationDate() = start;
  const std::vector<double> flows = Flows();
  Leg leg;
  // The leg starts at t = 1 because the outlay is passed to the solver as the price. Flows fall on
  // 1 January of successive years, so 30/360 makes the time to flow t exactly t years, as in a
  // plain periodic IRR.
  for (size_t t = 1; t < flows.size(); ++t) leg.push_back(ext::make_shared<SimpleCashFlow>(flows[t], start + Period(int(t), Years)));
  const Thirty360 dayCounter(Thirty360::BondBasis);
  for (auto _ : state) {
    // The sign change turns the outlay of -5000 into a price of 5000. The solver starts from 5 %
    // and stops at an accuracy of 1e-10 or after 100 evaluations.
    Rate r = CashFlows::yield(leg, -flows[0], dayCounter, Compounded, Annual, false, start, start, 1e-10, 100, 0.05);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_QuantLibIrr80);

void BM_FinAmortization360(benchmark::State& state) {
  for (auto _ : state) {
    DecimalNumber r;
    // The range from payment 1 to 360 covers the whole life of the loan, which has the same
    // principal and payment as in the rate benchmark.
    FinAmortSolve(kFinAmortSumInt, &r, DecimalNumber(1), DecimalNumber(360), DecimalNumber(12), DecimalNumber(12),
                  kFinPayEnd, DecimalNumber(6), DecimalNumber(200000), DecimalNumber(-1200));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FinAmortization360);

// A 7 % semi-annual bond from 17 June 2021 to 15 February 2031 at clean price 96.5, 30/360.
void BM_FinBondYield(benchmark::State& state) {
  const FinBondDates dates{2021, 6, 17, 2031, 2, 15};
  for (auto _ : state) {
    DecimalNumber r;
    // The price carries a minus sign as money paid out, and -965 / 10 gives -96.5 exactly in
    // decimal.
    FinBondYield(&r, DecimalNumber(100), DecimalNumber(7), DecimalNumber(-965) / DecimalNumber(10), DecimalNumber(0),
                 dates, kFinYear360, 1, 0);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FinBondYield);

void BM_QuantLibBondYield(benchmark::State& state) {
  using namespace QuantLib;
  const Date settle(17, June, 2021);
  Settings::instance().evaluationDate() = settle;
  // The schedule starts at the coupon date before settlement, so the accrued interest is right: 15
  // February to 17 June is 122 days in 30/360, or 7 * 122 / 360 = 2.372 per 100. The null calendar
  // and the unadjusted convention keep every coupon on the 15th.
  const Schedule schedule(Date(15, February, 2021), Date(15, February, 2031), Period(Semiannual), NullCalendar(),
                          Unadjusted, Unadjusted, DateGeneration::Backward, false);
  const Thirty360 dayCounter(Thirty360::BondBasis);
  // QuantLib takes the coupon as the fraction 0.07, where the routine above takes 7.
  const FixedRateBond bond(0, 100.0, schedule, std::vector<Rate>{0.07}, dayCounter);
  for (auto _ : state) {
    Rate r = BondFunctions::yield(bond, 96.5, dayCounter, Compounded, Semiannual, settle, 1e-10, 100, 0.05);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_QuantLibBondYield);

}  // namespace

BENCHMARK_MAIN();
