// Distances to segments, how two segments meet, direction angles, a sign with
// tolerance, and the pieces of equation text for circles and terms.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_line.h"
#include "apps/geometry/math/geo_matrix.h"

// How two segments meet (GeoSegmentsMeet).
inline constexpr int kGeoSegmentsApart = 0;
inline constexpr int kGeoSegmentsCross = 1;
// An end point of the second segment lies on the first.
inline constexpr int kGeoSegmentsTouchAtSecondEnd = 2;

// The distance from p to the segment ab (a point when ab is shorter than 1e-10).
DecimalNumber GeoSegmentDistance(GeoPoint p, GeoPoint a, GeoPoint b);
DecimalNumber GeoSegmentDistanceRef(const GeoPoint& p, const GeoPoint& a, const GeoPoint& b);
// 0, 1 or 2 as above; parallel segments are decided by their end points'
// distances (within 1e-10).
int GeoSegmentsMeet(const GeoPoint& a1, const GeoPoint& a2, const GeoPoint& b1, const GeoPoint& b2);
// The polar angle of v in [0, 2 pi), 2 pi being 6.28318530717958.
DecimalNumber GeoDirectionAngle(const GeoPoint& v);
DecimalNumber GeoDirectionAngleOf(const GeoPoint& v);
// The counter-clockwise angle turning u onto w, in [0, 2 pi).
DecimalNumber GeoAngleBetween(const GeoPoint& u, const GeoPoint& w);
// The angle between the two lines' normals; the constants are not read.
DecimalNumber GeoLineAngle(const GeoLine& l1, const GeoLine& l2);
// 1 above 1e-10, -1 below -1e-10, 0 between.
int GeoSign(const DecimalNumber& x);
// Appends the signed term coefficient*name to *out: nothing when the
// coefficient's 4-digit text is "0"; the first term (*first set) is signed
// only when negative and clears *first; a coefficient of magnitude 1 is the
// bare name; an empty name makes a constant term.
void GeoAppendTerm(MbString* out, uint8_t* first, const MbString& name, const DecimalNumber& coefficient);
