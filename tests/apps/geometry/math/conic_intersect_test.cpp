// Tests of the solvers' front ends: three equations, a conic and a line in
// affine and homogeneous coordinates, a quadric and two planes.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_conic_intersect.h"
#include "apps/geometry/math/geo_state.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// A plane a*x + b*y + c*z = d, with d on the right-hand side. The lines in these tests keep their
// constant on the left instead, so y = 1 is passed there as 0, 1, -1.
GeoEquation3 E(const char* a, const char* b, const char* c, const char* d) {
  GeoEquation3 e;
  e.coefficients = GeoVector3(N(a), N(b), N(c));
  e.d = N(d);
  return e;
}

// The constructor takes a, b, h, g, f, c, so the three zeros in the middle are the mixed and
// linear terms.
GeoMatrix3 Diagonal(const char* a, const char* b, const char* c) {
  return GeoMatrix3(N(a), N(b), N("0"), N("0"), N("0"), N(c));
}

// count, flag, out1, out2 (untouched outputs stay (7, 7)).
std::vector<DecimalNumber> Line(const GeoMatrix3& m, const char* a, const char* b, const char* c) {
  // Both points start at (7, 7), which no case here has as a result, so an output that the call
  // did not write can be told from a computed one.
  GeoPoint out1 = P("7", "7"), out2 = P("7", "7");
  int32_t fail = 7;
  const int count = m.IntersectLine(N(a), N(b), N(c), &out1, &out2, &fail);
  return Out(count, static_cast<int>(fail), out1, out2);
}

std::vector<DecimalNumber> Triples(int count, int32_t fail, const GeoVector3& a, const GeoVector3& b) {
  return Out(count, static_cast<int>(fail), a.x, a.y, a.z, b.x, b.y, b.z);
}

std::vector<DecimalNumber> Projective(const GeoMatrix3& m, const char* a, const char* b, const char* c) {
  // The homogeneous outputs start at 7 in the three coordinates for the same reason, and the flag
  // starts at 7 so that a missing write shows.
  GeoVector3 out1(N("7"), N("7"), N("7")), out2 = out1;
  int32_t fail = 7;
  const int count = m.IntersectLineProjective(N(a), N(b), N(c), &out1, &out2, &fail);
  return Triples(count, fail, out1, out2);
}

TEST(GeoConicIntersections, ConicAndLine) {
  // The default matrix is the unit circle x^2 + y^2 - 1.
  const GeoMatrix3 unit;
  RunCases({
      {"the unit circle and y = 0: (1, 0) then (-1, 0)", [&] { return Line(unit, "0", "1", "0"); },
       {"2", "0", "1", "0", "-1", "0"}},
      {"y = 1 touches in (0, 1)", [&] { return Line(unit, "0", "1", "-1"); }, {"1", "0", "0", "1", "7", "7"}},
      {"y = 2 misses: both outputs untouched", [&] { return Line(unit, "0", "1", "-2"); },
       {"0", "0", "7", "7", "7", "7"}},
      {"no line at all: the failure flag", [&] { return Line(unit, "0", "0", "1"); }, {"0", "1", "7", "7", "7", "7"}},
      {"the hyperbola x*y = 1 and y = x", [&] {
         // With h = 0.5 the form is x*y - 1. On y = x this leaves x^2 = 1, hence (1, 1) and (-1,
         // -1).
         return Line(GeoMatrix3(N("0"), N("0"), N("0.5"), N("0"), N("0"), N("-1")), "1", "-1", "0");
       }, {"2", "0", "1", "1", "-1", "-1"}, "1e-11"},
  });
}

TEST(GeoConicIntersections, ProjectiveAndPlanes) {
  RunCases({
      {"the unit circle and y = 0 in homogeneous points", [] { return Projective(GeoMatrix3(), "0", "1", "0"); },
       {"2", "0", "1", "0", "1", "-1", "0", "1"}},
      {"the tangent x = w", [] { return Projective(GeoMatrix3(), "1", "0", "-1"); },
       {"1", "0", "1", "0", "1", "7", "7", "7"}},
      {"x^2 - y^2 = w^2 meets the line at infinity in its two directions", [] {
         // On the line w = 0 the form reduces to x^2 = y^2. The results (1, 1, 0) and (-1, 1, 0)
         // have third coordinate 0: they are directions, and dividing by that coordinate is not
         // possible.
         return Projective(Diagonal("1", "-1", "-1"), "0", "0", "1");
       }, {"2", "0", "1", "1", "0", "-1", "1", "0"}},
      {"the cone x^2 + y^2 = z^2 and the planes z = 1, y = 0", [] {
         GeoVector3 out1, out2;
         int32_t fail = 7;
         // With z = 1 and y = 0 the cone leaves x^2 = 1, so the points are (1, 0, 1) and (-1, 0,
         // 1).
         const int count = Diagonal("1", "1", "-1").IntersectPlanes(E("0", "0", "1", "1"), E("0", "1", "0", "0"), &out1,
                                                                  &out2, &fail);
         return Triples(count, fail, out1, out2);
       }, {"2", "0", "1", "0", "1", "-1", "0", "1"}},
      {"parallel planes: the failure flag", [] {
         GeoVector3 out1(N("7"), N("7"), N("7")), out2 = out1;
         int32_t fail = 7;
         // z = 1 and 2z = 5 have parallel normals and no common line. The count is 0, the flag 1,
         // and both outputs keep their sevens.
         const int count = GeoQuadricIntersectPlanes(Diagonal("1", "1", "-1"), E("0", "0", "1", "1"),
                                                     E("0", "0", "2", "5"), &out1, &out2, &fail);
         return Triples(count, fail, out1, out2);
       }, {"0", "1", "7", "7", "7", "7", "7", "7"}},
  });
}

TEST(GeoConicIntersections, ThreeEquations) {
  // The mode byte is global. It is cleared first so that the value 1 found after the cases must
  // come from GeoSolve3.
  GeoSolveCoarseTolerance = 0;
  RunCases({
      {"x + y + z = 6, x - y = 0, z = 2", [] {
         int32_t flag = 7;
         // The last two equations give x = y and z = 2, so 2x + 2 = 6 and x = 2.
         const GeoVector3 v = GeoSolve3(E("1", "1", "1", "6"), E("1", "-1", "0", "0"), E("0", "0", "1", "2"), &flag);
         return Out(static_cast<int>(flag), v.x, v.y, v.z);
       }, {"0", "2", "2", "2"}, "1e-11"},
      {"two equal equations: the flag and zeros", [] {
         int32_t flag = 7;
         // The repeated row makes the system singular. The result is then the zero vector, which
         // could also be a true solution, so the flag has to be checked.
         const GeoVector3 v = GeoSolve3(E("1", "1", "1", "6"), E("1", "1", "1", "6"), E("0", "0", "1", "2"), &flag);
         return Out(static_cast<int>(flag), v.x, v.y, v.z);
       }, {"1", "0", "0", "0"}},
  });
  // The geometry's call sets the mode byte itself.
  EXPECT_EQ(GeoSolveCoarseTolerance, 1);
  // Puts the global state back, so that the changed mode byte does not reach tests that run later.
  GeoResetState();
}

}}  // namespace
