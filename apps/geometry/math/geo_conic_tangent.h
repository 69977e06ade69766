// The tangents of a conic given by its matrix, as the construction relations
// ask for them: whether the matrix can be used, the tangents through a point
// and the tangents with a given normal.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_line.h"
#include "apps/geometry/math/geo_matrix.h"

// False when the conic matrix cannot be inverted (InvertSymmetric answers
// 0: a line pair, a conic of no size), so that the tangent constructions
// refuse it.
bool GeoConicCheck(const GeoMatrix3& m);

// The tangents of the conic m through p, each normalised: 0, 1 or 2 lines in
// *out1 and *out2 (only as many as the count). The points of contact are the
// conic's points on the polar line of p (coefficients m*(p, 1)), in the order
// GeoConicIntersectLine gives them; the tangent at a contact point q has the
// coefficients m*(q, 1). A point on the conic (its value near zero) gives the
// one tangent at p. A contact point where those coefficients vanish (the
// double point of a line pair) gives no line.
int GeoConicTangentsFromPoint(const GeoMatrix3& m, const GeoPoint& p, GeoLine* out1, GeoLine* out2);

// The constants c of the tangents n.x*x + n.y*y + c = 0 of the conic m: the
// roots of the dual conic's quadratic form at (n.x, n.y, c), in the order
// GeoSolveQuadratic gives them (0, 1 or 2, written to *c1 and *c2 as the
// count says); 0 when GeoConicCheck is false.
int GeoConicTangentsWithNormal(const GeoMatrix3& m, const GeoPoint& n, DecimalNumber* c1, DecimalNumber* c2);
