// The sinusoidal regression: a linear fit for each angular frequency tried, and a search for the
// frequency at which the residual sum of squares stops changing.
#include <initializer_list>

#include "apps/main/numeric/sim_solve.h"
#include "apps/main/numeric/sta_list_routines.h"
#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_reg_common.h"
#include "apps/stat/engine/sta_reg_iterative.h"
#include "apps/stat/engine/sta_regression.h"
#include "apps/stat/engine/sta_sort.h"
#include "apps/stat/engine/sta_work.h"
#include "apps/stat/engine/sta_worklist.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_func.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

using namespace sta_ops;

namespace {

// Fits y = a·sin(bx + c) + d by least squares. StaSinReg runs Fit, which sorts copies of the two
// lists by x, estimates a starting frequency from the sign changes of y about its mean, and looks
// for a zero of g, the slope of the residual sum of squares against b. Each g comes from
// StaSinFitAtFrequency, which solves a linear problem for the constant, cosine and sine terms at a
// fixed b. StaSinSearchBracket and StaSinRefineFrequency only see g as a callback. The steps share
// data through named work lists and matrices, so Fit must create the lasting ones before the first
// fit.
constexpr char kCal1[] = "sta_cal1";
constexpr char kCal2[] = "sta_cal2";
constexpr char kCal3[] = "sta_cal3";
constexpr char kCal4[] = "sta_cal4";
constexpr char kMatA[] = "sim_mata";
constexpr char kMatB[] = "sim_matb";
constexpr char kSolution[] = "sim_rslt";
constexpr char kDeviations[] = "sta_calw";
constexpr char kProducts[] = "sta_cwl1";
constexpr char kResiduals[] = "sta_cwl2";
constexpr char kTerms[] = "sta_cli6";
constexpr char kRotation[] = "sta_camq";
constexpr char kPair[] = "sta_camv";

// Linear fits tried since StaSinReg last started. It is raised before the solver runs, so a fit
// whose solve fails is counted too.
uint32_t solveCount = 0;

StatListRef Work(const char* name) { return {kStaWorkFolder, name}; }

// -1, 0 or 1; false when x does not compare with zero.
bool SignOf(const DecimalNumber& x, int* sign) {
  // BcdCompare takes its operands by non-const pointer, hence the copy. Its answers are 1 for
  // equal, 2 for less and 4 for greater; other answers mean the operands do not compare, and the
  // callers turn that into a calculation error.
  DecimalNumber copy = x;
  const DecimalNumber zero;
  switch (BcdCompare(&copy, &zero)) {
    case 1: *sign = 0; return true;
    case 2: *sign = -1; return true;
    case 4: *sign = 1; return true;
    default: return false;
  }
}

// The angle is passed by value and overwritten with its own sine or cosine. An error carried
// inside the resulting number is reported through code as well, so callers need to test only code.
DecimalNumber Trig(bool sine, DecimalNumber angle, uint16_t* code) {
  *code = sine ? BcdSin(&angle, kAngleRadians) : BcdCos(&angle, kAngleRadians);
  if (*code == 0) *code = StaErrorCode(angle);
  return angle;
}

// Σ of the element-wise product of two work lists, formed in "sta_cwl1".
uint16_t ProductSum(const char* a, const char* b, uint32_t n, DecimalNumber* out) {
  // The product list is scratch that each call overwrites. StaSinFitAtFrequency creates it before
  // the first call.
  if (uint16_t code = StaListMultiply(n, Work(a), Work(b), Work(kProducts))) return code;
  return StaWorkListSum(kProducts, out);
}

// Below: |x| < 1E-14·|reference|, or 53 when the comparison cannot be made.
uint16_t Flush(DecimalNumber* x, const DecimalNumber& threshold) {
  DecimalNumber magnitude = Abs(*x);
  const BcdCompareResult r = BcdCompare(&magnitude, &threshold);
  if (r != 1 && r != 2 && r != 4) return kStaCalculation;
  // Only a strictly smaller magnitude is cleared, so a threshold of zero changes nothing. With a
  // reference of 50 the threshold is 5E-13: 3E-13 becomes zero and 6E-13 stays.
  if (r == 2) BcdSetZero(x);
  return 0;
}

// Remembers the last g that differed; five equal ones running mean a search that stalls.
struct StallGuard {
  DecimalNumber last;
  int stalls = 0;

  // Compares g with the last different value. The first repeat makes stalls 1 and the fifth gives
  // the error, so a value may appear five times in a row but not six. A changed g starts the count
  // again.
  uint16_t Next(const DecimalNumber& g) {
    DecimalNumber copy = g;
    const BcdCompareResult r = BcdCompare(&copy, &last);
    if (r != 1 && r != 2 && r != 4) return kStaCalculation;
    if (r != 1) {
      last = g;
      stalls = 0;
      return 0;
    }
    return ++stalls >= 5 ? kStaCalculation : 0;
  }
};

uint16_t Fit(const StatListRef& x, const StatListRef& y, StaRegResult* result) {
  const StatListRef lists[] = {x, y};
  // A dimension error is passed over here because the length tests below rank such cases
  // themselves: x with 3 elements and y with 5 gives the calculation error, not the dimension
  // error.
  if (uint16_t code = StaCheckLists(lists, 2, false, true); code && code != kStaInvalidDimension) return code;
  uint32_t n = 0, length = 0;
  if (McsGetListLength(x.folder, x.name, &n) != kMcsOk) return kStaInsufficientMemory;
  if (n == 0 || n > kStaListLimit) return kStaInvalidDimension;
  if (n < 4) return kStaCalculation;
  if (McsGetListLength(y.folder, y.name, &length) != kMcsOk) return kStaInsufficientMemory;
  if (length != n) return kStaInvalidDimension;

  // The sort below reorders these copies, so the caller's lists keep their order. The 3 by 1
  // matrix is created here and not in StaSinFitAtFrequency, because the coefficients are read from
  // it after the last fit has returned.
  if (StaCreateWorkMatrix(kMatB, 3, 1) || StaCreateWorkList(kCal1, n) || StaCreateWorkList(kCal2, n) ||
      McsCopyVariable(x.folder, x.name, kStaWorkFolder, kCal1) != kMcsOk ||
      McsCopyVariable(y.folder, y.name, kStaWorkFolder, kCal2) != kMcsOk) {
    return kStaInsufficientMemory;
  }
  const StatListRef carried = Work(kCal2);
  // The order matters to all that follows: equal x values must be neighbours to be counted once,
  // the spacing test compares neighbouring gaps, and the sign changes of y must be met in the
  // order of x.
  if (uint16_t code = StaMultiSortA(1, Work(kCal1), &carried)) return code;
  {
    const StaRealReader xs(Work(kCal1), n);
    uint32_t distinct = 1;
    DecimalNumber previous, current;
    if (xs.Get(0, &previous)) return kStaInsufficientMemory;
    for (uint32_t i = 1; i < n; ++i) {
      if (xs.Get(i, &current)) return kStaInsufficientMemory;
      DecimalNumber copy = current;
      const BcdCompareResult r = BcdCompare(&copy, &previous);
      if (r != 1 && r != 2 && r != 4) return kStaCalculation;
      if (r != 1) ++distinct;
      previous = current;
    }
    // The model has four unknowns, so four different x values are required, not just four points.
    // For x = 1, 1, 2, 3 distinct ends at 3 and the fit is refused. This also keeps the range, a
    // divisor later, from being zero.
    if (distinct < 4) return kStaCalculation;
  }
  if (uint16_t code = StaPollInterrupt()) return code;
  // Both lists must exist before StaSinEqualSpacing, which clears them, and before the first fit,
  // which fills them with cosines and sines.
  if (StaCreateWorkList(kCal3, n) || StaCreateWorkList(kCal4, n)) return kStaInsufficientMemory;
  if (uint16_t code = StaPollInterrupt()) return code;

  DecimalNumber h;
  int equal = 0;
  if (uint16_t code = StaSinEqualSpacing(kCal1, n, &h, &equal)) return code;
  DecimalNumber b0, s;
  uint32_t crossings = 0;
  if (uint16_t code = StaSinFrequencyEstimate(kCal1, kCal2, n, &b0, &crossings, &s)) return code;
  // Besides returning g, every call leaves the cosine and sine lists and the coefficient matrix
  // set for the b it was given.
  const StaSinG gOf = [&](const DecimalNumber& b, DecimalNumber* g) {
    return StaSinFitAtFrequency(kCal1, kCal2, kCal3, kCal4, n, b, h, g);
  };
  int sign = 0;
  if (!SignOf(b0, &sign)) return kStaCalculation;
  DecimalNumber b;
  if (sign == 0) {
    // Without a sign change the estimate is zero and there is nothing to search from. Four steps
    // are π divided by the range, which is half a period over the data.
    b = StaDigit(4) * s;
  } else {
    DecimalNumber g0, lo, glo, hi, ghi;
    if (uint16_t code = gOf(b0, &g0)) return code;
    if (uint16_t code = StaSinSearchBracket(gOf, b0, g0, s, &lo, &glo, &hi, &ghi)) return code;
    // A bracket that starts below one step means the downward search ran out of room without
    // finding a sign change, so b is set to one step. That is a period of eight times the range of
    // x.
    if (GreaterEqual(lo, s)) {
      if (uint16_t code = StaSinRefineFrequency(gOf, lo, glo, hi, ghi, s, &b)) return code;
    } else {
      b = s;
    }
  }

  DecimalNumber g, coefficients[3];
  // The fit is repeated at the final b because the matrix holds the coefficients of the last
  // frequency tried. That need not be the one chosen, and where b was set directly no fit has been
  // made at it yet.
  if (uint16_t code = gOf(b, &g)) return code;
  for (uint32_t k = 0; k < 3; ++k) {
    if (StaReadMatrixReal(kStaWorkFolder, kMatB, k, 0, &coefficients[k])) return kStaInsufficientMemory;
  }
  const DecimalNumber &d = coefficients[0], &bc = coefficients[1], &bs = coefficients[2];
  DecimalNumber a, c;
  // bs·sin(bx) + bc·cos(bx) equals a·sin(bx + c), where a is the length and c the angle of the
  // point (bs, bc). For bs = bc = 1, a is √2 and c is π/4. When both are zero the angle has no
  // meaning, and a and c keep their initial zero.
  if (!(IsZero(bc) && IsZero(bs))) {
    c = bs;
    DecimalNumber yCopy = bc;
    BcdAngleOfPoint(&c, &yCopy, kAngleRadians);
    a = Sqrt(bs * bs + bc * bc);
  }
  const AngleUnit unit = StupGetFlag(kStupFlagAngleUnit);
  result->slot[0] = a;
  result->slot[1] = b;
  result->slot[2] = c;
  result->slot[3] = d;
  // The fit works in radians throughout. Only b and c are angular; a and d are in the units of y
  // and stay as they are.
  if (unit != kAngleRadians) {
    BcdRadiansToUnit(&result->slot[1], unit);
    BcdRadiansToUnit(&result->slot[2], unit);
  }
  return 0;
}

}  // namespace

// StaListSum returns true on failure and leaves the error in out. An invalid dimension counts as a
// sum of zero and as success. A failure that carries no code becomes a calculation error, so it
// cannot pass for success.
uint16_t StaWorkListSum(const char* name, DecimalNumber* out) {
  if (!StaListSum(kStaWorkFolder, name, out)) return 0;
  const uint16_t code = BcdGetError(out);
  if (code == kStaInvalidDimension) {
    BcdSetZero(out);
    return 0;
  }
  return code == 0 ? kStaCalculation : code;
}

// Walks from b0 in steps of s until g changes sign. A positive g means the residual sum grows with
// b, so the minimum is sought at lower frequencies; otherwise the walk goes up. The end of the
// walk gives one end of the bracket and the point before it the other, with lo below hi either
// way.
uint16_t StaSinSearchBracket(const StaSinG& gOf, const DecimalNumber& b0, const DecimalNumber& g0,
                             const DecimalNumber& s, DecimalNumber* lo, DecimalNumber* glo, DecimalNumber* hi,
                             DecimalNumber* ghi) {
  int sign = 0;
  if (!SignOf(g0, &sign)) return kStaCalculation;
  StallGuard guard{g0};
  DecimalNumber b = b0, g = g0;
  if (sign > 0) {
    // Down while g stays positive and b at least one step.
    for (;;) {
      *hi = b;
      *ghi = g;
      b = b - s;
      // When b falls below one step, the loop ends before g is evaluated there, so glo still holds
      // the value that belongs to hi. Fit sees lo below s and does not use glo in that case.
      if (!GreaterEqual(b, s)) break;
      if (uint16_t code = gOf(b, &g)) return code;
      if (!SignOf(g, &sign)) return kStaCalculation;
      if (uint16_t code = guard.Next(g)) return code;
      if (sign <= 0) break;
      if (uint16_t code = StaPollInterrupt()) return code;
    }
    *lo = b;
    *glo = g;
    return 0;
  }
  // Up while g stays negative, within a bound: a g that keeps changing without changing sign
  // would hold the search forever.
  for (uint32_t steps = 0;; ++steps) {
    if (steps >= kStaSinSearchSteps) return kStaCalculation;
    *lo = b;
    *glo = g;
    b = b + s;
    if (uint16_t code = gOf(b, &g)) return code;
    if (!SignOf(g, &sign)) return kStaCalculation;
    if (uint16_t code = guard.Next(g)) return code;
    if (sign >= 0) break;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  *hi = b;
  *ghi = g;
  return 0;
}

// Brent's method: b is the best estimate, a the one before it, and c a point where g has the
// opposite sign, so the root stays between b and c. Each round tries interpolation and falls back
// on halving the bracket. d is the current step and e the one before it.
uint16_t StaSinRefineFrequency(const StaSinG& gOf, const DecimalNumber& lo, const DecimalNumber& glo,
                               const DecimalNumber& hi, const DecimalNumber& ghi, const DecimalNumber& step,
                               DecimalNumber* root) {
  DecimalNumber a = lo, ga = glo, b = hi, gb = ghi, c = hi, gc = ghi, d, e;
  const DecimalNumber half = StaConstant("0.5"), one = StaDigit(1), two = StaDigit(2), three = StaDigit(3),
                      relative = StaConstant("5E-7");
  for (uint32_t iteration = 0;; ++iteration) {
    int sb = 0, sc = 0;
    if (!SignOf(gb, &sb) || !SignOf(gc, &sc)) return kStaCalculation;
    if (sb == 0) break;
    // A g that never settles would hold the refinement forever.
    if (iteration >= kStaSinRefineSteps) return kStaCalculation;
    // When g has the same sign at b and c, the root lies between a and b, so c moves to a. The
    // first round always comes through here unless g is already zero at hi, and this is what gives
    // d and e their first values.
    if (sb * sc > 0) {
      c = a;
      gc = ga;
      e = d = b - a;
    }
    // Keeps the smaller |g| at b, since b is what is returned.
    if (Less(Abs(gc), Abs(gb))) {
      a = b;
      b = c;
      c = a;
      ga = gb;
      gb = gc;
      gc = ga;
    }
    const DecimalNumber absB = Abs(b);
    // The tolerance is relative to b but never falls below 5E-7 of a search step, so a small
    // frequency does not demand endless digits.
    const DecimalNumber tol = relative * (Greater(absB, step) ? absB : step);
    const DecimalNumber m = half * (c - b);
    if (Less(Abs(m), tol) || IsZero(gb)) break;
    bool interpolated = false;
    if (GreaterEqual(Abs(e), tol) && GreaterEqual(Abs(ga), Abs(gb))) {
      const DecimalNumber sigma = gb / ga;
      DecimalNumber p, q;
      // With only two different points this is the secant step; with three it is inverse quadratic
      // interpolation. Both leave the step as the fraction p / q, so nothing is divided by q
      // before the step is accepted.
      if (Equal(a, c)) {
        p = two * m * sigma;
        q = one - sigma;
      } else {
        const DecimalNumber phi = ga / gc, rho = gb / gc;
        p = sigma * (two * m * phi * (phi - rho) - (b - a) * (rho - one));
        q = (phi - one) * (rho - one) * (sigma - one);
      }
      if (Greater(p, DecimalNumber())) {
        q = -q;
      } else {
        p = -p;
      }
      // The signs were arranged so that p is not negative. The step is taken only if it stays
      // within about three quarters of the way to c and is less than half of the step e; otherwise
      // the bracket is halved.
      if (Less(two * p, three * m * q - Abs(tol * q)) && Less(p, Abs(half * e * q))) {
        e = d;
        d = p / q;
        interpolated = true;
      }
    }
    if (!interpolated) {
      d = m;
      e = m;
    }
    a = b;
    ga = gb;
    if (Greater(Abs(d), tol)) {
      b = b + d;
    } else {
      // A step smaller than the tolerance is replaced by one tolerance towards c, so that b always
      // moves and the bracket can close from the other side.
      b = LessEqual(b, c) ? b + tol : b - tol;
    }
    if (uint16_t code = gOf(b, &gb)) return code;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  *root = b;
  return 0;
}

// Every gap is compared with the first one, within 5E-13 of it. The answer that matters later is
// h: the common gap, or zero to make StaSinFillTrig compute each angle separately. For x = 1, 2,
// 3, 5 the last gap is 2 instead of 1, so h is zero. At least two elements are needed.
uint16_t StaSinEqualSpacing(const char* x, uint32_t n, DecimalNumber* h, int* flag) {
  const StaRealReader xs(Work(x), n);
  DecimalNumber x0, x1;
  if (xs.Get(0, &x0) || xs.Get(1, &x1)) return kStaInsufficientMemory;
  const DecimalNumber h0 = x1 - x0, tolerance = StaConstant("5E-13") * h0;
  DecimalNumber previous = x1;
  *flag = 1;
  for (uint32_t i = 2; i < n && *flag; ++i) {
    DecimalNumber xi;
    if (xs.Get(i, &xi)) return kStaInsufficientMemory;
    if (!LessEqual(Abs((xi - previous) - h0), tolerance)) *flag = 0;
    previous = xi;
  }
  if (*flag) {
    *h = h0;
    // The cosine and sine lists start cleared.
    for (const char* name : {kCal3, kCal4}) {
      if (DecimalNumber* block = StaRealArray(kStaWorkFolder, name)) {
        for (uint32_t i = 0; i < n; ++i) BcdSetZero(&block[i]);
      }
    }
  } else {
    BcdSetZero(h);
  }
  return 0;
}

// Each sign change of y about its mean is taken as half a period, giving b0 = crossings·π / range,
// and the search step is a quarter of π / range. For x = 0, 1, 2, 3 and y = 1, 3, 1, 3 there are
// three changes, so b0 is π and the step about 0.262.
uint16_t StaSinFrequencyEstimate(const char* x, const char* y, uint32_t n, DecimalNumber* b0, uint32_t* crossings,
                                 DecimalNumber* step) {
  StaWorkScope work{kDeviations};
  DecimalNumber mean;
  if (uint16_t code = StaListMean(kStaWorkFolder, y, &mean)) return code;
  if (StaCreateWorkList(kDeviations, n)) return kStaInsufficientMemory;
  const StaRealReader xs(Work(x), n), ys(Work(y), n), ws(Work(kDeviations), n);
  if (ws.Block() == nullptr) return kStaInsufficientMemory;
  int previous = 0;
  *crossings = 0;
  for (uint32_t i = 0; i < n; ++i) {
    DecimalNumber yi;
    if (ys.Get(i, &yi)) return kStaInsufficientMemory;
    ws.Block()[i] = yi - mean;
    int sign = 0;
    if (!SignOf(ws.Block()[i], &sign)) return kStaCalculation;
    // A point exactly on the mean is skipped without touching previous, so the signs +, 0, - count
    // as one crossing.
    if (sign == 0) continue;
    if (previous != 0 && sign != previous) ++*crossings;
    previous = sign;
  }
  DecimalNumber first, last, pi;
  if (xs.Get(0, &first) || xs.Get(n - 1, &last)) return kStaInsufficientMemory;
  BcdSetPi(&pi);
  const DecimalNumber range = Abs(last - first);
  *b0 = StaFromInt(static_cast<int32_t>(*crossings)) * pi / range;
  *step = StaConstant("0.25") * pi / range;
  if (uint16_t code = StaErrorCode(*b0)) return code;
  return StaErrorCode(*step);
}

uint16_t StaSinFillTrig(const char* x, const char* cosine, const char* sine, uint32_t n, const DecimalNumber& b,
                        const DecimalNumber& h) {
  const StaRealReader xs(Work(x), n);
  uint16_t code = 0;
  if (IsZero(h)) {
    for (uint32_t i = 0; i < n; ++i) {
      DecimalNumber xi;
      if (xs.Get(i, &xi)) return kStaInsufficientMemory;
      const DecimalNumber angle = b * xi;
      const DecimalNumber c = Trig(false, angle, &code);
      if (code) return code;
      const DecimalNumber s = Trig(true, angle, &code);
      if (code) return code;
      if (StaWriteListReal(kStaWorkFolder, cosine, i, c) || StaWriteListReal(kStaWorkFolder, sine, i, s)) {
        return kStaInsufficientMemory;
      }
    }
    return StaPollInterrupt();
  }
  // Equally spaced: each (cos, sin) pair is the previous one turned by b·h.
  StaWorkScope work{kRotation, kPair};
  DecimalNumber x0;
  if (xs.Get(0, &x0)) return kStaInsufficientMemory;
  // Only the first angle and the turn need trigonometric calls, four in all however long the list
  // is. Later pairs depend on the pair before them, so rounding carries along the list.
  const DecimalNumber turn = b * h;
  const DecimalNumber ct = Trig(false, turn, &code);
  if (code) return code;
  const DecimalNumber st = Trig(true, turn, &code);
  if (code) return code;
  DecimalNumber c = Trig(false, b * x0, &code);
  if (code) return code;
  DecimalNumber s = Trig(true, b * x0, &code);
  if (code) return code;
  if (StaCreateWorkMatrix(kRotation, 2, 2) || StaCreateWorkMatrix(kPair, 2, 1) ||
      StaWriteMatrixReal(kStaWorkFolder, kRotation, 0, 0, ct) ||
      StaWriteMatrixReal(kStaWorkFolder, kRotation, 0, 1, -st) ||
      StaWriteMatrixReal(kStaWorkFolder, kRotation, 1, 0, st) ||
      StaWriteMatrixReal(kStaWorkFolder, kRotation, 1, 1, ct)) {
    return kStaInsufficientMemory;
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (i > 0) {
      if (StaWriteMatrixReal(kStaWorkFolder, kPair, 0, 0, c) || StaWriteMatrixReal(kStaWorkFolder, kPair, 1, 0, s)) {
        return kStaInsufficientMemory;
      }
      // The pair is both the right-hand operand and the destination, so it is read back into c and
      // s before they are stored and used for the next turn.
      if (uint16_t code2 = StaMatrixProduct(Work(kRotation), Work(kPair), Work(kPair), kStaProductReal)) {
        return code2;
      }
      if (StaReadMatrixReal(kStaWorkFolder, kPair, 0, 0, &c) || StaReadMatrixReal(kStaWorkFolder, kPair, 1, 0, &s)) {
        return kStaInsufficientMemory;
      }
    }
    if (StaWriteListReal(kStaWorkFolder, cosine, i, c) || StaWriteListReal(kStaWorkFolder, sine, i, s)) {
      return kStaInsufficientMemory;
    }
  }
  return StaPollInterrupt();
}

// Solves the normal equations of y = d + bc·cos(bx) + bs·sin(bx) for a fixed b, then forms g from
// the residuals. The caller must have created the 3 by 1 matrix, which first holds the right-hand
// side and finally the coefficients.
uint16_t StaSinFitAtFrequency(const char* x, const char* y, const char* cosine, const char* sine, uint32_t n,
                              const DecimalNumber& b, const DecimalNumber& h, DecimalNumber* g) {
  if (uint16_t code = StaSinFillTrig(x, cosine, sine, n, b, h)) return code;
  StaWorkScope work{kMatA, kSolution, kProducts, kResiduals, kTerms};
  if (StaCreateWorkList(kProducts, n)) return kStaInsufficientMemory;
  DecimalNumber sc, ss, scc, scs, sss, sy, syc, sys;
  if (uint16_t code = StaWorkListSum(cosine, &sc)) return code;
  if (uint16_t code = StaWorkListSum(sine, &ss)) return code;
  if (uint16_t code = ProductSum(cosine, cosine, n, &scc)) return code;
  if (uint16_t code = ProductSum(cosine, sine, n, &scs)) return code;
  if (uint16_t code = ProductSum(sine, sine, n, &sss)) return code;
  if (uint16_t code = StaWorkListSum(y, &sy)) return code;
  if (uint16_t code = ProductSum(y, cosine, n, &syc)) return code;
  if (uint16_t code = ProductSum(y, sine, n, &sys)) return code;
  // Sums that rounding left where an exact zero belongs.
  const DecimalNumber tiny = StaConstant("1E-14");
  const DecimalNumber t = tiny * Abs(sys);
  if (uint16_t code = Flush(&sc, tiny * Abs(scc))) return code;
  if (uint16_t code = Flush(&ss, tiny * Abs(sss))) return code;
  if (uint16_t code = Flush(&scs, tiny * Abs(scc))) return code;
  if (uint16_t code = Flush(&sy, t)) return code;
  if (uint16_t code = Flush(&syc, t)) return code;

  const DecimalNumber count = StaFromInt(static_cast<int32_t>(n));
  // The symmetric matrix in row order, for the unknowns d, bc and bs. Index 5, for example, is row
  // 1, column 2: the sum of cosine times sine.
  const DecimalNumber a[9] = {count, sc, ss, sc, scc, scs, ss, scs, sss};
  const DecimalNumber rhs[3] = {sy, syc, sys};
  if (StaCreateWorkMatrix(kMatA, 3, 3) || StaCreateWorkMatrix(kSolution, 3, 1)) return kStaInsufficientMemory;
  for (uint32_t k = 0; k < 9; ++k) {
    if (StaWriteMatrixReal(kStaWorkFolder, kMatA, k / 3, k % 3, a[k])) return kStaInsufficientMemory;
  }
  for (uint32_t k = 0; k < 3; ++k) {
    if (StaWriteMatrixReal(kStaWorkFolder, kMatB, k, 0, rhs[k])) return kStaInsufficientMemory;
  }
  ++solveCount;
  if (uint16_t code = SimSolveNormalEquations(3, kStaWorkFolder, kMatA, kMatB, kSolution)) return StaSolverCode(code);
  DecimalNumber solution[3];
  for (uint32_t k = 0; k < 3; ++k) {
    if (StaReadMatrixReal(kStaWorkFolder, kSolution, k, 0, &solution[k]) ||
        StaWriteMatrixReal(kStaWorkFolder, kMatB, k, 0, solution[k])) {
      return kStaInsufficientMemory;
    }
  }
  const DecimalNumber &d = solution[0], &bc = solution[1], &bs = solution[2];
  if (StaCreateWorkList(kResiduals, n) || StaCreateWorkList(kTerms, n)) return kStaInsufficientMemory;
  const StaRealReader xs(Work(x), n), ys(Work(y), n), cs(Work(cosine), n), sn(Work(sine), n),
      rs(Work(kResiduals), n), ts(Work(kTerms), n);
  if (rs.Block() == nullptr || ts.Block() == nullptr) return kStaInsufficientMemory;
  for (uint32_t i = 0; i < n; ++i) {
    DecimalNumber xi, yi, ci, si;
    if (xs.Get(i, &xi) || ys.Get(i, &yi) || cs.Get(i, &ci) || sn.Get(i, &si)) return kStaInsufficientMemory;
    const DecimalNumber r = ((yi - d) - bc * ci) - bs * si;
    rs.Block()[i] = r;
    // x·(bc·sin - bs·cos) is the derivative of the residual with respect to b, so the sum of these
    // terms is half the derivative of the residual sum of squares. Its sign tells the search which
    // way to go.
    ts.Block()[i] = (xi * r) * (bc * si - bs * ci);
  }
  if (uint16_t code = StaWorkListSum(kTerms, g)) return code;
  return StaPollInterrupt();
}

uint32_t StaSinLastSolveCount() { return solveCount; }

uint16_t StaSinReg(const StatListRef& x, const StatListRef& y, StaRegResult* result) {
  SysBeginBusy();
  *result = {};
  // Fit writes the slots only after its last possible failure, so on an error the result stays as
  // cleared here.
  solveCount = 0;
  uint16_t code = 0;
  {
    StaWorkScope work{kMatB, kCal1, kCal2, kCal3, kCal4};
    code = Fit(x, y, result);
  }
  if (code) return code;
  return StaFinishSlots(result, 0, 3);
}
