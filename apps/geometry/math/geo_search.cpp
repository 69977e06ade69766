// The bisection and golden-section searches and their criteria.
#include "apps/geometry/math/geo_search.h"

#include "apps/geometry/math/geo_arith.h"

// Narrows a bracket around a feature of a function until a criterion accepts or rejects it. An
// Init method loads the points and values, Run repeats Step, and Step hands the whole search to
// the criterion, which reads its points and answers with a verdict and a side to keep. The
// bisection computes its midpoint before asking; the golden-section search asks first and then
// computes the one point it lacks. A final verdict returns before the bracket moves, so the points
// that were judged can still be read. The rise and slope criteria carry their last estimate from
// step to step, so one object belongs to one search.
const DecimalNumber& GeoGoldenShort() {
  static const DecimalNumber value = geo::FromText("0.38197");
  return value;
}
const DecimalNumber& GeoGoldenLong() {
  static const DecimalNumber value = geo::FromText("0.61803");
  return value;
}

namespace {

// The inner point 0.38197 * far + 0.61803 * near.
DecimalNumber GoldenPoint(const DecimalNumber& near, const DecimalNumber& far) {
  // The weights add up to 1, so the point lies between the two: near 0 and far 10 give 3.8197.
  // Applied again from 3.8197 towards 10 it gives about 6.1804, the mirror image of the first.
  return geo::Mul(GeoGoldenShort(), far) + geo::Mul(GeoGoldenLong(), near);
}

}  // namespace

// Step calls Test through the base class, so a criterion that overrides just the golden-section
// overload lands here and ends a bisection on its first step.
int32_t GeoSearchCriterion::Test(const GeoBisection&, int32_t* side) {
  *side = 0;
  return kGeoSearchGivenUp;
}

int32_t GeoSearchCriterion::Test(const GeoGoldenSearch&, int32_t* side) {
  *side = 0;
  return kGeoSearchGivenUp;
}

// ---------------------------------------------------------------- bisection

void GeoBisection::Init(const DecimalNumber& left, const DecimalNumber& right, const GeoRealFunction* fn,
                        GeoSearchCriterion* c) {
  a = left;
  b = right;
  f = fn;
  g = nullptr;
  criterion = c;
  // Must be cleared before the evaluations below: on a reused object a leftover pair mode would
  // make EvaluatePoint call through g, which is now null.
  pairMode = 0;
  EvaluatePoint(0);
  EvaluatePoint(2);
}

// Nothing is evaluated here, so the given values have to be those of fn at the two ends; Step
// later copies them or replaces them but does not recompute them.
void GeoBisection::InitWithValues(const DecimalNumber& left, const DecimalNumber& right, const DecimalNumber& fLeft,
                                  const DecimalNumber& fRight, const GeoRealFunction* fn, GeoSearchCriterion* c) {
  a = left;
  b = right;
  fa = fLeft;
  fb = fRight;
  f = fn;
  g = nullptr;
  criterion = c;
  pairMode = 0;
}

void GeoBisection::InitPairWithValues(const DecimalNumber& left, const DecimalNumber& right,
                                      const DecimalNumber& fLeft, const DecimalNumber& fRight,
                                      const DecimalNumber& gLeft, const DecimalNumber& gRight,
                                      const GeoRealFunction* fn, const GeoRealFunction* gn, GeoSearchCriterion* c) {
  // Comes first because it resets g and pairMode, which are then set for the pair.
  InitWithValues(left, right, fLeft, fRight, fn, c);
  ga = gLeft;
  gb = gRight;
  g = gn;
  pairMode = 1;
}

void GeoBisection::EvaluatePoint(int32_t i) {
  const DecimalNumber& t = i == 0 ? a : i == 1 ? m : b;
  DecimalNumber& fv = i == 0 ? fa : i == 1 ? fm : fb;
  fv = f->EvalY(t);
  if (pairMode) {
    DecimalNumber& gv = i == 0 ? ga : i == 1 ? gm : gb;
    gv = g->EvalY(t);
  }
}

int32_t GeoBisection::Step() {
  m = geo::Mul(a + b, geo::Half());
  // The criteria read fm, and gm in pair mode, so the midpoint must be evaluated before Test.
  EvaluatePoint(1);
  int32_t side = 0;
  const int32_t r = criterion->Test(*this, &side);
  if (r != kGeoSearchGoOn) return r;
  // The midpoint becomes an end together with its values, so each step costs one new evaluation
  // per function. From [0, 8], side 0 leaves [0, 4] and side 1 leaves [4, 8].
  if (side == 0) {
    b = m;
    fb = fm;
    if (pairMode) gb = gm;
  } else {
    a = m;
    fa = fm;
    if (pairMode) ga = gm;
  }
  return kGeoSearchGoOn;
}

int32_t GeoBisection::Run() {
  for (int32_t step = 0; step < kGeoSearchStepBudget; ++step) {
    const int32_t r = Step();
    if (r != kGeoSearchGoOn) return r;
  }
  return kGeoSearchGivenUp;
}

// ---------------------------------------------------------------- golden section

void GeoGoldenSearch::Init(const DecimalNumber& x0, const DecimalNumber& x3, const GeoRealFunction* fn,
                           GeoSearchCriterion* c) {
  InitThree(x0, GoldenPoint(x0, x3), x3, fn, c);
}

// x1 may be any point between the ends; x2 is then placed in the part from x1 to x3.
void GeoGoldenSearch::InitThree(const DecimalNumber& x0, const DecimalNumber& x1, const DecimalNumber& x3,
                                const GeoRealFunction* fn, GeoSearchCriterion* c) {
  x[0] = x0;
  x[1] = x1;
  x[3] = x3;
  x[2] = GoldenPoint(x1, x3);
  f = fn;
  g = nullptr;
  criterion = c;
  pairMode = 0;
  for (int32_t i = 0; i < 4; ++i) EvaluatePoint(i);
}

void GeoGoldenSearch::InitThreeWithValues(const DecimalNumber& x0, const DecimalNumber& x1, const DecimalNumber& x3,
                                          const DecimalNumber& f0, const DecimalNumber& f1, const DecimalNumber& f3,
                                          const GeoRealFunction* fn, GeoSearchCriterion* c) {
  x[0] = x0;
  x[1] = x1;
  x[3] = x3;
  x[2] = GoldenPoint(x1, x3);
  fv[0] = f0;
  fv[1] = f1;
  fv[3] = f3;
  f = fn;
  g = nullptr;
  criterion = c;
  pairMode = 0;
  // Pair mode is still off here, so this evaluates fn alone, even when called for a pair.
  EvaluatePoint(2);
}

void GeoGoldenSearch::InitPairWithValues(const DecimalNumber& x0, const DecimalNumber& x1, const DecimalNumber& x3,
                                         const DecimalNumber& f0, const DecimalNumber& f1, const DecimalNumber& f3,
                                         const DecimalNumber& g0, const DecimalNumber& g1, const DecimalNumber& g3,
                                         const GeoRealFunction* fn, const GeoRealFunction* gn,
                                         GeoSearchCriterion* c) {
  InitThreeWithValues(x0, x1, x3, f0, f1, f3, fn, c);
  // The second function joins at the new point, evaluated after the first as everywhere.
  gv[0] = g0;
  gv[1] = g1;
  gv[3] = g3;
  g = gn;
  pairMode = 1;
  gv[2] = g->EvalY(x[2]);
}

void GeoGoldenSearch::EvaluatePoint(int32_t i) {
  fv[i] = f->EvalY(x[i]);
  if (pairMode) gv[i] = g->EvalY(x[i]);
}

int32_t GeoGoldenSearch::Step() {
  int32_t side = 0;
  const int32_t r = criterion->Test(*this, &side);
  if (r != kGeoSearchGoOn) return r;
  // The points shift left in ascending order, since x[1] must be saved in x[0] before it is
  // overwritten. From 0, 3.82, 6.18, 10 the result is 3.82, 6.18, 7.64, 10, with 7.64 the one new
  // point.
  if (side == 1) {
    x[0] = x[1];
    fv[0] = fv[1];
    gv[0] = gv[1];
    x[1] = x[2];
    fv[1] = fv[2];
    gv[1] = gv[2];
    x[2] = GoldenPoint(x[1], x[3]);
    EvaluatePoint(2);
  } else {
    // The mirror case shifts right, so the copies run from the far end: 0, 3.82, 6.18, 10 becomes
    // 0, 2.36, 3.82, 6.18.
    x[3] = x[2];
    fv[3] = fv[2];
    gv[3] = gv[2];
    x[2] = x[1];
    fv[2] = fv[1];
    gv[2] = gv[1];
    x[1] = GoldenPoint(x[0], x[3]);
    EvaluatePoint(1);
  }
  return kGeoSearchGoOn;
}

int32_t GeoGoldenSearch::Run() {
  for (int32_t step = 0; step < kGeoSearchStepBudget; ++step) {
    const int32_t r = Step();
    if (r != kGeoSearchGoOn) return r;
  }
  return kGeoSearchGivenUp;
}

// ---------------------------------------------------------------- criteria

int32_t GeoRootCriterion::Test(const GeoBisection& s, int32_t* side) {
  if (!GeoIsFiniteValue(s.fm)) return kGeoSearchGivenUp;
  if (geo::Abs(s.fm) < valueTolerance_) return kGeoSearchFound;
  *side = geo::Mul(s.fa, s.fm) < geo::Zero() ? 0 : 1;
  if (s.m - s.a < xTolerance_) return kGeoSearchFound;
  return kGeoSearchGoOn;
}

bool GeoBoundaryCriterion::Invalid(const GeoBisection& s, int32_t point) const {
  return GeoIsInvalidValue(point == 0 ? s.fa : s.fm);
}

// Reads ga and gm as well, so the search has to be set up with InitPairWithValues.
bool GeoPairBoundaryCriterion::Invalid(const GeoBisection& s, int32_t point) const {
  return GeoIsInvalidValue(point == 0 ? s.fa : s.fm) || GeoIsInvalidValue(point == 0 ? s.ga : s.gm);
}

// If a and m are both valid or both invalid, the edge must lie beyond m and side is 1. This
// presumes that the two ends differ; fb is not consulted.
int32_t GeoBoundaryCriterion::Test(const GeoBisection& s, int32_t* side) {
  *side = Invalid(s, 0) == Invalid(s, 1) ? 1 : 0;
  // m - a is half the bracket, so the search ends once the whole bracket is narrower than twice
  // the tolerance.
  if (s.m - s.a < tolerance_) return kGeoSearchFound;
  return kGeoSearchGoOn;
}

int32_t GeoExtremumCriterion::Test(const GeoGoldenSearch& s, int32_t* side) {
  // Multiplying by the sign turns a minimum into a maximum: with sign -1, values 2 and 5 compare
  // as -2 > -5 and the left part is kept. A tie goes right.
  if (geo::Mul(sign_, s.fv[1]) > geo::Mul(sign_, s.fv[2])) {
    *side = 0;
    if (GeoIsInfiniteValue(s.fv[1])) return kGeoSearchFound;
    return s.x[2] - s.x[0] < tolerance_ ? kGeoSearchFound : kGeoSearchGoOn;
  }
  *side = 1;
  if (GeoIsInfiniteValue(s.fv[2])) return kGeoSearchFound;
  return s.x[3] - s.x[1] < tolerance_ ? kGeoSearchFound : kGeoSearchGoOn;
}

int32_t GeoTouchCriterion::Test(const GeoGoldenSearch& s, int32_t* side) {
  const bool left = geo::Mul(sign_, s.fv[1]) > geo::Mul(sign_, s.fv[2]);
  *side = left ? 0 : 1;
  const DecimalNumber& value = left ? s.fv[1] : s.fv[2];
  // The value is checked before the width, so a touch seen in the last narrow bracket still
  // counts. A peak of -1e-12 passes; running out of width without one gives up, unlike the
  // extremum search.
  if (geo::Mul(sign_, value) > geo::NegTol()) return kGeoSearchFound;
  const DecimalNumber width = left ? s.x[2] - s.x[0] : s.x[3] - s.x[1];
  return width < tolerance_ ? kGeoSearchGivenUp : kGeoSearchGoOn;
}

int32_t GeoRiseCriterion::Test(const GeoBisection& s, int32_t* side) {
  // An infinite midpoint is the pole itself and has to be caught before the finiteness test, which
  // would give up on it.
  if (GeoIsInfiniteValue(s.fm)) return kGeoSearchFound;
  if (!GeoIsFiniteValue(s.fm)) return kGeoSearchGivenUp;
  const DecimalNumber d1 = s.fm - s.fa;
  const DecimalNumber d2 = s.fb - s.fm;
  if (geo::Mul(sign_, d2) > geo::Zero()) return kGeoSearchGivenUp;
  DecimalNumber candidate;
  if (geo::Mul(sign_, d1) > geo::Zero()) {
    candidate = d1;
    *side = 0;
  } else {
    candidate = d2;
    *side = 1;
  }
  if (geo::Mul(sign_, candidate) < geo::Mul(sign_, last_)) return kGeoSearchGivenUp;
  last_ = candidate;
  return s.m - s.a < tolerance_ ? kGeoSearchFound : kGeoSearchGoOn;
}

int32_t GeoSlopeCriterion::Test(const GeoGoldenSearch& s, int32_t* side) {
  const bool left = geo::Mul(sign_, s.fv[1]) > geo::Mul(sign_, s.fv[2]);
  const int32_t inner = left ? 1 : 2;
  *side = left ? 0 : 1;
  // Tested before the quotients below, which need a finite inner value to mean anything.
  if (GeoIsInfiniteValue(s.fv[inner])) return kGeoSearchFound;
  const DecimalNumber width = left ? s.x[2] - s.x[0] : s.x[3] - s.x[1];
  const int32_t widthResult = width < tolerance_ ? kGeoSearchFound : kGeoSearchGoOn;
  const DecimalNumber& b = s.x[inner];
  const DecimalNumber qL = geo::Div(s.fv[inner] - s.fv[0], b - s.x[0]);
  const DecimalNumber qR = geo::Div(s.fv[3] - s.fv[inner], s.x[3] - b);
  // Half the change of slope across the inner point, per unit of bracket width. Values 0, 1, 0 at
  // 0, 1, 2 give slopes 1 and -1, so k = 0.5 * 2 / 2 = 0.5.
  const DecimalNumber k = geo::Div(geo::Mul(geo::Mul(geo::Half(), sign_), qL - qR), s.x[3] - s.x[0]);
  // At a corner the slopes stay apart while the bracket shrinks, so k grows; on a smooth curve it
  // levels off. A drop gives up even if the width is already within tolerance, because widthResult
  // is returned after this test.
  if (k < last_) return kGeoSearchGivenUp;
  last_ = k;
  return widthResult;
}
