// The value records of the geometry kernels: GeoPoint (a point or a vector),
// GeoPointPair (a segment or two ends) and GeoCircle, with the point
// operations every geometric computation stands on.
#pragma once

#include <cstdint>
#include <type_traits>

#include "numtext/decimal.h"
#include "ui/mb_string.h"

class DataStream;
struct GeoConic;
struct GeoRect;
struct GeoVector3;

// A point or a vector of the plane, x then y. All-zero bytes are the origin.
// Every operation computes through the decimal value layer and inherits its
// rules for infinities and undefined values; none fails.
struct GeoPoint {
  DecimalNumber x;
  DecimalNumber y;

  void SetXY(const DecimalNumber& px, const DecimalNumber& py);
  void Clear();
  void CopyRaw(const GeoPoint& other);
  void Assign(const GeoPoint& other);
  // x for 0, y for 1, zero for any other index.
  DecimalNumber Component(int index) const;
  // Both coordinates finite numbers (no infinity, undefined or other kind).
  bool IsFinite() const;
  // x - floor(x) and y - floor(y) both below 1e-10 in magnitude.
  bool IsIntegral() const;
  // The digits of each finite coordinate normalised; special values left alone.
  void NormalizeNumbers();
  // sqrt(x*x + y*y); a sum below 1e-15 gives 0.
  DecimalNumber Length() const;
  // sqrt(x^2 + y^2), 0 when that is not finite.
  DecimalNumber LengthOrZero() const;
  DecimalNumber MaxAbs() const;
  bool AbsXBelowAbsY() const;
  bool AbsXAboveAbsY() const;
  GeoPoint Negated() const;
  // In place: scaled to length 1 when longer than 1e-10, else (1, 0), so that
  // it never stays a zero vector.
  void MakeUnit();
  GeoPoint Unit() const;
  // (-y, x) made unit: the direction turned a quarter turn counter-clockwise.
  GeoPoint UnitNormal() const;
  // In place: each coordinate divided by LengthOrZero (a short vector gives
  // signed infinities, a zero vector undefined values).
  void DivideByLength();
  // Coordinate-wise in place; each answers 1.
  int operator+=(const GeoPoint& other);
  int operator-=(const GeoPoint& other);
  int operator*=(const DecimalNumber& s);
  // "(" x "," y ")", each coordinate to 4 digits.
  MbString ToText() const;
  // x then y as 12-byte numbers. A stream that ends early is left failed and
  // both coordinates become zero.
  void Save(DataStream& stream) const;
  void Load(DataStream& stream);
};

GeoPoint GeoPointAdd(const GeoPoint& a, const GeoPoint& b);
GeoPoint GeoPointSubtract(const GeoPoint& a, const GeoPoint& b);
// (s*p.x, s*p.y); 0 times an infinity is undefined.
GeoPoint GeoPointScale(const GeoPoint& p, const DecimalNumber& s);
GeoPoint GeoScalePoint(const DecimalNumber& s, const GeoPoint& p);
DecimalNumber GeoPointDot(const GeoPoint& a, const GeoPoint& b);
// a.x*b.y - a.y*b.x: positive when b lies counter-clockwise of a.
DecimalNumber GeoPointCross(const GeoPoint& a, const GeoPoint& b);
// Both coordinates exactly equal; no tolerance.
bool GeoPointEqual(const GeoPoint& a, const GeoPoint& b);
// Length of q - p.
DecimalNumber GeoPointDistance(const GeoPoint& p, const GeoPoint& q);
// (a + b) * 0.5.
GeoPoint GeoPointMidpoint(const GeoPoint& a, const GeoPoint& b);

// Two points, first then second: a segment, a line through two points or the
// two clipped ends of a line.
struct GeoPointPair {
  GeoPoint first;
  GeoPoint second;

  void Set(const DecimalNumber& x1, const DecimalNumber& y1, const DecimalNumber& x2, const DecimalNumber& y2);
  void FromPoints(const GeoPoint& a, const GeoPoint& b);
  GeoPoint First() const { return first; }
  GeoPoint Second() const { return second; }

  // Region code of (x, y) against rect widened by 1e-10 on every side: 8 left,
  // 4 right, 2 below, 1 above; 0 inside or on an edge.
  static uint8_t Outcode(const DecimalNumber& x, const DecimalNumber& y, const GeoRect& rect);
  // This segment clipped to rect, the edges visited once each in the order
  // left, right, lower, upper, in at most five passes. *out receives the
  // clipped ends (it may be this pair) and is returned; *visible is 1 when a
  // piece lies in the rectangle, else 0. A segment with a coordinate that is
  // not finite is written unchanged with visible 0.
  GeoPointPair ClipToRect(GeoPointPair* out, const GeoRect& rect, int32_t* visible) const;
};

// A circle: centre, then radius. The default is the unit circle.
struct GeoCircle {
  GeoPoint centre;
  DecimalNumber radius;

  GeoCircle();
  void Set(const DecimalNumber& x, const DecimalNumber& y, const DecimalNumber& r);
  void Set(const GeoPoint& c, const DecimalNumber& r);
  // The expanded equation "x^2+y^2" with the x, y and constant terms, "=0".
  MbString ToText() const;
  // (h, k, h^2 + k^2 - r^2) for the centre (h, k) and radius r.
  GeoVector3 PowerVector() const;
  // GeoConic::FromCoefficients(1, 1, 0, -h, -k, h^2 + k^2 - r^2).
  GeoConic ToConic() const;
};

static_assert(std::is_trivially_copyable_v<GeoPoint> && sizeof(GeoPoint) == 24);
static_assert(std::is_trivially_copyable_v<GeoPointPair> && sizeof(GeoPointPair) == 48);
static_assert(std::is_trivially_copyable_v<GeoCircle> && sizeof(GeoCircle) == 36);
