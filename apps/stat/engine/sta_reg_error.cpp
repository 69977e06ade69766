// The mean square error and coefficient of determination of a fitted regression model.
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_reg_common.h"
#include "apps/stat/engine/sta_regression.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_func.h"
#include "storage/mcs_element.h"
#include "storage/setup_flags.h"

using namespace sta_ops;

namespace {

// Measures how well a fitted model matches its data. StaRegErrorStats copies the coefficients into
// a Fit, prepares radians or logarithms once, and then passes over the points twice: first for the
// total weight and the mean of y, then for the squared residuals that Residual supplies and the
// squared distances from that mean. Faults of the lists, the store or a break go out through Fail
// with a nonzero code, while a fit that cannot be measured leaves error values in the outputs and
// answers 0.
DecimalNumber Sq(DecimalNumber x) {
  BcdSquare(&x);
  return x;
}

// Infinities fail here as well as error values.
bool Finite(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalFinite; }

// An angle of the set-up's unit in radians.
DecimalNumber ToRadians(DecimalNumber x, AngleUnit unit) {
  // The conversion below starts from degrees, so grads are scaled first: 100 grads become 90
  // degrees, then π/2.
  if (unit == kAngleRadians) return x;
  // Grads are nine tenths of a degree.
  if (unit == kAngleGrads) x = x * StaConstant("0.9");
  BcdDegreesToUnit(&x, kAngleRadians);
  return x;
}

// A working copy of the coefficients, so that the sine model's b and c can be turned into radians
// without touching the caller's result. The logarithms are kept here to be computed once, not for
// each point.
struct Fit {
  int model;
  DecimalNumber a, b, c, d, e;
  DecimalNumber lnA, lnB;  // models 6 to 8
};

// The residual of one point; false when a logarithm the model needs is not finite.
bool Residual(const Fit& f, const DecimalNumber& x, const DecimalNumber& y, DecimalNumber* r) {
  DecimalNumber fitted;
  switch (f.model) {
    case kStaModelLinear: fitted = f.a * x + f.b; break;
    case kStaModelQuadratic: fitted = (f.a * x + f.b) * x + f.c; break;
    case kStaModelCubic: fitted = ((f.a * x + f.b) * x + f.c) * x + f.d; break;
    case kStaModelQuartic: fitted = (((f.a * x + f.b) * x + f.c) * x + f.d) * x + f.e; break;
    case kStaModelLog: {
      const DecimalNumber lnX = Ln(x);
      if (!Finite(lnX)) return false;
      fitted = f.a + f.b * lnX;
      break;
    }
    case kStaModelExp:
    case kStaModelAbExp:
    case kStaModelPower: {
      // These models were fitted as lines through logarithms, so the residual is taken on that
      // scale too: ln y minus the line's value, not y minus the curve.
      const DecimalNumber lnY = Ln(y);
      if (!Finite(lnY)) return false;
      DecimalNumber lnFitted;
      if (f.model == kStaModelExp) {
        lnFitted = f.b * x + f.lnA;
      } else if (f.model == kStaModelAbExp) {
        lnFitted = x * f.lnB + f.lnA;
      } else {
        const DecimalNumber lnX = Ln(x);
        if (!Finite(lnX)) return false;
        lnFitted = f.b * lnX + f.lnA;
      }
      *r = lnY - lnFitted;
      return true;
    }
    case kStaModelSin: {
      DecimalNumber angle = f.b * x + f.c;
      BcdSin(&angle, kAngleRadians);
      fitted = f.a * angle + f.d;
      break;
    }
    // Only the logistic model is left here, because the caller has refused numbers outside the
    // enum's range.
    default: {
      DecimalNumber e = -(f.b * x);
      BcdExp(&e);
      fitted = f.c / (StaDigit(1) + f.a * e);
      break;
    }
  }
  *r = y - fitted;
  return true;
}

// Returns the code it stores, so a caller can fill both outputs and leave in one statement.
uint16_t Fail(uint16_t code, DecimalNumber* mse, DecimalNumber* r2) {
  BcdSetError(code, mse);
  BcdSetError(code, r2);
  return code;
}

}  // namespace

uint16_t StaRegErrorStats(int model, const StatListRef& x, const StatListRef& y, const StatListRef& freq,
                          const StaRegResult& coefficients, uint16_t weightedSwitch, DecimalNumber* mse,
                          DecimalNumber* r2) {
  // Models other than the polynomials of degree 2 to 4 keep this zero unless a fault replaces it.
  BcdSetZero(r2);
  if (model < kStaModelLinear || model > kStaModelLogistic) return Fail(kStaIncorrectArgument, mse, r2);
  const bool iterative = model == kStaModelSin || model == kStaModelLogistic;
  // The sinusoidal and logistic fits take no frequencies, so the switch is ignored for them.
  const bool weighted = weightedSwitch != 0 && !iterative;
  const StatListRef lists[] = {x, y, freq};
  const int count = weighted ? 3 : 2;
  if (uint16_t code = StaCheckLists(lists, count, false, true)) return Fail(code, mse, r2);
  uint32_t n = 0;
  if (McsGetListLength(y.folder, y.name, &n) != kMcsOk) return Fail(kStaInsufficientMemory, mse, r2);

  Fit fit{model, coefficients.slot[0], coefficients.slot[1], coefficients.slot[2], coefficients.slot[3],
          coefficients.slot[4], {}, {}};
  if (model == kStaModelSin) {
    const AngleUnit unit = StupGetFlag(kStupFlagAngleUnit);
    fit.b = ToRadians(fit.b, unit);
    fit.c = ToRadians(fit.c, unit);
  }
  // A failed logarithm is only noted here. It is reported in the second pass, so a store failure,
  // a break or all-zero frequencies found in the first pass come first.
  bool logarithmsFinite = true;
  if (model >= kStaModelExp && model <= kStaModelPower) {
    fit.lnA = Ln(fit.a);
    logarithmsFinite = Finite(fit.lnA);
    if (model == kStaModelAbExp) {
      fit.lnB = Ln(fit.b);
      logarithmsFinite = logarithmsFinite && Finite(fit.lnB);
    }
  }

  StaRealReader xs(x, n), ys(y, n), fs(freq, weighted ? n : 0);
  // A list shorter than y is read element by element and fails at its end.
  DecimalNumber total, sumY;
  bool negative = false, anyNonZero = false;
  for (uint32_t i = 0; i < n; ++i) {
    DecimalNumber yi, f;
    if (ys.Get(i, &yi)) return Fail(kStaInsufficientMemory, mse, r2);
    if (weighted) {
      if (fs.Get(i, &f)) return Fail(kStaInsufficientMemory, mse, r2);
      // A negative frequency does not stop the sums; it is turned into an error value at the end.
      if (Less(f, DecimalNumber())) negative = true;
      if (!IsZero(f)) anyNonZero = true;
      total += f;
      sumY += f * yi;
    } else {
      sumY += yi;
    }
    if (uint16_t code = StaPollInterrupt()) return Fail(code, mse, r2);
  }
  if (weighted && !anyNonZero) {
    BcdSetError(kStaInvalidDimension, mse);
    BcdSetError(kStaInvalidDimension, r2);
    return 0;
  }
  if (!weighted) total = StaFromInt(static_cast<int32_t>(n));
  const DecimalNumber mean = sumY / total;

  // The squared distances need the finished mean, hence a second pass.
  DecimalNumber sse, sst;
  for (uint32_t i = 0; i < n; ++i) {
    // f starts at 1 so that the same weighted formulas serve data without frequencies.
    DecimalNumber xi, yi, f = StaDigit(1), r;
    if (xs.Get(i, &xi) || ys.Get(i, &yi)) return Fail(kStaInsufficientMemory, mse, r2);
    if (weighted && fs.Get(i, &f)) return Fail(kStaInsufficientMemory, mse, r2);
    if (!logarithmsFinite || !Residual(fit, xi, yi, &r)) {
      BcdSetError(kStaCalculation, mse);
      BcdSetError(kStaCalculation, r2);
      return 0;
    }
    sse += f * Sq(r);
    sst += f * Sq(yi - mean);
    if (uint16_t code = StaPollInterrupt()) return Fail(code, mse, r2);
  }

  // Indexed by model number; entry 0 is a filler because the models start at 1. For the
  // polynomials it is the number of coefficients, such as 3 for a quadratic.
  static constexpr int kDf[] = {0, 2, 3, 4, 5, 2, 2, 2, 2, 2, 2};
  const DecimalNumber df = StaDigit(kDf[model]);
  *mse = sse / (total - df);
  BcdNormalize(mse);
  StaCheckFinite(mse);
  const bool polynomial = model >= kStaModelQuadratic && model <= kStaModelQuartic;
  if (polynomial) {
    *r2 = StaDigit(1) - sse / sst;
    BcdNormalize(r2);
    StaCheckFinite(r2);
  }
  if (!iterative) {
    // Without more weight than coefficients the divisor is zero or negative: a quadratic through 3
    // points has 3 - 3 = 0.
    if (!Greater(total, df)) BcdSetError(kStaCalculation, mse);
    // Comes last so that the domain error replaces whatever was stored before.
    if (negative) {
      BcdSetError(kStaDomain, mse);
      if (polynomial) BcdSetError(kStaDomain, r2);
    }
  }
  return 0;
}
