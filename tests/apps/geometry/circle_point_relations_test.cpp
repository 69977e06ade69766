// The records of circles and points through the document's update: touching
// circles, a circle about one point through another, a point on a line that
// slides or turns with it, and the tangent circles of three parents, which
// stay the same solution while their parents move a little.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "apps/geometry/relations/geo_circle_relations.h"
#include "geo_document_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using CirclePointRelationTest = GeoDocumentTest;

// A unit normal (-sin, cos) of a line through the origin at an angle.
struct Turn {
  const char* cos;
  const char* sin;
};
constexpr Turn kTurn20{"0.939692620785908", "0.342020143325669"};
constexpr Turn kTurn40{"0.766044443118978", "0.642787609686539"};

void TurnLine(GeoLineFigure* line, const Turn& t) {
  line->SetLineValue(GeoNum(t.sin).UnaryMinus(), GeoNum(t.cos), DecimalNumber());
}

DecimalNumber Distance(const GeoPoint& p, const GeoFigure* f) {
  if (f->DisplayCode() == 6) {
    GeoLine l = f->GetLine();
    l.Normalize();
    return DecAbs(GeoLineValueAt(p, l));
  }
  return GeoPointDistance(p, f->GetCurveCentre());
}

}}  // namespace

TEST_F(CirclePointRelationTest, TouchingCirclesMeetInOnePointOnEitherBranch) {
  for (const char* y : {"0.5", "-0.5"}) {
    SCOPED_TRACE(y);
    GeoDocument doc;
    GeoFreeCircleFigure* k1 = Circle(doc, "0", "0", "1");
    GeoFreeCircleFigure* k2 = Circle(doc, "2", "0", "1");
    GeoPointFigure* p = Point(doc, "1", y);
    Tie<GeoRelation27>(doc, p, k1);
    Tie<GeoRelation27>(doc, p, k2);
    ASSERT_EQ(doc.EndEdit(), 0);
    EXPECT_TRUE(GeoDefined(p));
    EXPECT_TRUE(GeoClose(p->GetPosition(), GeoPt(1, 0)));
  }
}

TEST_F(CirclePointRelationTest, ACircleAboutOnePointThroughAnotherFollowsBoth) {
  GeoDocument doc;
  GeoPointFigure* centre = Point(doc, "0", "0");
  GeoPointFigure* rim = Point(doc, "3", "4");
  auto* circle = new GeoCircleFigure(centre, rim);
  doc.Store().AddFigure(circle);
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(circle->GetNumber(), GeoNum("5")));
  centre->SetPointValue(GeoNum("3"), GeoNum("0"));
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(circle->GetNumber(), GeoNum("4")));
  EXPECT_TRUE(GeoClose(circle->GetCurveCentre(), GeoPt(3, 0)));
  rim->SetPointValue(GeoNum("3"), GeoNum("-2"));
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(circle->GetNumber(), GeoNum("2")));
}

TEST_F(CirclePointRelationTest, APointOnALineSlidesWithSmallMovesAndTurnsWithLargeOnes) {
  GeoDocument doc;
  GeoLineFigure* line = Line(doc, "0", "1", "0");
  GeoPointFigure* p = Point(doc, "3", "1");
  Tie<GeoRelation27>(doc, p, line);
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(p->GetPosition(), GeoPt(3, 0)));
  // Moved along its normal: the point keeps its place along the line.
  line->SetLineValue(DecimalNumber(), DecimalNumber(1), GeoNum("-0.5"));
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(p->GetPosition(), GeoPt("3", "0.5")));
  line->SetLineValue(DecimalNumber(), DecimalNumber(1), DecimalNumber());
  ASSERT_EQ(doc.EndEdit(), 0);
  // Turned by 20 degrees (less than about 25.8): the foot of the old place.
  TurnLine(line, kTurn20);
  ASSERT_EQ(doc.EndEdit(), 0);
  const DecimalNumber along = GeoNum("3") * GeoNum(kTurn20.cos);
  EXPECT_TRUE(GeoClose(GeoPointDistance(p->GetPosition(), GeoPt(0, 0)), along));
  EXPECT_TRUE(GeoClose(GeoLineValueAt(p->GetPosition(), line->GetLine()), DecimalNumber()));
  // Back, then turned by 40 degrees: the point turns with the line.
  line->SetLineValue(DecimalNumber(), DecimalNumber(1), DecimalNumber());
  p->SetPointValue(GeoNum("3"), DecimalNumber());
  ASSERT_EQ(doc.EndEdit(), 0);
  TurnLine(line, kTurn40);
  ASSERT_EQ(doc.EndEdit(), 0);
  const GeoPoint turned = GeoPt(GeoText(GeoNum("3") * GeoNum(kTurn40.cos)), GeoText(GeoNum("3") * GeoNum(kTurn40.sin)));
  EXPECT_TRUE(GeoClose(p->GetPosition(), turned)) << GeoText(p->GetPosition().x);
  // The turn is followed once: later updates, and a rebuild of the records,
  // leave the point where it is.
  for (int i = 0; i < 2; ++i) {
    if (i == 1) doc.Store().MarkDirty();
    ASSERT_EQ(doc.EndEdit(), 0);
    EXPECT_TRUE(GeoClose(p->GetPosition(), turned)) << i << " " << GeoText(p->GetPosition().x);
  }
}

// The circles of three parents (through three points, tangent to three
// lines, tangent to three circles, and the mixed cases), each checked after
// random small moves of the parents: the circle keeps its conditions within
// 1e-9 and stays the solution it was (its centre moves little).
TEST_F(CirclePointRelationTest, ThreeParentCirclesStayTheSameSolutionAsParentsMove) {
  struct Parent {
    char shape;  // 'p' point, 'l' line (a, b, c), 'c' circle (x, y, r)
    const char* a;
    const char* b;
    const char* c;
  };
  struct Case {
    const char* what;
    std::vector<Parent> parents;
    uint32_t type;  // of the constraints
    const char* x;  // the circle as drawn first
    const char* y;
    const char* r;
  };
  const Case cases[] = {
      {"through three points", {{'p', "0", "0", ""}, {'p', "4", "0", ""}, {'p', "0", "3", ""}}, 27, "2.1", "1.4", "2.4"},
      {"in a triangle of lines", {{'l', "0", "1", "0"}, {'l', "1", "0", "0"}, {'l', "3", "4", "-12"}}, 28, "1.1", "0.9", "1"},
      {"beside a triangle", {{'l', "0", "1", "0"}, {'l', "1", "0", "0"}, {'l', "3", "4", "-12"}}, 28, "6.2", "5.8", "5.9"},
      {"two lines and a circle", {{'l', "0", "1", "0"}, {'l', "1", "0", "0"}, {'c', "5", "5", "1"}}, 28, "2.2", "2.1", "2.1"},
      {"a line and two circles", {{'l', "0", "1", "0"}, {'c', "0", "4", "1"}, {'c', "5", "4", "1"}}, 28, "2.5", "2.6", "2.5"},
      {"three circles", {{'c', "0", "0", "1"}, {'c', "6", "0", "1"}, {'c', "3", "5", "1"}}, 28, "3", "1.8", "2.1"},
  };
  std::mt19937 random(114);
  std::uniform_int_distribution<int> step(-300, 300);  // in units of 1e-4
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeoDocument doc;
    std::vector<GeoFigure*> parents;
    auto* circle = new GeoFreeCircleFigure();
    GeoCurveRecord v;
    v.kind = GeoCurveRecord::kCircle;
    v.a = GeoNum(c.x), v.b = GeoNum(c.y), v.c = GeoNum(c.r);
    circle->SetValue(v);
    circle->SetValid(true);
    circle->SetFlags(0);
    doc.Store().AddFigure(circle);
    for (const Parent& p : c.parents) {
      GeoFigure* f = p.shape == 'p'   ? static_cast<GeoFigure*>(Point(doc, p.a, p.b, true))
                     : p.shape == 'l' ? static_cast<GeoFigure*>(Line(doc, p.a, p.b, p.c))
                                      : static_cast<GeoFigure*>(Circle(doc, p.a, p.b, p.c));
      parents.push_back(f);
      if (c.type == 27) {
        Tie<GeoRelation27>(doc, f, circle);
      } else {
        Tie<GeoRelation28>(doc, f, circle);
      }
    }
    ASSERT_EQ(doc.EndEdit(), 0);
    bool three = false;
    for (ConstraintRecord* r = doc.Store().RelationLog()->Begin(); r; r = doc.Store().RelationLog()->Next()) {
      three = three || dynamic_cast<GeoThreeConstraintCircleRelation*>(r) != nullptr;
    }
    EXPECT_TRUE(three);
    for (int round = 0; round < 6; ++round) {
      const GeoPoint before = circle->GetCurveCentre();
      for (GeoFigure* f : parents) {
        const DecimalNumber dx = DecimalNumber(step(random)) / DecimalNumber(10000);
        const DecimalNumber dy = DecimalNumber(step(random)) / DecimalNumber(10000);
        GeoPoint d;
        d.SetXY(dx, dy);
        f->Transform(GeoTransformTranslation(d));
      }
      ASSERT_EQ(doc.EndEdit(), 0);
      ASSERT_TRUE(GeoDefined(circle)) << round;
      const DecimalNumber r = circle->GetNumber();
      for (GeoFigure* f : parents) {
        const DecimalNumber d = Distance(circle->GetCurveCentre(), f);
        bool met = false;
        if (f->DisplayCode() == 7) {
          met = GeoClose(d, r);
        } else if (f->DisplayCode() == 6) {
          met = GeoClose(d, r);
        } else {
          met = GeoClose(d, r + f->GetNumber()) || GeoClose(d, DecAbs(r - f->GetNumber()));
        }
        EXPECT_TRUE(met) << round << " distance " << GeoText(d) << " radius " << GeoText(r);
      }
      EXPECT_TRUE(GeoPointDistance(before, circle->GetCurveCentre()) < GeoNum("0.2")) << round;
    }
  }
}
