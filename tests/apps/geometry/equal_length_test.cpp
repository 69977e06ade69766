// The equal-length marks through the document: their groups and tick
// strokes, and a dragged end that keeps the marked lengths equal.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "apps/geometry/figures/geo_box_figures.h"
#include "geo_document_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using EqualLengthTest = GeoDocumentTest;

// Creating the segment and putting it in the store are separate steps; the marks below are made
// between segments already added.
GeoFigure* SegmentOn(GeoDocument& doc, GeoFigure* a, GeoFigure* b) {
  GeoFigure* s = doc.CreateSegment(a, b);
  doc.Store().AddFigure(s);
  return s;
}

// Measures from the present positions of the end points, so it shows what the last solve left. The
// figure must be one with two points.
DecimalNumber LengthOf(const GeoFigure* segment) {
  const auto* s = dynamic_cast<const GeoTwoPointFigure*>(segment);
  return GeoPointDistance(s->FirstPoint()->GetPosition(), s->SecondPoint()->GetPosition());
}

int32_t GroupOf(const GeoFigure* segment) { return dynamic_cast<const GeoTwoPointFigure*>(segment)->Group(); }

// The columns of the screen box that hold set pixels.
int InkedColumns(UiScreen& screen, int left, int top, int right, int bottom) {
  int columns = 0;
  for (int x = left; x <= right; ++x) {
    // Each column is read as a picture one pixel wide, in which X stands for a set pixel. Both
    // edges of the box count, and a tick of any height adds one column.
    const std::string column = Picture(screen, GeoScreenBox(x, top, x, bottom));
    if (column.find('X') != std::string::npos) ++columns;
  }
  return columns;
}

}}  // namespace

TEST_F(EqualLengthTest, MarksSharingASegmentFormOneGroupNumberedInListOrder) {
  GeoDocument doc;
  GeoPointFigure* p[8];
  for (int i = 0; i < 8; ++i) p[i] = Point(doc, std::to_string(i), std::to_string(i % 2));
  GeoFigure* s0 = SegmentOn(doc, p[0], p[1]);
  GeoFigure* s1 = SegmentOn(doc, p[2], p[3]);
  GeoFigure* s2 = SegmentOn(doc, p[4], p[5]);
  GeoFigure* s3 = SegmentOn(doc, p[6], p[7]);
  // This segment shares an end point with s0 and another with s3, which lie in different groups.
  // Common points do not join groups; only marks do.
  GeoFigure* lone = SegmentOn(doc, p[0], p[7]);
  // The mark on the later segments is added first and so gets group 1, which shows that the order
  // of the marks counts and not that of the segments. The third mark reaches the second through s1
  // and brings lone into group 2.
  GeoFigure* first = doc.Store().AddEqualLengthMark(s2, s3);
  GeoFigure* second = doc.Store().AddEqualLengthMark(s0, s1);
  GeoFigure* third = doc.Store().AddEqualLengthMark(s1, lone);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(first->TypeCode(), 32u);
  EXPECT_EQ(third->TypeCode(), 32u);
  // The group numbers and tick counts are read only after the edit has ended without an error.
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_EQ(GroupOf(s2), 1);
  EXPECT_EQ(GroupOf(s3), 1);
  for (GeoFigure* s : {s0, s1, lone}) EXPECT_EQ(GroupOf(s), 2);
  EXPECT_EQ(dynamic_cast<GeoEqualSegments*>(first)->TickCount(), 1);
  EXPECT_EQ(dynamic_cast<GeoEqualSegments*>(second)->TickCount(), 2);
  EXPECT_EQ(dynamic_cast<GeoEqualSegments*>(third)->TickCount(), 2);
}

// Two horizontal segments at y = 2 and y = -2 across the view: one tick for
// the first group, two for the second, none while a segment is hidden; the
// strokes are 7 pixels tall (6 long) and keep their size at every zoom.
TEST_F(EqualLengthTest, TicksShowTheGroupAndHideWithASegment) {
  GeoDocument doc;
  GeoPointFigure* a = Point(doc, "-4", "2");
  GeoPointFigure* b = Point(doc, "4", "2");
  GeoPointFigure* c = Point(doc, "-4", "-2");
  GeoPointFigure* d = Point(doc, "4", "-2");
  GeoPointFigure* e = Point(doc, "-3", "0");
  GeoPointFigure* f = Point(doc, "3", "0");
  GeoFigure* top = SegmentOn(doc, a, b);
  GeoFigure* bottom = SegmentOn(doc, c, d);
  GeoFigure* middle = SegmentOn(doc, e, f);
  GeoFigure* first = doc.Store().AddEqualLengthMark(top, bottom);
  GeoFigure* other = SegmentOn(doc, Point(doc, "-4", "4"), Point(doc, "4", "4"));
  GeoFigure* second = doc.Store().AddEqualLengthMark(middle, other);
  ASSERT_EQ(doc.EndEdit(), 0);
  // The whole view, then zoomed in twice (the top segment's middle at row
  // 30, then at row 10).
  const struct {
    const char* x;
    const char* y;
    // The row follows from the height of the view: 10 units give 10 rows a unit, so y = 2 lies 3
    // units below the top at row 30. At 5 units it is 20 rows a unit, and half a unit gives row
    // 10.
    int topRow;
  } zooms[] = {{"8", "5", 30}, {"4", "2.5", 10}};
  for (const auto& z : zooms) {
    SCOPED_TRACE(z.x);
    GeoViewTransform view(&target, GeoBox(std::string("-") + z.x, std::string("-") + z.y, z.x, z.y), false);
    screen.Clear();
    Draw([&] { first->Draw(view); });
    EXPECT_EQ(InkedColumns(screen, 70, z.topRow - 10, 90, z.topRow + 10), 1);
    // One tick on each of the two segments, 7 pixels each, makes 14 at both zooms.
    EXPECT_EQ(CountSet(screen), 2 * 7);
    screen.Clear();
    Draw([&] { second->Draw(view); });
    // The middle segment lies at y = 0, the centre of both views, so its rows do not change. Its
    // partner at y = 4 is outside the closer view and is not counted.
    EXPECT_EQ(InkedColumns(screen, 70, 40, 90, 60), 2);
  }
  // Only one of the pair is hidden, yet the tick on the visible one must go too.
  bottom->SetAttributeBits(kGeoAttrVisible, false);
  screen.Clear();
  const auto canvas = Canvas();
  Draw([&] { first->Draw(*canvas); });
  EXPECT_EQ(CountSet(screen), 0);
}

TEST_F(EqualLengthTest, DraggingAMarkedEndKeepsTheLengthsEqual) {
  struct Case {
    const char* what;
    bool shared;
  };
  for (const Case& k : {Case{"apart", false}, Case{"at a vertex", true}}) {
    SCOPED_TRACE(k.what);
    GeoDocument doc;
    GeoPointFigure* a = Point(doc, "0", "0");
    GeoPointFigure* b = Point(doc, "3", "0");
    // In the shared case both segments start at a with length 3, and dragging a changes both at
    // once. Apart, they start with lengths 3 and 1.
    GeoPointFigure* c = k.shared ? a : Point(doc, "0", "2");
    GeoPointFigure* d = Point(doc, "0", "3");
    GeoFigure* s = SegmentOn(doc, a, b);
    GeoFigure* t = SegmentOn(doc, c, d);
    ASSERT_NE(doc.Store().AddEqualLengthMark(s, t), nullptr);
    ASSERT_EQ(doc.EndEdit(), 0);
    // Each drag starts from the positions the previous one left, so the mark has to hold through a
    // series of moves.
    for (GeoPointFigure* dragged : {b, d, a}) {
      // The step alone would break the equality: an end at (3, 0) goes to (4.25, 0.5), about 4.28
      // from the origin instead of 3. The other figures have to follow when the edit ends.
      dragged->SetPointValue(dragged->GetPosition().x + GeoNum("1.25"), dragged->GetPosition().y + GeoNum("0.5"));
      doc.Store().Reanchor(dragged);
      ASSERT_EQ(doc.EndEdit(), 0);
      EXPECT_TRUE(GeoClose(LengthOf(s), LengthOf(t))) << GeoText(LengthOf(s)) << " " << GeoText(LengthOf(t));
    }
  }
}
