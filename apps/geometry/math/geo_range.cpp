// GeoRange: set, save and load, rounding, zoom, union, intersection, the
// usability test and the choice of a round value.
#include "apps/geometry/math/geo_range.h"

#include "apps/geometry/math/geo_arith.h"
#include "ui/data_stream.h"

using namespace geo;

// Stores an interval as two decimal ends and derives other intervals and round values from them.
// The ends are not put in order when set or loaded. GeoPickRoundValue turns the width into a step
// and has GeoMiddleMultiple try it, then finer ones.
GeoRange::GeoRange() : min(), max(1) {}

void GeoRange::Set(const DecimalNumber& lower, const DecimalNumber& upper) {
  min = lower;
  max = upper;
}

void GeoRange::Save(DataStream& stream) const {
  min.WriteTo(stream);
  max.WriteTo(stream);
}

void GeoRange::Load(DataStream& stream) {
  min.ReadFrom(stream);
  max.ReadFrom(stream);
  if (stream.Failed()) {
    min.Clear();
    max.Clear();
  }
}

void GeoRange::NormalizeBoth() {
  min.Normalize();
  max.Normalize();
}

void GeoRange::RoundBoth(int n) {
  // The decimal layer's rounding keeps one digit fewer than it is given.
  min.RoundSignificant(n + 1);
  max.RoundSignificant(n + 1);
}

// With 2 to 6 and f = 0.5, h is 1 and c is 4, giving 3 to 5.
GeoRange GeoRange::ScaleAboutCenter(const DecimalNumber& f) const {
  const DecimalNumber h = Mul(Mul(max - min, Half()), f);
  const DecimalNumber c = Mul(min + max, Half());
  GeoRange r;
  r.Set(c - h, c + h);
  return r;
}

bool GeoRange::IsUsable() const {
  if (!min.IsBelowLimit() || !max.IsBelowLimit()) return false;
  // A reversed range has a negative width, so it is refused here too.
  return !(max - min < Tol());
}

GeoRange GeoRangeUnion(const GeoRange& r, const GeoRange& s) {
  GeoRange u;
  u.min = s.min < r.min ? s.min : r.min;
  u.max = s.max > r.max ? s.max : r.max;
  return u;
}

GeoRange GeoRangeIntersection(const GeoRange& r, const GeoRange& s) {
  GeoRange u;
  u.min = s.min > r.min ? s.min : r.min;
  u.max = s.max < r.max ? s.max : r.max;
  if (u.max < u.min) u.max = u.min;
  return u;
}

// For 0 to 10 and s = 2, upper and n are both 5, so k is 2 and the result is 10 - 4 = 6.
bool GeoMiddleMultiple(const GeoRange& range, const DecimalNumber& s, DecimalNumber* out) {
  const DecimalNumber upper = DecFloor(Div(range.max, s));
  const DecimalNumber top = Mul(s, upper);
  if (!(top > range.min)) return false;
  const DecimalNumber n = upper - DecFloor(Div(range.min, s));
  const DecimalNumber k = DecFloor(Mul(n - One(), Half()));
  *out = top - Mul(s, k);
  return true;
}

DecimalNumber GeoPickRoundValue(const GeoRange& range) {
  static const DecimalNumber kTen(10);
  static const DecimalNumber kQuarter = FromText("0.25");
  const DecimalNumber d = range.max - range.min;
  DecimalNumber u(1);
  // Within five steps u reaches a power of ten no smaller than the width: 44 gives 100, while 0.03
  // goes down to 0.01 and is raised back to 0.1.
  if (d > One()) {
    for (int i = 0; i < 5 && d > u; ++i) u = Mul(u, kTen);
  } else {
    for (int i = 0; i < 5 && d < u; ++i) u = Mul(u, Tenth());
    u = Mul(u, kTen);
  }
  const DecimalNumber steps[4] = {u, Mul(u, Half()), Mul(u, kQuarter), Mul(u, Tenth())};
  DecimalNumber result;
  for (const DecimalNumber& s : steps) {
    if (GeoMiddleMultiple(range, s, &result)) return result;
  }
  // Reached by reversed ranges and by those too narrow to hold a multiple of even the finest step.
  return Mul(range.min + range.max, Half());
}
