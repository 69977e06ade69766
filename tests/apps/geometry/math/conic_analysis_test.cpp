// Tests of the conic analysis: the equation classified into a kind with its
// points, and the record written back as a matrix, coefficients and text.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_conic.h"
#include "apps/geometry/math/geo_transform.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// kind, P0, P1, P2.
std::vector<DecimalNumber> Record(const GeoConic& c) { return Out(c.kind, c.P0, c.P1, c.P2); }

// The order is a, b, h, g, f, c for a*x^2 + b*y^2 + 2h*x*y + 2g*x + 2f*y + c = 0. The mixed and
// linear terms are passed halved: x^2 - 4y is written with f = -2, and x*y with h = 0.5.
GeoConic Of(const char* a, const char* b, const char* h, const char* g, const char* f, const char* c) {
  return GeoConic::FromCoefficients(N(a), N(b), N(h), N(g), N(f), N(c));
}

// The expected texts run kind, P0, P1, P2. For an ellipse or hyperbola P0 is the centre and P1, P2
// the axis ends; for a parabola they are vertex and focus, and P2 stays (0, 0); for a line pair
// they are the crossing and one point on either line.
TEST(GeoConicAnalysis, Kinds) {
  RunCases({
      {"x^2 + y^2 - 4: a circle", [] { return Record(Of("1", "1", "0", "0", "0", "-4")); },
       {"0", "0", "0", "2", "0", "0", "2"}},
      {"x^2/9 + y^2/4 = 1", [] { return Record(Of("0.111111111111111", "0.25", "0", "0", "0", "-1")); },
       {"0", "0", "0", "3", "0", "0", "2"}, "1e-11"},
      {"x^2 - y^2 - 1: a hyperbola, P1 its vertex", [] { return Record(Of("1", "-1", "0", "0", "0", "-1")); },
       {"1", "0", "0", "1", "0", "0", "1"}},
      {"y^2 - x^2 - 1 puts the vertex (0, 1) first", [] { return Record(Of("-1", "1", "0", "0", "0", "-1")); },
       {"1", "0", "0", "0", "1", "1", "0"}},
      {"x^2 - 4y: vertex (0, 0), focus (0, 1)", [] { return Record(Of("1", "0", "0", "0", "-2", "0")); },
       {"2", "0", "0", "0", "1", "0", "0"}},
      {"y^2 - 4x through the quarter turn: focus (1, 0)", [] { return Record(Of("0", "1", "0", "-2", "0", "0")); },
       {"2", "0", "0", "1", "0", "0", "0"}},
      {"(x - y)^2 = 8*(x + y), turned: vertex (0, 0), focus (1, 1)", [] {
         // Expanded: x^2 - 2xy + y^2 - 8x - 8y, so h = -1 and g = f = -4. Along the diagonal the
         // curve is v^2 = 4*sqrt2*u, which puts the focus sqrt2 from the vertex, at (1, 1).
         return Record(Of("1", "1", "-1", "-4", "-4", "0"));
       }, {"2", "0", "0", "1", "1", "0", "0"}, "1e-11"},
      {"x*y = 0: two lines, b exactly 0", [] { return Record(Of("0", "0", "0.5", "0", "0", "0")); },
       {"3", "0", "0", "0", "1", "1", "0"}},
      {"x^2 - y^2 = 0: two lines with b not 0, on y = -x and y = x", [] {
         // With b not 0 the points on the lines lie one unit to the right of the crossing, the
         // smaller slope first here: slopes -1 and 1 give (1, -1) and (1, 1).
         return Record(Of("1", "-1", "0", "0", "0", "0"));
       }, {"3", "0", "0", "1", "-1", "1", "1"}},
      {"(2x - y)(x + y - 3) = 0: the lines through (1, 2) of slopes -1 and 2", [] {
         // The product is 2x^2 + xy - y^2 - 6x + 3y. The slopes solve -m^2 + m + 2 = 0, so m is -1
         // or 2, and from the crossing (1, 2) the points are (2, 1) and (2, 4).
         return Record(Of("2", "-1", "0.5", "-3", "1.5", "0"));
       }, {"3", "1", "2", "2", "1", "2", "4"}, "1e-11"},
      {"x^2 + y^2 = 0: no real lines, kind 4", [] { return Out(Of("1", "1", "0", "0", "0", "0").kind); }, {"4"}},
      {"x^2 + y^2 + 1 = 0: no real points, kind 4", [] { return Out(Of("1", "1", "0", "0", "0", "1").kind); },
       {"4"}},
      {"x^2 = 1: parallel lines, kind 4", [] { return Out(Of("1", "0", "0", "0", "0", "-1").kind); }, {"4"}},
      {"0 = 0: kind 4", [] { return Out(Of("0", "0", "0", "0", "0", "0").kind); }, {"4"}},
      {"the circle of centre (1, 2) and radius 3", [] {
         // ToConic puts P1 at the centre plus (r, 0) and P2 at the centre plus (0, r): (4, 2) and
         // (1, 5).
         GeoCircle circle;
         circle.Set(N("1"), N("2"), N("3"));
         return Record(circle.ToConic());
       }, {"0", "1", "2", "4", "2", "1", "5"}},
  });
}

TEST(GeoConicAnalysis, AnalyseLeavesTheParabolasSecondPointAndReportsTheKind) {
  GeoConic c;
  // A parabola is described by P0 and P1 alone. The preset (7, 8) shows that Analyse leaves P2 as
  // it was, so a reused record keeps its old second point.
  c.P2 = P("7", "8");
  EXPECT_TRUE(c.Analyse(N("1"), N("0"), N("0"), N("0"), N("-2"), N("0")));
  EXPECT_EQ(c.kind, kGeoConicParabola);
  EXPECT_TRUE(GeoPointEqual(c.P2, P("7", "8")));
  // Failing, the kind is still written (the parabola step here).
  EXPECT_FALSE(c.Analyse(N("1"), N("0"), N("0"), N("0"), N("0"), N("-1")));
  // FromCoefficients turns the same equation x^2 = 1 into kind 4, as the case in Kinds shows. A
  // direct caller of Analyse has to go by the returned value, since the kind alone still says
  // parabola.
  EXPECT_EQ(c.kind, kGeoConicParabola);
}

TEST(GeoConicAnalysis, MatrixRoundTrips) {
  // Records written by ToMatrix and read back by FromMatrix keep kind,
  // centre and axis ends.
  const GeoConic records[] = {
      Of("1", "1", "0", "0", "0", "-4"),
      Of("0.25", "1", "0", "-0.5", "2", "1"),  // ellipse about (2, -2)
      Of("1", "-4", "0", "0", "0", "-4"),      // hyperbola
      Of("-4", "1", "0", "8", "0", "-8"),      // hyperbola about (2, 0), its sign turned by ToMatrix
      Of("3", "3", "1", "1", "-2", "-5"),      // tilted ellipse
      Of("1", "-2", "3", "1", "-2", "-5"),     // tilted hyperbola
      Of("1", "0", "0", "0", "-2", "0"),       // parabola
      Of("1", "1", "-1", "-4", "-4", "0"),     // tilted parabola
      Of("2", "-1", "0.5", "-3", "1.5", "0"),  // line pair
  };
  // The list mixes centred, shifted and tilted curves, because the way back through FromMatrix has
  // to recover the centre and the directions of the axes, not just their lengths.
  for (const GeoConic& c : records) {
    // The trace prints the record's points with a failure, which tells which entry of the list
    // broke.
    SCOPED_TRACE(Show(c.P0) + Show(c.P1) + Show(c.P2));
    GeoMatrix3 m;
    c.ToMatrix(&m);
    const GeoConic back = GeoConic::FromMatrix(m);
    EXPECT_EQ(back.kind, c.kind);
    const auto near = [](const GeoPoint& a, const GeoPoint& b) { return GeoPointDistance(a, b) <= N("1e-9"); };
    // The point across the centre is 2*P0 - p. For the ellipse about (2, -2) the axis end (6, -2)
    // becomes (-2, -2). Both ends describe the same curve.
    const auto mirrored = [&](const GeoPoint& p) { return GeoPointSubtract(GeoPointScale(c.P0, N("2")), p); };
    EXPECT_TRUE(near(back.P0, c.P0)) << Show(back.P0);
    // P2 is left out of the comparison for a parabola, as it has no part in the curve.
    if (c.kind == kGeoConicParabola) {
      EXPECT_TRUE(near(back.P1, c.P1)) << Show(back.P1);
    } else if (c.kind == kGeoConicLinePair) {
      // A matrix of the other sign names the lines in the other order.
      EXPECT_TRUE((near(back.P1, c.P1) && near(back.P2, c.P2)) || (near(back.P1, c.P2) && near(back.P2, c.P1)));
    } else {
      // The same axis ends, each possibly the one across the centre.
      EXPECT_TRUE(near(back.P1, c.P1) || near(back.P1, mirrored(c.P1))) << Show(back.P1);
      // P1 and P2 are checked separately, so one may come back mirrored while the other does not.
      EXPECT_TRUE(near(back.P2, c.P2) || near(back.P2, mirrored(c.P2))) << Show(back.P2);
    }
  }
}

TEST(GeoConicAnalysis, WrittenBack) {
  RunCases({
      {"coefficients of the circle of radius 2 about (1, 0)", [] {
         GeoConic c;
         // Centre (1, 0) and radius 2 give ((x - 1)^2 + y^2)/4 - 1. Hence a = b = 0.25, g = -0.25
         // and the constant 0.25 - 1 = -0.75.
         c.Set(P("1", "0"), P("3", "0"), P("1", "2"), kGeoConicEllipse);
         DecimalNumber a, b, h, g, f, k;
         c.Coefficients(&a, &b, &h, &g, &f, &k);
         return Out(a, b, h, g, f, k);
       }, {"0.25", "0.25", "0", "-0.25", "0", "-0.75"}, "1e-11"},
      {"a record of kind 4 writes the ellipse of its points", [] {
         GeoConic c;
         // ToMatrix does not refuse kind 4. Semi-axes 2 and 1 give 1/4, 1 and -1, so a caller must
         // look at the kind before it uses the matrix.
         c.Set(P("0", "0"), P("2", "0"), P("0", "1"), kGeoConicNone);
         GeoMatrix3 m;
         c.ToMatrix(&m);
         return Out(m.m[0][0], m.m[1][1], m.m[2][2]);
       }, {"0.25", "1", "-1"}},
      {"the line pair's matrix is the product of its lines", [] {
         GeoConic c;
         // The lines are y = x and y = -x. With unit normals their product is (x^2 - y^2)/2 up to
         // sign, and the form vanishes at (3, 3), a point of the first line.
         c.Set(P("0", "0"), P("1", "1"), P("1", "-1"), kGeoConicLinePair);
         GeoMatrix3 m;
         c.ToMatrix(&m);
         // (x - y)/sqrt2 * (-(x + y))/sqrt2 ... up to the lines' orientation.
         return Out(DecAbs(m.m[0][0]), DecAbs(m.m[1][1]), m.m[0][1], m.m[2][2], m.QuadraticForm(N("3"), N("3")));
       }, {"0.5", "0.5", "0", "0", "0"}, "1e-11"},
      {"semi-axes and the minor one", [] {
         const GeoConic circle = Of("1", "1", "0", "0", "0", "-4");
         const GeoConic hyperbola = Of("1", "-1", "0", "0", "0", "-1");
         const GeoConic ellipse = Of("0.25", "1", "0", "0", "0", "-1");
         DecimalNumber p, q;
         // The second semi-axis of a hyperbola comes back negative, here 1 and -1, and
         // MinorSemiAxis gives -1 as well. The sign separates it from an ellipse.
         hyperbola.SemiAxes(&p, &q);
         return Out(circle.MinorSemiAxis(), hyperbola.MinorSemiAxis(), p, q, ellipse.MinorSemiAxis());
       }, {"2", "-1", "1", "-1", "1"}},
      {"translating the unit circle by (2, 0)", [] {
         GeoConic c;
         // Transform changes the record in place, while Transformed in the next case line returns
         // the moved copy. Both start from the default unit circle.
         c.Transform(GeoTransformTranslation(P("2", "0")));
         const GeoConic d = GeoConic().Transformed(GeoTransformTranslation(P("0", "-3")));
         return Out(c.kind, c.P0, d.kind, d.P0);
       }, {"0", "2", "0", "0", "0", "-3"}, "1e-11"},
  });
}

TEST(GeoConicAnalysis, EquationTexts) {
  const auto text = [](const GeoConic& c) {
    MbString out;
    c.EquationText(&out);
    // The text is copied into a std::string because the buffer ends with the lambda.
    return std::string(out.Text());
  };
  // The equation of the record is multiplied by the product of the squared semi-axes: x^2/9 +
  // y^2/4 - 1 times 36 gives 4, 9 and -36.
  EXPECT_EQ(text(Of("0.111111111111111", "0.25", "0", "0", "0", "-1")), "4" GEO_DOT "x^2+9" GEO_DOT "y^2-36=0");
  // The factor is 1*4 here, and the coefficient -1 of y^2 is written as a bare sign.
  EXPECT_EQ(text(Of("1", "-0.25", "0", "0", "0", "-1")), "4" GEO_DOT "x^2-y^2-4=0");
  // Common factors stay in: radius 2 gives the factor 4*4 = 16, hence 4, 4 and -16 and not 1, 1
  // and -4.
  EXPECT_EQ(text(Of("1", "1", "0", "0", "0", "-4")), "4" GEO_DOT "x^2+4" GEO_DOT "y^2-16=0");
  // A parabola is not brought to whole numbers. The text is the equation passed in divided by 16.
  EXPECT_EQ(text(Of("1", "0", "0", "0", "-2", "0")), "0.0625" GEO_DOT "x^2-0.25" GEO_DOT "y=0");
  GeoConic tilted;
  tilted.Set(P("0", "0"), P("1", "1"), P("1", "-1"), kGeoConicLinePair);
  // Scale and sign come from the record's points, so the leading coefficient can be negative; the
  // zero set is still y = x and y = -x.
  EXPECT_EQ(text(tilted), "-2" GEO_DOT "x^2+2" GEO_DOT "y^2=0");
}

}}  // namespace
