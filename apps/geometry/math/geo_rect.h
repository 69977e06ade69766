// GeoRect: the axis-parallel rectangle of the geometry kernels (views, pick
// rectangles, bounds), stored as xmin, xmax, ymax, ymin and a valid flag.
#pragma once

#include <cstdint>
#include <type_traits>

#include "apps/geometry/math/geo_point.h"
#include "apps/geometry/math/geo_range.h"

struct GeoLine;

// The borders belong to the rectangle. The setters keep their arguments as
// given (a reversed pair contains nothing), except SetFromCorners and
// AddPoint, which keep xmin <= xmax and ymin <= ymax. valid is 1 once set;
// only AddPoint and Unite read it.
struct GeoRect {
  DecimalNumber xmin;
  DecimalNumber xmax;
  DecimalNumber ymax;
  DecimalNumber ymin;
  int32_t valid = 0;

  // Arguments in the order xmin, ymin, xmax, ymax.
  void Set(const DecimalNumber& left, const DecimalNumber& bottom, const DecimalNumber& right,
           const DecimalNumber& top);
  void SetFromRanges(const GeoRange& x, const GeoRange& y);
  void SetFromCorners(const GeoPoint& a, const GeoPoint& b);
  // The square of half side h about c.
  void SetAroundPoint(const GeoPoint& c, const DecimalNumber& h);
  GeoRange GetXRange() const;
  GeoRange GetYRange() const;
  DecimalNumber Height() const;
  // The middle of ymin and ymax; 0 when their sum is no more than the rounding of their last
  // digits (a range symmetric about 0 whose ends came out of rounded arithmetic, as a view
  // fitted to a canvas does), which would show as a tiny number such as -5E-15.
  DecimalNumber MiddleY() const;
  void Assign(const GeoRect& other);
  void CopyRaw(const GeoRect& other);
  // p lies inside or on the border. A point with an undefined or error
  // coordinate lies in no rectangle.
  bool Contains(const GeoPoint& p) const;
  bool ContainsPoint(const GeoPoint& p) const;
  // The rectangles overlap or touch, each side widened by 1e-10. A rectangle
  // with an undefined or error number meets none.
  bool Intersects(const GeoRect& r) const;
  // An unset rectangle becomes the point; otherwise the edges move out to hold p.
  void AddPoint(const GeoPoint& p);
  // The smallest rectangle holding both; an unset r changes nothing, an unset
  // this becomes r.
  void Unite(const GeoRect& r);
  // A width or height below 1e-10 becomes 0.1.
  void WidenDegenerate();
  void NormalizeNumbers();
  GeoPoint CornerTopRight() const;
  GeoPoint CornerBottomRight() const;
  GeoPoint CornerBottomLeft() const;

  // The visible piece of the line a*x + b*y + c = 0: 1 and its two ends in
  // *p1 and *p2, or 0 with both left untouched.
  int ClipLine(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c, GeoPoint* p1,
               GeoPoint* p2) const;
  // The segment ab has a point in the rectangle.
  bool MeetsSegment(const GeoPoint& a, const GeoPoint& b) const;
  // The circle line passes through the rectangle.
  bool MeetsCircle(const GeoCircle& circle) const;
  // The line passes through the rectangle or touches a corner.
  bool MeetsLine(const GeoLine& line) const;
};

static_assert(std::is_trivially_copyable_v<GeoRect> && sizeof(GeoRect) == 52);
