// Tests of the tangent constructions: common tangents of two circles, the
// circles tangent to lines and circles with their choice rule and side tests,
// and the tangents of a conic matrix.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_conic_tangent.h"
#include "apps/geometry/math/geo_tangent.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// Each component of the unit normal of x + y = 2. Dividing that line by sqrt(2) gives the constant
// -1.41421356237310 used with it below.
const char kHalfSqrt2[] = "0.707106781186548";

// Returns the flag followed by the line's normal and constant. The flag starts at 7 so that an
// unwritten one shows up, and the default fallback (0, 1, 5) is easy to recognise in the expected
// values.
std::vector<DecimalNumber> Tangent(const GeoPoint& a, const char* r1, const GeoPoint& b, const char* r2, int kind,
                                   const GeoLine& fallback = L("0", "1", "5")) {
  int32_t flag = 7;
  const GeoLine line = GeoCommonTangent(a, N(r1), b, N(r2), kind, &flag, fallback);
  return Out(static_cast<int>(flag), line);
}

// With tangent 1 the line is to be touched: its value at the centre must equal side times the
// radius. With tangent 0 the centre lies on the line shifted by w, and the radius plays no part.
GeoTangencyLine TL(const GeoLine& line, int side, int tangent = 1, const char* w = "0") {
  GeoTangencyLine l;
  l.line = line;
  l.side = side;
  l.tangent = tangent;
  l.w = N(w);
  return l;
}

// Side 1 asks for touching from outside, where the centres are R + radius apart; side -1 asks for
// R - radius.
GeoTangencyCircle TC(const GeoPoint& centre, const char* radius, int side) {
  GeoTangencyCircle k;
  k.centre = centre;
  k.radius = N(radius);
  k.side = side;
  return k;
}

std::vector<DecimalNumber> Circle(int32_t flag, const GeoCircle& c) {
  return Out(static_cast<int>(flag), c.centre, c.radius);
}

// A line's value at a centre must equal that circle's signed radius. For (0, 1, 1) the value at
// (0, 0) and (4, 0) is 1. With radii 1 and -1 the line (-0.5, 0.866, 1) gives 1 at the first
// centre and -0.5 * 4 + 1 = -1 at the second, so it crosses between the circles.
TEST(GeoTangents, CommonTangents) {
  RunCases({
      {"two unit circles 4 apart, kind 1: y = -1", [] { return Tangent(P("0", "0"), "1", P("4", "0"), "1", 1); },
       {"0", "0", "1", "1"}},
      {"kind 0: y = 1", [] { return Tangent(P("0", "0"), "1", P("4", "0"), "1", 0); }, {"0", "0", "-1", "1"}},
      {"a negative radius: the crossing tangent", [] { return Tangent(P("0", "0"), "1", P("4", "0"), "-1", 1); },
       {"0", "-0.5", "0.866025403784439", "1"}, "1e-11"},
      {"two radii 0: the line through A and B oriented by the kind", [] {
         // From (0, 0) to (3, 4) the unit direction is (0.6, 0.8). Kind 1 takes the normal to its
         // left, (-0.8, 0.6), and kind 0 the opposite one, so the same line comes back with both
         // orientations.
         const std::vector<DecimalNumber> left = Tangent(P("0", "0"), "0", P("3", "4"), "0", 1);
         const std::vector<DecimalNumber> right = Tangent(P("0", "0"), "0", P("3", "4"), "0", 0);
         std::vector<DecimalNumber> out = left;
         out.insert(out.end(), right.begin(), right.end());
         return out;
       }, {"0", "-0.8", "0.6", "0", "0", "0.8", "-0.6", "0"}},
      {"concentric, equal radii: the fallback's normal at distance r1", [] {
         // No direction joins equal centres, so the normal (0, 1) comes from the fallback. Its
         // constant follows from the distance: 1 + c = 2 at (1, 1), hence c = 1 and not the
         // fallback's 5.
         return Tangent(P("1", "1"), "2", P("1", "1"), "2", 1, L("0", "1", "5"));
       }, {"0", "0", "1", "1"}},
      {"concentric, different radii: flag 1 and the fallback", [] {
         // One point cannot be at distance 2 and 3 from the same line, so there is no solution and
         // the fallback comes back whole, constant included.
         return Tangent(P("1", "1"), "2", P("1", "1"), "3", 1, L("0", "1", "5"));
       }, {"1", "0", "1", "5"}},
      {"one circle inside the other: flag 1", [] { return Tangent(P("0", "0"), "1", P("0.5", "0"), "3", 1); },
       {"1", "0", "1", "5"}},
      {"a point and a circle: the line through the point", [] {
         // Radius 0 turns the second circle into a point that the line must pass through: -0.5 * 2
         // + 1 = 0 at (2, 0), while the value at the origin is still 1.
         return Tangent(P("0", "0"), "1", P("2", "0"), "0", 1);
       }, {"0", "-0.5", "0.866025403784439", "1"}, "1e-11"},
  });
}

// Three lines give three linear equations in the centre and R. The sides choose which of the
// circles touching all three lines is meant, and a singular system gives flag 1 with a circle of
// zeros.
TEST(GeoTangents, CircleOfThreeLines) {
  RunCases({
      {"x = 0, y = 0, x + y = 2: the incircle", [] {
         // Sides 1, 1, -1 put the centre at (R, R) below the hypotenuse: sqrt(2) * R - sqrt(2) =
         // -R, so R = 2 - sqrt(2) = 0.5858.
         int32_t flag = 7;
         const GeoCircle c = GeoTangentCircleLLL(TL(L("1", "0", "0"), 1), TL(L("0", "1", "0"), 1),
                                                 TL(L(kHalfSqrt2, kHalfSqrt2, "-1.41421356237310"), -1), &flag);
         return Circle(flag, c);
       }, {"0", "0.585786437626905", "0.585786437626905", "0.585786437626905"}, "1e-11"},
      {"the excircle beyond the hypotenuse", [] {
         // Turning just the third side to 1 moves the centre across the hypotenuse: sqrt(2) * R -
         // sqrt(2) = R, so R = 2 + sqrt(2) = 3.4142.
         int32_t flag = 7;
         const GeoCircle c = GeoTangentCircleLLL(TL(L("1", "0", "0"), 1), TL(L("0", "1", "0"), 1),
                                                 TL(L(kHalfSqrt2, kHalfSqrt2, "-1.41421356237310"), 1), &flag);
         return Circle(flag, c);
       }, {"0", "3.41421356237310", "3.41421356237310", "3.41421356237310"}, "1e-11"},
      {"two parallel lines touched from the same side: singular", [] {
         // The first two lines ask for x = R and x - 3 = R, which contradict each other.
         int32_t flag = 7;
         const GeoCircle c = GeoTangentCircleLLL(TL(L("1", "0", "0"), 1), TL(L("1", "0", "-3"), 1),
                                                 TL(L("0", "1", "0"), 1), &flag);
         return Circle(flag, c);
       }, {"1", "0", "0", "0"}},
      {"three parallel lines: singular, not a circle of no value", [] {
         // Here 0.352^2 + 0.936^2 is exactly 1, so the normals are true unit vectors. With u the
         // normal times the centre, u + 6 = R and u - 8 = -R give u = 1 and R = 7, but the third
         // line asks for R = 10 - u = 9.
         int32_t flag = 7;
         const GeoCircle c = GeoTangentCircleLLL(TL(L("0.352", "0.936", "6"), 1), TL(L("0.352", "0.936", "-8"), -1),
                                                 TL(L("-0.352", "-0.936", "10"), 1), &flag);
         return Circle(flag, c);
       }, {"1", "0", "0", "0"}},
      {"two parallel lines touched from between them: the circle of the strip", [] {
         // Opposite sides remove the contradiction: x = R and x - 3 = -R give x = R = 1.5, and the
         // third line sets y = R.
         int32_t flag = 7;
         const GeoCircle c = GeoTangentCircleLLL(TL(L("1", "0", "0"), 1), TL(L("1", "0", "-3"), -1),
                                                 TL(L("0", "1", "0"), 1), &flag);
         return Circle(flag, c);
       }, {"0", "1.5", "1.5", "1.5"}},
      {"the centre on a line (flag 0) moved by w", [] {
         // The second line has tangent 0 and w = 2, which fixes y = 2 without involving R. Then y
         // - 5 = -R gives R = 3, and the first line gives x = 3.
         int32_t flag = 7;
         const GeoCircle c = GeoTangentCircleLLL(TL(L("1", "0", "0"), 1), TL(L("0", "1", "0"), 1, 0, "2"),
                                                 TL(L("0", "1", "-5"), -1), &flag);
         return Circle(flag, c);
       }, {"0", "3", "2", "3"}},
  });
}

TEST(GeoTangents, CirclesWithACircle) {
  // Two lines y = 0 and y = 4 and the unit circle about (0, 2): the circles of
  // radius 2 between the lines touching it from outside, centred at (+-3, 2).
  const GeoTangencyLine below = TL(L("0", "1", "0"), 1), above = TL(L("0", "1", "-4"), -1);
  // Side 1 makes the centre distance 2 + 1 = 3, which is where the x of +-3 comes from.
  const GeoTangencyCircle k = TC(P("0", "2"), "1", 1);
  RunCases({
      {"LLC: choice +1 and -1 give the two sides", [&] {
         // The test does not settle which choice gives the left circle, so x is compared by size.
         // The last value is 0 when the product of the two x is not positive, which puts the
         // circles on opposite sides.
         int32_t f1 = 7, f2 = 7;
         const GeoCircle a = GeoTangentCircleLLC(k, below, above, 1, &f1);
         const GeoCircle b = GeoTangentCircleLLC(k, below, above, -1, &f2);
         return Out(static_cast<int>(f1), DecAbs(a.centre.x), a.centre.y, a.radius, static_cast<int>(f2),
                    DecAbs(b.centre.x), b.centre.y, b.radius, DecIntLess(0, a.centre.x * b.centre.x) ? 1 : 0);
       }, {"0", "3", "2", "2", "0", "3", "2", "2", "0"}, "1e-11"},
      {"LLC: a circle far from the strip touched from inside: flag 1 and the unit circle", [] {
         // The strip from y = 0 to y = 1 forces R = 0.5, and touching from inside would need a
         // centre distance of 0.5 - 1 = -0.5. This failure returns the unit circle, not the zeros
         // of the three-line case.
         int32_t flag = 7;
         const GeoCircle c = GeoTangentCircleLLC(TC(P("0", "100"), "1", -1), TL(L("0", "1", "0"), 1),
                                                 TL(L("0", "1", "-1"), -1), 1, &flag);
         return Circle(flag, c);
       }, {"1", "0", "0", "1"}},
      {"LCC: two unit circles 4 apart and y = -1 from above", [] {
         // Both choices are asked for to show that they return the same circle when there is a
         // single solution.
         int32_t f1 = 7, f2 = 7;
         const GeoTangencyCircle k1 = TC(P("-2", "0"), "1", 1), k2 = TC(P("2", "0"), "1", 1);
         const GeoCircle a = GeoTangentCircleLCC(k1, k2, TL(L("0", "1", "1"), 1), 1, &f1);
         const GeoCircle b = GeoTangentCircleLCC(k1, k2, TL(L("0", "1", "1"), 1), -1, &f2);
         // The centre on x = 0 with R = y + 1 and (R + 1)^2 = 4 + y^2: the
         // quadratic turns linear, one solution, R = 1 about the origin.
         return Out(static_cast<int>(f1), a.centre, a.radius, static_cast<int>(f2), b.centre, b.radius);
       }, {"0", "0", "0", "1", "0", "0", "0", "1"}, "1e-11"},
      {"CCC: three unit circles on a triangle's corners, the outer Soddy circle", [] {
         // Side -1 on all three asks for the circle that encloses them. The result is tested
         // through its three distances and not against a stored centre and radius, so each
         // difference must come out as -1.
         int32_t flag = 7;
         const GeoCircle c = GeoTangentCircleCCC(TC(P("0", "0"), "1", -1), TC(P("4", "0"), "1", -1),
                                                 TC(P("2", "3"), "1", -1), 1, &flag);
         // Every condition |C - Ci| = R - 1 holds.
         return Out(static_cast<int>(flag), GeoPointDistance(c.centre, P("0", "0")) - c.radius,
                    GeoPointDistance(c.centre, P("4", "0")) - c.radius,
                    GeoPointDistance(c.centre, P("2", "3")) - c.radius);
       }, {"0", "-1", "-1", "-1"}, "1e-11"},
  });
}

TEST(GeoTangents, SideTests) {
  // The crossing of y = 0 and x = 0 is the origin; seen from (1, 1).
  EXPECT_EQ(GeoSideOfLinePair(P("1", "1"), L("0", "1", "0"), L("1", "0", "0"), P("0", "0")), 1);
  // Just the last point differs from the check above: it moves from the crossing to a point
  // farther out along the diagonal than (1, 1), and the sign flips.
  EXPECT_EQ(GeoSideOfLinePair(P("1", "1"), L("0", "1", "0"), L("1", "0", "0"), P("3", "3")), -1);
  // Distinct parallels: the cross product with the first normal.
  EXPECT_EQ(GeoSideOfLinePair(P("0", "1"), L("0", "1", "0"), L("0", "1", "-2"), P("-3", "1")), 1);
  // The step from the first point to the last is (3, 0). The first normal (0, 1) crossed with it
  // is 0 * 0 - 1 * 3 = -3, hence -1; the step (-3, 0) above gives +3.
  EXPECT_EQ(GeoSideOfLinePair(P("0", "1"), L("0", "1", "0"), L("0", "1", "-2"), P("3", "1")), -1);
  GeoCircle k1, k2, k3, t;
  k1.Set(P("0", "0"), N("0"));
  k2.Set(P("4", "0"), N("0"));
  k3.Set(P("0", "4"), N("0"));
  // Radii 0: the circle through the three centres, about (2, 2).
  t.Set(P("2", "2"), N("1"));
  // That circle has radius sqrt(8) = 2.83. A centre at (2, 2) is inside it and gives -1; (5, 5)
  // lies sqrt(18) = 4.24 away, outside, and gives 1.
  EXPECT_EQ(GeoSideOfCircle3(k1, k2, k3, t), -1);
  t.Set(P("5", "5"), N("1"));
  EXPECT_EQ(GeoSideOfCircle3(k1, k2, k3, t), 1);
  // Collinear centres: the side of their line; coincident first two use the third.
  k3.Set(P("8", "0"), N("1"));
  t.Set(P("1", "1"), N("1"));
  // All three centres are on y = 0, so no circle passes through them; (1, 1) lies above that line
  // and gives 1.
  EXPECT_EQ(GeoSideOfCircle3(k1, k2, k3, t), 1);
  // k1 and k2 now share the origin and set no direction, so the line runs on to k3, still at (8,
  // 0) from the step before. The point (1, -1) lies below it.
  k2.Set(P("0", "0"), N("2"));
  t.Set(P("1", "-1"), N("1"));
  EXPECT_EQ(GeoSideOfCircle3(k1, k2, k3, t), -1);
}

TEST(GeoTangents, ConicTangentServices) {
  // A default matrix is the unit circle x^2 + y^2 = 1, which the expected tangents below rely on.
  const GeoMatrix3 unit;
  // This is x^2 - y^2 = 0, the lines y = x and y = -x crossing at the origin. Being degenerate, it
  // must fail the check and yield no tangents.
  const GeoMatrix3 pair(N("1"), N("-1"), N("0"), N("0"), N("0"), N("0"));
  EXPECT_TRUE(GeoConicCheck(unit));
  EXPECT_FALSE(GeoConicCheck(pair));
  RunCases({
      {"from (2, 0): the tangents touching at (0.5, -+sqrt3/2)", [&] {
         // Nines mark the outputs, since a slot without a tangent must keep its old content. The
         // order of the two tangents is left open, so the y parts are compared by size, and the
         // last value 0 shows that they do not share a sign.
         GeoLine a = L("9", "9", "9"), b = a;
         const int count = GeoConicTangentsFromPoint(unit, P("2", "0"), &a, &b);
         // Each passes through (2, 0) and lies at distance 1 from the centre.
         return Out(count, GeoLineValueAt(P("2", "0"), a), DecAbs(a.c), GeoLineValueAt(P("2", "0"), b), DecAbs(b.c),
                    a.n.x, DecAbs(a.n.y), DecIntLess(0, a.n.y * b.n.y) ? 1 : 0);
       }, {"2", "0", "1", "0", "1", "0.5", "0.866025403784439", "0"}, "1e-11"},
      {"on the circle: the one tangent at the point", [&] {
         GeoLine a = L("9", "9", "9"), b = a;
         // With a single tangent just the first output is written, so b must still hold its nines.
         const int count = GeoConicTangentsFromPoint(unit, P("0.6", "0.8"), &a, &b);
         return Out(count, a, b);
       }, {"1", "0.6", "0.8", "-1", "9", "9", "9"}, "1e-11"},
      {"from inside: none", [&] {
         GeoLine a = L("9", "9", "9"), b = a;
         const int inner = GeoConicTangentsFromPoint(unit, P("0.5", "0"), &a, &b);
         const int centre = GeoConicTangentsFromPoint(unit, P("0", "0"), &a, &b);
         return Out(inner, centre, a);
       }, {"0", "0", "9", "9", "9"}},
      {"the double point of a line pair has no tangent", [&] {
         GeoLine a = L("9", "9", "9"), b = a;
         return Out(GeoConicTangentsFromPoint(pair, P("0", "0"), &a, &b), a);
       }, {"0", "9", "9", "9"}},
      {"with normal (1, 0): x - 1 = 0 and x + 1 = 0", [&] {
         // A line here is x + c = 0, so c = -1 is the tangent at x = 1. The constants are expected
         // in rising order, -1 before 1.
         DecimalNumber c1 = N("9"), c2 = N("9");
         const int count = GeoConicTangentsWithNormal(unit, P("1", "0"), &c1, &c2);
         return Out(count, c1, c2);
       }, {"2", "-1", "1"}},
      {"a parabola has one tangent with a normal", [] {
         // The fifth coefficient counts twice, so -0.5 stands for -y in x^2 - y = 0. Putting y =
         // 2x - 1 into it gives (x - 1)^2 = 0, a touch at x = 1; c1 becomes -1 and c2 keeps its 9.
         DecimalNumber c1 = N("9"), c2 = N("9");
         // y = x^2 and the normal (2, -1): y = 2x - 1.
         const int count = GeoConicTangentsWithNormal(GeoMatrix3(N("1"), N("0"), N("0"), N("0"), N("-0.5"), N("0")),
                                                      P("2", "-1"), &c1, &c2);
         return Out(count, c1, c2);
       }, {"1", "-1", "9"}},
      {"a line pair: none", [&] {
         DecimalNumber c1 = N("9"), c2 = N("9");
         return Out(GeoConicTangentsWithNormal(pair, P("1", "0"), &c1, &c2), c1, c2);
       }, {"0", "9", "9"}},
  });
}

}}  // namespace
