// The special shapes built into a rectangle of a document: where their
// vertices land, and that they keep their kind while a corner is dragged.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/tools/geo_shape_generators.h"
#include "geo_document_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using ShapeGeneratorTest = GeoDocumentTest;

// Takes the bounds as decimal text, lower corner first and then upper corner.
GeoRect Box(const char* xmin, const char* ymin, const char* xmax, const char* ymax) {
  GeoRect r;
  r.Set(GeoNum(xmin), GeoNum(ymin), GeoNum(xmax), GeoNum(ymax));
  return r;
}

// Reads the position at the time of the call, so the helpers built on it measure a shape equally
// well before and after a drag.
GeoPoint At(const GeoShapeGenerator& g, int i) { return g.Vertex(i)->GetPosition(); }

// Side i runs from vertex i to the next one and wraps at the end: with four vertices, side 3 goes
// from vertex 3 back to vertex 0. The index pairs in the test tables use this numbering.
DecimalNumber Side(const GeoShapeGenerator& g, int i) {
  return GeoPointDistance(At(g, i), At(g, (i + 1) % g.Count()));
}

GeoPoint EdgeVector(const GeoShapeGenerator& g, int i) {
  return GeoPointSubtract(At(g, (i + 1) % g.Count()), At(g, i));
}

}}  // namespace

TEST_F(ShapeGeneratorTest, ShapesKeepTheirKindWhileACornerIsDragged) {
  struct Case {
    int32_t command;
    const char* what;
    // Pairs of side numbers. Chained pairs such as {0, 1}, {1, 2}, {2, 3} make all four sides
    // equal.
    std::vector<std::pair<int, int>> equal;  // sides of equal length
    std::vector<std::pair<int, int>> square;  // sides at a right angle
    std::vector<std::pair<int, int>> parallel;
    // Whether the dragged corner stays where it was dragged (it goes back
    // where the others, held, leave it no room).
    bool moves = true;
  };
  // Each row lists just enough to pin down its kind. For the square, four equal sides and one
  // right angle are sufficient, so the other corners are not listed.
  const Case cases[] = {
      {2110, "square", {{0, 1}, {1, 2}, {2, 3}}, {{0, 1}}, {}},
      {2108, "rectangle", {{0, 2}, {1, 3}}, {{0, 3}}, {}, false},
      {2109, "rhombus", {{0, 1}, {1, 2}, {2, 3}}, {}, {}},
      {2111, "trapezoid", {}, {}, {{1, 3}}},
      {2131, "isosceles triangle", {{0, 1}}, {}, {}},
      {2130, "equilateral triangle", {{0, 1}, {1, 2}}, {}, {}, false},
      {2106, "kite", {{0, 3}, {1, 2}}, {}, {}},
      {2107, "parallelogram", {{0, 2}, {1, 3}}, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GeoDocument doc;
    std::unique_ptr<GeoShapeGenerator> g = GeoShapeGenerator::Create(k.command);
    ASSERT_NE(g, nullptr);
    g->Create(&doc, Box("-4", "-3", "4", "3"));
    ASSERT_EQ(doc.EndEdit(), 0);
    GeoFigure* corner = g->Vertex(2);
    const GeoPoint before = corner->GetPosition();
    // The corner is moved by (0.7, 0.4), about 0.81 in length. That is well beyond the 0.1 used
    // below to tell a corner that moved from one that went back.
    corner->AsCurve()->SetPointValue(corner->GetPosition().x + GeoNum("0.7"), corner->GetPosition().y + GeoNum("0.4"));
    // A new position alone is not the end of a drag: the corner is reanchored in the store and
    // EndEdit then updates the figures, so measurements are taken only after both.
    doc.Store().Reanchor(corner);
    ASSERT_EQ(doc.EndEdit(), 0);
    // GeoClose is true when the corner is back where it started, so it must be the opposite of
    // moves.
    EXPECT_NE(GeoClose(corner->GetPosition(), before, "0.1"), k.moves);
    for (const auto& e : k.equal) {
      EXPECT_TRUE(GeoClose(Side(*g, e.first), Side(*g, e.second)))
          << e.first << " " << GeoText(Side(*g, e.first)) << " " << GeoText(Side(*g, e.second));
    }
    for (const auto& e : k.square) {
      // A right angle shows as a zero dot product of the two edge vectors; below, parallel sides
      // show as a zero cross product.
      EXPECT_TRUE(GeoClose(GeoPointDot(EdgeVector(*g, e.first), EdgeVector(*g, e.second)), DecimalNumber()));
    }
    for (const auto& e : k.parallel) {
      EXPECT_TRUE(GeoClose(GeoPointCross(EdgeVector(*g, e.first), EdgeVector(*g, e.second)), DecimalNumber()));
    }
  }
}

TEST_F(ShapeGeneratorTest, SquareShapesTakeTheCentredSquareAndOthersStretch) {
  const GeoRect wide = Box("-6", "-1", "6", "3");  // 12 wide, 4 high
  for (int32_t command : {2110, 2130, 2108, 2132}) {
    SCOPED_TRACE(command);
    GeoDocument doc;
    std::unique_ptr<GeoShapeGenerator> g = GeoShapeGenerator::Create(command);
    // There is no EndEdit in this test, so the extent is measured on the vertices as Create placed
    // them.
    g->Create(&doc, wide);
    DecimalNumber xmin = At(*g, 0).x, xmax = xmin, ymin = At(*g, 0).y, ymax = ymin;
    for (int i = 1; i < g->Count(); ++i) {
      xmin = DecMin(xmin, At(*g, i).x), xmax = DecMax(xmax, At(*g, i).x);
      ymin = DecMin(ymin, At(*g, i).y), ymax = DecMax(ymax, At(*g, i).y);
    }
    EXPECT_TRUE(GeoClose(ymin, GeoNum("-1")));
    // A shape that keeps its aspect gets a square as wide as the box is high, 4, centred on x = 0
    // and so running from -2 to 2. Its top is not checked, since a shape may end lower: an
    // equilateral triangle 4 wide is only about 3.46 high.
    if (g->KeepsAspect()) {
      EXPECT_TRUE(GeoClose(xmin, GeoNum("-2")));
      EXPECT_TRUE(GeoClose(xmax, GeoNum("2")));
    } else {
      EXPECT_TRUE(GeoClose(xmin, GeoNum("-6")));
      EXPECT_TRUE(GeoClose(xmax, GeoNum("6")));
      EXPECT_TRUE(GeoClose(ymax, GeoNum("3")));
    }
    for (int i = 0; i < g->Count(); ++i) EXPECT_FALSE(g->Vertex(i)->GetLabel().IsEmpty());
  }
}

TEST_F(ShapeGeneratorTest, ARegularPolygonInAFlatRectangleIsRegular) {
  for (int32_t n : {3, 7, 20}) {
    SCOPED_TRACE(n);
    GeoDocument doc;
    GeoRegularPolygonGenerator g(n);
    g.Create(&doc, Box("-10", "-1", "10", "1"));  // 20 wide, 2 high
    ASSERT_EQ(doc.EndEdit(), 0);
    const GeoPoint c = g.Centre()->GetPosition();
    EXPECT_TRUE(GeoClose(c, GeoPt(0, 0)));
    const DecimalNumber side = GeoPointDistance(g.Vertex(0)->GetPosition(), g.Vertex(1)->GetPosition());
    for (int i = 0; i < n; ++i) {
      // The vertices lie at 0.8 from the centre, which is 0.8 of the box's half height of 1. The
      // width of 20 has no influence.
      EXPECT_TRUE(GeoClose(GeoPointDistance(c, g.Vertex(i)->GetPosition()), GeoNum("0.8")));
      EXPECT_TRUE(GeoClose(GeoPointDistance(g.Vertex(i)->GetPosition(), g.Vertex((i + 1) % n)->GetPosition()), side));
    }
    // Dragged by a vertex, it stays regular.
    GeoFigure* v = g.Vertex(n / 2);
    // The dragged vertex is number n / 2, so 1, 3 and 10 for the three sizes, and it moves by 0.3
    // in x only.
    v->AsCurve()->SetPointValue(v->GetPosition().x + GeoNum("0.3"), v->GetPosition().y);
    doc.Store().Reanchor(v);
    ASSERT_EQ(doc.EndEdit(), 0);
    const GeoPoint c2 = g.Centre()->GetPosition();
    // The drag may change the size and move the centre, so the distances are compared with that of
    // vertex 0 from the new centre and no longer with 0.8.
    const DecimalNumber r = GeoPointDistance(c2, g.Vertex(0)->GetPosition());
    for (int i = 0; i < n; ++i) EXPECT_TRUE(GeoClose(GeoPointDistance(c2, g.Vertex(i)->GetPosition()), r));
  }
  GeoDocument doc;
  // Two sides make no polygon, so Create must leave the store empty.
  GeoRegularPolygonGenerator two(2);
  two.Create(&doc, Box("-1", "-1", "1", "1"));
  EXPECT_EQ(doc.Store().Count(), 0);
}
