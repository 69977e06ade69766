// The points where two lines, a line and a circle, or two circles meet.
#include "apps/geometry/math/geo_intersect.h"

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_construct.h"

using namespace geo;

// Finds one common point of two lines, a line and a circle, or two circles, and reports special
// cases through a flag. Parallel, touching and concentric cases are settled before the general
// formula divides or takes a root, and a sign picks one of two points. The offset forms shift
// their lines first and then use the plain ones.
GeoPoint GeoIntersectLines(const GeoLine& l1, const GeoLine& l2, int32_t* flag, const GeoPoint& q) {
  *flag = 0;
  const DecimalNumber det = GeoPointCross(l1.n, l2.n);
  if (Abs(det) < ParallelTol()) {
    // Opposite normals can describe the same line, so s aligns the constants: x - 1 = 0 and -x + 1
    // = 0 compare as equal.
    const DecimalNumber s = GeoPointDot(l1.n, l2.n) > Zero() ? One() : Neg(One());
    if (!NearZero(l1.c - Mul(s, l2.c))) *flag = 1;
    return GeoLineProject(q, l1);
  }
  const DecimalNumber k = det.SafeReciprocal();
  const DecimalNumber &a1 = l1.n.x, &b1 = l1.n.y, &c1 = l1.c, &a2 = l2.n.x, &b2 = l2.n.y, &c2 = l2.c;
  GeoPoint p;
  p.SetXY(Mul(k, Mul(b1, c2) - Mul(b2, c1)), Mul(k, Mul(a2, c1) - Mul(a1, c2)));
  return p;
}

GeoPoint GeoIntersectLineCircle(const GeoPoint& c, const DecimalNumber& r, const GeoLine& l, int32_t sign,
                                int32_t* flag) {
  *flag = 0;
  const GeoPoint foot = GeoLineProject(c, l);
  const DecimalNumber s = Abs(GeoLineValueAt(c, l));
  // Tested before the miss, so a distance just above the radius still counts as touching.
  if (!(Abs(s - r) > Tol())) return foot;
  if (s > Abs(r)) {
    *flag = -1;
    return foot;
  }
  // Half the chord by Pythagoras: radius 5 at distance 3 gives 4.
  const DecimalNumber h = DecSqrtSafe(Mul(r, r) - Mul(s, s));
  const GeoPoint t = l.n.UnitNormal();
  return GeoPointAdd(foot, GeoPointScale(t, Mul(DecimalNumber(sign), h)));
}

GeoPoint GeoIntersectCircles(const GeoPoint& c1, const DecimalNumber& r1, const GeoPoint& c2, const DecimalNumber& r2,
                             int32_t sign, int32_t* flag, const GeoPoint& rp) {
  *flag = 0;
  const DecimalNumber d = GeoPointDistance(c1, c2);
  if (NearZero(d)) {
    if (Abs(r1 - r2) > Tol()) *flag = -1;
    return GeoPointAdd(c1, GeoPointScale(GeoPointSubtract(rp, c1).Unit(), r1));
  }
  const bool outer = NearZero(d - r1 - r2);
  if (outer || NearZero(d - Abs(r1 - r2))) {
    const GeoPoint u = GeoPointSubtract(c2, c1).Unit();
    // When the second circle encloses the first, the contact lies away from c2: radii 1 and 3 at
    // distance 2 touch one unit behind c1.
    const bool towardsSecond = outer || r1 > r2;
    return GeoPointAdd(c1, GeoPointScale(u, towardsSecond ? r1 : Neg(r1)));
  }
  // Distance from c1 to the common chord along the line of centres: radii 5 and 5 at distance 8
  // give a = 4 and h = 3.
  const DecimalNumber a = Mul(Div(Mul(r1, r1) - Mul(r2, r2), d) + d, Half());
  const DecimalNumber h2 = Mul(r1, r1) - Mul(a, a);
  if (h2 < Tol()) {
    *flag = -1;
    return GeoPoint();
  }
  const DecimalNumber h = DecSqrtSafe(h2);
  GeoPoint fallback;
  fallback.SetXY(One(), Zero());
  const GeoPoint m = GeoLineThroughPoints(c1, c2, fallback).n;
  const GeoPoint u = m.UnitNormal().Negated();
  return GeoPointAdd(GeoPointAdd(c1, GeoPointScale(u, a)), GeoPointScale(m, Mul(DecimalNumber(sign), h)));
}

GeoPoint GeoIntersectOffsetLines(const GeoLine& l1, const DecimalNumber& d1, const GeoLine& l2,
                                 const DecimalNumber& d2, int32_t* flag, const GeoPoint& q) {
  return GeoIntersectLines(GeoLineOffset(l1, d1), GeoLineOffset(l2, d2), flag, q);
}

GeoPoint GeoIntersectCircleOffsetLine(const GeoPoint& c, const DecimalNumber& r, const GeoLine& l,
                                      const DecimalNumber& d, int32_t sign, int32_t* flag) {
  return GeoIntersectLineCircle(c, r, GeoLineOffset(l, d), sign, flag);
}
