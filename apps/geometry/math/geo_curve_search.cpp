// Value ranges, valid intervals, extremum and root searches over an interval.
#include "apps/geometry/math/geo_curve_search.h"

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_search.h"
#include "apps/geometry/math/geo_stepper.h"

namespace {


// Describes how a function behaves over an interval: its range of values, where it is valid, its
// best extremum and a root. The extremum and root searches first trim the interval to its valid
// part, then walk a window of three samples across it with a stepper. A window that looks
// promising goes to a golden-section search, or becomes a bracket for the derived class to narrow.
// The virtual Refine joins the walk to that last step, and a status code tells whether the result
// was found.
const DecimalNumber& Fortieth() {
  static const DecimalNumber value = geo::FromText("0.025");
  return value;
}

// The part of [t0, t1] on the valid side of the one edge between them
// (exactly one of y0 and y1 is invalid).
GeoRange ValidSide(const GeoRealFunction& f, const DecimalNumber& t0, const DecimalNumber& t1,
                   const DecimalNumber& y0, const DecimalNumber& y1, const DecimalNumber& tolerance) {
  // The end values are already known to the caller and are passed in with the ends, because their
  // validity tells the two sides apart.
  GeoBoundaryCriterion criterion(tolerance);
  GeoBisection search;
  search.InitWithValues(t0, t1, y0, y1, &f, &criterion);
  search.Run();
  const bool startValid = !GeoIsInvalidValue(y0);
  GeoRange out;
  // The last midpoint can fall on the invalid side. The range then stops at the bracket end on the
  // valid side, a when t0 is valid and b when t1 is, so it does not end on the invalid midpoint.
  if (GeoIsInvalidValue(search.fm)) {
    if (startValid) out.Set(t0, search.a);
    else out.Set(search.b, t1);
  } else {
    if (startValid) out.Set(t0, search.m);
    else out.Set(search.m, t1);
  }
  return out;
}

}  // namespace

GeoRange GeoValueRange(const GeoRealFunction& f, const DecimalNumber& t0, const DecimalNumber& t1,
                       const DecimalNumber& step) {
  DecimalNumber h = step;
  // The magnitude is tested, so a negative step is kept and ends the loop after one sample. With a
  // zero step, [0, 4] is sampled every 0.1.
  if (geo::Abs(h) < geo::Tol()) h = geo::Mul(t1 - t0, Fortieth());
  GeoRange out;
  out.Set(DecimalNumber(), DecimalNumber());
  bool any = false;
  // Repeated addition can carry the final sample slightly past t1; the margin keeps it, so f may
  // be evaluated up to Tol beyond t1.
  const DecimalNumber last = t1 + geo::Tol();
  DecimalNumber t = t0;
  // The budget can end the walk before t1: a step of 0.001 over [0, 100] stops after t = 65.535.
  for (int32_t n = 0; n < kGeoValueRangeBudget && t <= last; ++n) {
    const DecimalNumber y = f.EvalY(t);
    // Infinite and invalid samples are passed over. The first finite one sets both ends, so
    // samples 3 and 5 give {3, 5} and the initial zero does not widen the range.
    if (GeoIsFiniteValue(y)) {
      if (!any) {
        out.Set(y, y);
        any = true;
      } else {
        if (y < out.min) out.min = y;
        if (y > out.max) out.max = y;
      }
    }
    // A step that does not move t (negative, or below its resolution) ends
    // the sampling instead of repeating one sample for ever.
    const DecimalNumber next = t + h;
    if (!(next > t)) break;
    t = next;
  }
  return out;
}

GeoRange GeoValidInterval(const GeoRealFunction& f, const DecimalNumber& t0, const DecimalNumber& t1,
                          const DecimalNumber& tolerance) {
  const DecimalNumber y0 = f.EvalY(t0);
  const DecimalNumber y1 = f.EvalY(t1);
  const bool bad0 = GeoIsInvalidValue(y0);
  const bool bad1 = GeoIsInvalidValue(y1);
  GeoRange out;
  // Only the ends are examined here. When both are valid the whole interval is returned, and an
  // undefined stretch between them stays inside it.
  if (!bad0 && !bad1) {
    out.Set(t0, t1);
    return out;
  }
  if (bad0 != bad1) return ValidSide(f, t0, t1, y0, y1, tolerance);
  // Both ends are invalid, so 19 inner points are probed for a valid one: over [0, 10] these are
  // 0.5, 1, up to 9.5. A valid stretch narrower than h can fall between two probes.
  const DecimalNumber h = geo::Div(t1 - t0, DecimalNumber(20));
  DecimalNumber t = t0;
  for (int32_t i = 0; i < 19; ++i) {
    t = t + h;
    const DecimalNumber y = f.EvalY(t);
    if (GeoIsFiniteValue(y)) {
      // The finite probe at t splits the interval into two parts with one edge each, and the outer
      // ends of the two results form the answer.
      const GeoRange left = ValidSide(f, t0, t, y0, y, tolerance);
      const GeoRange right = ValidSide(f, t, t1, y, y1, tolerance);
      out.Set(left.min, right.max);
      return out;
    }
  }
  out.Set(t0, t0);
  return out;
}

// ---------------------------------------------------------------- extremum

int32_t GeoExtremumSearch::Find(DecimalNumber* t, DecimalNumber* value) {
  // Trimming first keeps the stepper and the end comparison below on the part where f has values.
  const GeoRange valid = GeoValidInterval(*f_, t0_, t1_, tolerance_);
  const DecimalNumber a = valid.min;
  const DecimalNumber b = valid.max;
  const DecimalNumber h = geo::Mul(b - a, geo::FromText("0.01"));
  GeoSmoothStepper stepper(a, b, h, false, f_, geo::FromText("1\xE4\x04-3"), geo::FromText("0.01"), tolerance_,
                           sign_);
  // Multiplying by the sign lets one test serve both cases: for a minimum, samples 4, 1, 3 become
  // -4, -1, -3 and the middle one is the largest.
  const DecimalNumber s(sign_);
  bool kept = false;
  DecimalNumber bestT;
  DecimalNumber bestValue;
  while (stepper.Next()) {
    const DecimalNumber y0 = geo::Mul(s, stepper.GetY(0));
    const DecimalNumber y1 = geo::Mul(s, stepper.GetY(1));
    const DecimalNumber y2 = geo::Mul(s, stepper.GetY(2));
    // The comparison is strict on both sides, so a flat run of equal samples does not count as an
    // extremum.
    if (!(y1 > y0 && y1 > y2)) continue;
    DecimalNumber rt;
    DecimalNumber rv;
    if (Refine(stepper.GetT(0), stepper.GetT(1), stepper.GetT(2), &rt, &rv) != kGeoSearchFound) continue;
    // Strictly better is required, so among equal extrema the first one met is kept.
    if (!kept || geo::Mul(s, rv) > geo::Mul(s, bestValue)) {
      bestT = rt;
      bestValue = rv;
      kept = true;
    }
  }
  if (kept) {
    *t = bestT;
    *value = bestValue;
    return kGeoSearchFound;
  }
  // No interior extremum: the end whose value is better by the sign (the
  // smaller one for a minimum, the larger one for a maximum).
  const DecimalNumber fa = f_->EvalY(a);
  const DecimalNumber fb = f_->EvalY(b);
  *t = a;
  *value = fa;
  // On a tie the start a stands. The outputs are filled in although the status says that no
  // extremum was found.
  if (geo::Mul(s, fb) > geo::Mul(s, fa)) {
    *t = b;
    *value = fb;
  }
  return kGeoSearchGivenUp;
}

// Expects x1 between x0 and x3 with a better value than both, which the window test in
// GeoExtremumSearch::Find provides. The outputs are written only when the search succeeds.
int32_t GeoExtremumRefiner::Find(const DecimalNumber& x0, const DecimalNumber& x1, const DecimalNumber& x3,
                                 DecimalNumber* x, DecimalNumber* value) {
  GeoExtremumCriterion criterion(tolerance_, sign_);
  GeoGoldenSearch search;
  search.InitThree(x0, x1, x3, f_, &criterion);
  const int32_t r = search.Run();
  if (r == kGeoSearchFound) {
    *x = search.x[1];
    *value = search.fv[1];
  }
  return r;
}

int32_t GeoExtremumRefiner::Refine(const DecimalNumber& t0, const DecimalNumber& t1, const DecimalNumber& t2,
                                   DecimalNumber* t, DecimalNumber* value) {
  return Find(t0, t1, t2, t, value);
}

// ---------------------------------------------------------------- roots

int32_t GeoRootSearch::FindBracket(GeoRange* bracket) {
  const GeoRange valid = GeoValidInterval(*f_, t0_, t1_, tolerance_);
  const DecimalNumber h = geo::Mul(valid.max - valid.min, geo::FromText("0.02"));
  GeoSmoothStepper stepper(valid.min, valid.max, h, true, f_, geo::FromText("0.01"), geo::FromText("0.1"),
                           tolerance_, 1);
  while (stepper.Next()) {
    const DecimalNumber& t0 = stepper.GetT(0);
    const DecimalNumber& t1 = stepper.GetT(1);
    const DecimalNumber& t2 = stepper.GetT(2);
    const DecimalNumber& y0 = stepper.GetY(0);
    const DecimalNumber& y1 = stepper.GetY(1);
    const DecimalNumber& y2 = stepper.GetY(2);
    int32_t touchSign = 0;
    // A y0 of exactly zero takes the else branch, so 0 followed by a positive value gives the
    // bracket [t0, t1] with the zero at its start.
    if (y0 > geo::Zero()) {
      if (y1 < geo::Zero()) {
        bracket->Set(t0, t1);
        return kGeoSearchFound;
      }
      if (y2 < geo::Zero()) {
        bracket->Set(t1, t2);
        return kGeoSearchFound;
      }
      // No sign change, but a dip between the samples may still reach zero: 0.5, 0.01, 0.4
      // qualifies. The margin of Tol keeps rounding noise from starting a search.
      if (y1 < y0 - geo::Tol() && y1 < y2 - geo::Tol()) touchSign = -1;
    } else {
      if (y1 > geo::Zero()) {
        bracket->Set(t0, t1);
        return kGeoSearchFound;
      }
      if (y2 > geo::Zero()) {
        bracket->Set(t1, t2);
        return kGeoSearchFound;
      }
      if (y1 > y0 + geo::Tol() && y1 > y2 + geo::Tol()) touchSign = 1;
    }
    if (touchSign == 0) continue;
    GeoTouchCriterion criterion(stepper.TouchTolerance(), touchSign);
    GeoGoldenSearch search;
    search.Init(t0, t2, f_, &criterion);
    if (search.Run() == kGeoSearchFound) {
      // The located point becomes the upper end. A touch need not change the sign, so Refine
      // cannot count on opposite signs at the two ends.
      bracket->Set(t0, search.x[1]);
      return kGeoSearchFound;
    }
  }
  return kGeoSearchGivenUp;
}

int32_t GeoRootSearch::Find(DecimalNumber* root) {
  GeoRange bracket;
  if (FindBracket(&bracket) != kGeoSearchFound) return kGeoSearchGivenUp;
  return Refine(bracket, root);
}

// The arguments replace the stored interval and tolerance and stay in force for later calls of
// Find; the function itself is unchanged.
int32_t GeoRootSearch::FindIn(const DecimalNumber& t0, const DecimalNumber& t1, const DecimalNumber& tolerance,
                              const DecimalNumber& second, DecimalNumber* root) {
  t0_ = t0;
  t1_ = t1;
  tolerance_ = tolerance;
  second_ = second;
  return Find(root);
}

int32_t GeoRootBisector::Find(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber* root) {
  // The tolerance in x is the base class's and can be replaced by FindIn, while the value
  // tolerance stays as constructed.
  GeoRootCriterion criterion(tolerance_, valueTolerance_);
  GeoBisection search;
  search.Init(a, b, f_, &criterion);
  const int32_t r = search.Run();
  if (r == kGeoSearchFound) *root = search.m;
  return r;
}

int32_t GeoRootBisector::Refine(const GeoRange& bracket, DecimalNumber* root) {
  return Find(bracket.min, bracket.max, root);
}

// ---------------------------------------------------------------- scaled retry

int32_t GeoScaledRetry::Run(DecimalNumber* out) {
  int32_t r = kGeoSearchGivenUp;
  // Working copies leave the members untouched, so another Run starts from the original range and
  // numbers.
  GeoRange range = range_;
  DecimalNumber a = a_;
  DecimalNumber b = b_;
  for (int32_t i = 0; i < count_; ++i) {
    r = Attempt(range, a, b, out);
    if (r == kGeoSearchFound) break;
    // The scaling accumulates: with factor 2, [0, 4] becomes [-2, 6] for the second try and [-6,
    // 10] for the third.
    range = range.ScaleAboutCenter(factor_);
    a = geo::Mul(a, factor_);
    b = geo::Mul(b, factor_);
  }
  return r;
}
