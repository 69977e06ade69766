// Tests of the distances between points, lines and circles, and of the
// rectangle's visibility tests.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_rect.h"
#include "apps/geometry/math/geo_visibility.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

GeoRect Rect(const char* xmin, const char* ymin, const char* xmax, const char* ymax) {
  GeoRect r;
  r.Set(N(xmin), N(ymin), N(xmax), N(ymax));
  return r;
}

GeoCircle Circle(const char* x, const char* y, const char* r) {
  GeoCircle c;
  c.Set(N(x), N(y), N(r));
  return c;
}

TEST(GeoVisibility, Distances) {
  RunCases({
      {"point (3, 4) and the circle of radius 2 about the origin", [] {
         return Out(GeoPointCircleDistance(P("3", "4"), P("0", "0"), N("2")));
       }, {"3"}},
      {"the centre itself is r away", [] { return Out(GeoPointCircleDistance(P("1", "1"), P("1", "1"), N("2"))); }, {"2"}},
      {"circle and line apart", [] { return Out(GeoCircleLineGap(L("0", "1", "0"), P("0", "5"), N("2"))); }, {"3"}},
      {"circle and line crossing", [] { return Out(GeoCircleLineGap(L("0", "1", "0"), P("0", "1"), N("2"))); }, {"-1"}},
      {"y = 1 and y = 3", [] { return Out(GeoLineLineDistance(L("0", "1", "-1"), L("0", "1", "-3"))); }, {"-2"}},
      {"y = 3 and y = 1", [] { return Out(GeoLineLineDistance(L("0", "1", "-3"), L("0", "1", "-1"))); }, {"2"}},
      {"x = 0 and y = 0 meet", [] { return Out(GeoLineLineDistance(L("1", "0", "0"), L("0", "1", "0"))); }, {"0"}},
      {"one line written twice", [] { return Out(GeoLineLineDistance(L("0", "1", "-1"), L("0", "-1", "1"))); }, {"0"}},
      {"circles 10 apart, radii 3 and 4", [] {
         return Out(GeoCircleCircleGap(P("0", "0"), N("3"), P("10", "0"), N("4")));
       }, {"3"}},
      {"concentric, radii 5 and 2", [] { return Out(GeoCircleCircleGap(P("1", "1"), N("5"), P("1", "1"), N("2"))); }, {"3"}},
      {"the first inside the second", [] { return Out(GeoCircleCircleGap(P("1", "0"), N("1"), P("0", "0"), N("4"))); }, {"2"}},
      {"centres 5 apart, radii 3 and 4: crossing", [] {
         return Out(GeoCircleCircleGap(P("0", "0"), N("3"), P("3", "4"), N("4")));
       }, {"-2"}},
      {"touching outside", [] { return Out(GeoCircleCircleGap(P("0", "0"), N("3"), P("7", "0"), N("4"))); }, {"0"}},
  });
}

TEST(GeoVisibility, RectangleMeetsSegmentsCirclesAndLines) {
  const GeoRect unit = Rect("0", "0", "1", "1");
  EXPECT_TRUE(unit.MeetsSegment(P("-1", "0.5"), P("2", "0.5")));    // through two sides
  EXPECT_FALSE(unit.MeetsSegment(P("-1", "2"), P("-0.5", "3")));    // both left
  EXPECT_TRUE(unit.MeetsSegment(P("0.5", "0.5"), P("5", "5")));     // an end inside
  EXPECT_TRUE(unit.MeetsSegment(P("1", "1"), P("3", "4")));         // an end on a corner
  EXPECT_FALSE(unit.MeetsSegment(P("-1", "1.5"), P("1.5", "2.5")));  // passes above the corner
  EXPECT_TRUE(unit.MeetsSegment(P("-0.5", "1"), P("1", "-0.5")));   // cuts a corner off
  EXPECT_FALSE(unit.MeetsSegment(P("-0.5", "0.4"), P("0.4", "-0.5")));  // misses the corner

  const GeoRect square = Rect("-1", "-1", "1", "1");
  EXPECT_TRUE(square.MeetsCircle(Circle("0", "0", "0.5")));   // corners outside it
  EXPECT_FALSE(square.MeetsCircle(Circle("0", "0", "2")));    // every corner inside
  EXPECT_FALSE(square.MeetsCircle(Circle("3", "0", "1")));    // apart, nearest side 2 away
  EXPECT_TRUE(square.MeetsCircle(Circle("2", "0", "1.2")));   // crosses a side, no corner inside
  EXPECT_TRUE(square.MeetsCircle(Circle("2", "2", "2")));     // one corner inside
  EXPECT_TRUE(square.MeetsCircle(Circle("0", "3", "2")));     // touches the top side
  EXPECT_TRUE(square.MeetsCircle(Circle("0", "0", "1.2")));   // centre inside, corners outside

  EXPECT_TRUE(unit.MeetsLine(L("1", "0", "-1")));    // x = 1: two corners on the line
  EXPECT_FALSE(unit.MeetsLine(L("1", "0", "-2")));   // x = 2
  EXPECT_TRUE(unit.MeetsLine(L("1", "1", "-1")));    // the diagonal through two corners
  EXPECT_TRUE(unit.MeetsLine(L("1", "-1", "0.5")));  // crosses
  EXPECT_FALSE(unit.MeetsLine(L("1", "1", "-2.5")));
  EXPECT_TRUE(unit.MeetsLine(L("1", "1", "-2")));    // touches the corner (1, 1)
}

}}  // namespace
