// Line constructions: lines through points, perpendicular bisectors, offsets,
// turned lines, feet of perpendiculars, mirror images, angle bisectors and the
// side of a line. Pure functions over values; a normal they make themselves
// is unit, and degenerate input takes the caller's fallback.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_line.h"

// Through a with the unit normal of b - a (pointing left of a->b); when a and
// b coincide within 1e-10, through a with the normal f as given.
GeoLine GeoLineThroughPoints(const GeoPoint& a, const GeoPoint& b, const GeoPoint& f);
// As GeoLineThroughPoints through p0, along p1 - p0 when k > 0 and p0 - p1
// otherwise.
GeoLine GeoLineThroughPointsOriented(const GeoPoint& p0, const GeoPoint& p1, int32_t k, const GeoPoint& f);
// Normal (b - a) made unit, through the midpoint; through a with normal f
// when the points coincide.
GeoLine GeoLinePerpendicularBisector(const GeoPoint& a, const GeoPoint& b, const GeoPoint& f);
// (l.n, l.c - d).
GeoLine GeoLineOffset(const GeoLine& l, const DecimalNumber& d);
// Through p with l's normal turned by theta radians; l.c is not used.
GeoLine GeoLineThroughPointRotated(const GeoLine& l, const DecimalNumber& theta, const GeoPoint& p);
// The normal turned by theta, the constant -n'.p + k; with k = l.n.p + l.c
// this is l turned by theta about p.
GeoLine GeoLineRotateAbout(const GeoLine& l, const DecimalNumber& theta, const GeoPoint& p, const DecimalNumber& k);
// Normal the unit normal of v, constant -n.p + d.
GeoLine GeoLineFromDirection(const GeoPoint& v, const GeoPoint& p, const DecimalNumber& d);
// Normal v as given, constant -v.p + d.
GeoLine GeoLineFromNormal(const GeoPoint& p, const DecimalNumber& d, const GeoPoint& v);
// p - (l.n.p + l.c)*l.n: the foot of the perpendicular for a unit normal.
GeoPoint GeoLineProject(const GeoPoint& p, const GeoLine& l);
GeoPoint GeoLineProjectOnOffset(const GeoLine& l, const DecimalNumber& d, const GeoPoint& p);
// The mirror image of p in l.
GeoPoint GeoLineReflect(const GeoPoint& p, const GeoLine& l);
// a + lambda * (b - a) made unit (b equal to a gives a + (lambda, 0)).
GeoPoint GeoPointToward(const GeoPoint& a, const DecimalNumber& lambda, const GeoPoint& b);
// -1 when c lies right of a->b, else +1 (on the line included).
int GeoSideOfLine(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c);
// The unit sum of two unit directions; when they are opposite, p's unit
// normal with *flag 1 (p itself when it vanishes); *flag is 0 otherwise.
GeoPoint GeoBisectorDirection(const GeoPoint& p, const GeoPoint& q, uint8_t* flag);
// The bisector of two lines, each taken with its normal reversed when its flag
// is exactly -1: normal the bisector direction of the two normals, through
// their common point (for distinct parallels, the midpoint of the feet of the
// perpendiculars from the origin).
GeoLine GeoAngleBisector(const GeoLine& l1, int32_t s1, const GeoLine& l2, int32_t s2);
