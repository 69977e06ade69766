// The front ends of the two solvers: a 3x3 linear system given as three
// equations, the points of a conic on a line (affine and homogeneous), and
// the points of a quadric in three variables on two planes.
#pragma once

#include <cstdint>
#include <type_traits>

#include "apps/geometry/math/geo_matrix.h"
#include "apps/geometry/math/geo_point.h"

// An equation of three variables: coefficients (a, b, c) and the right-hand
// side d of a*x + b*y + c*z = d.
struct GeoEquation3 {
  GeoVector3 coefficients;
  DecimalNumber d;
};

static_assert(std::is_trivially_copyable_v<GeoEquation3> && sizeof(GeoEquation3) == 48);

// The common solution of three equations, solved with the mode byte set to
// 1. A singular system (a pivot of the elimination below 1e-10, the last one
// included) gives *singular 1 and (0, 0, 0); *singular is 0 otherwise.
GeoVector3 GeoSolve3(const GeoEquation3& e1, const GeoEquation3& e2, const GeoEquation3& e3, int32_t* singular);

// The points (x, y) of the conic X^T M X = 0, X = (x, y, 1), on the line
// a*x + b*y + c = 0: the count 0, 1 or 2; *out1 receives the first solution,
// *out2 the second (only as many as the count). A line whose coefficients
// (a, b) both vanish gives *fail 1 and 0; *fail is 0 otherwise, a line that
// misses the conic giving 0.
int GeoConicIntersectLine(const GeoMatrix3& M, const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c,
                          GeoPoint* out1, GeoPoint* out2, int32_t* fail);
// The same in homogeneous coordinates: the points X = (x1, x2, x3) of X^T M X
// = 0 on a*x1 + b*x2 + c*x3 = 0, each scaled so that the coordinate the
// solver keeps fixed is 1 (points at infinity come out with x3 = 0).
int GeoConicIntersectLineProjective(const GeoMatrix3& M, const DecimalNumber& a, const DecimalNumber& b,
                                    const DecimalNumber& c, GeoVector3* out1, GeoVector3* out2, int32_t* fail);
// The points X of the quadric X^T M X = 0 in three variables on both planes
// e1 and e2; *fail 1 and 0 when the planes are parallel.
int GeoQuadricIntersectPlanes(const GeoMatrix3& M, const GeoEquation3& e1, const GeoEquation3& e2, GeoVector3* out1,
                              GeoVector3* out2, int32_t* fail);
