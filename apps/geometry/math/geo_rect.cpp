// GeoRect: setters, ranges, containment, intersection, growth and corners.
#include "apps/geometry/math/geo_rect.h"

#include "apps/geometry/math/geo_arith.h"

using namespace geo;

void GeoRect::Set(const DecimalNumber& left, const DecimalNumber& bottom, const DecimalNumber& right,
                  const DecimalNumber& top) {
  xmin = left;
  xmax = right;
  ymax = top;
  ymin = bottom;
  valid = 1;
}

void GeoRect::SetFromRanges(const GeoRange& x, const GeoRange& y) { Set(x.min, y.min, x.max, y.max); }

void GeoRect::SetFromCorners(const GeoPoint& a, const GeoPoint& b) {
  const bool aLeft = a.x <= b.x;
  xmin = aLeft ? a.x : b.x;
  xmax = aLeft ? b.x : a.x;
  const bool aTop = a.y >= b.y;
  ymax = aTop ? a.y : b.y;
  ymin = aTop ? b.y : a.y;
  valid = 1;
}

void GeoRect::SetAroundPoint(const GeoPoint& c, const DecimalNumber& h) {
  GeoPoint low, high;
  low.SetXY(c.x - h, c.y - h);
  high.SetXY(c.x + h, c.y + h);
  SetFromCorners(low, high);
}

GeoRange GeoRect::GetXRange() const {
  GeoRange r;
  r.Set(xmin, xmax);
  return r;
}

GeoRange GeoRect::GetYRange() const {
  GeoRange r;
  r.Set(ymin, ymax);
  return r;
}

DecimalNumber GeoRect::Height() const { return ymax - ymin; }

DecimalNumber GeoRect::MiddleY() const {
  // The numbers keep 15 digits, of which a computed end's last two or three are rounding: a
  // sum below 1e-12 of the larger end is that rounding alone.
  static const DecimalNumber kRounding = FromText("1\xE4\x04-12");
  const DecimalNumber sum = ymax + ymin;
  const DecimalNumber larger = Abs(ymax) > Abs(ymin) ? Abs(ymax) : Abs(ymin);
  if (Abs(sum) <= Mul(larger, kRounding)) return Zero();
  return Mul(sum, Half());
}

void GeoRect::Assign(const GeoRect& other) { *this = other; }
void GeoRect::CopyRaw(const GeoRect& other) { *this = other; }

bool GeoRect::Contains(const GeoPoint& p) const {
  // Written as four comparisons that must hold rather than four that must
  // fail: a comparison with an undefined number is false either way, and a
  // point of no value is inside no view and under no pen.
  return p.x >= xmin && p.x <= xmax && p.y <= ymax && p.y >= ymin;
}

bool GeoRect::ContainsPoint(const GeoPoint& p) const { return Contains(p); }

bool GeoRect::Intersects(const GeoRect& r) const {
  // As in Contains: the conditions that must hold, so that a rectangle with a
  // number of no value meets nothing.
  return xmin <= r.xmax + Tol() && xmax >= r.xmin - Tol() && ymax >= r.ymin - Tol() && ymin <= r.ymax + Tol();
}

void GeoRect::AddPoint(const GeoPoint& p) {
  if (valid == 0) {
    xmin = xmax = p.x;
    ymax = ymin = p.y;
    valid = 1;
    return;
  }
  if (p.x < xmin) xmin = p.x;
  if (p.x > xmax) xmax = p.x;
  if (p.y > ymax) ymax = p.y;
  if (p.y < ymin) ymin = p.y;
}

void GeoRect::Unite(const GeoRect& r) {
  if (r.valid == 0) return;
  if (valid == 0) {
    *this = r;
    return;
  }
  if (r.xmin < xmin) xmin = r.xmin;
  if (r.xmax > xmax) xmax = r.xmax;
  if (r.ymax > ymax) ymax = r.ymax;
  if (r.ymin < ymin) ymin = r.ymin;
}

void GeoRect::WidenDegenerate() {
  if (NearZero(xmax - xmin)) xmax = xmin + Tenth();
  if (NearZero(ymax - ymin)) ymax = ymin + Tenth();
}

void GeoRect::NormalizeNumbers() {
  xmin.Normalize();
  xmax.Normalize();
  ymax.Normalize();
  ymin.Normalize();
}

GeoPoint GeoRect::CornerTopRight() const {
  GeoPoint p;
  p.SetXY(xmax, ymax);
  return p;
}

GeoPoint GeoRect::CornerBottomRight() const {
  GeoPoint p;
  p.SetXY(xmax, ymin);
  return p;
}

GeoPoint GeoRect::CornerBottomLeft() const {
  GeoPoint p;
  p.SetXY(xmin, ymin);
  return p;
}
