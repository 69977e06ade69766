// Conic figures and transformation figures: the ellipse's 37 points, the
// degenerate drawings, sameness with circles, picking by corners and by
// sides, bounds, measures of conjugate axis points; stored transformations,
// their undo and their rebuilding from parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/figures/geo_transform_figures.h"
#include "geo_test_util.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_value.h"

namespace { inline namespace TLX_UNITY_ID {

using ConicFigureTest = GeoScreenTest;

double D(const DecimalNumber& x) { return BcdToDouble(&x); }

GeoConic ConicOf(const GeoPoint& p0, const GeoPoint& p1, const GeoPoint& p2, int32_t kind = kGeoConicEllipse) {
  GeoConic c;
  c.Set(p0, p1, p2, kind);
  return c;
}

// The ellipse about (1, 2) with semi-axes 2 and 1, its first axis turned by
// 30 degrees.
GeoConic TurnedEllipse() {
  return ConicOf(GeoPt("1", "2"), GeoPt("2.73205080756888", "3"), GeoPt("0.5", "2.86602540378444"));
}

bool SameMatrix(const GeoMatrix3& a, const GeoMatrix3& b) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (a.m[i][j] != b.m[i][j]) return false;
    }
  }
  return true;
}

const UiRect kWholeTarget = UiRect::Of(0, 0, 159, 99);

}}  // namespace

TEST_F(ConicFigureTest, AnEllipseIsDrawnThroughThirtySevenPointsFromTheFirstAxisPoint) {
  const auto canvas = Canvas();
  GeoConicFigure ellipse(ConicOf(GeoPt(1, 1), GeoPt(3, 1), GeoPt(1, 2)));
  Draw([&] { ellipse.Draw(*canvas); });
  const std::string drawn = Picture(screen, kWholeTarget);
  ASSERT_GT(CountSet(screen), 0);
  // The picture of the 36 segments between the points at 10-degree steps,
  // the first and the last at P1.
  screen.Clear();
  Draw([&] {
    for (int k = 0; k < 36; ++k) {
      GeoPointPair s;
      const auto at = [](int step) {
        const DecimalNumber a(10 * step);
        GeoPoint d;
        d.SetXY(DecMultiplyInt(DecCosDegrees(a), 2), DecSinDegrees(a));
        return GeoPointAdd(GeoPt(1, 1), d);
      };
      s.FromPoints(at(k), at(k + 1));
      canvas->DrawSegment(s);
    }
  });
  EXPECT_EQ(drawn, Picture(screen, kWholeTarget));
  EXPECT_EQ(screen.GetPixel(110, 40), 1);  // P1 = (3, 1)
  // Hidden or undefined: nothing; a conic of no kind: nothing.
  screen.Clear();
  GeoConicFigure none(ConicOf(GeoPt(0, 0), GeoPt(1, 0), GeoPt(0, 1), kGeoConicNone));
  ellipse.SetAttributeBits(kGeoAttrVisible, false);
  Draw([&] {
    ellipse.Draw(*canvas);
    none.Draw(*canvas);
  });
  EXPECT_EQ(CountSet(screen), 0);
}

TEST_F(ConicFigureTest, DegenerateCentreAndFocusConicsDrawSegments) {
  const auto canvas = Canvas();
  GeoHeld<GeoPointFigure> centre(GeoPt(0, 0)), same(GeoPt(0, 0)), axis(GeoPt(3, 2));
  GeoCentreConicFigure flat(centre, same, axis);
  Draw([&] { flat.Draw(*canvas); });
  const std::string drawn = Picture(screen, kWholeTarget);
  screen.Clear();
  GeoPointPair through;
  through.FromPoints(GeoPt(3, 2), GeoPt(-3, -2));
  Draw([&] { canvas->DrawSegment(through); });
  EXPECT_EQ(drawn, Picture(screen, kWholeTarget));
  // A focus ellipse whose point lies between the foci is that segment; a
  // focus hyperbola whose point lies on the foci's line beyond them is
  // nothing.
  screen.Clear();
  GeoHeld<GeoPointFigure> f1(GeoPt(-2, 0)), f2(GeoPt(2, 0)), between(GeoPt(1, 0)), beyond(GeoPt(5, 0));
  GeoFocusConicFigure lineEllipse(f1, f2, between, 0);
  GeoFocusConicFigure noHyperbola(f1, f2, beyond, 1);
  Draw([&] { noHyperbola.Draw(*canvas); });
  EXPECT_EQ(CountSet(screen), 0);
  Draw([&] { lineEllipse.Draw(*canvas); });
  EXPECT_EQ(CountSet(screen), 41);  // row 50, columns 60 to 100
}

TEST(GeoConics, SameGeometryAsACircleButNeverAsAFocusConic) {
  GeoCircle circle;
  circle.Set(GeoPt(1, -1), DecimalNumber(2));
  GeoConicFigure conic(circle.ToConic());
  GeoFreeCircleFigure free(GeoPt(1, -1), DecimalNumber(2));
  EXPECT_TRUE(conic.IsSameGeometry(&free));
  GeoFreeCircleFigure other(GeoPt(1, -1), DecimalNumber(3));
  EXPECT_FALSE(conic.IsSameGeometry(&other));
  // The same ellipse as a focus conic: never compared.
  GeoHeld<GeoPointFigure> f1(GeoPt(-2, 0)), f2(GeoPt(2, 0)), on(GeoPt(0, 3));
  GeoFocusConicFigure focus(f1, f2, on, 0);
  GeoConicFigure copy(focus.Conic());
  EXPECT_FALSE(copy.IsSameGeometry(&focus));
  EXPECT_TRUE(copy.SameKindAs(&focus));
  // Matrices apart by 5e-4 in the constant are the same; by 2e-3 not.
  GeoConicFigure unit;
  GeoConicFigure near(GeoConic::FromCoefficients(DecimalNumber(1), DecimalNumber(1), DecimalNumber(),
                                                 DecimalNumber(), DecimalNumber(), GeoNum("-1.0005")));
  GeoConicFigure far(GeoConic::FromCoefficients(DecimalNumber(1), DecimalNumber(1), DecimalNumber(),
                                                DecimalNumber(), DecimalNumber(), GeoNum("-1.002")));
  EXPECT_TRUE(unit.IsSameGeometry(&near));
  EXPECT_FALSE(unit.IsSameGeometry(&far));
  EXPECT_TRUE(conic.IsCompatible(&copy));
  GeoConicFigure parabola(ConicOf(GeoPt(0, 0), GeoPt(0, 1), GeoPt(0, 0), kGeoConicParabola));
  EXPECT_FALSE(conic.IsCompatible(&parabola));
  EXPECT_TRUE(parabola.IsCompatible(&parabola));
}

TEST(GeoConics, PickedByCornersOrThroughASide) {
  // The ellipse about the origin with semi-axes 2 along y = x and 1 across.
  GeoConicFigure ellipse(ConicOf(GeoPt(0, 0), GeoPt("1.41421356237310", "1.41421356237310"),
                                 GeoPt("-0.707106781186548", "0.707106781186548")));
  // Corners inside and outside.
  EXPECT_EQ(ellipse.HitTest(GeoBox("0.9", "0.9", "1.9", "1.9"), 0), 1);
  // Wholly inside, although it meets both diameters.
  EXPECT_EQ(ellipse.HitTest(GeoBox("-0.2", "-0.2", "0.2", "0.2"), 0), 0);
  // All corners outside, the diameters missed, the curve in and out through
  // the lower side (its top lies at y = sqrt(2.5) = 1.58).
  EXPECT_EQ(ellipse.HitTest(GeoBox("-2", "1.5", "3", "3"), 0), 1);
  EXPECT_EQ(ellipse.HitTest(GeoBox("-2", "1.6", "3", "3"), 0), 0);
  // A parabola: only split corners count, even when the curve crosses.
  GeoConicFigure parabola(ConicOf(GeoPt(0, 0), GeoPt("0", "0.25"), GeoPt(0, 0), kGeoConicParabola));
  EXPECT_EQ(parabola.HitTest(GeoBox("0.5", "0", "1.5", "2"), 0), 1);
  EXPECT_EQ(parabola.HitTest(GeoBox("-3", "1", "3", "2"), 0), 0);
}

TEST(GeoConics, BoundsAreTheBoxOfTheExactExtremes) {
  GeoConicFigure ellipse(TurnedEllipse());
  GeoRect r;
  ASSERT_TRUE(ellipse.GetBounds(r, 0));
  const double w = std::sqrt(4 * 0.75 + 0.25), h = std::sqrt(4 * 0.25 + 0.75);
  EXPECT_NEAR(D(r.xmin), 1 - w, 1e-9);
  EXPECT_NEAR(D(r.xmax), 1 + w, 1e-9);
  EXPECT_NEAR(D(r.ymin), 2 - h, 1e-9);
  EXPECT_NEAR(D(r.ymax), 2 + h, 1e-9);
  GeoConicFigure hyperbola(ConicOf(GeoPt(0, 0), GeoPt(1, 0), GeoPt(0, 1), kGeoConicHyperbola));
  GeoRect untouched = r;
  EXPECT_FALSE(hyperbola.GetBounds(untouched, 0));
  EXPECT_TRUE(untouched.xmin == r.xmin);
}

TEST(GeoConics, MeasuresTakeTheTrueAxesOfConjugatePoints) {
  GeoConicFigure ellipse(TurnedEllipse());
  DecimalNumber a, b;
  ellipse.SemiAxes(&a, &b);
  // The axis points are given to 15 digits; the analysis keeps 12 of them.
  EXPECT_NEAR(D(a), 2, 1e-10);
  EXPECT_NEAR(D(b), 1, 1e-10);
  EXPECT_NEAR(D(ellipse.Area()), 2 * M_PI, 1e-10);
  EXPECT_NEAR(D(ellipse.Perimeter()), 2 * M_PI * std::sqrt(2.5), 1e-10);
  // Unturned: pi a b and 2 pi sqrt((a^2 + b^2) / 2).
  GeoConicFigure plain(ConicOf(GeoPt(0, 0), GeoPt(2, 0), GeoPt(0, 1)));
  EXPECT_NEAR(D(plain.Area()), 2 * M_PI, 1e-10);
  EXPECT_NEAR(D(plain.Perimeter()), 2 * M_PI * std::sqrt(2.5), 1e-10);
  // Axis points that are conjugate, not perpendicular: the ellipse drawn
  // through them has area pi |u x v| = 2 pi and a^2 + b^2 = |u|^2 + |v|^2 = 6.
  GeoHeld<GeoPointFigure> o(GeoPt(0, 0)), u(GeoPt(2, 0)), v(GeoPt(1, 1));
  GeoCentreConicFigure slanted(o, u, v);
  EXPECT_NEAR(D(slanted.Area()), 2 * M_PI, 1e-9);
  EXPECT_NEAR(D(slanted.Perimeter()), 2 * M_PI * std::sqrt(3.0), 1e-9);
  GeoPoint e1, e2;
  slanted.AxisEnds(&e1, &e2);
  EXPECT_NEAR(D(GeoPointDot(e1, e2)), 0, 1e-9);  // perpendicular axes
  // Both ends lie on the drawn curve.
  const GeoMatrix3 m = slanted.Matrix();
  EXPECT_NEAR(D(m.QuadraticForm(e1.x, e1.y)), 0, 1e-9);
  EXPECT_NEAR(D(m.QuadraticForm(e2.x, e2.y)), 0, 1e-9);
  // The tangent at the end of an axis is perpendicular to it.
  const GeoLine tangent = ellipse.TangentLine(GeoPt(5, 5), DecimalNumber());
  const GeoPoint touch = ellipse.ProjectPoint(GeoPt(5, 5));
  EXPECT_NEAR(D(GeoLineValueAt(touch, tangent)), 0, 1e-12);
}

TEST(GeoConics, AFocusConicRefusesAModeOutsideZeroToTwo) {
  GeoFigureList list;
  auto* f1 = new GeoPointFigure(GeoPt(-2, 0));
  auto* f2 = new GeoPointFigure(GeoPt(2, 0));
  auto* on = new GeoPointFigure(GeoPt(0, 3));
  list.Add(f1);
  list.Add(f2);
  list.Add(on);
  list.Add(new GeoFocusConicFigure(f1, f2, on, 3));
  GeoFigureList back;
  EXPECT_EQ(GeoLoadList(GeoSavedList(list, false), back, false), kStreamErrBadLength);
}

TEST(GeoTransforms, AGeneralTransformationKeepsItsMatrixAndInverse) {
  int32_t singular = 0;
  const GeoTransform t = GeoTransformFromMatrix(GeoPt("2", "0.5"), GeoPt("-1", "3"), GeoPt("4", "-7"), &singular);
  ASSERT_EQ(singular, 0);
  for (bool native : {false, true}) {
    GeoFigureList list;
    list.Add(new GeoTransformFigure(t));
    GeoFigureList back;
    ASSERT_EQ(GeoLoadList(GeoSavedList(list, native), back, false), 0);
    auto* loaded = dynamic_cast<GeoTransformFigure*>(back.First());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(SameMatrix(loaded->Transformation().M, t.M));
    EXPECT_TRUE(SameMatrix(loaded->Transformation().Inv, t.Inv));
    EXPECT_TRUE(loaded->Transformation().Determinant() == t.Determinant());
    EXPECT_FALSE(loaded->IsParametric());
  }
}

TEST(GeoTransforms, UndoOfAMovedRotationCentreRestoresCentreAndMatrix) {
  GeoRotationFigure rotation(GeoPt(1, 0), GeoNum("0.5"));
  const GeoTransform before = rotation.Transformation();
  rotation.Snapshot();
  rotation.Transform(GeoTransformTranslation(GeoPt(2, 3)));
  EXPECT_TRUE(rotation.Centre().x == DecimalNumber(3) && rotation.Centre().y == DecimalNumber(3));
  EXPECT_FALSE(SameMatrix(rotation.Transformation().M, before.M));
  rotation.SwapSnapshot();
  EXPECT_TRUE(rotation.Centre().x == DecimalNumber(1) && rotation.Centre().y == DecimalNumber());
  EXPECT_TRUE(SameMatrix(rotation.Transformation().M, before.M));
  EXPECT_TRUE(SameMatrix(rotation.Transformation().Inv, before.Inv));
}

TEST(GeoTransforms, EachClassRebuildsTheKernelsTransformation) {
  GeoTranslationFigure translation(GeoPt(2, -1));
  EXPECT_TRUE(SameMatrix(translation.Transformation().M, GeoTransformTranslation(GeoPt(2, -1)).M));
  EXPECT_TRUE(translation.GetDirection().x == DecimalNumber(2));
  GeoReflectionFigure reflection(GeoNum("0.6"), GeoNum("0.8"), DecimalNumber(-2));
  GeoLine l;
  l.Set(GeoPt("0.6", "0.8"), DecimalNumber(-2));
  EXPECT_TRUE(SameMatrix(reflection.Transformation().M, GeoTransformReflectInLine(l).M));
  GeoRotationFigure rotation(GeoPt(1, 2), GeoNum("0.7"));
  EXPECT_TRUE(SameMatrix(rotation.Transformation().M, GeoTransformRotationAbout(GeoNum("0.7"), GeoPt(1, 2)).M));
  GeoDilationFigure dilation(GeoPt(-1, 3), GeoNum("2.5"));
  EXPECT_TRUE(SameMatrix(dilation.Transformation().M, GeoTransformDilationAbout(GeoNum("2.5"), GeoPt(-1, 3)).M));
  for (GeoTransformFigure* f : std::initializer_list<GeoTransformFigure*>{&translation, &reflection, &rotation,
                                                                          &dilation}) {
    EXPECT_TRUE(f->IsParametric());
    EXPECT_TRUE(f->IsDefined());
  }
  // A rotation by 0 is the identity.
  GeoRotationFigure none(GeoPt(5, 5), DecimalNumber());
  EXPECT_TRUE(SameMatrix(none.Transformation().M, GeoTransform().M));
  EXPECT_EQ(rotation.KindCode(), 7);
  EXPECT_EQ(dilation.KindCode(), 6);
  // The parameters come back from the stream with the transformation.
  GeoFigureList list;
  list.Add(new GeoDilationFigure(GeoPt(-1, 3), GeoNum("2.5")));
  list.Add(new GeoReflectionFigure(GeoNum("0.6"), GeoNum("0.8"), DecimalNumber(-2)));
  GeoFigureList back;
  ASSERT_EQ(GeoLoadList(GeoSavedList(list, false), back, false), 0);
  auto* d = dynamic_cast<GeoDilationFigure*>(back.First());
  auto* r = dynamic_cast<GeoReflectionFigure*>(back.Next());
  ASSERT_TRUE(d && r);
  EXPECT_TRUE(d->Parameter() == GeoNum("2.5") && d->Centre().y == DecimalNumber(3));
  EXPECT_TRUE(r->Line().c == DecimalNumber(-2));
  EXPECT_TRUE(SameMatrix(d->Transformation().M, dilation.Transformation().M));
}

namespace { inline namespace TLX_UNITY_ID {

// A dependent of a chosen constraint code, to steer the draggers.
class SteeringRelation : public GeoRelation {
 public:
  SteeringRelation(GeoFigure* first, GeoFigure* second, int32_t code, uint32_t type = 90)
      : GeoRelation(first, second), code_(code), type_(type) {}
  uint32_t TypeCode() const override { return type_; }
  int32_t KindCode() const override { return code_; }

 private:
  int32_t code_;
  uint32_t type_;
};

// f with fresh dependents of the given codes (each tied to other) and the
// constraint total.
void Steer(GeoFigure* f, GeoFigure* other, std::initializer_list<int32_t> codes, int32_t total) {
  while (GeoFigure* d = f->FirstDependent()) f->RemoveDependent(d);
  for (int32_t code : codes) f->AddDependent(new SteeringRelation(f, other, code));
  f->SetConstraintTotal(total);
}

}}  // namespace

TEST(GeoConics, DraggersFollowTheTables) {
  GeoHeld<GeoConicFigure> conic;
  GeoHeld<GeoPointFigure> other(GeoPt(0, 0));
  conic->SetFlags(0);
  ConstraintRecord* record = nullptr;
  Steer(conic, other, {}, 0);
  ASSERT_TRUE(conic->CreateDragger(&record, true));
  EXPECT_NE(dynamic_cast<FreeFigureRecord*>(record), nullptr);
  delete record;
  const struct {
    std::initializer_list<int32_t> codes;
    int32_t total;
    bool built;
  } rows[] = {
      {{20}, 1, true},     {{21}, 1, false},        {{19}, 2, true},     {{20, 20}, 2, true},
      {{25}, 2, true},     {{19, 20}, 3, true},     {{35, 36}, 3, true}, {{19, 20, 20}, 4, true},
      {{35, 35}, 4, true}, {{30, 35, 35}, 5, true}, {{30}, 6, false},    {{36, 19}, 3, false},
  };
  for (const auto& row : rows) {
    Steer(conic, other, row.codes, row.total);
    EXPECT_EQ(conic->CreateDragger(nullptr, false), row.built) << row.total;
  }
  // A relation of type 60 between the first relation's figure and the
  // conic refuses the focus drag.
  Steer(conic, other, {30, 35}, 3);
  EXPECT_TRUE(conic->CreateDragger(nullptr, false));
  other->AddDependent(new SteeringRelation(other, conic, 35, 60));
  EXPECT_FALSE(conic->CreateDragger(nullptr, false));
  // Held figures: only total 2, with the free dragger.
  conic->SetFlags(kGeoFlagFree);
  Steer(conic, other, {20}, 2);
  record = nullptr;
  ASSERT_TRUE(conic->CreateDragger(&record, true));
  EXPECT_NE(dynamic_cast<FreeFigureRecord*>(record), nullptr);
  delete record;
  Steer(conic, other, {20}, 1);
  EXPECT_FALSE(conic->CreateDragger(nullptr, false));
}

TEST(GeoTransforms, DraggersOfTheTransformationClasses) {
  GeoHeld<GeoRotationFigure> rotation(GeoPt(0, 0), DecimalNumber(1));
  GeoHeld<GeoReflectionFigure> reflection(DecimalNumber(1), DecimalNumber(), DecimalNumber());
  GeoHeld<GeoTransformFigure> general;
  GeoHeld<GeoPointFigure> a(GeoPt(1, 0)), b(GeoPt(2, 0));
  GeoHeld<GeoLineFigure> line;
  Steer(rotation, a, {26}, 2);
  EXPECT_TRUE(rotation->CreateDragger(nullptr, false));
  Steer(rotation, a, {25}, 2);
  EXPECT_FALSE(rotation->CreateDragger(nullptr, false));
  Steer(general, a, {26}, 2);
  EXPECT_FALSE(general->CreateDragger(nullptr, false));
  // A reflection in the line through two points: total 4, both of code 25
  // to points.
  Steer(reflection, a, {}, 4);
  reflection->AddDependent(new SteeringRelation(reflection, a, 25));
  reflection->AddDependent(new SteeringRelation(reflection, b, 25));
  EXPECT_TRUE(reflection->CreateDragger(nullptr, false));
  Steer(reflection, a, {}, 4);
  reflection->AddDependent(new SteeringRelation(reflection, a, 25));
  reflection->AddDependent(new SteeringRelation(reflection, line, 25));
  EXPECT_FALSE(reflection->CreateDragger(nullptr, false));
  Steer(rotation, a, {}, 4);
  EXPECT_FALSE(rotation->CreateDragger(nullptr, false));
}

TEST_F(ConicFigureTest, HyperbolasAndParabolasAreDrawnWhereTheViewShowsThem) {
  const auto canvas = Canvas();
  // x^2 - y^2 = 1: both branches, through (1, 0) and (-1, 0).
  GeoConicFigure hyperbola(ConicOf(GeoPt(0, 0), GeoPt(1, 0), GeoPt(0, 1), kGeoConicHyperbola));
  Draw([&] { hyperbola.Draw(*canvas); });
  EXPECT_EQ(screen.GetPixel(90, 50), 1);
  EXPECT_EQ(screen.GetPixel(70, 50), 1);
  EXPECT_EQ(screen.GetPixel(80, 50), 0);
  // Both halves of each branch reach the view's top and bottom rows.
  int top = 0, bottom = 0;
  for (int x = 0; x < 160; ++x) top += screen.GetPixel(x, 1), bottom += screen.GetPixel(x, 99);
  EXPECT_GE(top, 2);
  EXPECT_GE(bottom, 2);
  // y = x^2 / 4 + 1 opening upwards from (0, 1): drawn through its vertex;
  // moved above the view, nothing.
  screen.Clear();
  GeoConicFigure parabola(ConicOf(GeoPt(0, 1), GeoPt(0, 2), GeoPt(0, 0), kGeoConicParabola));
  Draw([&] { parabola.Draw(*canvas); });
  EXPECT_EQ(screen.GetPixel(80, 40), 1);
  screen.Clear();
  GeoConicFigure high(ConicOf(GeoPt(0, 6), GeoPt(0, 7), GeoPt(0, 0), kGeoConicParabola));
  Draw([&] { high.Draw(*canvas); });
  EXPECT_EQ(CountSet(screen), 0);
  // Two lines: both through the view.
  screen.Clear();
  GeoConicFigure pair(ConicOf(GeoPt(0, 0), GeoPt(1, 0), GeoPt(0, 1), kGeoConicLinePair));
  Draw([&] { pair.Draw(*canvas); });
  EXPECT_EQ(CountSet(screen), 160 + 101 - 1);
}
