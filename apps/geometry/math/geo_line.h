// GeoLine: the straight line a*x + b*y + c = 0 kept as a normal n = (a, b) and
// a constant c, with its small operations and its two equation texts.
#pragma once

#include <type_traits>

#include "apps/geometry/math/geo_point.h"

// For a unit normal, n.P + c is the signed distance of P, positive on the side
// n points to. The default is n = (1, 0), c = 0: the y axis.
struct GeoLine {
  GeoPoint n;
  DecimalNumber c;

  GeoLine();
  void Set(const GeoPoint& normal, const DecimalNumber& constant);
  // (-a, -b, -c): the same line with the opposite normal.
  GeoLine Negated() const;
  // In place: n made unit and c scaled with it; a normal shorter than 1e-10
  // leaves the line as it is.
  void Normalize();
  // The general form, e.g. "2·x-3·y+1=0" (the dot is the handheld character
  // 0xEE92); each coefficient to 4 digits, a term written "0" left out.
  MbString ToGeneralText() const;
  // Solved for y ("y=2·x+3", "y=3") or, when b is near zero, for x ("x=4").
  MbString ToExplicitText() const;
  // The explicit form when explicitForm is set, else the general one.
  void ToText(MbString* out, int explicitForm) const;
  // The line with normal u through p: (u, -(u.p)); u is not made unit.
  void SetNormalPoint(const GeoPoint& u, const GeoPoint& p);
  // (-c)*n: for a normalised line the foot of the perpendicular from the origin.
  GeoPoint PointNearestOrigin() const;
};

static_assert(std::is_trivially_copyable_v<GeoLine> && sizeof(GeoLine) == 36);

// a*P.x + b*P.y + c: for a normalised line the signed distance of P.
DecimalNumber GeoLineValueAt(const GeoPoint& p, const GeoLine& line);
