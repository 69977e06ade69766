// The records whose parents are conics, function curves, transformations and
// regular polygons, through the document's update: tangents from a point
// that stay the same tangent, points where a line crosses a function curve
// (a vertical line without a search), points on conics, and the vertices
// of a regular polygon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_constraint_figures.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/math/geo_conic.h"
#include "apps/geometry/math/geo_conic_tangent.h"
#include "apps/geometry/plots/geo_plots.h"
#include "apps/geometry/figures/geo_transform_figures.h"
#include "apps/geometry/math/geo_transform.h"
#include "apps/geometry/relations/geo_curve_relations.h"
#include "apps/geometry/relations/geo_trio_relations.h"
#include "geo_document_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using CurveRelationTest = GeoDocumentTest;

// y = x^2, counting its evaluations.
class CountingSquare final : public GeoRealFunction {
 public:
  explicit CountingSquare(int* count) : count_(count) {}
  DecimalNumber EvalY(const DecimalNumber& t) const override {
    ++*count_;
    return t * t;
  }
  GeoRealFunction* Clone() const override { return new CountingSquare(count_); }

 private:
  int* count_;
};

GeoFunctionFigure* SquareCurve(GeoDocument& doc, int* count) {
  auto* f = new GeoFunctionFigure();
  f->InstallDefinition(new GeoFunctionPlot(new CountingSquare(count)));
  f->SetValid(true);
  doc.Store().AddFigure(f);
  return f;
}

// The ellipse x^2/4 + y^2 = 1, held where it is.
GeoConicFigure* Ellipse(GeoDocument& doc) {
  GeoConic c;
  c.Set(GeoPt(0, 0), GeoPt(2, 0), GeoPt(0, 1), 0);
  auto* f = new GeoConicFigure(c);
  f->SetValid(true);
  doc.Store().AddFigure(f);
  return f;
}

bool Rising(const GeoLine& l) { return l.n.x * l.n.y < DecimalNumber(); }

}}  // namespace

TEST_F(CurveRelationTest, AVerticalLineMeetsAFunctionGraphWithoutASearch) {
  GeoDocument doc;
  int count = 0;
  GeoFunctionFigure* curve = SquareCurve(doc, &count);
  GeoLineFigure* line = Line(doc, "1", "0", "-1.5");
  GeoPointFigure* p = Point(doc, "1.5", "2.25");
  Tie<GeoRelation27>(doc, p, line);
  Tie<GeoRelation49>(doc, p, curve, 0);
  ASSERT_EQ(doc.EndEdit(), 0);
  count = 0;
  line->SetLineValue(GeoNum("2"), DecimalNumber(), GeoNum("-5"));  // x = 2.5
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoDefined(p));
  EXPECT_TRUE(GeoClose(p->GetPosition(), GeoPt("2.5", "6.25"))) << GeoText(p->GetPosition().x);
  EXPECT_LE(count, 2);
}

TEST_F(CurveRelationTest, ACrossingIsSearchedNearTheLastOneOnly) {
  GeoDocument doc;
  int count = 0;
  GeoFunctionFigure* curve = SquareCurve(doc, &count);
  GeoLineFigure* line = Line(doc, "0", "1", "-1");  // y = 1
  GeoPointFigure* p = Point(doc, "1", "1");
  p->SetC(GeoNum("1"));
  Tie<GeoRelation27>(doc, p, line);
  Tie<GeoRelation49>(doc, p, curve, 0);
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(p->GetPosition(), GeoPt(1, 1)));
  // A small move: the crossing on the same branch, found by a search.
  count = 0;
  line->SetLineValue(DecimalNumber(), DecimalNumber(1), GeoNum("-1.21"));
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_GT(count, 2);
  EXPECT_TRUE(GeoDefined(p));
  EXPECT_TRUE(GeoClose(p->GetPosition(), GeoPt("1.1", "1.21"), "1e-6")) << GeoText(p->GetPosition().x);
  EXPECT_TRUE(GeoClose(p->GetC(), GeoNum("1.1"), "1e-6"));
  // A crossing far beyond the widened windows: no point.
  line->SetLineValue(DecimalNumber(), DecimalNumber(1), GeoNum("-49"));
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_FALSE(GeoDefined(p));
}

TEST_F(CurveRelationTest, ACurveWithoutDefinitionLeavesTheCrossingUndefined) {
  GeoDocument doc;
  auto* curve = new GeoFunctionFigure();
  curve->SetValid(true);
  doc.Store().AddFigure(curve);
  GeoLineFigure* line = Line(doc, "0", "1", "-1");
  GeoPointFigure* p = Point(doc, "1", "1");
  Tie<GeoRelation27>(doc, p, line);
  Tie<GeoRelation49>(doc, p, curve, 0);
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_FALSE(GeoDefined(p));
}

// Both tangents from a point above the ellipse: each stays the same tangent
// (rising or falling) while the point moves, and a point inside leaves the
// line undefined.
TEST_F(CurveRelationTest, TangentsFromAPointKeepTheirNumber) {
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    GeoDocument doc;
    GeoConicFigure* conic = Ellipse(doc);
    GeoPointFigure* p = Point(doc, "0", "3");
    GeoLine l1, l2;
    ASSERT_EQ(GeoConicTangentsFromPoint(conic->Matrix(), GeoPt(0, 3), &l1, &l2), 2);
    const GeoLine start = which == 0 ? l1 : l2;
    const bool rising = Rising(start);
    GeoLineFigure* line = Line(doc, GeoText(start.n.x), GeoText(start.n.y), GeoText(start.c), false);
    Tie<GeoRelation27>(doc, line, p);
    Tie<GeoRelation63>(doc, line, conic);
    ASSERT_EQ(doc.EndEdit(), 0);
    for (const char* x : {"0.7", "-0.7", "1.5", "0"}) {
      SCOPED_TRACE(x);
      p->SetPointValue(GeoNum(x), GeoNum("3"));
      ASSERT_EQ(doc.EndEdit(), 0);
      ASSERT_TRUE(GeoDefined(line));
      const GeoLine l = line->GetLine();
      EXPECT_EQ(Rising(l), rising);
      EXPECT_TRUE(GeoClose(GeoLineValueAt(p->GetPosition(), l), DecimalNumber()));
      EXPECT_TRUE(conic->Conic().IsTangent(l));
    }
    p->SetPointValue(GeoNum("0.5"), GeoNum("0.2"));
    ASSERT_EQ(doc.EndEdit(), 0);
    EXPECT_FALSE(GeoDefined(line));
  }
}

namespace { inline namespace TLX_UNITY_ID {

GeoConicFigure* AddConic(GeoDocument& doc, const GeoConic& c) {
  auto* f = new GeoConicFigure(c);
  f->SetValid(true);
  doc.Store().AddFigure(f);
  return f;
}

GeoConic Record(const GeoPoint& p0, const GeoPoint& p1, const GeoPoint& p2, int32_t kind) {
  GeoConic c;
  c.Set(p0, p1, p2, kind);
  return c;
}

}}  // namespace

TEST_F(CurveRelationTest, AConicTiedByItsCentreOnlyIsTranslated) {
  GeoDocument doc;
  GeoConicFigure* conic = AddConic(doc, Record(GeoPt(0, 0), GeoPt(3, 1), GeoPt(-1, 2), 0));
  GeoPointFigure* centre = Point(doc, "0", "0", true);
  Tie<GeoRelation38>(doc, centre, conic);
  ASSERT_EQ(doc.EndEdit(), 0);
  centre->SetPointValue(GeoNum("2"), GeoNum("-1.5"));
  ASSERT_EQ(doc.EndEdit(), 0);
  const GeoConic& c = conic->Conic();
  EXPECT_TRUE(GeoClose(c.P0, GeoPt("2", "-1.5")));
  EXPECT_TRUE(GeoClose(c.P1, GeoPt("5", "-0.5")));
  EXPECT_TRUE(GeoClose(c.P2, GeoPt("1", "0.5")));
  EXPECT_EQ(c.kind, 0);
}

// Centre and two axis points, centre and one, two axis points, one axis
// point: every construction from axis points ends as an ellipse record,
// whatever the conic was, and follows its points.
TEST_F(CurveRelationTest, ConstructionsFromAxisPointsGiveEllipses) {
  struct Case {
    const char* what;
    std::vector<uint32_t> ties;  // 38 centre, 39 axis point, in order
  };
  const Case cases[] = {
      {"centre and two axis points", {38, 39, 39}},
      {"centre and one axis point", {38, 39}},
      {"two axis points", {39, 39}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GeoDocument doc;
    // A hyperbola with centre (0, 0) and semi-axis ends (2, 0), (0, 1).
    GeoConicFigure* conic = AddConic(doc, Record(GeoPt(0, 0), GeoPt(2, 0), GeoPt(0, 1), 1));
    const GeoPoint places[] = {GeoPt(0, 0), GeoPt(2, 0), GeoPt(0, 1)};
    std::vector<GeoPointFigure*> points;
    for (size_t i = 0; i < k.ties.size(); ++i) {
      const GeoPoint at = k.ties[0] == 39 ? places[i + 1] : places[i];
      points.push_back(Point(doc, GeoText(at.x), GeoText(at.y), true));
      if (k.ties[i] == 38) {
        Tie<GeoRelation38>(doc, points.back(), conic);
      } else {
        Tie<GeoRelation39>(doc, points.back(), conic);
      }
    }
    ASSERT_EQ(doc.EndEdit(), 0);
    GeoPointFigure* moved = points.back();
    moved->SetPointValue(GeoNum("0.5"), GeoNum("3"));
    ASSERT_EQ(doc.EndEdit(), 0);
    EXPECT_TRUE(GeoDefined(conic));
    EXPECT_EQ(conic->Conic().kind, 0);
    const GeoConic& c = conic->Conic();
    const bool onEnd = GeoClose(c.P1, GeoPt("0.5", "3")) || GeoClose(c.P2, GeoPt("0.5", "3"));
    EXPECT_TRUE(onEnd) << GeoText(c.P1.x) << " " << GeoText(c.P1.y) << " " << GeoText(c.P2.x);
  }
}

TEST_F(CurveRelationTest, AParabolaFollowsItsDirectrixAndKeepsItsFocus) {
  GeoDocument doc;
  GeoLine directrix;
  directrix.Set(GeoPt(0, 1), DecimalNumber(1));  // y = -1
  GeoConic c;
  c.SetParabola(GeoPt(0, 1), directrix);
  GeoConicFigure* parabola = AddConic(doc, c);
  GeoLineFigure* line = Line(doc, "0", "1", "1");
  Tie<GeoRelation62>(doc, line, parabola);
  ASSERT_EQ(doc.EndEdit(), 0);
  line->SetLineValue(DecimalNumber(), DecimalNumber(1), GeoNum("3"));  // y = -3
  ASSERT_EQ(doc.EndEdit(), 0);
  const GeoConic& now = parabola->Conic();
  EXPECT_EQ(now.kind, 2);
  EXPECT_TRUE(GeoClose(now.P1, GeoPt(0, 1)));
  EXPECT_TRUE(GeoClose(now.P0, GeoPt(0, -1)));
  EXPECT_EQ(parabola->ConstraintWeight(), 2);
}

// The centre and a focus of a conic as points that follow it, and a point
// tied to a conic by a relation whose other end is no conic: undefined, not
// read as one.
TEST_F(CurveRelationTest, CentreAndFocusPointsFollowTheirConic) {
  GeoDocument doc;
  GeoConicFigure* conic = AddConic(doc, Record(GeoPt(0, 0), GeoPt(5, 0), GeoPt(0, 3), 0));
  conic->SetFlagBits(kGeoFlagMeasured, true);
  GeoPointFigure* centre = Point(doc, "0.1", "0.1");
  GeoPointFigure* focus = Point(doc, "4", "0");
  GeoPointFigure* stray = Point(doc, "1", "1");
  GeoLineFigure* line = Line(doc, "1", "0", "0");
  Tie<GeoRelation38>(doc, conic, centre);
  Tie<GeoRelation60>(doc, conic, focus, 1);
  Tie<GeoRelation60>(doc, line, stray, 0);
  ASSERT_EQ(doc.EndEdit(), 0);
  conic->SetConic(Record(GeoPt(1, 1), GeoPt(6, 1), GeoPt(1, 4), 0));
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(centre->GetPosition(), GeoPt(1, 1)));
  GeoPoint f1, f2;
  conic->Conic().Foci(&f1, &f2);
  EXPECT_TRUE(GeoClose(focus->GetPosition(), f2));
  EXPECT_FALSE(GeoDefined(stray));
}

// ---- trios, transformations and regular polygons

namespace { inline namespace TLX_UNITY_ID {

// Point k of the regular n-gon about c whose first vertex is v (clockwise).
GeoPoint VertexOf(const GeoPoint& c, const GeoPoint& v, int k, int n) {
  const DecimalNumber theta = (DecPi() * DecimalNumber(2 * k) / DecimalNumber(n)).UnaryMinus();
  return GeoTransformRotationAbout(theta, c).ApplyToPoint(v);
}

}}  // namespace

TEST_F(CurveRelationTest, ADraggedMidpointMovesOneEndAndKeepsTheOther) {
  GeoDocument doc;
  GeoPointFigure* a = Point(doc, "0", "0");
  GeoPointFigure* b = Point(doc, "4", "0");
  GeoPointFigure* m = Point(doc, "2", "0");
  doc.Store().AddFigure(new GeoTripleConstraint(a, b, m));
  ASSERT_EQ(doc.EndEdit(), 0);
  m->SetPointValue(GeoNum("3"), GeoNum("1"));
  doc.Store().Reanchor(m);
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(m->GetPosition(), GeoPt(3, 1)));
  const bool aStayed = GeoClose(a->GetPosition(), GeoPt(0, 0));
  const bool bStayed = GeoClose(b->GetPosition(), GeoPt(4, 0));
  EXPECT_NE(aStayed, bStayed);
  EXPECT_TRUE(GeoClose(GeoPointMidpoint(a->GetPosition(), b->GetPosition()), GeoPt(3, 1)));
  // Dragging an end moves the midpoint.
  a->SetPointValue(GeoNum("-2"), GeoNum("0"));
  doc.Store().Reanchor(a);
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(m->GetPosition(), GeoPointMidpoint(a->GetPosition(), b->GetPosition())));
}

TEST_F(CurveRelationTest, RegularPolygonVerticesAndCentreFollowEachOther) {
  GeoDocument doc;
  GeoPointFigure* c = Point(doc, "0", "0");
  GeoPointFigure* v0 = Point(doc, "2", "0");
  auto* polygon = new GeoPairConstraint(c, v0, 5);
  doc.Store().AddFigure(polygon);
  GeoPointFigure* v1 = Point(doc, "0", "0");
  GeoPointFigure* v3 = Point(doc, "0", "0");
  // As the shape generator ties them: the centre, the first vertex (index
  // 0) and the others.
  Tie<GeoRelation55>(doc, polygon, c);
  Tie<GeoRelation56>(doc, polygon, v0, 0);
  Tie<GeoRelation56>(doc, polygon, v1, 1);
  Tie<GeoRelation56>(doc, polygon, v3, 3);
  ASSERT_EQ(doc.EndEdit(), 0);
  const auto regular = [&] {
    const GeoPoint cc = c->GetPosition(), p0 = v0->GetPosition();
    return GeoClose(v1->GetPosition(), VertexOf(cc, p0, 1, 5)) && GeoClose(v3->GetPosition(), VertexOf(cc, p0, 3, 5));
  };
  EXPECT_TRUE(regular());
  for (GeoPointFigure* dragged : {v0, v1, c, v3}) {
    SCOPED_TRACE(dragged == v0 ? "v0" : dragged == v1 ? "v1" : dragged == c ? "c" : "v3");
    dragged->SetPointValue(dragged->GetPosition().x + GeoNum("0.5"), dragged->GetPosition().y - GeoNum("0.25"));
    const GeoPoint want = dragged->GetPosition();
    doc.Store().Reanchor(dragged);
    ASSERT_EQ(doc.EndEdit(), 0);
    EXPECT_TRUE(GeoClose(dragged->GetPosition(), want));
    EXPECT_TRUE(regular());
  }
}

// A vertex with a second constraint is left to that one; a side count of 0
// or below (a damaged file) leaves the vertex undefined where it was.
TEST_F(CurveRelationTest, PolygonVertexRecordsLeaveVerticesAloneWhenTheyMust) {
  for (int32_t n : {5, 0, -3}) {
    for (int32_t inactive : {0, 1}) {
      SCOPED_TRACE(std::to_string(n) + " " + std::to_string(inactive));
      GeoHeld<GeoPointFigure> c(GeoPt(0, 0)), v0(GeoPt(1, 0)), vertex(GeoPt(7, 7));
      c->SetValid(true), v0->SetValid(true), vertex->SetValid(true);
      GeoHeld<GeoPairConstraint> polygon(c, v0, n);
      polygon->SetValid(true);
      auto* tie = new GeoRelation56(polygon, vertex, 2);
      tie->LinkToParents();
      GeoPolygonVertexRelation record(vertex, tie, inactive);
      record.Bind();
      record.Recompute();
      const bool moves = n > 0 && inactive == 0;
      EXPECT_EQ(GeoClose(vertex->GetPosition(), GeoPt(7, 7)), !moves);
      EXPECT_EQ(GeoDefined(vertex), n > 0 || inactive != 0);
      if (moves) {
        EXPECT_TRUE(GeoClose(vertex->GetPosition(), VertexOf(GeoPt(0, 0), GeoPt(1, 0), 2, 5)));
      }
      tie->Unlink();
    }
  }
}

TEST_F(CurveRelationTest, TransformationsTakeTheirParametersFromFigures) {
  GeoDocument doc;
  auto* rotation = new GeoRotationFigure(GeoPt(0, 0), DecPi() / DecimalNumber(2));
  doc.Store().AddFigure(rotation);
  GeoPointFigure* centre = Point(doc, "0", "0", true);
  Tie<GeoRelation41>(doc, rotation, centre);
  auto* reflection = new GeoReflectionFigure(DecimalNumber(1), DecimalNumber(), DecimalNumber());
  doc.Store().AddFigure(reflection);
  GeoLineFigure* mirror = Line(doc, "1", "0", "0");
  Tie<GeoRelation41>(doc, reflection, mirror);
  ASSERT_EQ(doc.EndEdit(), 0);
  centre->SetPointValue(GeoNum("1"), GeoNum("1"));
  mirror->SetLineValue(DecimalNumber(), DecimalNumber(1), GeoNum("-2"));  // y = 2
  ASSERT_EQ(doc.EndEdit(), 0);
  GeoTransform t;
  ASSERT_TRUE(rotation->TransformRecord(&t));
  EXPECT_TRUE(GeoClose(t.ApplyToPoint(GeoPt(2, 1)), GeoPt(1, 2)));
  ASSERT_TRUE(reflection->TransformRecord(&t));
  EXPECT_TRUE(GeoClose(t.ApplyToPoint(GeoPt(5, 0)), GeoPt(5, 4)));
}

// One axis point: the conic is moved so that the end nearer the point's
// direction (here the second, P2) lies on it.
TEST_F(CurveRelationTest, AConicFollowsOneAxisPointByTheNearerEnd) {
  GeoDocument doc;
  GeoConicFigure* conic = AddConic(doc, Record(GeoPt(0, 0), GeoPt(3, 0), GeoPt(0, 1), 0));
  GeoPointFigure* axis = Point(doc, "0", "1", true);
  Tie<GeoRelation39>(doc, axis, conic);
  ASSERT_EQ(doc.EndEdit(), 0);
  axis->SetPointValue(GeoNum("2"), GeoNum("5"));
  ASSERT_EQ(doc.EndEdit(), 0);
  const GeoConic& c = conic->Conic();
  EXPECT_TRUE(GeoClose(c.P2, GeoPt(2, 5)));
  EXPECT_TRUE(GeoClose(c.P0, GeoPt(2, 4)));
  EXPECT_TRUE(GeoClose(c.P1, GeoPt(5, 4)));
}
