// Distances between points, lines and circles, as the measurements show them.
// The rectangle's visibility tests (GeoRect::MeetsSegment, MeetsCircle,
// MeetsLine) are declared with GeoRect.
#pragma once

#include "apps/geometry/math/geo_line.h"

// | |p - c| - r |: the distance of p from the circle line.
DecimalNumber GeoPointCircleDistance(const GeoPoint& p, const GeoPoint& c, const DecimalNumber& r);
// |l(c)| - r: the gap between a circle and a line, negative when they cross.
DecimalNumber GeoCircleLineGap(const GeoLine& l, const GeoPoint& c, const DecimalNumber& r);
// 0 when the lines meet or coincide; for distinct parallels the value of l2 at
// the foot of the origin on l1 (a signed distance for unit normals).
DecimalNumber GeoLineLineDistance(const GeoLine& l1, const GeoLine& l2);
// The gap between two circle lines: positive when they lie apart or one lies
// inside the other, about 0 when they touch, not positive when they cross.
DecimalNumber GeoCircleCircleGap(const GeoPoint& c1, const DecimalNumber& r1, const GeoPoint& c2,
                                 const DecimalNumber& r2);
