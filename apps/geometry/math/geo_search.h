// Bracketing searches over a parameter interval of a function object: a
// bisection (two ends and a midpoint) and a golden-section search (four
// points). A criterion decides after every step whether to go on, which part
// to keep and whether the search found what it looks for; the criteria here
// find a root, the edge of a domain, an extremum, a touching point and the
// steepest change.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_function.h"
#include "apps/geometry/math/geo_range.h"

class GeoBisection;
class GeoGoldenSearch;

// What the searches and criteria answer.
enum GeoSearchResult : int32_t {
  kGeoSearchGoOn = 0,
  kGeoSearchGivenUp = 1,
  kGeoSearchFound = 2,
};

// Steps a search takes at most. A bracket halves (or shrinks by 0.618) per
// step, so a usable tolerance is met long before; a zero or negative
// tolerance, or a bracket that no longer shrinks at 15 digits, ends here as
// given up.
inline constexpr int32_t kGeoSearchStepBudget = 400;

// Side 0 keeps the left part of the bracket ([a, m]; [x0, x2]), side 1 the
// right part ([m, b]; [x1, x3]). A criterion made for one kind of search
// gives up on the other.
class GeoSearchCriterion {
 public:
  virtual ~GeoSearchCriterion() = default;
  virtual int32_t Test(const GeoBisection& search, int32_t* side);
  virtual int32_t Test(const GeoGoldenSearch& search, int32_t* side);
};

class GeoBisection {
 public:
  void Init(const DecimalNumber& a, const DecimalNumber& b, const GeoRealFunction* f, GeoSearchCriterion* criterion);
  void InitWithValues(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& fa, const DecimalNumber& fb,
                      const GeoRealFunction* f, GeoSearchCriterion* criterion);
  void InitPairWithValues(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& fa,
                          const DecimalNumber& fb, const DecimalNumber& ga, const DecimalNumber& gb,
                          const GeoRealFunction* f, const GeoRealFunction* g, GeoSearchCriterion* criterion);
  // Point 0 = a, 1 = m, 2 = b.
  void EvaluatePoint(int32_t i);
  int32_t Step();
  // Steps until the criterion answers, at most kGeoSearchStepBudget steps.
  int32_t Run();

  DecimalNumber a, m, b;
  DecimalNumber fa, fm, fb;
  DecimalNumber ga, gm, gb;
  const GeoRealFunction* f = nullptr;
  const GeoRealFunction* g = nullptr;
  GeoSearchCriterion* criterion = nullptr;
  uint8_t pairMode = 0;
};

class GeoGoldenSearch {
 public:
  void Init(const DecimalNumber& x0, const DecimalNumber& x3, const GeoRealFunction* f, GeoSearchCriterion* criterion);
  void InitThree(const DecimalNumber& x0, const DecimalNumber& x1, const DecimalNumber& x3, const GeoRealFunction* f,
                 GeoSearchCriterion* criterion);
  void InitThreeWithValues(const DecimalNumber& x0, const DecimalNumber& x1, const DecimalNumber& x3,
                           const DecimalNumber& f0, const DecimalNumber& f1, const DecimalNumber& f3,
                           const GeoRealFunction* f, GeoSearchCriterion* criterion);
  void InitPairWithValues(const DecimalNumber& x0, const DecimalNumber& x1, const DecimalNumber& x3,
                          const DecimalNumber& f0, const DecimalNumber& f1, const DecimalNumber& f3,
                          const DecimalNumber& g0, const DecimalNumber& g1, const DecimalNumber& g3,
                          const GeoRealFunction* f, const GeoRealFunction* g, GeoSearchCriterion* criterion);
  void EvaluatePoint(int32_t i);
  int32_t Step();
  int32_t Run();

  DecimalNumber x[4];
  DecimalNumber fv[4];
  DecimalNumber gv[4];
  const GeoRealFunction* f = nullptr;
  const GeoRealFunction* g = nullptr;
  GeoSearchCriterion* criterion = nullptr;
  uint8_t pairMode = 0;
};

// The golden-section constants as stored, five digits each.
const DecimalNumber& GeoGoldenShort();  // 0.38197
const DecimalNumber& GeoGoldenLong();   // 0.61803

// A sign change of f: gives up on a midpoint value that is not finite.
class GeoRootCriterion : public GeoSearchCriterion {
 public:
  GeoRootCriterion(const DecimalNumber& xTolerance, const DecimalNumber& valueTolerance)
      : xTolerance_(xTolerance), valueTolerance_(valueTolerance) {}
  int32_t Test(const GeoBisection& search, int32_t* side) override;

 private:
  DecimalNumber xTolerance_;
  DecimalNumber valueTolerance_;
};

// The edge between the invalid (undefined or error) and the valid values.
class GeoBoundaryCriterion : public GeoSearchCriterion {
 public:
  explicit GeoBoundaryCriterion(const DecimalNumber& tolerance) : tolerance_(tolerance) {}
  int32_t Test(const GeoBisection& search, int32_t* side) override;

 protected:
  virtual bool Invalid(const GeoBisection& search, int32_t point) const;

 private:
  DecimalNumber tolerance_;
};

// The same for two functions searched together: a point is invalid when
// either function is invalid there.
class GeoPairBoundaryCriterion : public GeoBoundaryCriterion {
 public:
  using GeoBoundaryCriterion::GeoBoundaryCriterion;

 protected:
  bool Invalid(const GeoBisection& search, int32_t point) const override;
};

// The largest (sign +1) or smallest (sign -1) value.
class GeoExtremumCriterion : public GeoSearchCriterion {
 public:
  GeoExtremumCriterion(const DecimalNumber& tolerance, int32_t sign) : tolerance_(tolerance), sign_(sign) {}
  int32_t Test(const GeoGoldenSearch& search, int32_t* side) override;

 private:
  DecimalNumber tolerance_;
  DecimalNumber sign_;
};

// A point where sign * f reaches -1e-10 or above (f touches zero).
class GeoTouchCriterion : public GeoSearchCriterion {
 public:
  GeoTouchCriterion(const DecimalNumber& tolerance, int32_t sign) : tolerance_(tolerance), sign_(sign) {}
  int32_t Test(const GeoGoldenSearch& search, int32_t* side) override;

 private:
  DecimalNumber tolerance_;
  DecimalNumber sign_;
};

// The jump of a pole: follows the larger rise in the direction sign.
class GeoRiseCriterion : public GeoSearchCriterion {
 public:
  GeoRiseCriterion(const DecimalNumber& last, const DecimalNumber& tolerance, int32_t sign)
      : last_(last), tolerance_(tolerance), sign_(sign) {}
  int32_t Test(const GeoBisection& search, int32_t* side) override;

 private:
  DecimalNumber last_;
  DecimalNumber tolerance_;
  DecimalNumber sign_;
};

// The steepest change: the bend estimate must keep growing.
class GeoSlopeCriterion : public GeoSearchCriterion {
 public:
  GeoSlopeCriterion(const DecimalNumber& tolerance, const DecimalNumber& last, int32_t sign)
      : tolerance_(tolerance), last_(last), sign_(sign) {}
  int32_t Test(const GeoGoldenSearch& search, int32_t* side) override;

 private:
  DecimalNumber tolerance_;
  DecimalNumber last_;
  DecimalNumber sign_;
};
