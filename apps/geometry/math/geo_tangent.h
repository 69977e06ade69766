// Tangent constructions: the common tangent of two circles and the circles
// tangent to three lines or circles (the problem of Apollonius), with the
// rule that picks one of two solutions and the side tests it uses. Plain
// functions over values.
#pragma once

#include <cstdint>
#include <type_traits>

#include "apps/geometry/math/geo_conic_intersect.h"
#include "apps/geometry/math/geo_line.h"

// A given line of the circle solvers: the line (unit normal), an extra
// distance w, a tangency flag and a side s (+1 or -1). With the flag set the
// sought circle (C, R) touches the line from side s at distance R + w:
// n.C + c = s*(R + w); with the flag 0 the centre lies on the line moved by
// s*w: n.C + c = s*w.
struct GeoTangencyLine {
  GeoLine line;
  DecimalNumber w;
  int32_t tangent = 1;
  int32_t side = 1;
};

// A given circle of the circle solvers: centre, radius and side g. The
// condition is |C - Ci| = |R + g*ri|: g = +1 touches from outside, -1 from
// inside, 0 the circle through the point Ci when the radius is 0. The circle
// that supplies the quadratic equation reads side 0 as the circle of radius
// |ri| about Ci on which the centre lies.
struct GeoTangencyCircle {
  GeoPoint centre;
  DecimalNumber radius;
  int32_t side = 1;
};

static_assert(std::is_trivially_copyable_v<GeoTangencyLine> && std::is_trivially_copyable_v<GeoTangencyCircle>);

// The line whose signed distances from A and B are r1 and r2 (both circles on
// the side its normal points to, for positive radii; a negative radius puts
// that circle on the other side). kind 1 turns the normal to the left of
// A->B, any other kind to the right. Both radii near zero: the line through A
// and B oriented by kind (normal of f when they coincide). No such line
// (concentric circles of different radii, one circle inside the other):
// *flag 1 and f; *flag is 0 otherwise.
GeoLine GeoCommonTangent(const GeoPoint& A, const DecimalNumber& r1, const GeoPoint& B, const DecimalNumber& r2,
                         int32_t kind, int32_t* flag, const GeoLine& f);

// The circle of the three lines' conditions, through GeoSolve3: no choice.
// *singular 1 (and the circle ((0, 0), 0)) when the system is singular, for
// example with two parallel lines among the three.
GeoCircle GeoTangentCircleLLL(const GeoTangencyLine& l1, const GeoTangencyLine& l2, const GeoTangencyLine& l3,
                              int32_t* singular);
// The circles of two lines and a circle, of a line and two circles, of three
// circles. Of two solutions with positive radii, the one that the solver's
// side test puts on the side c asks for (GeoSideOfLinePair of the circle's
// centre, GeoSideOfLine of the first two centres, GeoSideOfCircle3); of one
// positive radius, that one. *flag 1 and the unit circle about the origin
// when no solution has a usable radius; *flag 0 otherwise.
GeoCircle GeoTangentCircleLLC(const GeoTangencyCircle& k, const GeoTangencyLine& l1, const GeoTangencyLine& l2,
                              int32_t c, int32_t* flag);
GeoCircle GeoTangentCircleLCC(const GeoTangencyCircle& k1, const GeoTangencyCircle& k2, const GeoTangencyLine& l,
                              int32_t c, int32_t* flag);
GeoCircle GeoTangentCircleCCC(const GeoTangencyCircle& k1, const GeoTangencyCircle& k2, const GeoTangencyCircle& k3,
                              int32_t c, int32_t* flag);

// The solutions (x, y, R) of the linear equations e1 and e2 and the
// tangency to the circle (p, -r) from side g: for g not 0 the cone (x - p.x)^2
// + (y - p.y)^2 - (R - g*r)^2 = 0; for g = 0 the circle of radius
// sqrt(r^2 + w^2) about p in (x, y), R free. out1 and out2 receive both
// solution vectors whatever the count (0, 1 or 2).
int GeoSolveTangency(const GeoEquation3& e1, const GeoEquation3& e2, const GeoPoint& p, const DecimalNumber& r,
                     const DecimalNumber& w, int32_t g, GeoVector3* out1, GeoVector3* out2, int32_t* flag);
// e1, e2 and the circle (x - cx)^2 + (y - cy)^2 = rho^2, R free.
int GeoSolveWithCircle(const GeoEquation3& e1, const GeoEquation3& e2, const GeoPoint& centre,
                       const DecimalNumber& rho, GeoVector3* out1, GeoVector3* out2, int32_t* flag);
// e1, e2 and the cone (x - cx)^2 + (y - cy)^2 - (R - cz)^2 = rho^2.
int GeoSolveWithCone(const GeoEquation3& e1, const GeoEquation3& e2, const GeoVector3& apex,
                     const DecimalNumber& rho, GeoVector3* out1, GeoVector3* out2, int32_t* flag);

// +1 or -1: the side of t seen from q against the crossing of l1 and l2 (the
// sign of (X - q).(t - q)), or for distinct parallels against the lines'
// direction (the sign of n1 x (t - q)); 0 counts as +1.
int GeoSideOfLinePair(const GeoPoint& q, const GeoLine& l1, const GeoLine& l2, const GeoPoint& t);
// +1 when t's centre lies outside the circle orthogonal to k1, k2 and k3,
// else -1; for collinear centres the side of the centres' line instead (+1
// to its left). A singular system answers +1.
int GeoSideOfCircle3(const GeoCircle& k1, const GeoCircle& k2, const GeoCircle& k3, const GeoCircle& t);
