// The records whose parents are conics, function curves, transformations and
// regular polygons, through the document's update: tangents from a point
// that stay the same tangent, points where a line crosses a function curve
// (a vertical line without a search), points on conics, and the vertices
// of a regular polygon.
#include <gtest/gtest.h>

#include <string>

#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_constraint_figures.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/math/geo_conic.h"
#include "apps/geometry/math/geo_conic_tangent.h"
#include "apps/geometry/plots/geo_plots.h"
#include "apps/geometry/relations/geo_curve_relations.h"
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
