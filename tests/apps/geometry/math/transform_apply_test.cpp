// Tests of the images of points, lines, circles and rectangles, and of the
// transformations about a point and between two lines.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_transform.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// Builds a transform in each case, applies it to a figure and flattens the image through Out or
// RectNumbers into a list of decimals, which RunCases gets together with the expected numbers as
// text. Inputs are strings too, so no binary rounding enters before the decimal arithmetic. Cases
// that go through the rounded pi below expect whole numbers and carry an extra 1e-11.
const char kPi[] = "3.14159265358979";
const char kHalfPi[] = "1.570796326794897";

// The order is xmin, xmax, ymax, ymin, valid, while Set takes xmin, ymin, xmax, ymax; expected
// lists must follow the order here.
std::vector<DecimalNumber> RectNumbers(const GeoRect& r) { return Out(r.xmin, r.xmax, r.ymax, r.ymin, r.valid); }

TEST(GeoRecordTransforms, Images) {
  RunCases({
      {"identity keeps a point", [] { return Out(GeoTransform().ApplyToPoint(P("3", "-7"))); }, {"3", "-7"}},
      {"identity keeps a line, normalised", [] { return Out(GeoTransform().ApplyToLine(L("3", "4", "10"))); },
       {"0.6", "0.8", "2"}},
      {"identity keeps a circle", [] {
         const GeoCircle c = GeoTransform().ApplyToCircle(P("1", "2"), N("3"));
         return Out(c.centre, c.radius);
       }, {"1", "2", "3"}},
      {"identity keeps a rectangle, valid or not", [] {
         GeoRect r;
         r.xmin = N("-1");
         r.xmax = N("2");
         r.ymax = N("5");
         r.ymin = N("3");
         return RectNumbers(GeoTransform().ApplyToRect(r));
       }, {"-1", "2", "5", "3", "1"}},
      {"translation (2, 0) carries x - 1 = 0 to x - 3 = 0", [] {
         return Out(GeoTransformTranslation(P("2", "0")).ApplyToLine(L("1", "0", "-1")));
       }, {"1", "0", "-3"}},
      {"a point of the line lands on the image line", [] {
         // Compose applies its second argument first: (2, 1) moves to (3, 0) and scales to (6, 0),
         // and (0, 2) goes to (1, 1) and then (2, 3).
         const GeoTransform t = GeoTransformCompose(GeoTransformScale(N("2"), N("3")), GeoTransformTranslation(P("1", "-1")));
         const GeoLine image = t.ApplyToLine(L("1", "2", "-4"));
         return Out(GeoLineValueAt(t.ApplyToPoint(P("2", "1")), image), GeoLineValueAt(t.ApplyToPoint(P("0", "2")), image));
       }, {"0", "0"}, "1e-11"},
      {"dilation by -2 about the origin: radius 3 becomes 6", [] {
         // The radius grows by the size of the factor, not its sign: 3 * 2 = 6, while the centre
         // (1, 1) does change sign.
         const GeoCircle c = GeoTransformScaleUniform(N("-2")).ApplyToCircle(P("1", "1"), N("3"));
         return Out(c.centre, c.radius);
       }, {"-2", "-2", "6"}},
      {"rotation by pi/2 of the rectangle (0, 0)-(2, 1)", [] {
         // The corners (2, 0), (2, 1) and (0, 1) turn to (0, 2), (-1, 2) and (-1, 0), so the
         // minima and maxima have to be sorted out anew.
         GeoRect r;
         r.Set(N("0"), N("0"), N("2"), N("1"));
         return RectNumbers(GeoTransformRotation(N(kHalfPi)).ApplyToRect(r));
       }, {"-1", "0", "2", "0", "1"}, "1e-11"},
  });
}

TEST(GeoRecordTransforms, AboutPointsAndBetweenLines) {
  RunCases({
      {"RotationAbout (pi, (1, 1)) carries (0, 0) to (2, 2)", [] {
         return Out(GeoTransformRotationAbout(N(kPi), P("1", "1")).ApplyToPoint(P("0", "0")));
       }, {"2", "2"}, "1e-11"},
      {"DilationAbout (3, (1, 1)) carries (2, 3) to (4, 7)", [] {
         const GeoTransform t = GeoTransformDilationAbout(N("3"), P("1", "1"));
         return Out(t.ApplyToPoint(P("2", "3")), t.Scale());
       }, {"4", "7", "3"}},
      {"LineToLine x = 0 to x = 2 is the translation (2, 0)", [] {
         const GeoTransform t = GeoTransformLineToLine(L("1", "0", "0"), L("1", "0", "-2"));
         return Out(t.ApplyToPoint(P("0", "5")), t.ApplyToPoint(P("-3", "1")), t.Determinant());
       }, {"2", "5", "-1", "1", "1"}},
      {"LineToLine x = 0 to (-1, 0, 2) is the reflection in x = 1", [] {
         // -x + 2 = 0 is the same line x = 2 as in the case before, but its normal points the
         // other way. That sign alone turns the translation into a reflection, with determinant
         // -1.
         const GeoTransform t = GeoTransformLineToLine(L("1", "0", "0"), L("-1", "0", "2"));
         return Out(t.ApplyToPoint(P("0", "5")), t.ApplyToPoint(P("3", "1")), t.Determinant());
       }, {"2", "5", "-1", "1", "-1"}, "1e-11"},
      {"LineToLine of the x axis and the y axis turns by 3 pi/2 about the origin", [] {
         // The normal (0, 1) is carried onto the normal (1, 0), which fixes the turn as 3 pi/2
         // rather than pi/2.
         const GeoTransform t = GeoTransformLineToLine(L("0", "1", "0"), L("1", "0", "0"));
         return Out(t.ApplyToPoint(P("1", "0")), t.ApplyToPoint(P("0", "1")));
       }, {"0", "-1", "1", "0"}, "1e-11"},
      {"LineToLine of crossing lines carries the first onto the second", [] {
         const GeoLine l1 = L("0.6", "0.8", "-2"), l2 = L("0", "1", "-1");
         const GeoTransform t = GeoTransformLineToLine(l1, l2);
         return Out(t.ApplyToLine(l1));
       }, {"0", "1", "-1"}, "1e-11"},
  });
}

}}  // namespace
