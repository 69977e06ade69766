// The financial calculation routines: plain functions on DecimalNumber shared by the
// financial pages and the engine's finCalc command.
//
// Conventions: the result comes first (after a selector where one entry computes several
// variables), inputs by value, flags as ints last. Rates are in percent. Money received is
// positive, money paid out negative. A failure leaves an error value in the result and the
// routine returns its code (0 on success).
#pragma once

#include <cstdint>

#include "cas/commands/finance/fin_services.h"  // FinBondDates
#include "numtext/decimal.h"

enum FinCalcKind : uint8_t {
  kFinSimpleInterest = 0,
  kFinCompoundInterest = 1,
  kFinCashFlow = 2,
  kFinAmortization = 3,
  kFinInterestConversion = 4,
  kFinCostSellMargin = 5,
  kFinDayCount = 6,
  kFinDepreciation = 7,
  kFinBond = 8,
  kFinBreakEven = 9,
  kFinMarginOfSafety = 10,
  kFinOperatingLeverage = 11,
  kFinFinancialLeverage = 12,
  kFinCombinedLeverage = 13,
  kFinQuantityConversion = 14,
  kFinStartPage = 15,  // the page that lists the fifteen calculations
};

// Error codes the routines answer.
constexpr uint16_t kFinBreak = 1;
constexpr uint16_t kFinEmptyList = 9;
constexpr uint16_t kFinNoResult = 15;
constexpr uint16_t kFinDomain = 16;
constexpr uint16_t kFinRateTooLow = 28;
constexpr uint16_t kFinNotInteger = 43;

// Flags.
constexpr int kFinYearActual = 0;  // 365-day year, actual days
constexpr int kFinYear360 = 1;     // 30/360
constexpr int kFinPayEnd = 0;
constexpr int kFinPayBegin = 1;
constexpr int kFinOddCompound = 0;
constexpr int kFinOddSimple = 1;
constexpr int kFinOddOff = 2;

// ---------------------------------------------------------------------------
// Arithmetic support

// 360 for basis 1, 365 otherwise, built from their digits.
DecimalNumber FinYearDays(int basis);
// Value forms of the scalings and the magnitude the routines use throughout.
DecimalNumber FinPercent(DecimalNumber x);  // x / 100
DecimalNumber FinHundred(DecimalNumber x);  // x * 100
DecimalNumber FinAbs(DecimalNumber x);
// *x = (1 + *x)^y as 10^(y log10(1 + x)), normalised.
uint16_t FinPowOnePlus(DecimalNumber* x, const DecimalNumber& y);
// 1 equal, 2 a < b, 4 a > b, 240 when either is an error.
uint16_t FinCompare(const DecimalNumber& a, const DecimalNumber& b);
// 0, -1, 1 (and 0 for an error).
int FinCompareSigned(const DecimalNumber& a, const DecimalNumber& b);
// 1 zero, 2 negative, 4 positive, 240 error.
uint16_t FinSign(const DecimalNumber& x);
// Makes *result an error value for the routine error `kind` (1 -> 1, 15 -> 15, 16 -> 8,
// anything else 4) and returns kind.
uint16_t FinSetError(DecimalNumber* result, uint16_t kind);
// 15 when x lies outside -32768..32767, else 0.
uint16_t FinCheckShortRange(const DecimalNumber& x);
// FinCheckShortRange, then *out = x as int; 15 when outside [lower, upper].
uint16_t FinCheckIntBounds(const DecimalNumber& x, int32_t lower, int32_t upper, int32_t* out);
// The break test of the long loops; nothing requests a break.
bool FinBreakRequested();

// ---------------------------------------------------------------------------
// Compound interest

enum FinTvmSelector : uint8_t {
  kFinTvmN = 33,
  kFinTvmRate = 34,
  kFinTvmPv = 35,
  kFinTvmPmt = 36,
  kFinTvmFv = 37,
  kFinTvmResidual = 38,
};

struct FinTvmContext {
  DecimalNumber result;
  DecimalNumber n;
  DecimalNumber rate;  // per payment period, as a fraction
  DecimalNumber pv, pmt, fv;
  DecimalNumber residual;
  DecimalNumber slope;
  DecimalNumber bestAbsResidual, bestRate;
  uint8_t selector = 0;
  int32_t firstPayment = 0, lastPayment = 0, currentPayment = 0, pmtSign = 0;
  int32_t steps = 0;
  uint16_t form = 0;  // 0 zero rate, 0x10 discounted, 0x50 accumulated
  bool haveBest = false;
};

constexpr uint16_t kFinFormDiscounted = 0x10;
constexpr uint16_t kFinFormAccumulated = 0x50;
constexpr int32_t kFinNewtonMaxSteps = 256;

uint16_t FinTvmSolve(uint8_t selector, DecimalNumber* result, DecimalNumber n, DecimalNumber rate,
                     DecimalNumber pv, DecimalNumber pmt, DecimalNumber fv, DecimalNumber py, DecimalNumber cy,
                     int timing, int oddPeriod);
// Copies the values and sets the periodic rate from I%, P/Y and C/Y.
uint16_t FinTvmSetup(FinTvmContext* ctx, const DecimalNumber& n, const DecimalNumber& rate, const DecimalNumber& pv,
                     const DecimalNumber& pmt, const DecimalNumber& fv, const DecimalNumber& py,
                     const DecimalNumber& cy);
// One Newton step on ctx->rate from ctx->residual and ctx->slope: 1 continue, 0 converged
// (*result = rate x 100), 15 failed (*result error 15, best rate restored).
uint16_t FinNewtonStep(FinTvmContext* ctx, DecimalNumber* result);

// ---------------------------------------------------------------------------
// Cash flow

enum FinCashSelector : uint8_t { kFinCashNpv = 49, kFinCashIrr = 50, kFinCashPbp = 51, kFinCashNfv = 52 };
uint16_t FinCashFlowSolve(uint8_t selector, DecimalNumber* result, DecimalNumber rate, uint16_t count,
                          const DecimalNumber* flows);

// ---------------------------------------------------------------------------
// Amortization

enum FinAmortSelector : uint8_t {
  kFinAmortBal = 65,
  kFinAmortInt = 66,
  kFinAmortPrn = 67,
  kFinAmortSumInt = 68,
  kFinAmortSumPrn = 69,
};
uint16_t FinAmortSolve(uint8_t selector, DecimalNumber* result, DecimalNumber pm1, DecimalNumber pm2,
                       DecimalNumber py, DecimalNumber cy, int timing, DecimalNumber rate, DecimalNumber pv,
                       DecimalNumber pmt);

// ---------------------------------------------------------------------------
// Closed forms

uint16_t FinSimpleInterest(DecimalNumber* result, DecimalNumber days, DecimalNumber rate, DecimalNumber pv, int basis);
uint16_t FinSimpleFutureValue(DecimalNumber* result, DecimalNumber days, DecimalNumber rate, DecimalNumber pv,
                              int basis);
uint16_t FinEffFromApr(DecimalNumber* result, DecimalNumber n, DecimalNumber apr);
uint16_t FinAprFromEff(DecimalNumber* result, DecimalNumber n, DecimalNumber eff);

uint16_t FinCostFromMargin(DecimalNumber* result, DecimalNumber margin, DecimalNumber sell);
uint16_t FinSellFromMargin(DecimalNumber* result, DecimalNumber cost, DecimalNumber margin);
uint16_t FinMarginFromCost(DecimalNumber* result, DecimalNumber cost, DecimalNumber sell);

// Break-even: sales 1 when SBE is given (0: QBE); ratio 1 when r% is given (0: PRF).
uint16_t FinBevPrice(DecimalNumber* result, DecimalNumber fc, DecimalNumber prf, DecimalNumber qbe, DecimalNumber r,
                     DecimalNumber sbe, DecimalNumber vcu, int sales, int ratio);
uint16_t FinBevUnitCost(DecimalNumber* result, DecimalNumber fc, DecimalNumber prc, DecimalNumber prf,
                        DecimalNumber qbe, DecimalNumber r, DecimalNumber sbe, int sales, int ratio);
uint16_t FinBevFixedCost(DecimalNumber* result, DecimalNumber prc, DecimalNumber prf, DecimalNumber qbe,
                         DecimalNumber r, DecimalNumber sbe, DecimalNumber vcu, int sales, int ratio);
uint16_t FinBevProfit(DecimalNumber* result, DecimalNumber fc, DecimalNumber prc, DecimalNumber qbe,
                      DecimalNumber sbe, DecimalNumber vcu, int sales);
uint16_t FinBevQuantity(DecimalNumber* result, DecimalNumber fc, DecimalNumber prc, DecimalNumber prf,
                        DecimalNumber r, DecimalNumber vcu, int ratio);
uint16_t FinBevSales(DecimalNumber* result, DecimalNumber fc, DecimalNumber prc, DecimalNumber prf, DecimalNumber r,
                     DecimalNumber vcu, int ratio);
uint16_t FinBevRatio(DecimalNumber* result, DecimalNumber fc, DecimalNumber prc, DecimalNumber qbe,
                     DecimalNumber sbe, DecimalNumber vcu, int sales);

uint16_t FinMosSales(DecimalNumber* result, DecimalNumber mos, DecimalNumber sbe);
uint16_t FinMosBreakEven(DecimalNumber* result, DecimalNumber sal, DecimalNumber mos);
uint16_t FinMosMargin(DecimalNumber* result, DecimalNumber sal, DecimalNumber sbe);

uint16_t FinDolSales(DecimalNumber* result, DecimalNumber dol, DecimalNumber fc, DecimalNumber vc);
uint16_t FinDolVarCost(DecimalNumber* result, DecimalNumber dol, DecimalNumber fc, DecimalNumber sal);
uint16_t FinDolFixedCost(DecimalNumber* result, DecimalNumber dol, DecimalNumber vc, DecimalNumber sal);
uint16_t FinDolDegree(DecimalNumber* result, DecimalNumber fc, DecimalNumber vc, DecimalNumber sal);

uint16_t FinDflEbit(DecimalNumber* result, DecimalNumber dfl, DecimalNumber interest);
uint16_t FinDflInterest(DecimalNumber* result, DecimalNumber dfl, DecimalNumber ebit);
uint16_t FinDflDegree(DecimalNumber* result, DecimalNumber interest, DecimalNumber ebit);

uint16_t FinDclSales(DecimalNumber* result, DecimalNumber dcl, DecimalNumber fc, DecimalNumber interest,
                     DecimalNumber vc);
uint16_t FinDclVarCost(DecimalNumber* result, DecimalNumber dcl, DecimalNumber fc, DecimalNumber interest,
                       DecimalNumber sal);
uint16_t FinDclFixedCost(DecimalNumber* result, DecimalNumber dcl, DecimalNumber interest, DecimalNumber sal,
                         DecimalNumber vc);
uint16_t FinDclInterest(DecimalNumber* result, DecimalNumber dcl, DecimalNumber fc, DecimalNumber vc,
                        DecimalNumber sal);
uint16_t FinDclDegree(DecimalNumber* result, DecimalNumber sal, DecimalNumber fc, DecimalNumber interest,
                      DecimalNumber vc);

// Selectors 241 SAL, 242 PRC, 243 VC, 244 VCU, 245 QTY from SAL, any other QTY from VC.
uint16_t FinQuantityConvert(uint8_t selector, DecimalNumber* result, DecimalNumber prc, DecimalNumber qty,
                            DecimalNumber sal, DecimalNumber vc, DecimalNumber vcu);

// ---------------------------------------------------------------------------
// Day count (years 1901 to 2099)

constexpr int32_t kFinLastSerial = 72684;  // 31 December 2099
int32_t FinDaysInMonth(int month);
int32_t FinDateSerial(int year, int month, int day);
int32_t FinDateSerial360(int year, int month, int day, int basis);
void FinSerialToDate(int32_t serial, int* year, int* month, int* day);
uint16_t FinDaysBetween(DecimalNumber* result, int y1, int m1, int d1, int y2, int m2, int d2, int basis);
// 114: d2 = d1 + Days into y2/m2/d2; 115: d1 = d2 - Days into y1/m1/d1. 0 or 15.
constexpr uint8_t kFinShiftForward = 114;
constexpr uint8_t kFinShiftBack = 115;
uint16_t FinDateShift(uint8_t selector, int basis, int* y1, int* m1, int* d1, int* y2, int* m2, int* d2,
                      DecimalNumber days);

// ---------------------------------------------------------------------------
// Depreciation

enum FinDeprSelector : uint8_t { kFinDeprSL = 129, kFinDeprFP = 130, kFinDeprSYD = 131, kFinDeprDB = 132 };
// The depreciation of year j into *result, the amount still to depreciate after it into
// *rdv and j into *third; 15 in all three when an input fails its check.
uint16_t FinDepreciation(uint8_t selector, DecimalNumber* result, DecimalNumber* rdv, DecimalNumber* third,
                         DecimalNumber n, DecimalNumber rate, DecimalNumber pv, DecimalNumber fv, DecimalNumber j,
                         DecimalNumber yr1);
// N and YR1 checked (15 on failure); *years the schedule's length, *months YR1.
uint16_t FinCheckDepreciationYears(const DecimalNumber& n, const DecimalNumber& yr1, int32_t* years, int32_t* months);
// An integer from lower to upper into *out, else 15.
uint16_t FinCheckIntRange(const DecimalNumber& x, int32_t lower, int32_t upper, int32_t* out);

// ---------------------------------------------------------------------------
// Bonds (prices per 100 of par; PRC, INT and CST are paid, so negative)

// interval 0 annual coupons, 1 semi-annual; byTerm 0 by the dates, 1 by the term N.
uint16_t FinBondPrice(DecimalNumber* prc, DecimalNumber* interest, DecimalNumber* cost, DecimalNumber rdv,
                      DecimalNumber cpn, DecimalNumber yld, DecimalNumber term, const FinBondDates& dates, int basis,
                      int interval, int byTerm);
uint16_t FinBondYield(DecimalNumber* result, DecimalNumber rdv, DecimalNumber cpn, DecimalNumber prc,
                      DecimalNumber term, const FinBondDates& dates, int basis, int interval, int byTerm);
// Days from the previous coupon to d1 (A), from d1 to the next (DSC), of the period (E),
// the coupons after d1 (Nc) and the days d1 to d2; all 0 when d1 is not before d2.
// 15 for years outside 1902 to 2097.
uint16_t FinBondPeriods(DecimalNumber* a, DecimalNumber* dsc, DecimalNumber* e, int32_t* nc, DecimalNumber* days,
                        const FinBondDates& dates, int basis, int interval);
// The last 30/360 coupon date on or before d1.
void FinBondPrevCoupon(const FinBondDates& dates, int interval, int* year, int* month, int* day);
// The first yield (percent) of the iteration.
DecimalNumber FinBondYieldGuess(const DecimalNumber& coupon, const DecimalNumber& rdv, const DecimalNumber& prc,
                                int32_t nc, const DecimalNumber& t, int interval);
// d/dy of the sum of (1 + y)^-(k - 1 + t) for k = 1 .. nc.
DecimalNumber FinBondPriceSlope(int32_t nc, const DecimalNumber& onePlusY, const DecimalNumber& t);
