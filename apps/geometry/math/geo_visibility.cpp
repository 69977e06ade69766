// Distances between points, lines and circles, and whether a segment, a circle
// line or a line passes through a rectangle.
#include "apps/geometry/math/geo_visibility.h"

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_intersect.h"
#include "apps/geometry/math/geo_measure.h"
#include "apps/geometry/math/geo_construct.h"
#include "apps/geometry/math/geo_rect.h"

using namespace geo;

namespace {

// Measures gaps between points, lines and circles and decides whether a figure meets a rectangle.
// The rectangle tests work from the four corners: segments are tried against the edges, circles by
// corner distances and then edge distances, lines by the signs of the corners. Touching a border
// counts as meeting in the line test, and a circle here means its outline, not the disc.
GeoPoint Pt(const DecimalNumber& x, const DecimalNumber& y) {
  GeoPoint p;
  p.SetXY(x, y);
  return p;
}

}  // namespace

DecimalNumber GeoPointCircleDistance(const GeoPoint& p, const GeoPoint& c, const DecimalNumber& r) {
  return Abs(GeoPointDistance(p, c) - r);
}

DecimalNumber GeoCircleLineGap(const GeoLine& l, const GeoPoint& c, const DecimalNumber& r) {
  // Negative when the line cuts the circle, down to -r for a line through the centre.
  return Abs(GeoLineValueAt(c, l)) - r;
}

DecimalNumber GeoLineLineDistance(const GeoLine& l1, const GeoLine& l2) {
  int32_t parallel = 0;
  GeoIntersectLines(l1, l2, &parallel, GeoPoint());
  if (parallel != 1) return DecimalNumber();
  // The value is signed by l2's normal, so callers that want a plain length must take the absolute
  // value.
  return GeoLineValueAt(GeoLineProject(GeoPoint(), l1), l2);
}

DecimalNumber GeoCircleCircleGap(const GeoPoint& c1, const DecimalNumber& r1, const GeoPoint& c2,
                                 const DecimalNumber& r2) {
  const DecimalNumber d = GeoPointDistance(c1, c2);
  if (d > r1 + r2 + Tol()) return d - (r1 + r2);
  // One circle inside the other: radii 10 and 2 with centres 3 apart leave a gap of 5. Circles
  // that cross fall through to the last line and get a negative value, such as 5 - 7 = -2 for
  // radii 4 and 3.
  if (r1 > d + r2 - Tol()) return r1 - (d + r2);
  if (r2 > d + r1 - Tol()) return r2 - (d + r1);
  return d - (r1 + r2);
}

bool GeoRect::MeetsSegment(const GeoPoint& a, const GeoPoint& b) const {
  // Both ends beyond the same side rule out a meeting cheaply; the comparisons are strict, so an
  // end on the border goes on to the full tests.
  if ((a.x < xmin && b.x < xmin) || (a.x > xmax && b.x > xmax) || (a.y < ymin && b.y < ymin) ||
      (a.y > ymax && b.y > ymax)) {
    return false;
  }
  if (ContainsPoint(a) || ContainsPoint(b)) return true;
  const GeoPoint corners[4] = {Pt(xmin, ymax), Pt(xmax, ymax), Pt(xmax, ymin), Pt(xmin, ymin)};
  for (int i = 0; i < 4; ++i) {
    if (GeoSegmentsMeet(a, b, corners[i], corners[(i + 1) % 4]) != kGeoSegmentsApart) return true;
  }
  return false;
}

bool GeoRect::MeetsCircle(const GeoCircle& circle) const {
  const GeoPoint& m = circle.centre;
  const DecimalNumber& r = circle.radius;
  const GeoPoint corners[4] = {Pt(xmin, ymax), Pt(xmax, ymax), Pt(xmax, ymin), Pt(xmin, ymin)};
  int outside = 0, inside = 0;  // corners on or outside the circle line, and inside it
  for (const GeoPoint& corner : corners) {
    const DecimalNumber d = GeoPointDistance(m, corner);
    if (d >= r) ++outside;
    else if (d < r) ++inside;
  }
  // Only a rectangle wholly inside the circle misses it while holding the centre.
  if (Contains(m)) return outside > 0;
  if (outside > 0 && inside > 0) return true;
  // All four corners inside the circle put the whole rectangle inside it, as a disc is convex.
  if (outside < 4) return false;
  DecimalNumber nearest, farthest;
  for (int i = 0; i < 4; ++i) {
    const DecimalNumber s = GeoSegmentDistanceRef(m, corners[i], corners[(i + 1) % 4]);
    if (i == 0 || s < nearest) nearest = s;
    if (i == 0 || s > farthest) farthest = s;
  }
  // With the corners and the centre outside, the circle can still bulge through an edge: radius 4
  // about (0, 0) meets the rectangle from (3, -5) to (10, 5), whose nearest edge is 3 away.
  return nearest <= r && farthest >= r;
}

bool GeoRect::MeetsLine(const GeoLine& line) const {
  const GeoPoint corners[4] = {Pt(xmin, ymax), Pt(xmax, ymin), Pt(xmax, ymax), Pt(xmin, ymin)};
  const int first = GeoSign(GeoLineValueAt(corners[0], line));
  if (first == 0) return true;
  for (int i = 1; i < 4; ++i) {
    // first is not 0 here, so a later corner lying on the line also differs from it and counts as
    // a meeting.
    if (GeoSign(GeoLineValueAt(corners[i], line)) != first) return true;
  }
  return false;
}
