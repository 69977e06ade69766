// Circles and arcs (angles, picking, measures, samples, images under
// transformations), the valued relations (the parameter relation's bounds,
// paired relations, orientation bits, incidence) and the constraint
// figures (deletion with their figures, the mirror line, dragger order).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_constraint_figures.h"
#include "apps/geometry/figures/geo_transform_figures.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "geo_test_util.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_value.h"

namespace { inline namespace TLX_UNITY_ID {

// Checks that compare through this helper allow a tolerance, since the decimal value is turned
// into a binary double.
double Dbl(const DecimalNumber& x) { return BcdToDouble(&x); }

// The point at deg degrees on the circle of radius r about (cx, cy).
GeoPoint OnCircle(int cx, int cy, int r, int deg) {
  GeoPoint p;
  const DecimalNumber a(deg);
  // The angle is in whole degrees and may pass 180 or be negative: 350 on radius 2 about the
  // origin gives about (1.970, -0.347), the same point as -10. Arcs report their angles in
  // radians, so the tests convert.
  p.SetXY(DecimalNumber(cx) + DecMultiplyInt(DecCosDegrees(a), r),
          DecimalNumber(cy) + DecMultiplyInt(DecSinDegrees(a), r));
  return p;
}

// A small pick square about p.
GeoRect Around(const GeoPoint& p) {
  GeoRect r;
  // The square must stay small against the gaps being tested. On radius 2, a point 5 degrees past
  // the end of an arc is only about 0.17 away from it and still has to miss.
  r.SetAroundPoint(p, GeoNum("0.05"));
  return r;
}

// Plain decimal texts, for the bound setter (no algebra engine here).
bool PlainNumber(const char* text, DecimalNumber* out) {
  std::string handheld;
  for (const char* c = text; *c; ++c) {
    if (*c == 'e') {
      // The letter e is swapped for a two-byte mark before BcdFromText sees the text, so "-2e7" is
      // handed on as five bytes: "-2", the mark and "7".
      handheld += "\xE4\x04";
    } else {
      handheld += *c;
    }
  }
  // Empty text and text with a character outside this set are refused before conversion, and then
  // out is left untouched. "abc" fails here at its first letter.
  const bool digits = !handheld.empty() && handheld.find_first_not_of("0123456789.-\xE4\x04") == std::string::npos;
  if (!digits) return false;
  BcdFromText(handheld.c_str(), out);
  return true;
}

// Installs PlainNumber as the text evaluator for the life of the object and puts back the one that
// was there. The evaluator is shared by the whole program, so without the restore later tests
// would parse with this one. The destructor also runs when a failed ASSERT leaves the test early.
class TextEvaluatorScope {
 public:
  TextEvaluatorScope() : previous_(DecGetTextEvaluator()) { DecSetTextEvaluator(PlainNumber); }
  ~TextEvaluatorScope() { DecSetTextEvaluator(previous_); }

 private:
  DecTextEvaluator previous_;
};

// Dependents() may be null for a figure without any, which counts as not contained.
bool InDependents(const GeoFigure* owner, const GeoFigure* figure) {
  return owner->Dependents() && owner->Dependents()->Contains(figure);
}

// Builds the figure from the forwarded arguments and hands it to the store. The result keeps its
// own type, so a test can call methods that GeoFigure lacks, and the tests never delete it
// themselves.
template <typename T, typename... Args>
T* Added(GeoDocument& doc, Args&&... args) {
  T* f = new T(std::forward<Args>(args)...);
  doc.Store().AddFigure(f);
  return f;
}

}}  // namespace

TEST(GeoArcs, AnArcAcrossZeroDegreesRunsFromMinusTenToTen) {
  GeoHeld<GeoPointFigure> centre(GeoPt(0, 0)), start(OnCircle(0, 0, 2, 350)), end(OnCircle(0, 0, 2, 10));
  // The points are given as start, end, centre, and the arc runs counter-clockwise from start to
  // end.
  GeoArcFigure arc(start, end, centre);
  DecimalNumber s, e;
  arc.Angles(&s, &e);
  // The start at 350 degrees is reported as -10, not 350, so that start stays below end and the
  // sweep is a plain difference: 10 - (-10) = 20 degrees. The length is radius times sweep in
  // radians, 2 * 0.349 = 0.698.
  EXPECT_NEAR(Dbl(s), -10 * M_PI / 180, 1e-12);
  EXPECT_NEAR(Dbl(e), 10 * M_PI / 180, 1e-12);
  EXPECT_NEAR(Dbl(arc.Sweep()), 20 * M_PI / 180, 1e-12);
  EXPECT_NEAR(Dbl(arc.Length()), 2 * 20 * M_PI / 180, 1e-12);
  for (int deg : {-8, 0, 5, 9}) EXPECT_EQ(arc.HitTest(Around(OnCircle(0, 0, 2, deg)), 0), 1) << deg;
  // These points all lie on the full circle, so a hit test that looked only at the distance from
  // the centre would wrongly accept them. The angle has to be checked too.
  for (int deg : {-20, 15, 90, 180, 300}) EXPECT_EQ(arc.HitTest(Around(OnCircle(0, 0, 2, deg)), 0), 0) << deg;
  // Exactly at its ends (parameter 0 and 1) an arc is not hit.
  GeoHeld<GeoPointFigure> east(GeoPt(2, 0)), north(GeoPt(0, 2));
  GeoArcFigure quarter(east, north, centre);
  EXPECT_EQ(quarter.HitTest(Around(GeoPt(2, 0)), 0), 0);
  EXPECT_EQ(quarter.HitTest(Around(GeoPt(0, 2)), 0), 0);
  EXPECT_EQ(quarter.HitTest(Around(OnCircle(0, 0, 2, 45)), 0), 1);
  DecimalNumber t;
  // The parameter is the fraction of the sweep, not an angle: direction 0 lies halfway between -10
  // and 10 degrees, which gives 0.5. PointAt goes the other way and returns to (2, 0).
  arc.NearestPoint(OnCircle(0, 0, 5, 0), &t);
  EXPECT_NEAR(Dbl(t), 0.5, 1e-12);
  EXPECT_NEAR(Dbl(arc.PointAt(GeoNum("0.5")).x), 2, 1e-10);
}

TEST(GeoArcs, SegmentAreasSampleCountsAndSamples) {
  GeoHeld<GeoPointFigure> centre(GeoPt(0, 0)), right(GeoPt(1, 0)), left(GeoPt(-1, 0)), top(GeoPt(0, 1));
  GeoArcFigure half(right, left, centre);
  // The area between arc and chord is r * r * (sweep - sin(sweep)) / 2. For a half turn on radius
  // 1 the sine is 0, which leaves pi / 2.
  EXPECT_NEAR(Dbl(half.SegmentArea()), M_PI / 2, 1e-12);
  GeoArcFigure quarter(right, top, centre);
  EXPECT_EQ(quarter.SampleCount(nullptr), 10);
  GeoViewTransform canvas(nullptr, GeoBox(-8, -5, 8, 5), false);
  EXPECT_EQ(quarter.SampleCount(&canvas), 181);
  GeoPoint points[4];
  // Both ends are among the samples, so 4 points make 3 steps of 30 degrees over the quarter, and
  // points[1] is at 30 degrees, x = 0.866.
  quarter.Sample(points, 4, false);
  EXPECT_NEAR(Dbl(points[0].x), 1, 1e-12);
  EXPECT_NEAR(Dbl(points[3].y), 1, 1e-12);
  EXPECT_NEAR(Dbl(points[1].x), std::cos(M_PI / 6), 1e-12);
  GeoPoint reversed[4];
  quarter.Sample(reversed, 4, true);
  EXPECT_TRUE(reversed[3].x == points[0].x && reversed[0].y == points[3].y);
  GeoPoint untouched[1];
  untouched[0] = GeoPt(7, 7);
  // A single sample has no step between two ends, so Sample writes nothing and the caller's buffer
  // keeps its old contents. Callers must ask for at least two points to get both ends.
  quarter.Sample(untouched, 1, false);
  EXPECT_TRUE(untouched[0].x == DecimalNumber(7));
  // HasParent answers for the points on the curve, not for the centre. The circle below follows
  // the same rule with its rim.
  EXPECT_TRUE(quarter.HasParent(top) && quarter.HasParent(right) && !quarter.HasParent(centre));
}

TEST(GeoCircles, DefaultsMeasuresAndParents) {
  GeoFreeCircleFigure unit;
  EXPECT_TRUE(unit.GetPosition().x == DecimalNumber() && unit.GetPosition().y == DecimalNumber());
  EXPECT_TRUE(unit.GetNumber() == DecimalNumber(1));
  EXPECT_TRUE(unit.LabelShown());
  EXPECT_EQ(unit.Attributes() & kGeoAttrConstrained, 0);
  EXPECT_EQ(GeoText(unit.Area()), GeoText(GeoNum("3.14159265358979")));
  EXPECT_EQ(GeoText(unit.Circumference()), GeoText(GeoNum("6.28318530717958")));
  EXPECT_EQ(unit.DisplayCode(), 5u);
  GeoHeld<GeoPointFigure> centre(GeoPt(1, 1)), rim(GeoPt(4, 5));
  GeoCircleFigure circle(centre, rim);
  // From (1, 1) to (4, 5) is 3 across and 4 up, so the radius is 5.
  EXPECT_TRUE(circle.GetNumber() == DecimalNumber(5));
  EXPECT_TRUE(circle.HasParent(rim));
  EXPECT_FALSE(circle.HasParent(centre));
  // (6, 1) is 5 from the centre and lies on the curve. (3, 1) is inside at distance 2 and is not
  // hit: only the line of the circle can be picked, not its interior.
  EXPECT_EQ(circle.HitTest(Around(GeoPt(6, 1)), 0), 1);
  EXPECT_EQ(circle.HitTest(Around(GeoPt(3, 1)), 0), 0);
  GeoRect r;
  EXPECT_TRUE(circle.GetBounds(r, 0));
  EXPECT_TRUE(r.xmin == DecimalNumber(-4) && r.ymax == DecimalNumber(6));
  DecimalNumber t;
  // On a circle the parameter is the fraction of a full turn from the positive x direction. (1, 9)
  // is straight above the centre, 90 of 360 degrees, hence 0.25.
  circle.NearestPoint(GeoPt(1, 9), &t);
  EXPECT_NEAR(Dbl(t), 0.25, 1e-12);
}

TEST(GeoCircles, ImagesUnderGeneralTransformationsAndReflections) {
  GeoDocument doc;
  auto* free = Added<GeoFreeCircleFigure>(doc, GeoPt(1, 2), DecimalNumber(2));
  int32_t singular = 0;
  const GeoTransform shear = GeoTransformFromMatrix(GeoPt(1, 1), GeoPt(0, 2), GeoPt(3, 0), &singular);
  auto* general = Added<GeoTransformFigure>(doc, shear);
  free->CopyTransformed(&doc, general, 0);
  // After CopyTransformed has made the image, AddImage serves to fetch it. The arc checks further
  // down rely on it returning the image that already exists rather than a second one.
  auto* image = dynamic_cast<GeoConicFigure*>(doc.Store().AddImage(general, free));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->TypeCode(), 2u);
  EXPECT_EQ(image->Conic().kind, kGeoConicEllipse);
  // Every image of a point of the circle lies on the conic.
  const GeoMatrix3 m = image->Matrix();
  // The matrix's quadratic form is zero exactly on the conic. Eight points, 45 degrees apart, are
  // more than the five that fix a conic, so a wrong matrix can't pass by chance.
  for (int deg = 0; deg < 360; deg += 45) {
    const GeoPoint p = shear.ApplyToPoint(OnCircle(1, 2, 2, deg));
    EXPECT_NEAR(Dbl(m.QuadraticForm(p.x, p.y)), 0, 1e-9) << deg;
  }
  // Under a dilation a free circle stays a circle.
  auto* dilation = Added<GeoDilationFigure>(doc, GeoPt(0, 0), DecimalNumber(3));
  free->CopyTransformed(&doc, dilation, 0);
  auto* scaled = dynamic_cast<GeoFreeCircleFigure*>(doc.Store().AddImage(dilation, free));
  ASSERT_NE(scaled, nullptr);
  EXPECT_TRUE(scaled->GetNumber() == DecimalNumber(6) && scaled->GetPosition().y == DecimalNumber(6));
  // An arc reflected in the y axis runs from the image of its end to the
  // image of its start, counter-clockwise still.
  auto* centre = Added<GeoPointFigure>(doc, GeoPt(2, 0));
  auto* start = Added<GeoPointFigure>(doc, GeoPt(3, 0));
  auto* end = Added<GeoPointFigure>(doc, GeoPt(2, 1));
  auto* arc = Added<GeoArcFigure>(doc, start, end, centre);
  auto* mirror = Added<GeoReflectionFigure>(doc, DecimalNumber(1), DecimalNumber(), DecimalNumber());
  const int32_t before = doc.Store().Objects().Count();
  arc->CopyTransformed(&doc, mirror, 0);
  GeoArcFigure* reflected = nullptr;
  // The new arc is found by its type code among all objects, leaving out the original. Next takes
  // no argument, so the list itself keeps the position, and a second walk must not start inside
  // this one.
  for (GeoFigure* f = doc.Store().Objects().First(); f; f = doc.Store().Objects().Next()) {
    if (f != arc && f->TypeCode() == 1) reflected = static_cast<GeoArcFigure*>(f);
  }
  ASSERT_NE(reflected, nullptr);
  EXPECT_GT(doc.Store().Objects().Count(), before);
  // The start (3, 0) maps to (-3, 0), the end (2, 1) to (-2, 1) and the centre to (-2, 0). A
  // reflection reverses the sense of turning, so the ends are swapped: from 90 to 180 degrees is
  // still a quarter. Unswapped, the arc would cover the other 270 degrees.
  EXPECT_EQ(reflected->Start(), doc.Store().AddImage(mirror, end));
  EXPECT_EQ(reflected->End(), doc.Store().AddImage(mirror, start));
  EXPECT_NEAR(Dbl(reflected->Sweep()), M_PI / 2, 1e-12);
  // Under a general transformation an arc has no image.
  const int32_t count = doc.Store().Objects().Count();
  arc->CopyTransformed(&doc, general, 0);
  int arcs = 0;
  for (GeoFigure* f = doc.Store().Objects().First(); f; f = doc.Store().Objects().Next()) arcs += f->TypeCode() == 1 ? 1 : 0;
  // The two are the original and its reflection, so the general transformation added none.
  EXPECT_EQ(arcs, 2);
  EXPECT_GE(doc.Store().Objects().Count(), count);
}

TEST(GeoValuedRelations, TheParameterRelationsBoundsAndFractions) {
  const TextEvaluatorScope evaluator;
  GeoHeld<GeoPointFigure> centre(GeoPt(0, 0)), rim(GeoPt(1, 0)), point(GeoPt(0, 3));
  GeoHeld<GeoCircleFigure> circle(centre.get(), rim.get());
  GeoRelation53 parameter(point, circle, DecimalNumber(), DecimalNumber(2), DecimalNumber(6));
  EXPECT_EQ(parameter.StoredValue(), 72);
  // The value given to the constructor is 0, yet the parameter is read from where the point
  // stands: (0, 3) is a quarter turn round the circle. It is not forced into the bounds 2 to 6
  // either.
  EXPECT_NEAR(Dbl(parameter.Parameter()), 0.25, 1e-12);  // the point's place on the circle
  EXPECT_TRUE(parameter.Current() == parameter.Parameter());
  // The fraction runs linearly between the bounds: 2 + 0.5 * (6 - 2) = 4. FractionOf is the
  // inverse, (3 - 2) / (6 - 2) = 0.25.
  parameter.SetFromFraction(GeoNum("0.5"));
  EXPECT_TRUE(parameter.Current() == DecimalNumber(4));
  EXPECT_TRUE(parameter.CurrentFraction() == GeoNum("0.5"));
  EXPECT_TRUE(parameter.FractionOf(DecimalNumber(3)) == GeoNum("0.25"));
  EXPECT_FALSE(parameter.SetBoundsFromText(MbString("abc"), MbString("1")));
  // True means that both texts are numbers, not that the bounds were taken. A number too large in
  // size leaves both old bounds in place, even the one whose new text was fine, so a caller has to
  // read the bounds back to learn the outcome.
  EXPECT_TRUE(parameter.SetBoundsFromText(MbString("1"), MbString("1000000")));
  EXPECT_TRUE(parameter.FirstBound() == DecimalNumber(2) && parameter.SecondBound() == DecimalNumber(6));
  EXPECT_TRUE(parameter.SetBoundsFromText(MbString("-2e7"), MbString("1")));
  EXPECT_TRUE(parameter.FirstBound() == DecimalNumber(2));
  EXPECT_TRUE(parameter.SetBoundsFromText(MbString("1"), MbString("3")));
  EXPECT_TRUE(parameter.FirstBound() == DecimalNumber(1) && parameter.SecondBound() == DecimalNumber(3));
  EXPECT_EQ(std::string(parameter.GetSecondBoundText().Text()), "3");
  // Equal bounds: every fraction is 0.
  parameter.SetBoundsFromText(MbString("2"), MbString("2"));
  // With both bounds 2 the division would be by 2 - 2 = 0, so this case must be answered apart.
  EXPECT_TRUE(parameter.FractionOf(DecimalNumber(5)) == DecimalNumber());
  EXPECT_EQ(parameter.KindCode(), 31);
  GeoFigureList list;
  EXPECT_EQ(parameter.CloneInto(list), nullptr);
}

TEST(GeoValuedRelations, APairGoesTogetherAndComesApartCleanly) {
  GeoDocument doc;
  auto* p = Added<GeoPointFigure>(doc, GeoPt(0, 0));
  auto* q = Added<GeoPointFigure>(doc, GeoPt(1, 0));
  auto* r = Added<GeoPointFigure>(doc, GeoPt(2, 0));
  auto* a = new GeoRelation40(p, q, 1);
  auto* b = new GeoRelation40(r, p, 2);
  // The partner has to be set on both sides, and here that is done before either relation enters
  // the store.
  a->SetPartner(b);
  b->SetPartner(a);
  doc.Store().AddFigure(a);
  doc.Store().AddFigure(b);
  EXPECT_TRUE(InDependents(a, b) && InDependents(b, a));
  // The type-40 lookup: from q's relation a, whose partner b has p as its
  // second parent, to b's first parent.
  EXPECT_EQ(q->FindPairedFigure(p), r);
  // The lookup is not symmetric: the argument must be the second parent of the partner. That is p
  // for b, so asking with r, its first parent, finds nothing.
  EXPECT_EQ(q->FindPairedFigure(r), nullptr);
  // Only a is deleted by name. Its partner b must go as well, since half a pair has no meaning.
  doc.Store().DeleteOne(a);
  EXPECT_TRUE(a->IsDeleted());
  EXPECT_TRUE(b->IsDeleted());
  // Brings both relations back, as an undo would, so that Unlink is tried on live ones.
  doc.Store().Objects().SwapDeletedStates();
  ASSERT_FALSE(b->IsDeleted());
  // Unlink drops the ties between the two relations and to their parents. These references keep
  // both objects alive, so the checks after it can still read them.
  const ShortRef keepA(a), keepB(b);
  // Called on a alone, it must clear both directions. A pointer left in b would name a relation
  // that no longer knows it.
  a->Unlink();
  EXPECT_FALSE(InDependents(a, b));
  EXPECT_FALSE(InDependents(b, a));
  EXPECT_EQ(a->Partner(), nullptr);
  EXPECT_EQ(b->Partner(), nullptr);
  EXPECT_FALSE(InDependents(p, a));
}

TEST(GeoValuedRelations, OrientationBitsOfLinesThroughTheOrigin) {
  GeoLineFigure x(DecimalNumber(), DecimalNumber(1), DecimalNumber());
  GeoLineFigure diagonal(GeoNum("0.6"), GeoNum("0.8"), DecimalNumber());
  GeoLineFigure opposite(GeoNum("-0.6"), GeoNum("-0.8"), DecimalNumber());
  // The two lines compared with x are the same line with opposite normals, yet the bits differ.
  // They depend on the direction of the normal, so negating a line's coefficients changes its
  // orientation.
  EXPECT_EQ(GeoRelation33::ComputeOrientationBits(&x, &diagonal), GeoRelation33::kTurn);
  EXPECT_EQ(GeoRelation33::ComputeOrientationBits(&x, &opposite), GeoRelation33::kSameSide);
  // Parallel lines y = 0 and y = 2 with their normals the same way.
  GeoLineFigure above(DecimalNumber(), DecimalNumber(1), DecimalNumber(-2));
  GeoRelation33 relation(&x, &above, DecimalNumber(2));
  EXPECT_EQ(relation.Orientation() & GeoRelation33::kSameSide, 0);
  GeoRelation29 distance(&x, &above, DecimalNumber(2));
  EXPECT_EQ(distance.ConstraintWeight(), 2);  // both straight figures
  EXPECT_TRUE(distance.ComputeRelationValue() == DecimalNumber(2));
  GeoHeld<GeoPointFigure> p(GeoPt(3, 5));
  GeoRelation29 pointLine(p, &above, DecimalNumber());
  EXPECT_EQ(pointLine.ConstraintWeight(), 1);
  // The value is measured from the figures, not taken from the constructor, which was given 0:
  // from (3, 5) to the line y = 2 is 3.
  EXPECT_TRUE(pointLine.ComputeRelationValue() == DecimalNumber(3));
}

TEST(GeoValuedRelations, IncidenceRelationsAttachToCirclesAndFocusConics) {
  GeoDocument doc;
  auto* centre = Added<GeoPointFigure>(doc, GeoPt(0, 0));
  auto* rim = Added<GeoPointFigure>(doc, GeoPt(2, 0));
  auto* circle = Added<GeoCircleFigure>(doc, centre, rim);
  auto* fixed = new GeoRelation29(rim, circle, DecimalNumber(1));
  // Beside the rim relation, which has its kind and parents: added as an
  // object, since the figure list refuses a duplicate.
  doc.Store().AddObject(fixed);
  // A relation that ties a circle to its own rim point gives way to the type-27 relation the
  // circle already has. The old one is marked deleted, and RimRelation still leads to the rim
  // point.
  doc.ReplaceRelations({fixed});
  EXPECT_TRUE(fixed->IsDeleted());
  ASSERT_NE(circle->RimRelation(), nullptr);
  EXPECT_EQ(circle->RimRelation()->TypeCode(), 27u);
  EXPECT_EQ(circle->RimRelation()->FirstParent(), rim);
  // A centre is no parent in this sense: nothing is made.
  GeoRelation29 notOn(centre, circle, DecimalNumber());
  const int32_t count = doc.Store().Objects().Count();
  notOn.CreateIncidenceRelation(&doc);
  EXPECT_EQ(doc.Store().Objects().Count(), count);
  auto* f1 = Added<GeoPointFigure>(doc, GeoPt(-2, 0));
  auto* f2 = Added<GeoPointFigure>(doc, GeoPt(2, 1));
  auto* on = Added<GeoPointFigure>(doc, GeoPt(0, 3));
  auto* conic = Added<GeoFocusConicFigure>(doc, f1, f2, on, 0);
  GeoRelation29 toConic(on, conic, DecimalNumber());
  toConic.CreateIncidenceRelation(&doc);
  // The relations follow the order of the constructor's points: index 2 is that of the third
  // point, the one on the conic.
  ASSERT_NE(conic->Relation(2), nullptr);
  EXPECT_EQ(conic->Relation(2)->TypeCode(), 49u);
  EXPECT_EQ(static_cast<GeoRelation49*>(conic->Relation(2))->StoredValue(), 72);
}

TEST(GeoConstraints, DeletedWithTheirFiguresAndTakingWhatTheyOwn) {
  GeoDocument doc;
  // Either figure of the pair must take the constraint with it, so each pass deletes a different
  // one, on fresh figures.
  for (int which = 0; which < 2; ++which) {
    auto* a = Added<GeoPointFigure>(doc, GeoPt(0, 0));
    auto* b = Added<GeoPointFigure>(doc, GeoPt(1, 0));
    auto* pair = Added<GeoPairConstraint>(doc, a, b, 5);
    doc.Store().DeleteOne(which == 0 ? a : b);
    EXPECT_TRUE(pair->IsDeleted()) << which;
  }
  auto* a = Added<GeoPointFigure>(doc, GeoPt(0, 0));
  auto* b = Added<GeoPointFigure>(doc, GeoPt(3, 0));
  auto* owned = Added<GeoLineFigure>(doc, DecimalNumber(1), DecimalNumber(), DecimalNumber(-3));
  auto* trio = Added<GeoOwningTripleConstraint>(doc, a, b, owned);
  ASSERT_NE(trio->Relation(0), nullptr);
  // The directions decide what a deletion reaches. The figure a is a parent of the constraint, and
  // the constraint is a parent of the owned line, so deleting a takes the constraint and then the
  // line. The point b is not below the constraint and survives.
  EXPECT_EQ(trio->Relation(0)->FirstParent(), a);  // from the figure to the constraint
  EXPECT_EQ(trio->Relation(2)->FirstParent(), trio);
  EXPECT_TRUE(a->HasOwningConstraintOn(b));
  EXPECT_FALSE(a->HasOwningConstraintOn(owned));
  doc.Store().DeleteOne(a);
  EXPECT_TRUE(trio->IsDeleted());
  EXPECT_TRUE(owned->IsDeleted());
  EXPECT_FALSE(b->IsDeleted());
}

TEST(GeoConstraints, TheMirrorTrioMakesThePerpendicularBisector) {
  GeoDocument doc;
  auto* a = Added<GeoPointFigure>(doc, GeoPt(1, 1));
  auto* b = Added<GeoPointFigure>(doc, GeoPt(5, 1));
  // With null as the third figure the constraint makes the line itself and adds it to the store.
  // The points (1, 1) and (5, 1) have their middle at (3, 1), so the bisector is x = 3, and both
  // points checked below have that x.
  auto* trio = Added<GeoTripleConstraintB>(doc, a, b, nullptr);
  auto* line = dynamic_cast<GeoLineFigure*>(trio->Figure(2));
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(doc.Store().Objects().Contains(line));
  EXPECT_TRUE(GeoLineValueAt(GeoPt(3, 7), line->GetLine()) == DecimalNumber());
  EXPECT_TRUE(GeoLineValueAt(GeoPt(3, -2), line->GetLine()) == DecimalNumber());
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(trio->Relation(i), nullptr);
    EXPECT_EQ(trio->Relation(i)->TypeCode(), 46u);
    EXPECT_EQ(trio->Relation(i)->FirstParent(), trio);
  }
  // The dragger's order by the excluded relation.
  GeoTripleDraggerOrder order = trio->DraggerOrder();
  EXPECT_EQ(order.kind, GeoTripleDraggerOrder::kTwoLine);
  EXPECT_TRUE(order.figures[0] == b && order.figures[1] == line && order.figures[2] == a);
  // The visited state is what marks a relation as excluded. With none marked the order is b, line,
  // a; with the line's relation marked, the line moves to the last place and the kind changes.
  trio->Relation(2)->SetStateBits(kGeoStateVisited, true);
  order = trio->DraggerOrder();
  EXPECT_EQ(order.kind, GeoTripleDraggerOrder::kThreeFigure);
  EXPECT_TRUE(order.figures[0] == a && order.figures[2] == line);
  // Copying two of the three figures leaves the constraint behind.
  a->SetAttributeBits(kGeoAttrSelected, true);
  b->SetAttributeBits(kGeoAttrSelected, true);
  trio->PropagateCopyMark();
  EXPECT_EQ(trio->Attributes() & kGeoAttrCopyMark, 0);
  line->SetAttributeBits(kGeoAttrSelected, true);
  trio->PropagateCopyMark();
  EXPECT_NE(trio->Attributes() & kGeoAttrCopyMark, 0);
  // Only with the constraint total 4 is a dragger asked for.
  trio->SetConstraintTotal(2);
  EXPECT_FALSE(trio->CreateDragger(nullptr, false));
  trio->SetConstraintTotal(4);
  EXPECT_TRUE(trio->CreateDragger(nullptr, false));
}

TEST(GeoConstraints, TheSidedTrioSignsAndItsBisector) {
  GeoDocument doc;
  // y = 0 and x = 0: the middle of their points lies on both; a line
  // through (0, 2) instead.
  auto* first = Added<GeoLineFigure>(doc, DecimalNumber(), DecimalNumber(1), DecimalNumber(-2));
  auto* second = Added<GeoLineFigure>(doc, DecimalNumber(1), DecimalNumber(), DecimalNumber(-4));
  auto* trio = Added<GeoSidedTripleConstraint>(doc, first, second, nullptr);
  // Reference points (0, 2) and (4, 0), middle (2, 1): below the first line
  // (value -1), left of the second (value -2).
  EXPECT_EQ(trio->FirstSign(), 1);
  EXPECT_EQ(trio->SecondSign(), -1);
  auto* bisector = dynamic_cast<GeoLineFigure*>(trio->Figure(2));
  ASSERT_NE(bisector, nullptr);
  EXPECT_TRUE(bisector->IsDefined());
  // The lines y = 2 and x = 4 cross at (4, 2), and an angle bisector has to pass through that
  // point whichever side the signs choose.
  EXPECT_NEAR(Dbl(GeoLineValueAt(GeoPt(4, 2), bisector->GetLine())), 0, 1e-12);
  // The middle on the positive side of the first line: first sign -1.
  auto* low = Added<GeoLineFigure>(doc, DecimalNumber(), DecimalNumber(1), DecimalNumber(2));
  // The line is now y = -2 with reference point (0, -2). The middle with (4, 0) is (2, -1), where
  // the line's value is -1 + 2 = 1.
  GeoSidedTripleConstraint above(low, second, nullptr);
  EXPECT_EQ(above.FirstSign(), -1);
  // A pair constraint whose first dependent has code 34 builds the pair
  // dragger with total 2; with code 33 the free one.
  auto* a = Added<GeoPointFigure>(doc, GeoPt(0, 0));
  auto* pair = Added<GeoPairConstraint>(doc, a, a, 4);
  pair->AddDependent(new GeoRelation56(a, pair, 0));
  pair->SetConstraintTotal(2);
  EXPECT_TRUE(pair->CreateDragger(nullptr, false));
  pair->SetConstraintTotal(3);
  EXPECT_FALSE(pair->CreateDragger(nullptr, false));
}

TEST(GeoCircles, DeletingAnotherFigureLeavesTheHelperRelations) {
  GeoDocument doc;
  auto* o = Added<GeoPointFigure>(doc, GeoPt(0, 0));
  auto* x = Added<GeoPointFigure>(doc, GeoPt(2, 0));
  auto* y = Added<GeoPointFigure>(doc, GeoPt(0, 1));
  auto* circle = Added<GeoCircleFigure>(doc, o, x);
  auto* arc = Added<GeoArcFigure>(doc, x, y, o);
  auto* ellipse = Added<GeoCentreConicFigure>(doc, o, x, y);
  auto* focus = Added<GeoFocusConicFigure>(doc, o, x, y, 0);
  auto* unrelated = Added<GeoPointFigure>(doc, GeoPt(5, 5));
  const int32_t before = doc.Store().Objects().Count();
  doc.Store().DeleteOne(unrelated);
  // The count leaves out deleted figures, and it falls by exactly one: a point that nothing
  // depends on takes nothing else with it.
  EXPECT_EQ(doc.Store().Objects().Count(), before - 1);
  for (GeoRelation* r : {circle->RimRelation(), circle->CentreRelation(), arc->EndRelation(), ellipse->Relation(2),
                         ellipse->Relation(4), focus->Relation(0), focus->Relation(2)}) {
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->IsDeleted()) << r->TypeCode();
  }
  // The centre goes: every figure on it goes, and the points that nothing
  // else keeps go with them.
  doc.Store().DeleteOne(o);
  // The list type is spelled out because the four pointers have different types, from which a bare
  // braced list could not deduce a common one.
  for (GeoFigure* f : std::initializer_list<GeoFigure*>{circle, arc, ellipse, focus}) {
    EXPECT_TRUE(f->IsDeleted()) << f->TypeCode();
  }
}

TEST(GeoValuedRelations, APartnerThatIsReadButNeverKeptIsForgotten) {
  GeoFigureList list;
  auto* p = new GeoPointFigure(GeoPt(0, 0));
  auto* q = new GeoPointFigure(GeoPt(1, 0));
  list.Add(p);
  list.Add(q);
  auto* a = new GeoRelation40(p, q, 1);
  auto* b = new GeoRelation40(q, p, 2);
  list.Add(a);
  a->SetPartner(b);  // b is stored only inside a's record
  b->SetPartner(a);
  const std::vector<uint8_t> bytes = GeoSavedList(list, false);
  // The two relations name each other and b is in no list, so they are separated before the list
  // goes away. The saved bytes already hold the linked state.
  a->Unlink();
  for (bool link : {false, true}) {
    GeoDocument back;
    ASSERT_EQ(GeoLoadList(bytes, back.Store().Objects(), link), 0);
    GeoRelation40* loaded = nullptr;
    for (GeoFigure* f = back.Store().Objects().First(); f; f = back.Store().Objects().Next()) {
      if (f->TypeCode() == 40) loaded = static_cast<GeoRelation40*>(f);
    }
    ASSERT_NE(loaded, nullptr);
    // Unlinked, nothing kept the partner: it went with the stream, and the
    // relation no longer names it. Linked, the relation keeps it.
    EXPECT_EQ(loaded->Partner() != nullptr, link);
    back.Store().DeleteOne(loaded);
    // Saving after the deletion walks the remaining objects once more. Its result is not compared:
    // the step is there to run over the relation with and without its partner, where a stale
    // pointer would be followed.
    GeoSavedList(back.Store().Objects(), false);
  }
}
