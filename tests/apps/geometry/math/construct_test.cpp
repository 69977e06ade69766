// Tests of the line constructions.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_construct.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// Half of sqrt 2, the components of a unit vector at 45 degrees, rounded to 15 digits; the cases
// that use it compare within 1e-11.
const char kHalfSqrt2[] = "0.707106781186548";
const char kHalfPi[] = "1.570796326794897";

// A line is n.x*x + n.y*y + c = 0. The normal of a line through two points is their direction
// turned a quarter turn to the left: (1, 1) to (4, 5) has direction (0.6, 0.8), so the normal is
// (-0.8, 0.6) and c = 0.8 - 0.6 = 0.2.
TEST(GeoConstructions, Lines) {
  RunCases({
      {"through (0, 0) and (2, 0): the x axis, normal up", [] {
         return Out(GeoLineThroughPoints(P("0", "0"), P("2", "0"), P("5", "5")));
       }, {"0", "1", "0"}},
      {"coincident points take the fallback normal as given", [] {
         return Out(GeoLineThroughPoints(P("1", "1"), P("1", "1"), P("0", "1")));
       }, {"0", "1", "-1"}},
      {"through (1, 1) and (4, 5)", [] { return Out(GeoLineThroughPoints(P("1", "1"), P("4", "5"), P("0", "1"))); },
       {"-0.8", "0.6", "0.2"}},
      {"oriented with k = 1, 0 and -1", [] {
         // k = 1 keeps the orientation of GeoLineThroughPoints. Both 0 and -1 reverse normal and
         // constant together, which leaves the same set of points.
         const GeoPoint f = P("0", "1");
         return Out(GeoLineThroughPointsOriented(P("1", "1"), P("4", "5"), 1, f),
                    GeoLineThroughPointsOriented(P("1", "1"), P("4", "5"), 0, f),
                    GeoLineThroughPointsOriented(P("1", "1"), P("4", "5"), -1, f));
       }, {"-0.8", "0.6", "0.2", "0.8", "-0.6", "-0.2", "0.8", "-0.6", "-0.2"}},
      {"perpendicular bisector of (0, 0) and (2, 0)", [] {
         // The normal runs from the first point to the second, and the line passes their midpoint
         // (1, 0).
         return Out(GeoLinePerpendicularBisector(P("0", "0"), P("2", "0"), P("0", "1")));
       }, {"1", "0", "-1"}},
      {"perpendicular bisector of coincident points", [] {
         // The fallback normal is not brought to unit length: (0, 2) through (3, 2) gives the
         // constant -4.
         return Out(GeoLinePerpendicularBisector(P("3", "2"), P("3", "2"), P("0", "2")));
       }, {"0", "2", "-4"}},
      {"offset", [] { return Out(GeoLineOffset(L("0", "1", "-1"), N("2"))); }, {"0", "1", "-3"}},
      {"from a direction", [] { return Out(GeoLineFromDirection(P("3", "0"), P("2", "5"), N("1"))); }, {"0", "1", "-4"}, "1e-11"},
      {"from a normal", [] { return Out(GeoLineFromNormal(P("2", "5"), N("1"), P("0", "2"))); }, {"0", "2", "-9"}},
      {"the x axis turned a quarter turn through (2, 3)", [] {
         // Just the normal of the given line matters. (0, 1) turns into (-1, 0), and the constant
         // follows from the point (2, 3), so the 7 leaves no trace.
         return Out(GeoLineThroughPointRotated(L("0", "1", "7"), N(kHalfPi), P("2", "3")));
       }, {"-1", "0", "2"}, "1e-11"},
      {"y = 1 turned a quarter turn about (2, 1)", [] {
         const GeoLine l = L("0", "1", "-1");
         const GeoPoint p = P("2", "1");
         // The last argument is the line's value at the centre of rotation, and the turned line
         // has that same value there. It is 0 here because (2, 1) lies on y = 1, so the result x =
         // 2 passes the point too.
         return Out(GeoLineRotateAbout(l, N(kHalfPi), p, GeoLineValueAt(p, l)));
       }, {"-1", "0", "2"}, "1e-11"},
  });
}

TEST(GeoConstructions, PointsAndSides) {
  RunCases({
      {"projection of (3, 4) on the x axis", [] { return Out(GeoLineProject(P("3", "4"), L("0", "1", "0"))); }, {"3", "0"}},
      {"reflection of (3, 4) in the x axis", [] { return Out(GeoLineReflect(P("3", "4"), L("0", "1", "0"))); }, {"3", "-4"}},
      {"projection on the offset line y = 2", [] {
         // The target line is the given one moved by 2 along its normal, so (3, 4) lands on (3,
         // 2).
         return Out(GeoLineProjectOnOffset(L("0", "1", "0"), N("2"), P("3", "4")));
       }, {"3", "2"}},
      {"toward with lambda 0 is A", [] { return Out(GeoPointToward(P("1", "1"), N("0"), P("4", "5"))); }, {"1", "1"}},
      {"toward (4, 5) by 5 from (1, 1)", [] { return Out(GeoPointToward(P("1", "1"), N("5"), P("4", "5"))); }, {"4", "5"}},
      {"toward itself goes along (1, 0)", [] { return Out(GeoPointToward(P("1", "1"), N("2"), P("1", "1"))); }, {"3", "1"}},
      {"sides of the x axis", [] {
         // A point on the line itself counts as side 1, not 0.
         return Out(GeoSideOfLine(P("0", "0"), P("1", "0"), P("5", "-1")), GeoSideOfLine(P("0", "0"), P("1", "0"), P("5", "1")),
                    GeoSideOfLine(P("0", "0"), P("1", "0"), P("5", "0")));
       }, {"-1", "1", "1"}},
  });
}

TEST(GeoConstructions, Bisectors) {
  RunCases({
      {"direction of (1, 0) and (0, 1)", [] {
         uint8_t flag = 7;
         // The sum of the two unit vectors, (1, 1), is brought to length 1.
         const GeoPoint d = GeoBisectorDirection(P("1", "0"), P("0", "1"), &flag);
         return Out(static_cast<int>(flag), d);
       }, {"0", kHalfSqrt2, kHalfSqrt2}, "1e-11"},
      {"opposite directions give the normal and flag 1", [] {
         uint8_t flag = 7;
         // Opposite directions cancel in the sum, so the first one turned a quarter turn is used,
         // and flag 1 reports it.
         const GeoPoint d = GeoBisectorDirection(P("1", "0"), P("-1", "0"), &flag);
         return Out(static_cast<int>(flag), d);
       }, {"1", "0", "1"}},
      {"vanishing directions give P itself", [] {
         uint8_t flag = 7;
         // With two zero vectors there is no direction either, but the flag stays 0. A caller has
         // to test the result for (0, 0) itself.
         const GeoPoint d = GeoBisectorDirection(P("0", "0"), P("0", "0"), &flag);
         return Out(static_cast<int>(flag), d);
       }, {"0", "0", "0"}},
      {"bisector of the x and y axes through the origin", [] {
         // The normals (0, 1) and (1, 0) are added and scaled to unit length.
         return Out(GeoAngleBisector(L("0", "1", "0"), 1, L("1", "0", "0"), 1));
       }, {kHalfSqrt2, kHalfSqrt2, "0"}, "1e-11"},
      {"reversing one line gives the other bisector", [] {
         // The -1 negates the first normal before the sum: (0, -1) + (1, 0) gives the bisector at
         // right angles to the one before.
         return Out(GeoAngleBisector(L("0", "1", "0"), -1, L("1", "0", "0"), 1));
       }, {kHalfSqrt2, "-" + std::string(kHalfSqrt2), "0"}, "1e-11"},
      {"a flag other than -1 leaves the line as passed", [] {
         return Out(GeoAngleBisector(L("0", "1", "0"), 0, L("1", "0", "0"), 2));
       }, {kHalfSqrt2, kHalfSqrt2, "0"}, "1e-11"},
      {"bisector of x = 1 and y = 3 passes their crossing", [] {
         // Adding x - 1 and y - 3 gives x + y - 4. Divided by sqrt 2 the constant is -2.828...,
         // and (1, 3) satisfies the line.
         return Out(GeoAngleBisector(L("1", "0", "-1"), 1, L("0", "1", "-3"), 1));
       }, {kHalfSqrt2, kHalfSqrt2, "-2.82842712474619"}, "1e-11"},
      {"two distinct parallels with equal normals: the parallel midway", [] {
         // The sum of y and y - 2 is 2y - 2, which scales to y = 1.
         return Out(GeoAngleBisector(L("0", "1", "0"), 1, L("0", "1", "-2"), 1));
       }, {"0", "1", "-1"}},
  });
}

}}  // namespace
