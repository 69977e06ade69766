// The document's editing behind the pen: the snap to the grid or to a short number, a tap
// that takes the point under it, the point on a crossing, two taps on one point, a held
// point dragged with the whole construction, and figures pasted from this or another
// document.
#include <gtest/gtest.h>

#include "apps/geometry/document/geo_clip_data.h"
#include "geo_document_fixture.h"
#include "numtext/decimal_builtin.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

double D(const DecimalNumber& x) { return BcdToDouble(&x); }

class DocumentEditTest : public GeoDocumentTest {
 protected:
  static DecimalNumber N(const char* text) { return GeoNum(text); }
  // Walks the document's own figure list. First and Next move a position kept in the list itself,
  // so a second walk of the same list must not start inside this one.
  static int Count(GeoDocument& doc, uint32_t type) {
    int n = 0;
    GeoFigureList& list = doc.Figures();
    for (GeoFigure* f = list.First(); f; f = list.Next()) n += f->TypeCode() == type;
    return n;
  }
  static int CountObjects(GeoDocument& doc, uint32_t type) {
    int n = 0;
    GeoFigureList& list = doc.Store().Objects();
    for (GeoFigure* f = list.First(); f; f = list.Next()) n += f->TypeCode() == type;
    return n;
  }
};

TEST_F(DocumentEditTest, ATapSnapsToTheGridWhenTheToleranceIsBelowTheStepAndToShortNumbersOtherwise) {
  // The option only reaches the document through ReadOptions, so the two calls go in this order
  // here and again when the grid is switched off below.
  StupSetPackedOption(4, 1);
  GeoDocument doc;
  doc.ReadOptions();
  ASSERT_EQ(doc.GridOn(), 1);
  const GeoPoint tap = GeoPt("1.4", "-2.6");
  // A tolerance of 0.3 lets the grid decide: each coordinate goes to its nearest whole step, 1.4
  // to 1 and -2.6 to -3.
  const GeoPoint grid = doc.Snap(tap, N("0.3"));
  EXPECT_DOUBLE_EQ(D(grid.x), 1);
  EXPECT_DOUBLE_EQ(D(grid.y), -3);
  const GeoPoint round = doc.Snap(tap, N("1.5"));
  GeoRange rx, ry;
  // With a tolerance of 1.5 the snap must give the round value picked from the tap plus or minus
  // that tolerance: 1.4 gives -0.1 to 2.9, and -2.6 gives -4.1 to -1.1.
  rx.Set(N("-0.1"), N("2.9"));
  ry.Set(N("-4.1"), N("-1.1"));
  EXPECT_EQ(round.x, GeoPickRoundValue(rx));
  EXPECT_EQ(round.y, GeoPickRoundValue(ry));
  // Without the grid a small tolerance keeps few digits.
  StupSetPackedOption(4, 0);
  doc.ReadOptions();
  const GeoPoint fine = doc.Snap(GeoPt("1.23456", "0.98765"), N("0.01"));
  EXPECT_NEAR(D(fine.x), 1.23456, 0.01);
  // to_string writes six decimals, so a last nonzero character at index 4 or lower means at most
  // three decimals: "1.230000" ends at index 3.
  EXPECT_LE(std::to_string(D(fine.x)).find_last_not_of('0'), 4u);
}

TEST_F(DocumentEditTest, ATapOnAPointTakesItAndTwoTapsOnOnePointMakeNoSegment) {
  GeoDocument doc;
  const DecimalNumber h = N("0.2"), t = N("0.01");
  bool created = false;
  GeoFigure* a = doc.PlacePoint(GeoPt(1, 1), h, t, h, &created, true, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(created);
  EXPECT_EQ(a->GetLabel(), MbString("A"));
  doc.EndEdit();
  // This tap is 0.1 off A on both axes, inside the reach of 0.2. The flag is still true from the
  // first call, so the check below also shows that a hit writes false to it.
  GeoFigure* again = doc.PlacePoint(GeoPt("1.1", "0.9"), h, t, h, &created, true, 1);
  EXPECT_EQ(again, a);
  EXPECT_FALSE(created);
  // Both taps resolve to A, and the answer is A itself, not null. A caller must therefore look at
  // the type of the result before taking it for a segment.
  EXPECT_EQ(doc.CreateFromTwoTaps(10, GeoPt(1, 1), GeoPt("1.05", "1"), h, t, h), a);
  EXPECT_EQ(Count(doc, 10), 0);
  GeoFigure* s = doc.CreateFromTwoTaps(10, GeoPt(1, 1), GeoPt(4, 1), h, t, h);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->TypeCode(), 10u);
  // The first tap took A again and only the second, on empty ground, made a point, hence two.
  EXPECT_EQ(Count(doc, 7), 2);
}

TEST_F(DocumentEditTest, ATapOnACrossingGivesAPointBoundToBothFigures) {
  GeoDocument doc;
  // The three numbers are the factors of x and y and the constant of a line equation: 0, 1, 0
  // gives y = 0, and 1, 0, -2 gives x = 2.
  GeoLineFigure* horizontal = Line(doc, "0", "1", "0");  // y = 0
  GeoLineFigure* vertical = Line(doc, "1", "0", "-2");   // x = 2
  doc.EndEdit();
  const DecimalNumber h = N("0.2"), t = N("0.01");
  GeoFigure* p = doc.PlacePointEdit(GeoPt("2.05", "0.05"), h, t, h);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->FindRelation(horizontal, 27), nullptr);
  EXPECT_NE(p->FindRelation(vertical, 27), nullptr);
  // The tap was 0.05 off each line. Being bound to both leaves the point only their crossing, so
  // it must land there and not stay where the tap was.
  EXPECT_NEAR(D(p->GetPosition().x), 2, 1e-9);
  EXPECT_NEAR(D(p->GetPosition().y), 0, 1e-9);
  // On one figure only: bound to that one.
  GeoFigure* q = doc.PlacePointEdit(GeoPt("5", "0.05"), h, t, h);
  ASSERT_NE(q, nullptr);
  EXPECT_NE(q->FindRelation(horizontal, 27), nullptr);
  EXPECT_EQ(q->FindRelation(vertical, 27), nullptr);
}

TEST_F(DocumentEditTest, AHeldPointDraggedMovesTheWholeConstructionUnlessAPointIsPinned) {
  GeoDocument doc;
  GeoPointFigure* a = Point(doc, "0", "0");
  GeoPointFigure* b = Point(doc, "3", "0");
  GeoLineFigure* line = Line(doc, "0", "1", "0");
  // The two points have no direct tie to each other; the shared line is what carries the movement
  // of one to the other.
  Tie<GeoRelation27>(doc, a, line);
  Tie<GeoRelation27>(doc, b, line);
  doc.EndEdit();
  doc.BeginEdit();
  // Dragged off its line upwards: the line holds it, so everything moves up.
  doc.DragPoint(a, GeoPt(0, 2), N("0.001"));
  EXPECT_NEAR(D(a->GetPosition().y), 2, 1e-6);
  EXPECT_NEAR(D(b->GetPosition().y), 2, 1e-6);

  // The same construction with its second point pinned. The drag may do what it can with the rest,
  // but that point must keep its height.
  GeoDocument pinned;
  GeoPointFigure* c = Point(pinned, "0", "0");
  GeoPointFigure* d = Point(pinned, "3", "0", true);
  GeoLineFigure* l2 = Line(pinned, "0", "1", "0");
  Tie<GeoRelation27>(pinned, c, l2);
  Tie<GeoRelation27>(pinned, d, l2);
  pinned.EndEdit();
  pinned.BeginEdit();
  pinned.DragPoint(c, GeoPt(0, 2), N("0.001"));
  EXPECT_NEAR(D(d->GetPosition().y), 0, 1e-9);
}

TEST_F(DocumentEditTest, PastedFiguresMoveByTheOffsetOnlyWhenTheyCameFromThisDocument) {
  GeoDocument source;
  GeoPointFigure* p = Point(source, "1", "1");
  source.EndEdit();
  p->SetAttributeBits(kGeoAttrSelected, true);
  GeoClipData* clip = source.CopySelection();
  ASSERT_NE(clip, nullptr);
  // The clip holds the point at (1, 1), and the offset (2, -2) puts the copy at (3, -1). The
  // original stays, which makes two points.
  source.PasteFigures(*clip->Figures(), true, GeoPt(2, -2));
  ASSERT_EQ(Count(source, 7), 2);
  GeoFigureList& list = source.Figures();
  GeoFigure* copy = nullptr;
  // The copy is found by elimination: it is the one figure that is not the original.
  for (GeoFigure* f = list.First(); f; f = list.Next())
    if (f != p) copy = f;
  ASSERT_NE(copy, nullptr);
  EXPECT_NEAR(D(copy->GetPosition().x), 3, 1e-9);
  EXPECT_NEAR(D(copy->GetPosition().y), -1, 1e-9);
  EXPECT_FALSE(copy->GetLabel().IsEmpty());

  GeoDocument other;
  // The same clip is pasted a second time, so the first paste must have left its figures intact.
  // With false the offset is ignored and the point stays at (1, 1).
  other.PasteFigures(*clip->Figures(), false, GeoPt(2, -2));
  ASSERT_EQ(Count(other, 7), 1);
  GeoFigure* there = other.Figures().First();
  EXPECT_NEAR(D(there->GetPosition().x), 1, 1e-9);
  EXPECT_NEAR(D(there->GetPosition().y), 1, 1e-9);
  // CopySelection hands the clip to the caller, who deletes it once the last paste is done.
  delete clip;
}

TEST_F(DocumentEditTest, MovingTheSelectionMovesWhatIsSelectedAndLeavesThePinned) {
  GeoDocument doc;
  GeoPointFigure* a = Point(doc, "0", "0");
  GeoPointFigure* b = Point(doc, "1", "1", true);
  GeoPointFigure* c = Point(doc, "5", "5");
  doc.EndEdit();
  a->SetAttributeBits(kGeoAttrSelected, true);
  b->SetAttributeBits(kGeoAttrSelected, true);
  // The answer is true although one of the two selected points is pinned and stays: a single
  // figure that moves is enough here.
  EXPECT_TRUE(doc.MoveSelectionBy(GeoPt("0.5", "-1")));
  EXPECT_NEAR(D(a->GetPosition().x), 0.5, 1e-9);
  EXPECT_NEAR(D(a->GetPosition().y), -1, 1e-9);
  EXPECT_NEAR(D(b->GetPosition().x), 1, 1e-9);
  EXPECT_NEAR(D(c->GetPosition().x), 5, 1e-9);
}

}}  // namespace
