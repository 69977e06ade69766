// Figures from typed text: a table of texts and the figures each makes,
// numbers out of bounds, refused graphs, engine errors.
#include <gtest/gtest.h>

#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_shape_from_text.h"
#include "graph_engine_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Turns typed texts into figures through GeoShapeSpec. Added works on the fixture's one document,
// so a second call within a test would also return the first call's figures; tests that go through
// several texts use a local GeoDocument for each.
class ShapeSpecTest : public GeoGraphEngineTest {
 public:
  // The figures text adds to a fresh document, in the order they were made.
  std::vector<GeoFigure*> Added(const char* text) {
    const GeoShapeSpec spec(MbString(text), 0, 0);
    // A non-fatal check, since gtest's ASSERT macros cannot stand in a function that returns a
    // value; callers assert the number of figures or points before they index them.
    EXPECT_EQ(spec.AddFigures(&document), true) << text << " kind " << spec.Kind();
    std::vector<GeoFigure*> out;
    for (GeoFigure* f = document.Figures().First(); f; f = document.Figures().Next()) out.push_back(f);
    return out;
  }
  GeoDocument document;
};

// The tolerance is absolute: an expected value written to 14 decimals is off by less than 1e-14,
// well inside 1e-12.
bool Near(const DecimalNumber& a, const char* b) {
  return DecIsNearZero(a - GeoNum(b)) || DecAbs(a - GeoNum(b)) < GeoNum("1e-12");
}

}}  // namespace

TEST_F(ShapeSpecTest, TheLineIsNormalised) {
  const auto figures = Added("2x+3y=6");
  ASSERT_EQ(figures.size(), 1u);
  ASSERT_EQ(figures[0]->TypeCode(), 6u);
  const GeoLine l = figures[0]->GetLine();
  // (2, 3, -6) / sqrt 13, up to the sign.
  const DecimalNumber s = l.n.x > DecimalNumber() ? DecimalNumber(1) : DecimalNumber(-1);
  // One factor s serves all three numbers, so (n, c) and (-n, -c) both pass as the same line,
  // while a record with a single wrong sign fails.
  EXPECT_TRUE(Near(DecMultiplySpecial(l.n.x, s), "0.554700196225229")) << GeoText(l.n.x);
  EXPECT_TRUE(Near(DecMultiplySpecial(l.n.y, s), "0.832050294337844")) << GeoText(l.n.y);
  EXPECT_TRUE(Near(DecMultiplySpecial(l.c, s), "-1.66410058867569")) << GeoText(l.c);
}

TEST_F(ShapeSpecTest, CirclesConicsGraphsAndPoints) {
  struct Row {
    const char* text;
    uint32_t type;
    uint8_t equationOnly;  // y = f(x) read as any equation
  };
  // Both texts with x*y describe conic sections, but the one with a squared y becomes type 2,
  // while x*y=1 gets 17 like y=x^2.
  const Row rows[] = {
      {"x^2+y^2=4", 4, 0}, {"x*y+y^2=1", 2, 0},         {"y=x^2", 17, 0},
      {"r=2cos(\xED\x6E)", 19, 0}, {"[[cos(t)],[sin(t)]]", 20, 0}, {"x*y=1", 17, 0},
  };
  for (const Row& row : rows) {
    GeoDocument doc;
    const GeoShapeSpec spec(MbString(row.text), 0, row.equationOnly);
    ASSERT_TRUE(spec.AddFigures(&doc)) << row.text << " kind " << spec.Kind();
    GeoFigure* f = doc.Store().Objects().First();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->TypeCode(), row.type) << row.text;
    // Next goes on from the First call above, so together they prove there is exactly one object;
    // another walk of this list in between would move the position.
    EXPECT_EQ(doc.Store().Objects().Next(), nullptr) << row.text;
    if (row.type == 4) {
      const GeoCircle c = f->GetCurveRecord();
      EXPECT_TRUE(Near(c.centre.x, "0") && Near(c.centre.y, "0") && Near(c.radius, "2"));
    }
    if (row.type == 2) {
      EXPECT_EQ(static_cast<GeoConicFigure*>(f)->Conic().kind, 1);
    }
    if (row.type == 20) {
      // The text gives no range for t, so 0 to 1 is what the figure gets without one.
      const GeoRange t = static_cast<GeoParametricFigure*>(f)->ParamRange();
      EXPECT_EQ(t.min, DecimalNumber());
      EXPECT_EQ(t.max, DecimalNumber(1));
    }
  }
}

TEST_F(ShapeSpecTest, PointsAsRowsMakeAPolygonAsColumnsAPointList) {
  const auto figures = Added("[[0,0],[1,0],[0,1]]");
  // Points and segments (the segments' relations to their points besides).
  std::vector<GeoFigure*> points;
  for (GeoFigure* f : figures)
    if (f->TypeCode() == 7) points.push_back(f);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[1]->GetPosition().x, DecimalNumber(1));
  int segments = 0;
  for (GeoFigure* f : figures) {
    if (f->TypeCode() != 10) continue;
    const int i = segments++;
    EXPECT_EQ(f->ParentAt(0), points[i]);
    // The modulus closes the ring: segment 2 runs from points[2] back to points[0].
    EXPECT_EQ(f->ParentAt(1), points[(i + 1) % 3]);
  }
  EXPECT_EQ(segments, 3);

  GeoDocument doc;
  const GeoShapeSpec columns(MbString("[[1,2,3,4][5,6,7,8]]"), 0, 0);
  ASSERT_TRUE(columns.AddFigures(&doc)) << columns.Kind();
  GeoFigure* list = doc.Store().Objects().First();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->TypeCode(), 18u);
  // Two rows of four are read column by column, (1,5) to (4,8), and the four points are held in a
  // single figure.
  EXPECT_EQ(static_cast<GeoTraceLocus*>(list)->PointCount(), 4);
  EXPECT_EQ(doc.Store().Objects().Next(), nullptr);
}

TEST_F(ShapeSpecTest, NumbersOutOfBoundsAndErrorsMakeNothing) {
  // The first literal is split because \x04 would otherwise take the 7 as a further hex digit; its
  // text is 1e7, just above the 9999999 accepted below. In the last text the first point is good
  // and the second is not, so the empty store also shows that no first point is left behind.
  for (const char* text : {"[1\xE4\x04" "7,0]", "x^2+y^2=0", "x+", "", "\xFF", "1/0*x+y=1", "[[0,0],[1,x]]"}) {
    GeoDocument doc;
    const GeoShapeSpec spec(MbString(text), 0, 0);
    EXPECT_FALSE(spec.AddFigures(&doc)) << text;
    EXPECT_EQ(doc.Store().Objects().First(), nullptr) << text;
  }
  GeoDocument doc;
  const GeoShapeSpec spec(MbString("[9999999,0]"), 0, 0);
  EXPECT_TRUE(spec.AddFigures(&doc));
  GeoFigure* p = doc.Store().Objects().First();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->TypeCode(), 7u);
  // The mask picks bits 12 to 14, and 0x2000 there reads as 2.
  EXPECT_EQ(p->Attributes() & 0x7000, 0x2000);
}
