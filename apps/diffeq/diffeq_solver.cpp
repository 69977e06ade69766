/*
 * Integrates a system of differential equations from a start point and draws and records the
 * solution curve. SolveCurve sets the limits, step sizes and tolerance from the view and runs
 * Integrate backward, forward or both ways from the start. Integrate evaluates the derivatives at
 * the current point, draws the segment that led there and asks AdaptiveStep for the next point;
 * AdaptiveStep retries CashKarpStep with shorter steps until error and direction are acceptable.
 * The passes share x, y, dydx, previousSlope and errorCode, so x and errorCode must be set before
 * each pass. In the value arrays slot 0 belongs to the independent variable and the dependent ones
 * start at 1.
 */
#include "apps/diffeq/diffeq_solver.h"

#include "apps/geometry/math/geo_point.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/graph/graph_services.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/sys_services.h"

namespace {

DecimalNumber FromText(const char* text) {
  DecimalNumber d;
  BcdFromText(text, &d);
  return d;
}

bool IsFinite(const DecimalNumber& d) { return BcdClassify(&d) == kDecimalFinite; }

// A value the comparisons can order: a finite number or an infinity.
bool IsOrdered(const DecimalNumber& d) {
  const DecimalKind k = BcdClassify(&d);
  return k == kDecimalFinite || k == kDecimalPlusInfinity || k == kDecimalMinusInfinity;
}

// Three-valued answers, as the engine's comparisons give them: 0 false,
// 1 true, 2 undecidable (an undefined or error operand).
int LessEqual3(const DecimalNumber& a, const DecimalNumber& b) {
  // Tested before comparing, so that an undefined operand yields 2 and is not mistaken for a plain
  // false.
  if (!IsOrdered(a) || !IsOrdered(b)) return 2;
  return a <= b ? 1 : 0;
}

int Greater3(const DecimalNumber& a, const DecimalNumber& b) {
  if (!IsOrdered(a) || !IsOrdered(b)) return 2;
  return a > b ? 1 : 0;
}

int And3(int a, int b) {
  // False wins over undecidable: And3(0, 2) is 0, while And3(1, 2) is 2.
  if (a == 0 || b == 0) return 0;
  if (a == 2 || b == 2) return 2;
  return 1;
}

int Sign(const DecimalNumber& d) {
  DecimalNumber c = d;
  switch (BcdSign(&c)) {
    case 4: return 1;
    case 2: return -1;
    default: return 0;
  }
}

const DecimalNumber& One() {
  static const DecimalNumber one(1);
  return one;
}

// n values in use; the block is made (zeroed) only when the size changes.
void Prepare(GeoNumberArray* a, int32_t n) {
  // With an unchanged size the old values stay in the block, so a caller must write a slot before
  // reading it.
  if (a->Capacity() != n) {
    a->Clear();
    a->SetCapacity(n);
    for (int32_t i = 0; i < a->Capacity(); ++i) a->ItemAt(i)->Clear();
  }
  a->SetCount(n);
}

// Sized to n values, each zero.
void SizeTo(GeoNumberArray* a, int32_t n) {
  // Unlike Prepare this drops the old contents even when the size is the same.
  a->Clear();
  a->SetCapacity(n);
  a->SetCount(n);
  for (int32_t i = 0; i < a->Count(); ++i) a->ItemAt(i)->Clear();
}

DecimalNumber At(const GeoNumberArray& a, int32_t i) {
  DecimalNumber d;
  a.Get(i, &d);
  return d;
}

}  // namespace

// The coefficients of the Cash-Karp step, parsed once on the first call. The a values place the
// stages within the step, the b rows mix earlier slopes into each stage, c gives the weights of
// the result and d those of the error estimate. Each b row adds up to its a, as in 0.075 + 0.225 =
// 0.3. Stage 2 has no c or d and stage 5 no c, because those weights are zero.
const DiffEqCashKarpTable& DiffEqCashKarp() {
  static const DiffEqCashKarpTable table = [] {
    DiffEqCashKarpTable t;
    t.a2 = FromText("0.2");
    t.a3 = FromText("0.3");
    t.a4 = FromText("0.6");
    t.a5 = FromText("1");
    t.a6 = FromText("0.875");
    t.b21 = FromText("0.2");
    t.b31 = FromText("0.075");
    t.b32 = FromText("0.225");
    t.b41 = FromText("0.3");
    t.b42 = FromText("-0.9");
    t.b43 = FromText("1.2");
    t.b51 = FromText("-0.2037037037037037037");
    t.b52 = FromText("2.5");
    t.b53 = FromText("-2.592592592592592592");
    t.b54 = FromText("1.296296296296296296");
    t.b61 = FromText("0.02949580439814814814");
    t.b62 = FromText("0.341796875");
    t.b63 = FromText("0.0415943287037037037");
    t.b64 = FromText("0.4003454137731481481");
    t.b65 = FromText("0.061767578125");
    t.c1 = FromText("0.09788359788359788359");
    t.c3 = FromText("0.4025764895330112721");
    t.c4 = FromText("0.2104377104377104377");
    t.c6 = FromText("0.2891022021456804065");
    t.d1 = FromText("-0.004293774801587301592");
    t.d3 = FromText("0.01866858609385783299");
    t.d4 = FromText("-0.03415502683080808081");
    t.d5 = FromText("-0.01932198660714285714");
    t.d6 = FromText("0.03910220214568040655");
    return t;
  }();
  return table;
}

// Tells whether the slopes met within one step change sign steeply, as they do across a pole.
// Slopes -3 and 0.5 count as a flip; -0.5 and 0.8 do not, since both are at most 1 in size, which
// is an ordinary flat extremum. Zero has a sign of its own, so 0 and 5 count too. Values that
// cannot be ordered never count.
bool DiffEqSlopeFlip(const DecimalNumber& min, const DecimalNumber& max) {
  if (!IsOrdered(min) || !IsOrdered(max)) return false;
  if (Sign(min) == Sign(max)) return false;
  return And3(LessEqual3(DecAbs(min), One()), LessEqual3(DecAbs(max), One())) == 0;
}

bool DiffEqDirectionTurns(const DecimalNumber& old, const DecimalNumber& now) {
  // The tangent of the angle between two slopes is (old - now) / (1 + old * now), so this asks for
  // a turn of more than 45 degrees without dividing by a possible zero. Slopes 0 and 2 give 2 > 1,
  // a turn; 1 and 3 give 2 > 4, none.
  return Greater3(DecAbs(old - now), DecAbs(One() + old * now)) == 1;
}

DiffEqSolver::DiffEqSolver() = default;

// Writes the derivative from equation i into slot i + 1 of out and stops at the first error. It
// reports only through errorCode and does not reset it, so callers must check it before using out.
void DiffEqSolver::EvaluateDerivatives(const DecimalNumber& at, const GeoNumberArray& values, GeoNumberArray* out) {
  ++evaluationRounds;
  const int32_t n = VariableCount();
  const DiffEqEquation* independent = variables.EquationAt(0);
  const DiffEqEquation* last = n > 1 ? variables.EquationAt(n - 1) : nullptr;
  // The capacity bound keeps i + 1 inside out, so out has to be sized before the call.
  for (int32_t i = 0; i < equations.Count() && i + 1 < out->Capacity(); ++i) {
    const DiffEqEquation* eq = equations.EquationAt(i);
    DecimalNumber value;
    int status = 0;
    if (!eq || !independent) {
      // An absent equation gives an undefined value, which ends below as kNotFinite.
      BcdSetUndefined(&value);
    } else if (n <= 2 || !last) {
      // One dependent variable: its number goes in by name beside the
      // independent one, through the equation's cached numeric form.
      static const ExprHandle none;
      const ExprHandle& dependent = last ? static_cast<const ExprHandle&>(last->Expression()) : none;
      value = eq->Expression().EvalNumberAt(independent->Expression(), at, dependent, At(values, 1), true, &status);
    } else {
      // The others are substituted into a copy of the numeric form first.
      ExprHandle work(eq->Expression().GetTree());
      // Variables 1 to n - 2 are substituted; the last one goes in by name in the call below. With
      // n = 4, variables 1 and 2 are replaced and 3 is passed.
      for (int32_t j = 1; j < n - 1; ++j) {
        const DiffEqEquation* name = variables.EquationAt(j);
        if (name) work.Substitute(name->Expression(), ExprHandle(At(values, j)));
      }
      value = work.EvalNumberAt(independent->Expression(), at, last->Expression(), At(values, n - 1), true, &status);
    }
    if (status != 0) {
      errorCode = status;
    } else if (!IsFinite(value)) {
      errorCode = kNotFinite;
    }
    out->Set(i + 1, value);
    if (errorCode != 0) break;
  }
  // Checked after every round, so a user's break ends a long solve and replaces whatever error the
  // round left.
  if (SysPendingInterrupt() != 0) errorCode = kBreak;
}

// Tries one step of size h from x and y and changes neither. True means the step must be rejected:
// its slope is not finite or its stage slopes flip. False does not mean success, since an
// evaluation error shows only in errorCode. The first stage is dydx, which the caller must have
// evaluated at the current x and y.
bool DiffEqSolver::CashKarpStep(const DecimalNumber& h, GeoNumberArray* state, GeoNumberArray* slope,
                                GeoNumberArray* error) {
  const DiffEqCashKarpTable& t = DiffEqCashKarp();
  const int32_t n = VariableCount();
  GeoNumberArray& temp = scratch_[0];
  GeoNumberArray& k2 = scratch_[1];
  GeoNumberArray& k3 = scratch_[2];
  GeoNumberArray& k4 = scratch_[3];
  GeoNumberArray& k5 = scratch_[4];
  GeoNumberArray& k6 = scratch_[5];
  GeoNumberArray& low = scratch_[6];
  GeoNumberArray& high = scratch_[7];
  // The arrays state, slope and error come from AdaptiveStep, which takes them from scratch slots
  // 8 to 10, apart from the eight used here.
  for (GeoNumberArray* a : {&temp, &k2, &k3, &k4, &k5, &k6, &low, &high, state, slope, error}) Prepare(a, n);
  const auto d = [&](int32_t i) { return At(dydx, i); };
  const auto yi = [&](int32_t i) { return At(y, i); };
  const auto k = [](const GeoNumberArray& a, int32_t i) { return At(a, i); };

  // Each stage depends on the one before it, so once errorCode is set the remaining stages are
  // skipped.
  for (int32_t i = 1; i < n && errorCode == 0; ++i) temp.Set(i, yi(i) + h * (t.b21 * d(i)));
  if (errorCode == 0) EvaluateDerivatives(x + t.a2 * h, temp, &k2);
  for (int32_t i = 1; i < n && errorCode == 0; ++i) temp.Set(i, yi(i) + h * (t.b31 * d(i) + t.b32 * k(k2, i)));
  if (errorCode == 0) EvaluateDerivatives(x + t.a3 * h, temp, &k3);
  for (int32_t i = 1; i < n && errorCode == 0; ++i)
    temp.Set(i, yi(i) + h * (t.b41 * d(i) + t.b42 * k(k2, i) + t.b43 * k(k3, i)));
  if (errorCode == 0) EvaluateDerivatives(x + t.a4 * h, temp, &k4);
  for (int32_t i = 1; i < n && errorCode == 0; ++i)
    temp.Set(i, yi(i) + h * (t.b51 * d(i) + t.b52 * k(k2, i) + t.b53 * k(k3, i) + t.b54 * k(k4, i)));
  if (errorCode == 0) EvaluateDerivatives(x + t.a5 * h, temp, &k5);
  for (int32_t i = 1; i < n && errorCode == 0; ++i)
    temp.Set(i, yi(i) + h * (t.b61 * d(i) + t.b62 * k(k2, i) + t.b63 * k(k3, i) + t.b64 * k(k4, i) +
                             t.b65 * k(k5, i)));
  if (errorCode == 0) EvaluateDerivatives(x + t.a6 * h, temp, &k6);

  for (int32_t i = 1; i < n && errorCode == 0; ++i) {
    DecimalNumber s = t.c1 * d(i) + t.c3 * k(k3, i);
    s = s + t.c4 * k(k4, i);
    s = s + t.c6 * k(k6, i);
    // Smallest and largest slope among the stages that carry weight in the result, for the flip
    // test below.
    DecimalNumber lo = d(i), hi = d(i);
    for (const GeoNumberArray* stage : {&k3, &k4, &k6}) {
      const DecimalNumber v = k(*stage, i);
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    low.Set(i, lo);
    high.Set(i, hi);
    slope->Set(i, s);
    // Rejected without setting errorCode, so that the caller retries with a shorter step.
    if (!IsFinite(s)) return true;
    state->Set(i, yi(i) + h * s);
  }
  for (int32_t i = 1; i < n; ++i)
    if (DiffEqSlopeFlip(k(low, i), k(high, i))) return true;
  for (int32_t i = 1; i < n; ++i)
    error->Set(i, h * (t.d1 * d(i) + t.d3 * k(k3, i) + t.d4 * k(k4, i) + t.d5 * k(k5, i) + t.d6 * k(k6, i)));
  return false;
}

// Advances x and y by one accepted step. Returns 0 on success with the step used in hdid and a
// proposal in hnext, 1 on an error or too many rejections, and -1 when the step has become too
// small to move x. On failure x, y and previousSlope keep their values.
int32_t DiffEqSolver::AdaptiveStep(DecimalNumber h, const GeoNumberArray& scale, DecimalNumber* hdid,
                                   DecimalNumber* hnext) {
  static const DecimalNumber kSafety = FromText("0.9");
  static const DecimalNumber kGrow = FromText("-0.2");
  static const DecimalNumber kShrink = FromText("-0.25");
  static const DecimalNumber kErrCon = FromText("1.89\xE4\x04-4");
  static const DecimalNumber kTenth = FromText("0.1");
  static const DecimalNumber kTwo(2);
  static const DecimalNumber kFive(5);
  static const DecimalNumber kTen(10);
  constexpr int kTries = 16;

  if (errorCode != 0) return 1;
  const int32_t n = VariableCount();
  GeoNumberArray& state = scratch_[8];
  GeoNumberArray& slope = scratch_[9];
  GeoNumberArray& error = scratch_[10];
  int tries = 0;
  while (IsFinite(h)) {
    bool rejected = CashKarpStep(h, &state, &slope, &error);
    // A step whose mean slope turns by more than 45 degrees from that of the last accepted step is
    // refused even if its error is small, which keeps the curve from leaping over a bend or a
    // pole.
    if (!rejected) {
      for (int32_t i = 1; i < n && !rejected; ++i)
        rejected = DiffEqDirectionTurns(At(previousSlope, i), At(slope, i));
    }
    DecimalNumber errmax;
    if (rejected) {
      // Only rejections for shape count here; steps refused for their error are limited by the
      // size check at the end of the loop.
      if (++tries >= kTries) return 1;
      // There is no usable error estimate, so 2 stands in for it, which shrinks h to 0.9 *
      // 2^-0.25, about 0.76 of its size.
      errmax = kTwo;
    } else if (errorCode == kOverflow) {
      // Overflow is treated as a step that went too far; the code must be cleared or the retry
      // would skip its stages.
      errorCode = 0;
      errmax = kTwo;
    } else if (errorCode != 0) {
      return 1;
    } else {
      errmax.Clear();
      for (int32_t i = 1; i < n; ++i) {
        const DecimalNumber e = DecAbs(At(error, i) / At(scale, i));
        // A value that cannot be ordered is taken over as well, as a plain comparison could lose
        // it.
        if (e > errmax || !IsOrdered(e)) errmax = e;
        if (!IsOrdered(errmax)) break;
      }
      errmax = errmax / tolerance;
      // At most 1 means the worst component is within tolerance. The next step follows the
      // fifth-root rule: an error of exactly 1 proposes 0.9 h. At or below kErrCon it is simply
      // five times h.
      if (errmax <= One()) {
        *hnext = errmax > kErrCon ? kSafety * h * DecPow(errmax, kGrow) : kFive * h;
        *hdid = h;
        // State changes only from here on, once the step is accepted; earlier tries must all start
        // from the same x and y.
        x = x + h;
        y.Set(0, x);
        for (int32_t i = 1; i < n; ++i) y.Set(i, At(state, i));
        previousSlope.Assign(slope);
        return 0;
      }
    }
    // An error of 16 gives 0.9 * 0.5 = 0.45 h. The floor limits one reduction to a tenth of h,
    // which takes effect for very large errors.
    const DecimalNumber htemp = kSafety * h * DecPow(errmax, kShrink);
    const DecimalNumber floor = kTenth * h;
    // For a negative h the comparison is reversed, so that in both directions the candidate of
    // larger size is kept.
    if (h >= DecimalNumber()) {
      h = htemp > floor ? htemp : floor;
    } else {
      h = htemp < floor ? htemp : floor;
    }
    // When even a tenth of the step vanishes in the rounding of x, further halving would not
    // advance the curve.
    if (x + h / kTen == x) return -1;
    if (errorCode != 0) return 1;
  }
  return 1;
}

// Draws the segment from previous to the current y and appends its end point if the segment was
// visible. Points off the view are not stored, but previous moves on regardless, so the next
// segment starts at the right place.
bool DiffEqSolver::DrawAndRecord(GeoPoint* previous, DiffEqCurve* curve) {
  GeoPoint current;
  current.SetXY(At(y, horizontalIndex), At(y, verticalIndex));
  GeoPointPair segment;
  segment.FromPoints(*previous, current);
  const bool visible = view && view->DrawSegmentInvalidate(segment);
  if (visible) {
    const int32_t last = curve->horizontal.Count() - 1;
    // The first point of a pass is the one the curve already ends with.
    const bool repeated = last >= 0 && *curve->horizontal.ItemAt(last) == current.x &&
                          *curve->vertical.ItemAt(last) == current.y && GeoPointEqual(*previous, current);
    if (!repeated) {
      curve->horizontal.Append(current.x);
      curve->vertical.Append(current.y);
    }
  }
  *previous = current;
  return visible;
}

// Follows the solution from x1 to x2, in either direction. The caller must have set x to x1 and
// errorCode to 0. Returns 0 when the end is reached, otherwise the code of AdaptiveStep, or -1
// when a limit on points, steps, reductions or accelerations is hit. The points drawn until then
// stay in the curve.
int32_t DiffEqSolver::Integrate(const GeoNumberArray& start, const DecimalNumber& x1, const DecimalNumber& x2,
                                const DecimalNumber& h1, DiffEqCurve* curve, int32_t maxPoints, int32_t maxSteps) {
  static const DecimalNumber kTiny = FromText("1\xE4\x04-30");
  static const DecimalNumber kHundred(100);
  constexpr int kOffViewSteps = 30;
  constexpr int kAccelerations = 100;
  constexpr int kConsecutiveReduced = 15;

  const bool backward = x1 > x2;
  // The sign of h1 is ignored; the order of x1 and x2 decides the direction.
  DecimalNumber h = DecAbs(h1);
  if (backward) h = h.UnaryMinus();
  const int32_t n = VariableCount();
  y.Assign(start);
  SizeTo(&dydx, n);
  GeoPoint previous;
  previous.SetXY(At(y, horizontalIndex), At(y, verticalIndex));
  if (maxSteps <= 0) return -1;

  GeoNumberArray scale;
  SizeTo(&scale, n);
  int32_t points = 0;
  int32_t steps = 0;
  int32_t offView = 0;
  int32_t accelerations = 0;
  bool first = true;
  while (points < maxPoints && errorCode == 0) {
    EvaluateDerivatives(x, y, &dydx);
    // Seeds the direction test with this pass's own first slope; otherwise the forward pass would
    // be compared with the end of the backward one.
    if (first) previousSlope.Assign(dydx);
    first = false;
    // Errors are measured relative to the value plus its expected change. kTiny keeps the divisor
    // from being zero where both vanish.
    for (int32_t i = 1; i < n; ++i) scale.Set(i, DecAbs(At(y, i)) + DecAbs(At(dydx, i) * h) + kTiny);
    const bool visible = DrawAndRecord(&previous, curve);
    if (visible) {
      offView = 0;
    } else {
      ++offView;
    }
    const DecimalNumber ahead = x + h;
    // Positive once the step would pass x2. From 0 to 10 with x = 9 and h = 2, ahead is 11 and 1 *
    // 11 > 0, so h is cut to 1. Landing exactly on x2 gives 0 and is caught by the test after the
    // step.
    const bool last = (ahead - x2) * (ahead - x1) > DecimalNumber();
    if (last) h = x2 - x;
    DecimalNumber hdid, hnext;
    const int32_t r = AdaptiveStep(h, scale, &hdid, &hnext);
    if (r != 0) return r;
    // If AdaptiveStep had to shorten the clipped step, the end is not reached yet and the loop
    // goes on.
    if (last && hdid == h) {
      // The step clipped to the end reached it: its point ends the curve, so that the curve
      // meets the edge of its range and a trace there reads the solution at the end itself.
      x = x2;
      y.Set(0, x);
      DrawAndRecord(&previous, curve);
      return 0;
    }
    if (hdid == h) {
      ++acceptedSteps;
      consecutiveReduced = 0;
    } else {
      ++reducedSteps;
      // The sixteenth shortened step in a row gives up; one step taken at full size resets the
      // count.
      if (++consecutiveReduced > kConsecutiveReduced) return -1;
    }
    // The product has the same sign for both directions: it is zero or more once x is at or past
    // x2.
    if ((x - x2) * (x2 - x1) >= DecimalNumber()) {
      DrawAndRecord(&previous, curve);
      return 0;
    }
    if (DecAbs(hnext) > maximumStep) hnext = backward ? maximumStep.UnaryMinus() : maximumStep;
    // After 31 invisible segments in a row the step is stretched to get through the empty stretch
    // sooner. The nth stretch adds n percent, so the fourth turns 0.5 into 0.52. It comes after
    // the cap, so this step may exceed maximumStep.
    if (offView > kOffViewSteps) {
      if (++accelerations > kAccelerations) return -1;
      hnext = hnext + DecimalNumber(accelerations) * hnext / kHundred;
      offView = 0;
    }
    h = hnext;
    if (visible) ++points;
    if (++steps >= maxSteps) return -1;
  }
  return -1;
}

// Solves one curve through the start values and leaves its points in increasing order of the
// independent variable. It may swap solveStart and solveEnd and overwrite direction. Returns 0 or
// the error that GraphEvalErrorFilter lets through; a partly drawn curve is kept either way.
int32_t DiffEqSolver::SolveCurve(GeoViewTransform* target, const GeoNumberArray& values, DiffEqCurve* curve) {
  static const DecimalNumber kTen(10);
  const DecimalNumber x0 = At(values, independentIndex);
  errorCode = 0;
  view = target;
  const UiRect screen = view ? view->TargetRect() : UiRect{};
  const int32_t w = screen.right - screen.left;
  // A view 320 wide allows 960 points and 2880 steps. Without a view both limits are 0, so
  // Integrate returns at once and the curve holds only its start point.
  const int32_t maxPoints = w > 0 ? 3 * w : 0;
  const int32_t maxSteps = w > 0 ? 9 * w : 0;

  if (solveEnd < solveStart) {
    const DecimalNumber swap = solveStart;
    solveStart = solveEnd;
    solveEnd = swap;
  }
  // When the range lies wholly on one side of the start, only the pass toward it makes sense: with
  // a range of 2 to 8 and x0 = 1, the curve runs forward from 1 to 8.
  if (solveStart >= x0 && (direction == 0 || direction == 2)) direction = 1;
  if (solveEnd <= x0 && (direction == 0 || direction == 1)) direction = 2;

  const int32_t n = VariableCount();
  SizeTo(&y, n);
  SizeTo(&dydx, n);

  const DecimalNumber ux = view ? view->ScaleX().SafeReciprocal() : DecimalNumber();
  const DecimalNumber uy = view ? view->ScaleY().SafeReciprocal() : DecimalNumber();
  // A tenth of the diagonal made by the two reciprocal scales: 0.03 and 0.04 give 0.05 / 10 =
  // 0.005.
  tolerance = DecSqrt(ux * ux + uy * uy) / kTen;

  DecimalNumber range = solveEnd - solveStart;
  // An empty or tiny range would make the steps vanish, so the width of the view sets their size
  // instead.
  if (range < tolerance) range = viewX.max - viewX.min;
  const DecimalNumber width(w > 0 ? w : 1);
  // The first step is a tenth of the largest one. For a range of 20 on 320 pixels they are about
  // 0.0035 and 0.035.
  const DecimalNumber h1 = range / (DecimalNumber(18) * width);
  maximumStep = DecimalNumber(5) * range / (DecimalNumber(9) * width);

  acceptedSteps = reducedSteps = consecutiveReduced = 0;
  curve->horizontal.Clear();
  curve->vertical.Clear();
  // If either reservation fails both arrays are cleared, so the two coordinates stay in step.
  if (maxPoints > 0 && !(curve->horizontal.SetCapacity(maxPoints) && curve->vertical.SetCapacity(maxPoints))) {
    curve->horizontal.Clear();
    curve->vertical.Clear();
  }
  GeoNumberArray start;
  SizeTo(&start, n);
  for (int32_t i = 0; i < n; ++i) start.Set(i, At(values, i));
  y.Assign(start);
  x = x0;
  curve->horizontal.Append(At(start, horizontalIndex));
  curve->vertical.Append(At(start, verticalIndex));

  DecimalNumber unused;
  switch (direction) {
    case 0:
      Integrate(start, x0, solveStart, h1.UnaryMinus(), curve, maxPoints, maxSteps / 2);
      // The backward pass leaves the start point first; reversing puts it last, where the forward
      // pass appends to it.
      curve->horizontal.Reverse();
      curve->vertical.Reverse();
      // The forward pass runs after an error that the filter reduces to 0, but not after a break.
      // x and errorCode are reset because the first pass has moved x and a leftover error would
      // stop Integrate before its first step.
      if (errorCode != kBreak && GraphEvalErrorFilter(errorCode, &unused) == 0) {
        x = x0;
        errorCode = 0;
        Integrate(start, x0, solveEnd, h1, curve, maxPoints, maxSteps / 2);
      }
      break;
    case 1: Integrate(start, x0, solveEnd, h1, curve, maxPoints, maxSteps); break;
    default:
      Integrate(start, x0, solveStart, h1.UnaryMinus(), curve, maxPoints, maxSteps);
      // A curve runs in increasing order of the independent variable, as
      // the trace and the hit tests of its owner read it.
      curve->horizontal.Reverse();
      curve->vertical.Reverse();
      break;
  }
  // Gives back the room reserved for points that were never reached.
  curve->horizontal.SetCapacity(curve->horizontal.Count());
  curve->vertical.SetCapacity(curve->vertical.Count());

  if (GraphEvalErrorFilter(errorCode, &unused) == 0) errorCode = 0;
  return errorCode;
}
