// Tests of segment distances and meetings, direction angles, GeoSign and the
// equation texts of terms and circles.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_measure.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// Checks measuring functions on points whose answers can be worked out by hand, then the pieces
// that build equation texts. Nonzero angles carry a tolerance of 1e-11, because the expected
// radians have only fifteen digits. The text test passes a string and a flag through GeoAppendTerm
// for each row of a table, then checks whole circle equations and the power vectors that hold the
// same centre and constant.
const char kHalfPi[] = "1.57079632679489";
const char kThreeHalvesPi[] = "4.71238898038469";

TEST(GeoMeasures, SegmentDistancesAndMeetings) {
  // The base segment lies on the x axis. Beyond an end the distance is to that end: (-4, 4) is 3
  // left of and 4 above the start, which gives 5.
  const GeoPoint a = P("-1", "0"), b = P("1", "0");
  RunCases({
      {"(0, 1) above the middle", [&] { return Out(GeoSegmentDistance(P("0", "1"), a, b)); }, {"1"}},
      {"(3, 0) beyond the end", [&] { return Out(GeoSegmentDistance(P("3", "0"), a, b)); }, {"2"}},
      {"(-4, 4) beyond the start", [&] { return Out(GeoSegmentDistanceRef(P("-4", "4"), a, b)); }, {"5"}},
      {"a segment of two equal points", [] { return Out(GeoSegmentDistance(P("4", "5"), P("1", "1"), P("1", "1"))); }, {"5"}},
      {"a segment shorter than 1e-10 is its first point", [] {
         return Out(GeoSegmentDistance(P("4", "5"), P("1", "1"), P("1", "1.00000000001")));
       }, {"5"}},
      {"diagonals of a square", [] { return Out(GeoSegmentsMeet(P("0", "0"), P("1", "1"), P("0", "1"), P("1", "0"))); }, {"1"}},
      {"the second starts on the first", [] {
         // In these cases 2 means that an end of the second segment lies on the first, 1 that they
         // meet in another way, and 0 that they do not meet. Swapping the segments can therefore
         // change the answer, as the next case shows.
         return Out(GeoSegmentsMeet(P("0", "0"), P("2", "0"), P("1", "0"), P("1", "1")));
       }, {"2"}},
      {"the first starts on the second", [] {
         return Out(GeoSegmentsMeet(P("1", "0"), P("1", "1"), P("0", "0"), P("2", "0")));
       }, {"1"}},
      {"the second ends on the first", [] {
         return Out(GeoSegmentsMeet(P("0", "0"), P("2", "0"), P("1", "1"), P("1", "0")));
       }, {"2"}},
      {"crossing lines, segments apart", [] {
         // The lines cross at (1.5, 1.5), past the first segment's end at (1, 1).
         return Out(GeoSegmentsMeet(P("0", "0"), P("1", "1"), P("3", "0"), P("2", "1")));
       }, {"0"}},
      {"parallel one unit apart", [] { return Out(GeoSegmentsMeet(P("0", "0"), P("2", "0"), P("0", "1"), P("2", "1"))); }, {"0"}},
      {"collinear and overlapping", [] {
         return Out(GeoSegmentsMeet(P("0", "0"), P("2", "0"), P("1", "0"), P("3", "0")));
       }, {"2"}},
      {"collinear, the first inside the second", [] {
         return Out(GeoSegmentsMeet(P("1", "0"), P("2", "0"), P("0", "0"), P("3", "0")));
       }, {"1"}},
      {"collinear and apart", [] { return Out(GeoSegmentsMeet(P("0", "0"), P("1", "0"), P("2", "0"), P("3", "0"))); }, {"0"}},
  });
}

// Directions run from 0 up to a full turn, so (1, -1e-9) gives 2 pi - 1e-9 and not a small
// negative angle. An angle between two directions is measured counterclockwise from the first to
// the second, so swapping them turns a quarter turn into three quarters.
TEST(GeoMeasures, AnglesAndSigns) {
  RunCases({
      {"direction of (0, -1)", [] { return Out(GeoDirectionAngle(P("0", "-1"))); }, {kThreeHalvesPi}, "1e-11"},
      {"direction of (1, 0)", [] { return Out(GeoDirectionAngle(P("1", "0")), GeoDirectionAngleOf(P("5", "0"))); }, {"0", "0"}},
      {"direction of (-1, 1)", [] { return Out(GeoDirectionAngle(P("-1", "1"))); }, {"2.35619449019234"}, "1e-11"},
      {"just below the positive x axis", [] { return Out(GeoDirectionAngle(P("1", "-1e-9"))); }, {"6.28318530617958"}, "1e-11"},
      {"between (1, 0) and (0, 1)", [] { return Out(GeoAngleBetween(P("1", "0"), P("0", "1"))); }, {kHalfPi}, "1e-11"},
      {"between (0, 1) and (1, 0)", [] { return Out(GeoAngleBetween(P("0", "1"), P("1", "0"))); }, {kThreeHalvesPi}, "1e-11"},
      {"angle of two lines is that of their normals", [] { return Out(GeoLineAngle(L("0", "1", "5"), L("-1", "0", "9"))); },
       {kHalfPi}, "1e-11"},
      {"GeoSign", [] {
         // Magnitudes up to and including 1e-10 count as 0: -1e-10 gives 0, while 2e-10 gives 1.
         return Out(GeoSign(N("1e-11")), GeoSign(N("-0.5")), GeoSign(N("2e-10")), GeoSign(N("-1e-10")), GeoSign(N("0")));
       }, {"0", "-1", "1", "0", "0"}},
  });
}

TEST(GeoMeasures, EquationTexts) {
  struct Row {
    const char* coefficient;
    const char* name;
    int first;
    const char* appended;
    int firstAfter;
  };
  const Row rows[] = {
      {"-1", "x", 1, "-x", 0},
      {"2.5", "x", 0, "+2.5" GEO_DOT "x", 0},
      {"2.5", "x", 1, "2.5" GEO_DOT "x", 0},
      {"1", "y", 0, "+y", 0},
      {"-3", "", 0, "-3", 0},
      {"0.00000000001", "x", 1, "", 1},
      {"0", "x", 0, "", 0},
      {"-0.123456", "xy", 0, "-0.1235" GEO_DOT "xy", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.coefficient) + " " + row.name);
    MbString text("a");
    // The flag goes in and comes back: 1 means that no term is written yet, which suppresses a
    // leading plus. A coefficient of 1e-11 counts as zero, so it adds nothing and leaves the flag
    // at 1 for the next term.
    uint8_t first = static_cast<uint8_t>(row.first);
    GeoAppendTerm(&text, &first, MbString(row.name), N(row.coefficient));
    EXPECT_STREQ(text.Text(), (std::string("a") + row.appended).c_str());
    EXPECT_EQ(first, row.firstAfter);
  }
  GeoCircle c;
  // The linear coefficients are -2 times the centre, and the constant is 1^2 + 2^2 - 3^2 = -4.
  c.Set(N("1"), N("2"), N("3"));
  EXPECT_STREQ(c.ToText().Text(), "x^2+y^2-2" GEO_DOT "x-4" GEO_DOT "y-4=0");
  EXPECT_STREQ(GeoCircle().ToText().Text(), "x^2+y^2-1=0");
  // The constant is 0.25 - 0.25 = 0 and drops out, as does the y term, but the x term keeps its
  // coefficient of 1.
  c.Set(N("-0.5"), N("0"), N("0.5"));
  EXPECT_STREQ(c.ToText().Text(), "x^2+y^2+1" GEO_DOT "x=0");
  RunCases({
      {"power vector of the unit circle", [] {
         const GeoVector3 v = GeoCircle().PowerVector();
         return Out(v.x, v.y, v.z);
       }, {"0", "0", "-1"}},
      {"power vector of centre (1, 2), radius 3", [] {
         GeoCircle circle;
         circle.Set(N("1"), N("2"), N("3"));
         const GeoVector3 v = circle.PowerVector();
         return Out(v.x, v.y, v.z);
       }, {"1", "2", "-4"}},
  });
}

}}  // namespace
