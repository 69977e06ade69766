// The records of straight lines through the document's update: a line at an
// angle of 0 (or pi) to another stays parallel through its reference point,
// a line on another becomes it, a segment follows its points, and a common
// tangent disappears while one circle lies inside the other.
#include <gtest/gtest.h>

#include "apps/geometry/relations/geo_line_relations.h"
#include "geo_document_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using LineRelationTest = GeoDocumentTest;

GeoPoint UnitNormal(const GeoFigure* f) {
  GeoLine l = f->GetLine();
  l.Normalize();
  return l.n;
}

}}  // namespace

TEST_F(LineRelationTest, AnAngleOfZeroKeepsTheChildParallelThroughItsReferencePoint) {
  // The child drawn with its normal along the parent's and against it: the
  // constraint's bit 0 (the angle taken plus pi) tells which.
  for (const char* b : {"1", "-1"}) {
    SCOPED_TRACE(b);
    GeoDocument doc;
    GeoLineFigure* parent = Line(doc, "0", "1", "0");
    GeoLineFigure* child = Line(doc, "0", b, std::string(b) == "1" ? "-2" : "2", false);
    auto* angle = Tie<GeoRelation33>(doc, child, parent, DecimalNumber());
    ASSERT_EQ(doc.EndEdit(), 0);
    const bool reversed = (angle->Orientation() & 0x01) != 0;
    // Turned by 40 degrees about the origin.
    parent->SetLineValue(GeoNum("-0.642787609686539"), GeoNum("0.766044443118978"), DecimalNumber());
    ASSERT_EQ(doc.EndEdit(), 0);
    const GeoPoint n = UnitNormal(child);
    const GeoPoint want = reversed ? UnitNormal(parent).Negated() : UnitNormal(parent);
    EXPECT_TRUE(GeoClose(n, want)) << GeoText(n.x) << " " << GeoText(n.y);
    // Through the reference point it had: the foot (0, 2) from the origin.
    EXPECT_TRUE(GeoClose(GeoLineValueAt(GeoPt(0, 2), child->GetLine()), DecimalNumber()));
  }
}

TEST_F(LineRelationTest, ALineOnAnotherBecomesIt) {
  GeoDocument doc;
  GeoLineFigure* parent = Line(doc, "3", "4", "-10");
  GeoLineFigure* child = Line(doc, "1", "0", "0", false);
  Tie<GeoRelation27>(doc, child, parent);
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(UnitNormal(child), UnitNormal(parent)));
  EXPECT_TRUE(GeoClose(GeoLineValueAt(GeoPt(2, 1), child->GetLine()), DecimalNumber()));
  parent->SetLineValue(DecimalNumber(), DecimalNumber(1), GeoNum("-7"));
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(GeoLineValueAt(GeoPt(-4, 7), child->GetLine()), DecimalNumber()));
}

TEST_F(LineRelationTest, ASegmentFollowsItsPointsAndATangentNeedsSeparateCircles) {
  GeoDocument doc;
  GeoPointFigure* a = Point(doc, "0", "0");
  GeoPointFigure* b = Point(doc, "4", "0");
  auto* ab = new GeoSegmentFigure(a, b);
  doc.Store().AddFigure(ab);
  ASSERT_EQ(doc.EndEdit(), 0);
  b->SetPointValue(GeoNum("0"), GeoNum("4"));
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(GeoLineValueAt(GeoPt(0, 3), ab->GetLine()), DecimalNumber()));
  // A common tangent of two circles: gone while one lies inside the other.
  GeoDocument tangent;
  GeoFreeCircleFigure* k1 = Circle(tangent, "0", "0", "1");
  GeoFreeCircleFigure* k2 = Circle(tangent, "5", "0", "2");
  GeoLineFigure* line = Line(tangent, "0", "1", "-1.5", false);
  Tie<GeoRelation28>(tangent, line, k1);
  Tie<GeoRelation28>(tangent, line, k2);
  ASSERT_EQ(tangent.EndEdit(), 0);
  ASSERT_TRUE(GeoDefined(line));
  for (GeoFreeCircleFigure* k : {k1, k2}) {
    EXPECT_TRUE(GeoClose(DecAbs(GeoLineValueAt(k->GetCurveCentre(), line->GetLine())), k->GetNumber()));
  }
  k2->SetCircleValue(GeoNum("0.2"), DecimalNumber(), GeoNum("3"));
  ASSERT_EQ(tangent.EndEdit(), 0);
  EXPECT_FALSE(GeoDefined(line));
  k2->SetCircleValue(GeoNum("5"), DecimalNumber(), GeoNum("2"));
  ASSERT_EQ(tangent.EndEdit(), 0);
  EXPECT_TRUE(GeoDefined(line));
}
