// Line constructions from points, lines, directions and angles.
#include "apps/geometry/math/geo_construct.h"

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_intersect.h"
#include "apps/geometry/math/geo_transform.h"

using namespace geo;

namespace {

GeoLine Through(const GeoPoint& normal, const GeoPoint& p) {
  GeoLine line;
  line.SetNormalPoint(normal, p);
  return line;
}

// The largest coordinate is compared, not the length, and a component of exactly the tolerance
// still counts as a direction.
bool Degenerate(const GeoPoint& v) { return v.MaxAbs() < Tol(); }

}  // namespace

GeoLine GeoLineThroughPoints(const GeoPoint& a, const GeoPoint& b, const GeoPoint& f) {
  const GeoPoint d = GeoPointSubtract(b, a);
  return Through(Degenerate(d) ? f : d.UnitNormal(), a);
}

GeoLine GeoLineThroughPointsOriented(const GeoPoint& p0, const GeoPoint& p1, int32_t k, const GeoPoint& f) {
  // A k of 0 takes the reversed direction; k turns only the normal, since the line passes through
  // p0 either way.
  const GeoPoint d = k > 0 ? GeoPointSubtract(p1, p0) : GeoPointSubtract(p0, p1);
  return Through(Degenerate(d) ? f : d.UnitNormal(), p0);
}

GeoLine GeoLinePerpendicularBisector(const GeoPoint& a, const GeoPoint& b, const GeoPoint& f) {
  const GeoPoint d = GeoPointSubtract(b, a);
  // Tested before Unit(), which would otherwise supply a direction of its own in place of f.
  if (Degenerate(d)) return Through(f, a);
  return Through(d.Unit(), GeoPointMidpoint(a, b));
}

GeoLine GeoLineOffset(const GeoLine& l, const DecimalNumber& d) {
  GeoLine line;
  // With a unit normal the line moves d along it: y = 2 as n (0, 1), c -2 with d 3 gets c -5,
  // which is y = 5.
  line.Set(l.n, l.c - d);
  return line;
}

GeoLine GeoLineThroughPointRotated(const GeoLine& l, const DecimalNumber& theta, const GeoPoint& p) {
  return Through(GeoTransformRotation(theta).ApplyToVector(l.n), p);
}

GeoLine GeoLineRotateAbout(const GeoLine& l, const DecimalNumber& theta, const GeoPoint& p, const DecimalNumber& k) {
  // GeoLineOffset subtracts its distance, so k goes in negated to be added to the constant.
  return GeoLineOffset(GeoLineThroughPointRotated(l, theta, p), Neg(k));
}

GeoLine GeoLineFromDirection(const GeoPoint& v, const GeoPoint& p, const DecimalNumber& d) {
  const GeoPoint normal = v.UnitNormal();
  GeoLine line;
  // The equation's value at p is d, so a positive d puts the line behind p, against the normal.
  line.Set(normal, Neg(GeoPointDot(normal, p)) + d);
  return line;
}

GeoLine GeoLineFromNormal(const GeoPoint& p, const DecimalNumber& d, const GeoPoint& v) {
  GeoLine line;
  line.Set(v, Neg(GeoPointDot(v, p)) + d);
  return line;
}

GeoPoint GeoLineProject(const GeoPoint& p, const GeoLine& l) {
  // Needs a unit normal: n (0, 2), c 0 and p (0, 1) would give (0, -3) instead of (0, 0).
  return GeoPointSubtract(p, GeoPointScale(l.n, GeoLineValueAt(p, l)));
}

GeoPoint GeoLineProjectOnOffset(const GeoLine& l, const DecimalNumber& d, const GeoPoint& p) {
  return GeoLineProject(p, GeoLineOffset(l, d));
}

GeoPoint GeoLineReflect(const GeoPoint& p, const GeoLine& l) {
  return GeoPointAdd(p, GeoPointScale(GeoPointSubtract(GeoLineProject(p, l), p), Two()));
}

GeoPoint GeoPointToward(const GeoPoint& a, const DecimalNumber& lambda, const GeoPoint& b) {
  // lambda is a distance, not a fraction of the way: from (0, 0) toward (3, 4), 10 gives (6, 8).
  return GeoPointAdd(a, GeoPointScale(GeoPointSubtract(b, a).Unit(), lambda));
}

int GeoSideOfLine(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c) {
  GeoPoint fallback;
  fallback.SetXY(One(), Zero());
  const GeoLine line = GeoLineThroughPoints(a, b, fallback);
  // When a and b coincide, the fallback normal makes this a test of whether c.x is below a.x.
  return GeoPointDot(line.n, GeoPointSubtract(c, a)) < Zero() ? -1 : 1;
}

GeoPoint GeoBisectorDirection(const GeoPoint& p, const GeoPoint& q, uint8_t* flag) {
  *flag = 0;
  const GeoPoint sum = GeoPointAdd(p, q);
  if (!NearZero(sum.MaxAbs())) return sum.Unit();
  if (NearZero(p.MaxAbs())) return p;
  *flag = 1;
  return p.UnitNormal();
}

GeoLine GeoAngleBisector(const GeoLine& l1, int32_t s1, const GeoLine& l2, int32_t s2) {
  // Reversing one normal selects the other bisector: (1, 0) and (0, 1) through the origin give x +
  // y = 0, with s1 -1 they give y = x.
  const GeoPoint n1 = s1 == -1 ? l1.n.Negated() : l1.n;
  const GeoPoint n2 = s2 == -1 ? l2.n.Negated() : l2.n;
  uint8_t opposite = 0;
  const GeoPoint normal = GeoBisectorDirection(n1, n2, &opposite);
  int32_t parallel = 0;
  GeoPoint point = GeoIntersectLines(l1, l2, &parallel, GeoPoint());
  // For y = 2 and y = 4 the feet (0, 2) and (0, 4) give (0, 3).
  if (parallel == 1) point = GeoPointMidpoint(GeoLineProject(GeoPoint(), l1), GeoLineProject(GeoPoint(), l2));
  return Through(normal, point);
}
