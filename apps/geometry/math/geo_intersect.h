// Intersections of lines and circles: one point each, a sign choosing between
// two, and a flag instead of a failure. Pure functions over values.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_line.h"

// The common point of two lines. When the determinant of their normals is
// below 1e-6 they count as parallel: *flag is 1 when they are distinct
// (constants apart by more than 1e-10 after matching the normals' sense), 0
// when they coincide, and the result is the foot of q on l1 in both cases.
GeoPoint GeoIntersectLines(const GeoLine& l1, const GeoLine& l2, int32_t* flag, const GeoPoint& q);
// One common point of the circle (c, r) and the line l: F + sign*h*t with F
// the foot of the centre, h the half chord and t the line's direction (l's
// normal turned a quarter turn). Touching within 1e-10 gives F; a miss gives
// F with *flag -1; otherwise *flag is 0.
GeoPoint GeoIntersectLineCircle(const GeoPoint& c, const DecimalNumber& r, const GeoLine& l, int32_t sign,
                                int32_t* flag);
// One common point of two circles: sign +1 the point left of c1->c2, -1 the
// right one. Concentric circles give the point of the first towards the
// reference point rp (*flag -1 unless the radii agree); touching circles give
// the contact point; circles that do not meet give (0, 0) with *flag -1.
GeoPoint GeoIntersectCircles(const GeoPoint& c1, const DecimalNumber& r1, const GeoPoint& c2, const DecimalNumber& r2,
                             int32_t sign, int32_t* flag, const GeoPoint& rp);
// GeoIntersectLines of the two lines offset by d1 and d2.
GeoPoint GeoIntersectOffsetLines(const GeoLine& l1, const DecimalNumber& d1, const GeoLine& l2,
                                 const DecimalNumber& d2, int32_t* flag, const GeoPoint& q);
// GeoIntersectLineCircle with the line offset by d.
GeoPoint GeoIntersectCircleOffsetLine(const GeoPoint& c, const DecimalNumber& r, const GeoLine& l,
                                      const DecimalNumber& d, int32_t sign, int32_t* flag);
