// The run operations of StatCalc: one engine road per calculation kind, which errors end a run
// and which only leave one result empty, and the box plots' fences and whisker ends.
#include <cstring>
#include <vector>

#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_norm_arith.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_regression.h"
#include "apps/stat/engine/sta_summary.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace {

// Index of the setup flag that RunPolyReg asks for at degree 1; a value of 1 selects the a+bx
// kind.
constexpr int kStupFlagLinearForm = 51;

using Quartile = uint16_t (*)(const StatListRef&, DecimalNumber*);
using QuartileFreq = uint16_t (*)(const StatListRef&, const StatListRef&, DecimalNumber*);
// Both tables are indexed by the same k as QuartileOf, so their order must stay Q1, median, Q3.
constexpr Quartile kQuartiles[] = {StaFirstQuartile, StaMedian, StaThirdQuartile};
constexpr QuartileFreq kQuartilesFreq[] = {StaFirstQuartileFreq, StaMedianFreq, StaThirdQuartileFreq};

// The code a failed engine routine left in its first output (53 when it carries none).
uint16_t FailureCode(const DecimalNumber& x) {
  const uint16_t code = BcdGetError(&x);
  // The fallback keeps a failure from being returned as 0, which the callers take for success.
  return code != 0 ? code : kStaCalculation;
}

// The engine's return value only tells that it failed; the code itself is taken from s->n, its
// first output.
uint16_t Summary(const StatCalc& calc, const StatListRef& list, StatListSummary* s) {
  const uint16_t flag = calc.UsesFrequencies() ? StaOneVarStatsFreq(list, calc.freqList, s) : StaOneVarStats(list, s);
  return flag != 0 ? FailureCode(s->n) : 0;
}

// Quartile k (0 Q1, 1 median, 2 Q3) of the x list: 0, or the code of its error value.
uint16_t QuartileOf(const StatCalc& calc, int k, DecimalNumber* out) {
  // k is used as an index without a check and must be 0 to 2.
  const uint16_t flag =
      calc.UsesFrequencies() ? kQuartilesFreq[k](calc.xList, calc.freqList, out) : kQuartiles[k](calc.xList, out);
  return flag != 0 ? FailureCode(*out) : 0;
}

// Fills six consecutive numbers in the order of positions 0 to 5 shared by the one- and
// two-variable kinds; to must have room for them.
void CopySummary(const StatListSummary& s, DecimalNumber* to) {
  to[0] = s.n;
  to[1] = s.mean;
  to[2] = s.sum;
  to[3] = s.sumSquares;
  to[4] = s.sigmaN;
  to[5] = s.sampleSd;
}

DecimalNumber One() {
  DecimalNumber one;
  BcdFromDigit(&one, 1);
  return one;
}

}  // namespace

// Valid goes to 0 first and to 1 only at the end, so a run that stops early leaves its partly
// written values marked as not usable.
uint16_t StatCalc::RunOneVar(bool tolerant) {
  kind = kStatCalcOneVariable;
  valid = 0;
  StatListSummary sums;
  if (uint16_t code = Summary(*this, xList, &sums)) return code;
  DecimalNumber quartiles[3];
  for (int k = 0; k < 3; ++k) {
    if (uint16_t code = QuartileOf(*this, k, &quartiles[k])) {
      uint16_t fatal = 0;
      // A run that is not tolerant ends at any quartile error. A tolerant one ends only at those
      // IsFatal reports; otherwise the error value stays in quartiles[k] and is shown at its
      // position.
      if (!tolerant || IsFatal(quartiles[k], &fatal)) return code;
    }
  }
  // Only a break ends the run here; other codes do not stop it.
  if (StaListMinMax(xList, &values[6], &values[10]) == kStaBreak) return kStaBreak;
  char modesName[3];
  const StatListRef modes{"system", StaResultVarName(stat_result::kModes, modesName)};
  uint32_t count = 0;
  DecimalNumber modal;
  const uint16_t modeCode = StaMode(xList, freqList, UsesFrequencies(), modes, &count, &modal);
  if (modeCode == kStaBreak) return kStaBreak;
  if (modeCode != 0) {
    // A failed mode search leaves its code as error value in both mode positions, and the other
    // results stay valid.
    BcdSetError(modeCode, &values[11]);
    BcdSetError(modeCode, &values[12]);
  } else {
    BcdFromInt(static_cast<int32_t>(count), &values[11]);
    values[12] = modal;
  }
  CopySummary(sums, values);
  // Q1, median and Q3 go to 7, 8 and 9, between the minimum at 6 and the maximum at 10.
  std::memcpy(&values[7], quartiles, sizeof quartiles);
  valid = 1;
  return 0;
}

uint16_t StatCalc::RunTwoVar() {
  kind = kStatCalcTwoVariable;
  valid = 0;
  StatListSummary x, y;
  if (uint16_t code = Summary(*this, xList, &x)) return code;
  if (uint16_t code = Summary(*this, yList, &y)) return code;
  // BcdCompare gives 1 for equal numbers. The counts must agree because the result keeps only one,
  // that of x.
  if (BcdCompare(&x.n, &y.n) != 1) return kStaInvalidDimension;
  DecimalNumber sumXY;
  const uint16_t flag = UsesFrequencies() ? StaSumXYFreq(xList, yList, freqList, &sumXY) : StaSumXY(xList, yList, &sumXY);
  uint16_t code = 0;
  // An error that is not fatal stays in sumXY and reaches position 11 as an error value.
  if (flag != 0 && IsFatal(sumXY, &code)) return code;
  code = StaListMinMax(xList, &values[12], &values[13]);
  if (code == kStaBreak || code == kStaInsufficientMemory) return code;
  code = StaListMinMax(yList, &values[14], &values[15]);
  if (code == kStaBreak || code == kStaInsufficientMemory) return code;
  CopySummary(x, values);
  // The y results follow from 6 on without y.n, which equals the count at position 0.
  values[6] = y.mean;
  values[7] = y.sum;
  values[8] = y.sumSquares;
  values[9] = y.sigmaN;
  values[10] = y.sampleSd;
  values[11] = sumXY;
  valid = 1;
  return 0;
}

namespace {

// The mean square error (and for the polynomials of degree 2 to 4 r²) of a fitted model into
// positions 7 and 6: 1 and 4 end the run, any other code counts as success.
uint16_t ErrorStats(StatCalc& calc, int model, const StaRegResult& fit, bool weighted) {
  DecimalNumber mse, r2;
  const uint16_t code = StaRegErrorStats(model, calc.xList, calc.yList, calc.freqList, fit, weighted ? 1 : 0, &mse, &r2);
  if (code == kStaBreak || code == kStaInsufficientMemory) return code;
  calc.values[7] = mse;
  // For the other models position 6 is left as the caller set it. The callers copy their
  // coefficients before this call, so the r² written here replaces slot 6 of a polynomial fit.
  if (model >= kStaModelQuadratic && model <= kStaModelQuartic) calc.values[6] = r2;
  calc.valid = 1;
  return 0;
}

using TransformedKernel = uint16_t (*)(const StatListRef&, const StatListRef&, const StatListRef&, uint16_t,
                                       StaRegResult*);

// Shared road of the four models with a transformed fit. A kernel error ends the run before any
// value is changed.
uint16_t RunTransformed(StatCalc& calc, int kind, TransformedKernel kernel, int model) {
  calc.kind = static_cast<int16_t>(kind);
  calc.valid = 0;
  const bool weighted = calc.UsesFrequencies();
  StaRegResult fit;
  if (uint16_t code = kernel(calc.xList, calc.yList, calc.freqList, weighted ? 1 : 0, &fit)) return code;
  // Positions 2 to 4 are not part of these models and keep their earlier numbers.
  for (int k : {0, 1, 5, 6}) calc.values[k] = fit.slot[k];
  return ErrorStats(calc, model, fit, weighted);
}

}  // namespace

uint16_t StatCalc::RunPolyReg(int degree) {
  if (degree == 1) {
    kind = StupGetFlag(kStupFlagLinearForm) == 1 ? kStatCalcLinearApBx : kStatCalcLinearAxB;
  } else {
    // Relies on the kinds for degrees 2 to 4 being numbered 2 to 4 above kStatCalcLinearAxB.
    kind = static_cast<int16_t>(kStatCalcLinearAxB + degree);
  }
  valid = 0;
  const bool weighted = UsesFrequencies();
  StaRegResult fit;
  if (uint16_t code = StaPolyReg(xList, yList, freqList, weighted ? 1 : 0, degree, &fit)) return code;
  // Copies positions 0 to 6; it has to come before ErrorStats, which overwrites 6 for degrees 2 to
  // 4. The degree itself serves as model number there.
  std::memcpy(values, fit.slot, 7 * sizeof(DecimalNumber));
  return ErrorStats(*this, degree, fit, weighted);
}

uint16_t StatCalc::RunMedMed() {
  kind = kStatCalcMedMed;
  valid = 0;
  StaRegResult fit;
  if (uint16_t code = StaMedMedReg(xList, yList, freqList, UsesFrequencies() ? 1 : 0, &fit)) return code;
  values[0] = fit.slot[0];
  values[1] = fit.slot[1];
  // The kernel gives the points as (x₁, y₁), (x₂, y₂), (x₃, y₃); they are kept as x₁, x₂, x₃, y₁, y₂, y₃.
  for (int k = 0; k < 3; ++k) {
    // For k = 1, slots 4 and 5 hold x₂ and y₂ and go to positions 9 and 12.
    values[8 + k] = fit.slot[2 + 2 * k];
    values[11 + k] = fit.slot[3 + 2 * k];
  }
  valid = 1;
  return 0;
}

uint16_t StatCalc::RunLogReg() { return RunTransformed(*this, kStatCalcLogR, StaLogReg, kStaModelLog); }
uint16_t StatCalc::RunExpReg() { return RunTransformed(*this, kStatCalcExpR, StaExpReg, kStaModelExp); }
uint16_t StatCalc::RunAbExpReg() { return RunTransformed(*this, kStatCalcAbExpR, StaAbExpReg, kStaModelAbExp); }
uint16_t StatCalc::RunPowerReg() { return RunTransformed(*this, kStatCalcPowerR, StaPowerReg, kStaModelPower); }

// The sine fit takes no frequencies, so the error statistics are asked for unweighted even if a
// frequency list is set.
uint16_t StatCalc::RunSinReg() {
  kind = kStatCalcSinR;
  valid = 0;
  StaRegResult fit;
  if (uint16_t code = StaSinReg(xList, yList, &fit)) return code;
  std::memcpy(values, fit.slot, 4 * sizeof(DecimalNumber));
  return ErrorStats(*this, kStaModelSin, fit, false);
}

uint16_t StatCalc::RunLogisticReg() {
  kind = kStatCalcLogisticR;
  valid = 0;
  StaRegResult fit;
  if (uint16_t code = StaLogisticReg(xList, yList, &fit)) return code;
  std::memcpy(values, fit.slot, 3 * sizeof(DecimalNumber));
  return ErrorStats(*this, kStaModelLogistic, fit, false);
}

// Positions: 1 minimum, 2 lower whisker end, 3 to 5 quartiles, 6 upper whisker end, 7 maximum, 8
// and 9 the fences, 10 the two flags. The plain box plot leaves 2, 6, 8 and 9 untouched.
uint16_t StatCalc::RunQuartileCalc(bool modified) {
  kind = modified ? kStatCalcModBox : kStatCalcMedBox;
  valid = 0;
  SysBeginBusy();
  uint16_t code = StaListMinMax(xList, &values[1], &values[7]);
  if (code == kStaBreak || code == kStaInsufficientMemory) return code;
  for (int k = 0; k < 3; ++k) {
    if ((code = QuartileOf(*this, k, &values[3 + k])) != 0) return code;
  }
  values[10] = DecimalNumber();
  if (!modified) {
    valid = 1;
    return 0;
  }
  // These are references into values, so the minimum, maximum and quartiles must be in place
  // before and must not be overwritten below.
  const DecimalNumber& minimum = values[1];
  const DecimalNumber& q1 = values[3];
  const DecimalNumber& q3 = values[5];
  const DecimalNumber& maximum = values[7];
  // 1.5 (Q3 - Q1), with 1.5 built as 0.5 + 1.
  DecimalNumber factor;
  BcdSetHalf(&factor);
  StaAddNorm(&factor, One());
  // With Q1 = 10 and Q3 = 20 the step is 1.5 * 10 = 15 and the fences are -5 and 35.
  DecimalNumber step = q3;
  StaSubNorm(&step, q1);
  StaMulNorm(&step, factor);
  DecimalNumber& lowerFence = values[8];
  DecimalNumber& upperFence = values[9];
  lowerFence = q1;
  StaSubNorm(&lowerFence, step);
  upperFence = q3;
  StaAddNorm(&upperFence, step);

  // The data, read once when a scan needs them.
  std::vector<DecimalNumber> data;
  bool read = false;
  // The whisker end of one side: the extreme when the fence lies on it (flag 1) or beyond it;
  // otherwise, from the quartile, the element nearest the fence not beyond it.
  auto whisker = [&](const DecimalNumber& extreme, const DecimalNumber& fence, const DecimalNumber& quartile,
                     DecimalNumber* end, uint8_t* flag) -> uint16_t {
    const BcdCompareResult side = BcdCompare(&fence, &extreme);
    // The side is told by address, so the fence must be passed as lowerFence or upperFence itself;
    // a copy would be taken for the upper one.
    const bool lower = &fence == &lowerFence;
    if (side == 1) {
      *end = extreme;
      *flag = 1;
      return 0;
    }
    // 2 means the fence is below the extreme, 4 above it. No element then lies outside the fence,
    // the whisker reaches the extreme and the flag stays 0.
    if (side == (lower ? 2 : 4)) {
      *end = extreme;
      return 0;
    }
    if (!read) {
      if (const int failed = StaListReadReals(xList.folder, xList.name, &data)) return static_cast<uint16_t>(failed);
      read = true;
    }
    *end = quartile;
    for (const DecimalNumber& x : data) {
      // Polled for each element so that a long list can be interrupted; the run then ends with
      // valid still 0.
      if (uint16_t poll = SysPendingInterrupt()) return poll;
      // The second test lets an element in only if it is nearer the fence than the present end, so
      // the list need not be sorted. With fence -5 and quartile 10, the data -20, 3, -2, 8 move
      // the end to 3, then to -2. If nothing fits, the end stays at the quartile with flag 0.
      if (BcdBetween(fence, quartile, x) && BcdBetween(fence, *end, x)) {
        *end = x;
        *flag = 1;
      }
    }
    return 0;
  };
  uint8_t lowFlag = 0, highFlag = 0;
  if ((code = whisker(minimum, lowerFence, q1, &values[2], &lowFlag)) != 0) return code;
  if ((code = whisker(maximum, upperFence, q3, &values[6], &highFlag)) != 0) return code;
  // The flags are stored as raw bytes, so position 10 is not a number to be shown or calculated
  // with.
  values[10].bytes[0] = lowFlag;
  values[10].bytes[1] = highFlag;
  valid = 1;
  return 0;
}
