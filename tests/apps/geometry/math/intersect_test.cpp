// Tests of the intersections of lines and circles, with their flags and
// fallback points.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_intersect.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// The square root of 3, halved, to 15 digits; a rounded value, so the rows that use it carry a
// tolerance of 1e-11.
const char kHalfSqrt3[] = "0.866025403784439";

// flag, then the point.
std::vector<DecimalNumber> Lines(const GeoLine& a, const GeoLine& b, const GeoPoint& q) {
  // None of the rows expects 7, so a call that leaves the flag unwritten fails on its first
  // number.
  int32_t flag = 7;
  const GeoPoint p = GeoIntersectLines(a, b, &flag, q);
  return Out(flag, p);
}

// The radius is passed as text and parsed inside the row, so it is built anew on each backend
// pass.
std::vector<DecimalNumber> LineCircle(const GeoPoint& c, const char* r, const GeoLine& l, int sign) {
  int32_t flag = 7;
  const GeoPoint p = GeoIntersectLineCircle(c, N(r), l, sign, &flag);
  return Out(flag, p);
}

// Only the concentric rows pass rp; the others leave it at its default.
std::vector<DecimalNumber> Circles(const GeoPoint& c1, const char* r1, const GeoPoint& c2, const char* r2, int sign,
                                   const GeoPoint& rp = GeoPoint()) {
  int32_t flag = 7;
  const GeoPoint p = GeoIntersectCircles(c1, N(r1), c2, N(r2), sign, &flag, rp);
  return Out(flag, p);
}

TEST(GeoIntersections, TwoLines) {
  RunCases({
      {"x = 0 and y = 1 meet in (0, 1)", [] { return Lines(L("1", "0", "0"), L("0", "1", "-1"), P("9", "9")); },
       {"0", "0", "1"}},
      {"y = 0 and y = 1: distinct parallels, the foot of Q on y = 0", [] {
         return Lines(L("0", "1", "0"), L("0", "1", "-1"), P("3", "7"));
       }, {"1", "3", "0"}},
      {"y = 0 written with opposite normals is one line", [] {
         // Both the flag 0 and the foot of Q, (3, 0), are checked: coincident lines differ from
         // distinct parallels only in the flag.
         return Lines(L("0", "1", "0"), L("0", "-1", "0"), P("3", "7"));
       }, {"0", "3", "0"}},
      {"y = 1 written with opposite normals is one line", [] {
         // Here c changes sign with the normal (-1 and 1), so comparing the c values alone would
         // take one line for two parallels.
         return Lines(L("0", "1", "-1"), L("0", "-1", "1"), P("3", "7"));
       }, {"0", "3", "1"}},
      {"a determinant of 5e-7 counts as parallel", [] {
         // The determinant is 1 * 5e-7 - 0 * 1. The exact meeting point would be (0, 2000000), but
         // the result is flag 1 and the foot of Q on x = 0. With the next row this brackets the
         // parallel threshold between 5e-7 and 2e-6.
         return Lines(L("1", "0", "0"), L("1", "5e-7", "-1"), P("4", "2"));
       }, {"1", "0", "2"}},
      {"a determinant of 2e-6 does not", [] {
         return Lines(L("1", "0", "0"), L("1", "2e-6", "-1"), P("4", "2"));
       }, {"0", "0", "500000"}},
      {"offset lines: the x axis raised by 1 and the y axis moved by 2", [] {
         int32_t flag = 7;
         // Each offset moves its line along its normal: y = 0 becomes y = 1 and x = 0 becomes x =
         // 2.
         const GeoPoint p = GeoIntersectOffsetLines(L("0", "1", "0"), N("1"), L("1", "0", "0"), N("2"), &flag, GeoPoint());
         return Out(flag, p);
       }, {"0", "2", "1"}},
  });
}

TEST(GeoIntersections, LineAndCircle) {
  // Captured by reference, which holds because RunCases calls the rows before it returns. It is
  // built once, ahead of both backend passes.
  const GeoPoint o = P("0", "0");
  // Sign +1 takes the point reached from the foot of the centre along the normal turned a quarter
  // turn anticlockwise: normal (0, 1) leads to negative x, normal (1, 0) to larger y.
  RunCases({
      {"unit circle and y = 0.5, sign +1", [&] { return LineCircle(o, "1", L("0", "1", "-0.5"), 1); },
       {"0", "-" + std::string(kHalfSqrt3), "0.5"}, "1e-11"},
      {"sign -1", [&] { return LineCircle(o, "1", L("0", "1", "-0.5"), -1); }, {"0", kHalfSqrt3, "0.5"}, "1e-11"},
      {"sign 0 gives the midpoint of the two", [&] { return LineCircle(o, "1", L("0", "1", "-0.5"), 0); },
       {"0", "0", "0.5"}, "1e-11"},
      {"y = 1 touches", [&] { return LineCircle(o, "1", L("0", "1", "-1"), 1); }, {"0", "0", "1"}},
      {"y = 2 misses: flag -1 and the foot", [&] { return LineCircle(o, "1", L("0", "1", "-2"), 1); }, {"-1", "0", "2"}},
      {"a negative radius meets as its magnitude", [&] { return LineCircle(P("1", "1"), "-5", L("1", "0", "-4"), 1); },
       {"0", "4", "5"}},
      {"circle and offset line", [&] {
         int32_t flag = 7;
         // The line becomes x = 4, at distance 3 from the centre, so the half chord is 4 and sign
         // -1 gives y = 1 - 4 = -3.
         const GeoPoint p = GeoIntersectCircleOffsetLine(P("1", "1"), N("5"), L("1", "0", "0"), N("4"), -1, &flag);
         return Out(flag, p);
       }, {"0", "4", "-3"}},
  });
}

TEST(GeoIntersections, TwoCircles) {
  // Sign +1 is the point to the left when looking from the first centre to the second. Concentric
  // circles give the point of the first circle towards rp, with flag 0 only when the radii agree.
  RunCases({
      {"unit circles 1 apart, sign +1", [] { return Circles(P("0", "0"), "1", P("1", "0"), "1", 1); },
       {"0", "0.5", kHalfSqrt3}, "1e-11"},
      {"sign -1", [] { return Circles(P("0", "0"), "1", P("1", "0"), "1", -1); },
       {"0", "0.5", "-" + std::string(kHalfSqrt3)}, "1e-11"},
      {"3-4-5 circles", [] { return Circles(P("0", "0"), "5", P("6", "0"), "5", 1); }, {"0", "3", "4"}, "1e-11"},
      {"touching outside", [] { return Circles(P("0", "0"), "1", P("2", "0"), "1", -1); }, {"0", "1", "0"}},
      {"touching inside, the first the smaller", [] { return Circles(P("0", "0"), "1", P("1", "0"), "2", 1); },
       {"0", "-1", "0"}},
      {"touching inside, the first the larger", [] { return Circles(P("0", "0"), "2", P("1", "0"), "1", 1); },
       {"0", "2", "0"}},
      {"apart: flag -1 and (0, 0)", [] { return Circles(P("5", "5"), "1", P("8", "5"), "1", 1); }, {"-1", "0", "0"}},
      {"one inside the other: flag -1 and (0, 0)", [] { return Circles(P("5", "5"), "5", P("6", "5"), "1", 1); },
       {"-1", "0", "0"}},
      {"concentric, radii 1 and 2", [] { return Circles(P("0", "0"), "1", P("0", "0"), "2", 1, P("0", "5")); },
       {"-1", "0", "1"}},
      {"concentric, equal radii", [] { return Circles(P("0", "0"), "1", P("0", "0"), "1", 1, P("0", "5")); },
       {"0", "0", "1"}},
      {"concentric with the reference point at the centre", [] {
         // With rp at the centre there is no direction to follow, and the expected point lies
         // along positive x: (1 + 2, 1).
         return Circles(P("1", "1"), "2", P("1", "1"), "2", 1, P("1", "1"));
       }, {"0", "3", "1"}},
  });
}

}}  // namespace
