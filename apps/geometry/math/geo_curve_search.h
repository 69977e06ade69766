// The searches over an interval of a function object built on the stepper
// and the bracketing searches: its range of values, where it is defined, its
// extremum and its roots, and a search retried on scaled ranges.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_function.h"
#include "apps/geometry/math/geo_range.h"

// Samples GeoValueRange takes at most.
inline constexpr int32_t kGeoValueRangeBudget = 65536;

// The smallest and largest finite value of f over [t0, t1], sampled at step
// (1/40 of the interval when the step is below 1e-10 in magnitude); {0, 0}
// when no sample is finite.
GeoRange GeoValueRange(const GeoRealFunction& f, const DecimalNumber& t0, const DecimalNumber& t1,
                       const DecimalNumber& step);
// The part of [t0, t1] where f is valid (finite or infinite), its ends found
// to tolerance; (t0, t0) when no defined value is met.
GeoRange GeoValidInterval(const GeoRealFunction& f, const DecimalNumber& t0, const DecimalNumber& t1,
                          const DecimalNumber& tolerance);

// The largest (sign +1) or smallest (sign -1) value of f over [t0, t1]: the
// stepper finds the windows with a strict local extremum and Refine locates it.
class GeoExtremumSearch {
 public:
  GeoExtremumSearch(const GeoRealFunction* f, const DecimalNumber& tolerance, const GeoRange& range, int32_t sign)
      : f_(f), tolerance_(tolerance), t0_(range.min), t1_(range.max), sign_(sign) {}
  virtual ~GeoExtremumSearch() = default;

  // 2 on success with the extremum at t within the window.
  virtual int32_t Refine(const DecimalNumber& t0, const DecimalNumber& t1, const DecimalNumber& t2,
                         DecimalNumber* t, DecimalNumber* value) = 0;
  // 2 and the best refined extremum; 1 when none was found, with the end of
  // the valid interval whose value is better by the sign.
  int32_t Find(DecimalNumber* t, DecimalNumber* value);

 protected:
  const GeoRealFunction* f_;
  DecimalNumber tolerance_;
  DecimalNumber t0_;
  DecimalNumber t1_;
  int32_t sign_;
};

// A root of f over [t0, t1]: a bracket from the stepper (a sign change, or a
// dip or peak that touches zero), then Refine.
class GeoRootSearch {
 public:
  GeoRootSearch(const GeoRealFunction* f, const DecimalNumber& tolerance, const GeoRange& range)
      : f_(f), tolerance_(tolerance), t0_(range.min), t1_(range.max) {}
  virtual ~GeoRootSearch() = default;

  virtual int32_t Refine(const GeoRange& bracket, DecimalNumber* root) = 0;
  // 2 and the bracket, or 1.
  int32_t FindBracket(GeoRange* bracket);
  // Refine's answer on a bracket found, else 1.
  int32_t Find(DecimalNumber* root);
  // The form the construction classes call: the interval, the tolerance and
  // a second number kept for Refine, then Find.
  int32_t FindIn(const DecimalNumber& t0, const DecimalNumber& t1, const DecimalNumber& tolerance,
                 const DecimalNumber& second, DecimalNumber* root);
  const DecimalNumber& Second() const { return second_; }

 protected:
  const GeoRealFunction* f_;
  DecimalNumber tolerance_;
  DecimalNumber t0_;
  DecimalNumber t1_;
  DecimalNumber second_;
};

// A search tried up to count times, its range (scaled about its centre) and
// two numbers multiplied by factor after every try that does not answer 2.
class GeoScaledRetry {
 public:
  GeoScaledRetry(const GeoRange& range, const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& factor,
                 int32_t count)
      : range_(range), a_(a), b_(b), factor_(factor), count_(count) {}
  virtual ~GeoScaledRetry() = default;

  virtual int32_t Attempt(const GeoRange& range, const DecimalNumber& a, const DecimalNumber& b,
                          DecimalNumber* out) = 0;
  // The last try's answer; 1 when count is not positive.
  int32_t Run(DecimalNumber* out);

 private:
  GeoRange range_;
  DecimalNumber a_;
  DecimalNumber b_;
  DecimalNumber factor_;
  int32_t count_;
};

// A root by bisection with the sign-change criterion.
class GeoRootBisector : public GeoRootSearch {
 public:
  GeoRootBisector(const GeoRealFunction* f, const DecimalNumber& xTolerance, const DecimalNumber& valueTolerance,
                  const GeoRange& range)
      : GeoRootSearch(f, xTolerance, range), valueTolerance_(valueTolerance) {}
  // The bisection's answer; on 2 the midpoint as the root.
  int32_t Find(const DecimalNumber& a, const DecimalNumber& b, DecimalNumber* root);
  int32_t Refine(const GeoRange& bracket, DecimalNumber* root) override;
  using GeoRootSearch::Find;

 private:
  DecimalNumber valueTolerance_;
};

// An extremum by golden-section search from the window (x0, x1, x3).
class GeoExtremumRefiner : public GeoExtremumSearch {
 public:
  GeoExtremumRefiner(const GeoRealFunction* f, const DecimalNumber& tolerance, const GeoRange& range, int32_t sign)
      : GeoExtremumSearch(f, tolerance, range, sign) {}
  // The search's answer; on 2 x1 and its value.
  int32_t Find(const DecimalNumber& x0, const DecimalNumber& x1, const DecimalNumber& x3, DecimalNumber* x,
               DecimalNumber* value);
  int32_t Refine(const DecimalNumber& t0, const DecimalNumber& t1, const DecimalNumber& t2, DecimalNumber* t,
                 DecimalNumber* value) override;
  using GeoExtremumSearch::Find;
};
