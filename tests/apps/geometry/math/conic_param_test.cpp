// Tests of the conics made from foci and of a conic's curve parameter,
// nearest point, foci, tangency and comparison.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_conic.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

std::vector<DecimalNumber> Points(const GeoConic& c) { return Out(c.kind, c.P0, c.P1, c.P2); }

// Builds a record straight from its points, without the analysis of an equation, so the cases
// control which axis end is P1 and which is P2.
GeoConic Record(const GeoPoint& p0, const GeoPoint& p1, const GeoPoint& p2, int32_t kind) {
  GeoConic c;
  c.Set(p0, p1, p2, kind);
  return c;
}

// The static is built on the first call and lives to the end of the program, so the returned
// reference stays valid. A default record is the unit circle.
const GeoConic& UnitCircle() {
  static const GeoConic c;
  return c;
}
const GeoConic& UnitHyperbola() {
  static const GeoConic c = Record(P("0", "0"), P("1", "0"), P("0", "1"), kGeoConicHyperbola);
  return c;
}
// Vertex (0, 0), focus (0, 0.25): y = x^2.
const GeoConic& StandardParabola() {
  // For y = x^2 the focal length is 1/4, which gives the focus (0, 0.25). P2 has no meaning for a
  // parabola and is filled with (0, 0).
  static const GeoConic c = Record(P("0", "0"), P("0", "0.25"), P("0", "0"), kGeoConicParabola);
  return c;
}

// The flag is checked here and not in the cases, so a parameter that PointAt rejects fails the
// test even when the point happens to match.
GeoPoint At(const GeoConic& c, const char* t) {
  GeoPoint p;
  int32_t flag = 7;
  c.PointAt(&p, N(t), &flag);
  EXPECT_EQ(flag, 0);
  return p;
}

TEST(GeoConicsFromFoci, Records) {
  RunCases({
      {"foci (-3, 0), (3, 0), b = 4: the ellipse 5, 4", [] {
         // Half the focal distance is 3, so the other semi-axis is sqrt(3^2 + 4^2) = 5.
         return Points(GeoConicFromFoci(P("-3", "0"), P("3", "0"), N("4"), kGeoConicEllipse));
       }, {"0", "0", "0", "5", "0", "0", "4"}, "1e-11"},
      {"b = 2, a hyperbola: P1 (sqrt 5, 0)", [] {
         // For a hyperbola the squares are subtracted: sqrt(3^2 - 2^2) = sqrt 5.
         return Points(GeoConicFromFoci(P("-3", "0"), P("3", "0"), N("2"), kGeoConicHyperbola));
       }, {"1", "0", "0", "2.23606797749979", "0", "0", "2"}, "1e-11"},
      {"b = 4, a hyperbola: no real focal semi-axis", [] {
         // 3^2 - 4^2 is negative, so P1 is undefined while the kind still says hyperbola. The kind
         // alone does not tell that the record is usable.
         const GeoConic c = GeoConicFromFoci(P("-3", "0"), P("3", "0"), N("4"), kGeoConicHyperbola);
         return Out(c.kind, c.P1);
       }, {"1", "undef", "undef"}},
      {"through (5, 0): the first ellipse again", [] {
         // The distances from (5, 0) to the foci are 8 and 2. Half their sum is 5, and b = sqrt(25
         // - 9) = 4.
         return Points(GeoConicFromFociThroughPoint(P("-3", "0"), P("3", "0"), P("5", "0"), kGeoConicEllipse));
       }, {"0", "0", "0", "5", "0", "0", "4"}, "1e-11"},
      {"a hyperbola through (2, 0): P1 (2, 0)", [] {
         // Here the difference of the distances counts: 5 - 1 = 4, half of it is 2, and b = sqrt(9
         // - 4) = sqrt 5.
         return Points(GeoConicFromFociThroughPoint(P("-3", "0"), P("3", "0"), P("2", "0"), kGeoConicHyperbola));
       }, {"1", "0", "0", "2", "0", "0", "2.23606797749979"}, "1e-11"},
      {"coincident foci: a circle of radius b", [] {
         // Coincident foci give no axis direction. The record uses the coordinate directions, with
         // P1 at (1 + 2, 1) and P2 at (1, 1 + 2).
         return Points(GeoConicFromFoci(P("1", "1"), P("1", "1"), N("2"), kGeoConicEllipse));
       }, {"0", "1", "1", "3", "1", "1", "3"}, "1e-11"},
      {"focus (0, 1), directrix y = -1", [] {
         // The line (0, 1, 1) is y + 1 = 0. The vertex lies halfway between the focus (0, 1) and
         // its foot (0, -1).
         return Points(GeoParabolaFromFocusDirectrix(P("0", "1"), L("0", "1", "1")));
       }, {"2", "0", "0", "0", "1", "0", "0"}, "1e-11"},
  });
}

TEST(GeoConicParameters, ParameterAndPoint) {
  RunCases({
      {"unit circle: (0, 1) is a quarter turn, (1, 0) none, 0.5 is (-1, 0)", [] {
         // The parameter of an ellipse is the angle as a fraction of a full turn, counted from P1
         // towards P2.
         return Out(UnitCircle().ParameterOf(P("0", "1")), UnitCircle().ParameterOf(P("1", "0")),
                    At(UnitCircle(), "0.5"));
       }, {"0.25", "0", "-1", "0"}, "1e-11"},
      {"unit circle: below the axis the turn goes on past one half", [] {
         // (0, -2) is not on the circle: its direction decides. The result is 0.75 and not -0.25.
         return Out(UnitCircle().ParameterOf(P("0", "-2")));
       }, {"0.75"}, "1e-11"},
      {"x^2 - y^2 = 1: the vertices are 3 and -3, and back", [] {
         // The two branches share one parameter line: positive t near 3 is the branch through P1,
         // negative t near -3 the opposite one.
         return Out(UnitHyperbola().ParameterOf(P("1", "0")), UnitHyperbola().ParameterOf(P("-1", "0")),
                    At(UnitHyperbola(), "3"), At(UnitHyperbola(), "-3"));
       }, {"3", "-3", "1", "0", "-1", "0"}, "1e-11"},
      {"asinh(y) = 5 on the right branch is limited to t = 6", [] {
         // The point is (cosh 5, sinh 5). Points beyond the limit share t = 6, so the parameter
         // does not lead back to them.
         return Out(UnitHyperbola().ParameterOf(P("74.2099485247878", "74.2032105777888")));
       }, {"6"}, "1e-11"},
      {"the standard parabola: (2, 4) has t = 2; t = -1.5 is (-1.5, 2.25)", [] {
         // For this parabola t is simply x, so t = -1.5 gives y = 2.25.
         return Out(StandardParabola().ParameterOf(P("2", "4")), At(StandardParabola(), "-1.5"));
       }, {"2", "-1.5", "2.25"}, "1e-11"},
      {"kinds without a curve: 0 and the image of the origin", [] {
         // A line pair has no parameter. PointAt still reports flag 0 and returns P0, here (1, 2),
         // whatever t is.
         const GeoConic pair = Record(P("1", "2"), P("2", "3"), P("2", "1"), kGeoConicLinePair);
         return Out(pair.ParameterOf(P("5", "5")), At(pair, "0.3"));
       }, {"0", "1", "2"}, "1e-11"},
      {"an ellipse about (1, 2), semi-axes 3 along (0.6, 0.8) and 1", [] {
         // P1 is (1, 2) + 3*(0.6, 0.8) and P2 is (1, 2) + (-0.8, 0.6). The parameters 0 and 0.25
         // must return exactly these axis ends, which checks the tilt and both lengths.
         const GeoConic e = Record(P("1", "2"), P("2.8", "4.4"), P("0.2", "2.6"), kGeoConicEllipse);
         return Out(At(e, "0"), At(e, "0.25"), e.ParameterOf(At(e, "0.3")));
       }, {"2.8", "4.4", "0.2", "2.6", "0.3"}, "1e-11"},
  });
}

TEST(GeoConicParameters, NearestPointsAndFoci) {
  RunCases({
      {"parabola: straight above (2, 1) lies (2, 4)", [] { return Out(StandardParabola().NearestPoint(P("2", "1"))); },
       {"2", "4"}, "1e-11"},
      {"ellipse 5, 3: from its centre, the point in the direction (1, 0)", [] {
         const GeoConic e = Record(P("0", "0"), P("5", "0"), P("0", "3"), kGeoConicEllipse);
         // The centre has no direction of its own, so the result falls back to P1.
         return Out(e.NearestPoint(P("0", "0")), e.NearestPoint(P("0", "7")));
       }, {"5", "0", "0", "3"}, "1e-11"},
      {"hyperbola: the branch on the point's side at its height", [] {
         // The height is kept and x is solved for: sqrt(1 + 0.75^2) = 1.25, negative because the
         // point lies to the left. This is not the point of least distance.
         return Out(UnitHyperbola().NearestPoint(P("-7", "0.75")), UnitHyperbola().NearestPoint(P("0.1", "0")));
       }, {"-1.25", "0.75", "1", "0"}, "1e-11"},
      {"a line pair: the point itself", [] {
         // (3, 7) is on neither line and still comes back unchanged.
         return Out(Record(P("0", "0"), P("1", "1"), P("1", "-1"), kGeoConicLinePair).NearestPoint(P("3", "7")));
       }, {"3", "7"}},
      {"foci of the ellipse 5, 3 and of 3, 5", [] {
         // Both ellipses have focal distance sqrt(25 - 9) = 4. In the second one P2 is the longer
         // axis end, so the foci move to the y axis.
         GeoPoint f1, f2, g1, g2;
         Record(P("0", "0"), P("5", "0"), P("0", "3"), kGeoConicEllipse).Foci(&f1, &f2);
         Record(P("0", "0"), P("3", "0"), P("0", "5"), kGeoConicEllipse).Foci(&g1, &g2);
         return Out(f1, f2, g1, g2);
       }, {"-4", "0", "4", "0", "0", "-4", "0", "4"}, "1e-11"},
      {"foci of the hyperbola 3, 4 and of a parabola", [] {
         GeoPoint f1, f2, g1, g2;
         // For a hyperbola the squares add up: sqrt(9 + 16) = 5.
         Record(P("0", "0"), P("3", "0"), P("0", "4"), kGeoConicHyperbola).Foci(&f1, &f2);
         Record(P("1", "2"), P("1", "3"), P("0", "0"), kGeoConicParabola).Foci(&g1, &g2);
         return Out(f1, f2, g1, g2);
       }, {"-5", "0", "5", "0", "1", "2", "1", "2"}, "1e-11"},
  });
}

TEST(GeoConicParameters, TangencyAndComparison) {
  EXPECT_TRUE(UnitCircle().IsTangent(L("1", "0", "-1")));
  EXPECT_FALSE(UnitCircle().IsTangent(L("1", "0", "-2")));
  EXPECT_TRUE(UnitHyperbola().IsTangent(L("1", "0", "-1")));
  EXPECT_TRUE(StandardParabola().IsTangent(L("2", "-1", "-1")));  // y = 2x - 1 touches y = x^2 at (1, 1)
  // y = 2x cuts the parabola twice, in (0, 0) and (2, 4).
  EXPECT_FALSE(StandardParabola().IsTangent(L("2", "-1", "0")));
  // A line pair has no dual conic: x = 1 crosses both lines y = x and y = -x,
  // and must not be taken for the unit circle's tangent.
  const GeoConic pair = Record(P("0", "0"), P("1", "1"), P("1", "-1"), kGeoConicLinePair);
  EXPECT_FALSE(pair.IsTangent(L("1", "0", "-1")));

  const GeoConic a = Record(P("0", "0"), P("2", "0"), P("0", "1"), kGeoConicEllipse);
  // The same ellipse named by its other axis ends.
  const GeoConic b = Record(P("0", "0"), P("-2", "0"), P("0", "-1"), kGeoConicEllipse);
  const GeoConic c = Record(P("0", "0"), P("2.01", "0"), P("0", "1"), kGeoConicEllipse);
  // The comparison is of curves, not of records: opposite axis ends count as equal, unlike with
  // the == operator.
  EXPECT_TRUE(a.NearlyEqual(b, N("1e-3")));
  // The semi-axes 2 and 2.01 differ by 0.01, too much for 1e-3 but accepted with 1e-2 below.
  EXPECT_FALSE(a.NearlyEqual(c, N("1e-3")));
  EXPECT_TRUE(a.NearlyEqual(c, N("1e-2")));
}

}}  // namespace
