// Polygons (outline, drawing, corners, areas with straight and curved
// sides, self-intersection, making from a selection, the join search's
// budget), the area sums, and the stored lists of every figure class with
// their relations, and what their readers refuse.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_constraint_figures.h"
#include "apps/geometry/figures/geo_polygon_figure.h"
#include "apps/geometry/figures/geo_transform_figures.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "geo_test_util.h"
#include "numtext/decimal_builtin.h"

namespace { inline namespace TLX_UNITY_ID {

using PolygonTest = GeoScreenTest;

// EXPECT_NEAR works on doubles, so areas and lengths pass through here when they are checked
// within a tolerance. The exact checks compare DecimalNumber values or their text instead.
double PolyDbl(const DecimalNumber& x) { return BcdToDouble(&x); }

// The new figure goes straight into the document's store and the raw pointer comes back for later
// use; no test here deletes it. The arguments are evaluated before the figure is built, so figures
// made by nested AddTo calls enter the document ahead of the one that uses them.
template <typename T, typename... Args>
T* AddTo(GeoDocument& doc, Args&&... args) {
  T* f = new T(std::forward<Args>(args)...);
  doc.Store().AddFigure(f);
  return f;
}

// Points from "x y x y ...", added to the document.
std::vector<GeoPointFigure*> CornersOf(GeoDocument& doc, const std::string& text) {
  // The coordinates stay text until GeoPt takes them, so a value such as -1.33333333333333333 is
  // not rounded through a double first. The loop reads pairs: "0 0 4" gives one point, and the
  // unpaired 4 is dropped.
  std::istringstream in(text);
  std::vector<GeoPointFigure*> out;
  std::string x, y;
  while (in >> x >> y) out.push_back(AddTo<GeoPointFigure>(doc, GeoPt(x, y)));
  return out;
}

// The order of the corners is the order of the boundary, so the same four points can give a square
// or a crossed figure. The corners are attached before the polygon enters the document.
GeoPolygonFigure* PolygonOn(GeoDocument& doc, const std::vector<GeoPointFigure*>& corners) {
  auto* polygon = new GeoPolygonFigure();
  for (GeoPointFigure* p : corners) polygon->AddVertex(p);
  doc.Store().AddFigure(polygon);
  return polygon;
}

// 160 columns by 100 rows, both ends included. Pictures compared through this box say nothing
// about pixels outside it, such as row 100.
const UiRect kPolygonTarget = UiRect::Of(0, 0, 159, 99);

// A figure that stores itself under another class's type code with slots
// of the wrong classes, to feed the readers what the program never writes.
class CraftedRecord : public GeoFigure {
 public:
  // The counts split the flat slot list into groups, in order. Counts {2, 1} with slots {a, b,
  // circle} are stored as 2, a, b, 1, circle; counts {-4} store four slots with no number ahead of
  // them.
  CraftedRecord(uint32_t type, std::vector<int32_t> counts, std::vector<GeoFigure*> slots, bool curve)
      : type_(type), counts_(std::move(counts)), slots_(std::move(slots)), curve_(curve) {}
  uint32_t TypeCode() const override { return type_; }
  // Needed when a slot must hold a relation that is itself built on this record: the record has to
  // exist first and gets the slot filled afterwards. A bad index throws through at().
  void SetSlot(size_t index, GeoFigure* figure) { slots_.at(index) = figure; }
  // The order must match what a reader of the borrowed type code expects: the common figure
  // fields, then the curve value if there is one, then the groups of slots. Otherwise loading
  // would fail for another reason than the one under test.
  void Save(DataStream& stream) override {
    GeoFigure::Save(stream);
    // The records given the circle and arc codes 5 and 1 need a well-formed curve value ahead of
    // their slots, so that the reader gets past it and judges the slots.
    if (curve_) {
      GeoCurveRecord value;
      value.kind = GeoCurveRecord::kCircle;
      value.c = DecimalNumber(1);
      value.Save(stream);
    }
    size_t slot = 0;
    for (int32_t count : counts_) {
      if (count >= 0) stream.WriteInt32(count);
      // The stored count may promise far more than follows. With a count of 1000000 and one slot,
      // the number is written in full, the loop is capped at 4, and the slot check stops it after
      // one object.
      const int32_t written = count < 0 ? -count : std::min<int32_t>(count, 4);
      for (int32_t i = 0; i < written && slot < slots_.size(); ++i) stream.WriteObject(slots_[slot++]);
    }
  }

 private:
  uint32_t type_;
  std::vector<int32_t> counts_;  // a negative count: that many slots without a count before them
  std::vector<GeoFigure*> slots_;
  bool curve_;
};

// A relation stored as a paired relation whose partner is of another class.
class CraftedPair : public GeoRelation {
 public:
  CraftedPair(GeoFigure* a, GeoFigure* b, GeoFigure* partner) : GeoRelation(a, b), partner_(partner) {}
  // The same code that the test below expects readers to treat as a paired relation, so the reader
  // of that class gets the partner written by SaveOwn.
  uint32_t TypeCode() const override { return 40; }

 protected:
  // The partner comes first, then an integer. Only the partner is meant to be wrong, so the
  // integer is still written to keep the record at its full length.
  void SaveOwn(DataStream& stream) override {
    stream.WriteObject(partner_);
    stream.WriteInt32(0);
  }

 private:
  GeoFigure* partner_;
};

}}  // namespace

TEST_F(PolygonTest, ATriangleIsFilledThroughFourOutlinePoints) {
  const auto canvas = Canvas();
  GeoDocument doc;
  // At 10 pixels per unit about (80, 50), with y upwards, these corners fall on (40, 70), (120,
  // 70) and (80, 20), well inside the compared picture.
  const auto corners = CornersOf(doc, "-4 -2 4 -2 0 3");
  for (GeoPointFigure* p : corners) p->SetAttributeBits(kGeoAttrVisible, true);
  auto* triangle = PolygonOn(doc, corners);
  // Three corners and the first one again: the outline is closed by repeating its start, which the
  // check on outline[3] confirms.
  ASSERT_EQ(triangle->OutlineCount(2, canvas.get()), 4);
  GeoPoint outline[4];
  triangle->Outline(outline, 4, 2, canvas.get());
  EXPECT_TRUE(outline[3].x == outline[0].x && outline[3].y == outline[0].y);
  Draw([&] { triangle->Draw(*canvas); });
  const std::string drawn = Picture(screen, kPolygonTarget);
  EXPECT_GT(CountSet(screen), 0);
  screen.Clear();
  // The expected picture comes from the canvas itself, drawing the same four points. The test thus
  // ties the polygon to its outline without fixing how the canvas fills.
  Draw([&] { canvas->DrawPolygon(outline, 4); });
  EXPECT_EQ(drawn, Picture(screen, kPolygonTarget));
  // Hiding one corner stops the drawing; selecting all corners copy-marks.
  screen.Clear();
  corners[1]->SetAttributeBits(kGeoAttrVisible, false);
  Draw([&] { triangle->Draw(*canvas); });
  EXPECT_EQ(CountSet(screen), 0);
  EXPECT_TRUE(triangle->Area() == DecimalNumber());
  // Two of three corners are selected, which must not be enough to mark the polygon. The second
  // one is still hidden, so visibility plays no part in the mark.
  corners[0]->SetAttributeBits(kGeoAttrSelected, true);
  corners[1]->SetAttributeBits(kGeoAttrSelected, true);
  triangle->PropagateCopyMark();
  EXPECT_EQ(triangle->Attributes() & kGeoAttrCopyMark, 0);
  // The last corner gets the copy mark itself, not a selection. The polygon must accept a mix:
  // each corner counts if it is selected or already marked.
  corners[2]->SetAttributeBits(kGeoAttrCopyMark, true);
  triangle->PropagateCopyMark();
  EXPECT_NE(triangle->Attributes() & kGeoAttrCopyMark, 0);
  EXPECT_FALSE(triangle->IsSelected());
  // The box covers the whole triangle and the answer is still 0. Note that the second corner
  // remains hidden at this point.
  EXPECT_EQ(triangle->HitTest(GeoBox(-10, -10, 10, 10), 0), 0);
}

TEST_F(PolygonTest, ALensOfTwoArcsLoadsInSideModeAndDrawsBothArcs) {
  const auto canvas = Canvas();
  GeoDocument doc;
  auto* p = AddTo<GeoPointFigure>(doc, GeoPt(-2, 0));
  auto* q = AddTo<GeoPointFigure>(doc, GeoPt(2, 0));
  auto* c1 = AddTo<GeoPointFigure>(doc, GeoPt(0, 2));
  auto* c2 = AddTo<GeoPointFigure>(doc, GeoPt(0, -1));
  // Both arcs run counterclockwise from p to q. About (0, 2) the angle goes from 225 to 315
  // degrees, a quarter turn; about (0, -1) it goes from about 153 to 387, some 233 degrees. Both
  // therefore bulge below the chord, one inside the other.
  auto* minor = AddTo<GeoArcFigure>(doc, p, q, c1);
  auto* major = AddTo<GeoArcFigure>(doc, p, q, c2);
  auto* lens = new GeoPolygonFigure();
  lens->AddVertex(p);
  lens->AddVertex(q);
  lens->AddSide(minor);
  lens->AddSide(major);
  doc.Store().AddFigure(lens);
  GeoDocument back;
  // The side mode is checked on a reloaded copy, so it has to survive saving or be worked out
  // again by the reader. A result of 0 means the whole list was read.
  ASSERT_EQ(GeoLoadList(GeoSavedList(*GeoOldestFirst(doc), false), back.Store().Objects(), true), 0);
  GeoPolygonFigure* loaded = nullptr;
  // Pointers into the first document are of no use here, so the copy is found by its type code.
  // The cast is sound only because code 8 belongs to polygons.
  for (GeoFigure* f = back.Store().Objects().First(); f; f = back.Store().Objects().Next()) {
    if (f->TypeCode() == 8) loaded = static_cast<GeoPolygonFigure*>(f);
  }
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->SideMode(), 1);
  const auto arcs = loaded->Sides();
  ASSERT_EQ(arcs.size(), 2u);
  // The arcs meet at q, which is counted once, hence the minus 1: with 5 and 9 samples the outline
  // would have 13 points.
  const int32_t n1 = arcs[0]->SampleCount(canvas.get()), n2 = arcs[1]->SampleCount(canvas.get());
  ASSERT_EQ(loaded->OutlineCount(2, canvas.get()), n1 + n2 - 1);
  std::vector<GeoPoint> expected(static_cast<size_t>(n1 + n2 - 1));
  arcs[0]->Sample(expected.data(), n1, false);
  // Both arcs start at p, so the second must be walked backwards to close the loop p, q, p. Its
  // first sample lands on index n1 - 1 and overwrites the q that ended the first arc.
  arcs[1]->Sample(expected.data() + n1 - 1, n2, true);
  Draw([&] { loaded->Draw(*canvas); });
  const std::string drawn = Picture(screen, kPolygonTarget);
  screen.Clear();
  Draw([&] { canvas->DrawPolygon(expected.data(), static_cast<int32_t>(expected.size())); });
  EXPECT_EQ(drawn, Picture(screen, kPolygonTarget));
  // The region between the two arcs: the major segment less the minor one.
  EXPECT_NEAR(PolyDbl(loaded->Area()), PolyDbl(arcs[1]->SegmentArea()) - PolyDbl(arcs[0]->SegmentArea()), 1e-12);
  EXPECT_NEAR(PolyDbl(loaded->Perimeter()), PolyDbl(arcs[0]->Length() + arcs[1]->Length()), 1e-12);
}

TEST(GeoPolygons, SameVerticesInAnyOrder) {
  GeoDocument doc;
  const auto c = CornersOf(doc, "0 0 1 0 0 1 1 1");
  auto* a = PolygonOn(doc, {c[0], c[1], c[2]});
  // A rotation of the first triangle. The next two cover the near misses: one holds the same three
  // corners and a fourth, the other has three corners but one of them differs. Neither the count
  // nor containment alone gives the answer.
  auto* b = PolygonOn(doc, {c[2], c[0], c[1]});
  auto* d = PolygonOn(doc, {c[0], c[1], c[2], c[3]});
  auto* e = PolygonOn(doc, {c[0], c[1], c[3]});
  EXPECT_TRUE(a->HasSameVertices(b));
  EXPECT_FALSE(a->HasSameVertices(d));
  EXPECT_FALSE(a->HasSameVertices(e));
}

TEST(GeoPolygons, StraightAreasAreTheExactShoelaceAreas) {
  // Simple polygons with integer corners (either orientation) and their
  // exact areas, computed with fractions.
  const struct {
    // For "-7 4 5 6 -4 -3" the cross products are -62, 9 and -37. Their sum is -90, and half of
    // its absolute value is 45. The last two rows are one square walked in both directions.
    const char* corners;
    const char* area;
  } cases[] = {
      {"-6 7 5 1 3 -5 0 -4 -1 -9 -2 -8", "78.5"},
      {"-7 4 0 3 1 4 0 -7", "40"},
      {"-2 -1 5 2 0 9 -1 3", "31"},
      {"-2 8 1 6 2 2 2 -3 -5 -6", "59.5"},
      {"-2 0 -2 4 -2 9 0 2 3 2 1 -8 -1 -3 -3 -6", "40"},
      {"-7 4 5 6 -4 -3", "45"},
      {"0 0 3 0 3 3 0 3", "9"},
      {"0 0 0 3 3 3 3 0", "9"},
  };
  for (const auto& c : cases) {
    GeoDocument doc;
    auto* polygon = PolygonOn(doc, CornersOf(doc, c.corners));
    // Comparing the text leaves no tolerance: a single wrong digit in the decimal result fails,
    // and the message shows both numbers.
    EXPECT_EQ(GeoText(polygon->Area()), GeoText(GeoNum(c.area))) << c.corners;
  }
}

TEST(GeoPolygons, CurvedSidesAddOrRemoveTheirSegments) {
  // Corners, then arc sides as "start end cx cy" (indices of the corners),
  // and the area of the region that the boundary encloses, computed
  // symbolically.
  const struct {
    // In the first row the arc from (0, 0) to (2, 0) about (1, 1) is a quarter turn outside the
    // square and adds pi/2 - 1 to 4. With its ends swapped, the arc goes the long way round the
    // other corners; its segment of 3 pi/2 + 1 less the square leaves 1.712. In the last row the
    // arc bends into the square and takes 1.284 off 9.
    const char* corners;
    const char* arcs;
    double area;
  } cases[] = {
      {"0 0 2 0 2 2 0 2", "0 1 1 1", 4.5707963267948966192},
      {"0 0 2 0 2 2 0 2", "1 0 1 1", 1.7123889803846898577},
      {"0 0 4 0 3 3 0 2", "0 1 2 -1.33333333333333333; 3 2 1.75 1.75", 16.532089853728221937},
      {"1 1 5 2 2 6", "1 2 2.7 3.4", 15.629602135198355064},
      {"0 0 0 3 3 3 3 0", "0 1 -1.5 1.5", 7.7157082647114826067},
  };
  for (const auto& c : cases) {
    GeoDocument doc;
    const auto corners = CornersOf(doc, c.corners);
    auto* polygon = new GeoPolygonFigure();
    for (GeoPointFigure* p : corners) polygon->AddVertex(p);
    std::istringstream arcs(c.arcs);
    std::string item;
    // A row may hold several arcs separated by semicolons; the space after one is skipped by the
    // extraction below. Corners that no arc joins keep a straight side.
    while (std::getline(arcs, item, ';')) {
      std::istringstream in(item);
      size_t start = 0, end = 0;
      std::string cx, cy;
      in >> start >> end >> cx >> cy;
      auto* centre = AddTo<GeoPointFigure>(doc, GeoPt(cx, cy));
      polygon->AddSide(AddTo<GeoArcFigure>(doc, corners[start], corners[end], centre));
    }
    doc.Store().AddFigure(polygon);
    // The tolerance is wider than elsewhere because the expected areas are doubles and one centre,
    // at -4/3, is written with a limited number of digits.
    EXPECT_NEAR(PolyDbl(polygon->Area()), c.area, 1e-9) << c.corners << " / " << c.arcs;
  }
}

TEST(GeoPolygons, SelfIntersectionAndPerimeter) {
  GeoDocument doc;
  const auto c = CornersOf(doc, "0 0 2 0 2 2 0 2");
  auto* square = PolygonOn(doc, c);
  // The order (0, 0), (2, 2), (2, 0), (0, 2) makes the first and third sides the diagonals of the
  // square, which cross at (1, 1).
  auto* bowTie = PolygonOn(doc, {c[0], c[2], c[1], c[3]});
  auto* backwards = PolygonOn(doc, {c[3], c[2], c[1], c[0]});
  EXPECT_FALSE(square->IsSelfIntersecting());
  EXPECT_TRUE(bowTie->IsSelfIntersecting());
  EXPECT_TRUE(square->Area() == DecimalNumber(4));
  // Walking the corners the other way must not turn the area negative.
  EXPECT_TRUE(backwards->Area() == DecimalNumber(4));
  EXPECT_TRUE(square->Perimeter() == DecimalNumber(8));
  GeoRect r;
  ASSERT_TRUE(square->GetBounds(r, 0));
  EXPECT_TRUE(r.xmax == DecimalNumber(2) && r.ymin == DecimalNumber());
}

TEST(GeoPolygons, MadeFromSelectedPointsOrSides) {
  GeoDocument doc;
  const auto c = CornersOf(doc, "0 0 4 0 0 3");
  // Three selected points in the order of the list: no lines needed.
  for (GeoPointFigure* p : {c[2], c[0], c[1]}) p->SetAttributeBits(kGeoAttrSelected, true);
  // The polygon is handed over without being put in the document, so the test owns it. Declared
  // after doc, it is destroyed before the document and its points. The corners must come out in
  // list order, although they were selected as third, first, second.
  std::unique_ptr<GeoPolygonFigure> triangle(GeoPolygonFigure::CreateFromSelection(doc.Figures()));
  ASSERT_NE(triangle, nullptr);
  const auto corners = triangle->Vertices();
  ASSERT_EQ(corners.size(), 3u);
  EXPECT_TRUE(corners[0] == c[0] && corners[1] == c[1] && corners[2] == c[2]);
  // A selected figure that is no point: none.
  auto* line = AddTo<GeoLineFigure>(doc);
  line->SetAttributeBits(kGeoAttrSelected, true);
  EXPECT_EQ(GeoPolygonFigure::CreateFromPoints(doc.Figures()), nullptr);
  line->SetAttributeBits(kGeoAttrSelected, false);
  // Four points of which one is joined to no other: none.
  auto* lonely = AddTo<GeoPointFigure>(doc, GeoPt(9, 9));
  lonely->SetAttributeBits(kGeoAttrSelected, true);
  // No segment exists yet, so four points cannot be put in order by following joins. Three points
  // need none, since any order of them gives the same triangle.
  EXPECT_EQ(GeoPolygonFigure::CreateFromPoints(doc.Store().Objects()), nullptr);
  lonely->SetAttributeBits(kGeoAttrSelected, false);
  // An arc and its chord with both ends: a region of two corners whose
  // area is the arc's segment.
  auto* centre = AddTo<GeoPointFigure>(doc, GeoPt(2, 0));
  auto* arc = AddTo<GeoArcFigure>(doc, c[0], c[1], centre);
  auto* chord = AddTo<GeoSegmentFigure>(doc, c[0], c[1]);
  // Only the two shared ends may stay selected beside the sides; the third point belongs to
  // neither the arc nor the chord.
  c[2]->SetAttributeBits(kGeoAttrSelected, false);
  arc->SetAttributeBits(kGeoAttrSelected, true);
  chord->SetAttributeBits(kGeoAttrSelected, true);
  std::unique_ptr<GeoPolygonFigure> region(GeoPolygonFigure::CreateFromSides(doc.Store().Objects()));
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->Vertices().size(), 2u);
  // The centre is the middle of the chord, so the arc is a half circle of radius 2 and both areas
  // should be 2 pi.
  EXPECT_NEAR(PolyDbl(region->Area()), PolyDbl(arc->SegmentArea()), 1e-12);
  // A visible circle among the sides: none; a hidden one is ignored.
  auto* circle = AddTo<GeoFreeCircleFigure>(doc);
  circle->SetAttributeBits(kGeoAttrSelected, true);
  EXPECT_EQ(GeoPolygonFigure::CreateFromSides(doc.Store().Objects()), nullptr);
  // The circle stays selected and is only hidden, so the next call shows that visibility decides
  // whether it blocks the polygon.
  circle->SetAttributeBits(kGeoAttrVisible, false);
  std::unique_ptr<GeoPolygonFigure> again(GeoPolygonFigure::CreateFromSides(doc.Store().Objects()));
  EXPECT_NE(again, nullptr);
}

TEST(GeoPolygons, SidesInChainOrderAndJoinsThroughSegments) {
  GeoDocument doc;
  const auto c = CornersOf(doc, "0 0 4 0 4 4 0 4");
  GeoSegmentFigure* sides[4];
  // Selected out of order: the chain puts them in order.
  const int order[4][2] = {{2, 3}, {0, 1}, {3, 0}, {1, 2}};
  // Taken as listed, the sides join corners 2-3, 0-1, 3-0, 1-2, and neighbours in the list do not
  // always touch. The maker has to match ends to get the boundary 0, 1, 2, 3.
  for (int i = 0; i < 4; ++i) {
    sides[i] = AddTo<GeoSegmentFigure>(doc, c[static_cast<size_t>(order[i][0])], c[static_cast<size_t>(order[i][1])]);
    sides[i]->SetAttributeBits(kGeoAttrSelected, true);
  }
  std::unique_ptr<GeoPolygonFigure> square(GeoPolygonFigure::CreateFromSides(doc.Store().Objects()));
  ASSERT_NE(square, nullptr);
  EXPECT_TRUE(square->Area() == DecimalNumber(16));
  EXPECT_FALSE(square->IsSelfIntersecting());
  // The corners themselves, chained by the segments that join them.
  EXPECT_EQ(c[0]->FindJoin(c[1]), sides[1]);
  // Opposite corners: no segment joins them directly, and a path over a third corner does not
  // count as a join.
  EXPECT_EQ(c[0]->FindJoin(c[2]), nullptr);
  // The sides must be deselected first, since making a polygon from points gives up when a
  // selected figure is not a point.
  for (GeoSegmentFigure* s : sides) s->SetAttributeBits(kGeoAttrSelected, false);
  for (GeoPointFigure* p : {c[0], c[2], c[1], c[3]}) p->SetAttributeBits(kGeoAttrSelected, true);
  std::unique_ptr<GeoPolygonFigure> chained(GeoPolygonFigure::CreateFromPoints(doc.Store().Objects()));
  ASSERT_NE(chained, nullptr);
  EXPECT_FALSE(chained->IsSelfIntersecting());
  // Deleting a side deletes the polygon over its corners.
  auto* shaded = PolygonOn(doc, c);
  // This side joins corners 1 and 2. The polygon was built from corners alone and never given the
  // segment, yet it must go too. It is read again after the deletion, so deleted figures have to
  // stay allocated for now.
  doc.Store().DeleteOne(sides[3]);
  EXPECT_TRUE(shaded->IsDeleted());
}

TEST(GeoPolygons, AJoinSearchThatLeadsBackToItselfEnds) {
  GeoDocument doc;
  auto* p = AddTo<GeoPointFigure>(doc, GeoPt(0, 0));
  auto* q = AddTo<GeoPointFigure>(doc, GeoPt(1, 0));
  // A midpoint constraint whose third figure is its own first: each search
  // through it starts again where it began.
  AddTo<GeoTripleConstraint>(doc, p, q, p);
  // What matters is that the call returns at all; p and q have no segment between them, so the
  // answer is null.
  EXPECT_EQ(p->FindJoin(q), nullptr);
  // The same answer is expected when the limit on the search is passed explicitly.
  EXPECT_EQ(p->FindJoin(q, 3), nullptr);
  auto* r = AddTo<GeoPointFigure>(doc, GeoPt(1, 1));
  auto* s = AddTo<GeoPointFigure>(doc, GeoPt(0, 1));
  for (GeoPointFigure* f : {p, q, r, s}) f->SetAttributeBits(kGeoAttrSelected, true);
  // The same loop is now reached through the polygon maker, with four selected points so that
  // joins are needed. The last two points have no joins at all.
  EXPECT_EQ(GeoPolygonFigure::CreateFromPoints(doc.Store().Objects()), nullptr);
}

TEST(GeoPolygons, AreaSumsCountPolygonsAndShadedCircles) {
  GeoDocument doc;
  for (int i = 0; i < 2; ++i) {
    auto* circle = AddTo<GeoFreeCircleFigure>(doc, GeoPt(i * 3, 0), DecimalNumber(1));
    circle->SetFlagBits(kGeoFlagShaded, true);
  }
  AddTo<GeoFreeCircleFigure>(doc, GeoPt(9, 9), DecimalNumber(5));  // not shaded
  PolygonOn(doc, CornersOf(doc, "0 0 2 0 2 1 0 1"));
  // Two shaded free circles, one unshaded and one polygon are in the list, and only the polygon
  // counts.
  EXPECT_EQ(doc.Store().Objects().CountAreas(), 1);  // free circles (type 4) are not counted
  auto* c0 = AddTo<GeoPointFigure>(doc, GeoPt(5, 5));
  auto* c1 = AddTo<GeoPointFigure>(doc, GeoPt(6, 5));
  auto* c2 = AddTo<GeoPointFigure>(doc, GeoPt(8, 8));
  auto* c3 = AddTo<GeoPointFigure>(doc, GeoPt(8, 9));
  // The circles added here are built on points that belong to doc. This document is declared later
  // and so is destroyed first, while those points still exist.
  GeoDocument sums;
  auto* a = AddTo<GeoCircleFigure>(sums, c0, c1);
  auto* b = AddTo<GeoCircleFigure>(sums, c2, c3);
  a->SetFlagBits(kGeoFlagShaded, true);
  b->SetFlagBits(kGeoFlagShaded, true);
  AddTo<GeoCircleFigure>(sums, c0, c3);  // not shaded
  PolygonOn(sums, CornersOf(sums, "0 0 2 0 2 1 0 1"));
  EXPECT_EQ(sums.Figures().CountAreas(), 3);
  // Two circles of radius 1 and a 2 by 1 rectangle: pi + pi + 2 for the areas, and 2 pi + 2 pi + 6
  // for the perimeters below. The unshaded circle adds to neither.
  EXPECT_EQ(GeoText(sums.Figures().SumAreas()), GeoText(GeoNum("8.28318530717958")));
  EXPECT_EQ(GeoText(sums.Figures().SumPerimeters()), GeoText(GeoNum("18.5663706143592")));
  // A shaded ellipse counts with pi a b.
  GeoHeld<GeoPointFigure> o(GeoPt(0, 0)), u(GeoPt(2, 0)), v(GeoPt(0, 1));
  auto* ellipse = AddTo<GeoCentreConicFigure>(sums, o.get(), u.get(), v.get());
  ellipse->SetFlagBits(kGeoFlagShaded, true);
  EXPECT_EQ(sums.Figures().CountAreas(), 4);
}

TEST_F(PolygonTest, EveryClassComesBackByteForByteAndDrawsTheSame) {
  const auto canvas = Canvas();
  GeoDocument doc;
  const auto p = CornersOf(doc, "0 0 2 0 0 2 -5 -3 -3 -3 -5 -2 3 -3 6 -3 4 -1 -6 3");
  auto* line = AddTo<GeoLineFigure>(doc, DecimalNumber(), DecimalNumber(1), DecimalNumber(4));
  auto* segment = AddTo<GeoSegmentFigure>(doc, p[1], p[2]);
  auto* free = AddTo<GeoFreeCircleFigure>(doc, GeoPt(-6, 3), DecimalNumber(1));
  free->SetFlagBits(kGeoFlagShaded, true);
  auto* circle = AddTo<GeoCircleFigure>(doc, p[0], p[1]);
  auto* arc = AddTo<GeoArcFigure>(doc, p[1], p[2], p[0]);
  AddTo<GeoConicFigure>(doc, GeoConic());
  AddTo<GeoCentreConicFigure>(doc, p[3], p[4], p[5]);
  AddTo<GeoFocusConicFigure>(doc, p[6], p[7], p[8], 0);
  AddTo<GeoFocusConicFigure>(doc, p[9], line, nullptr, 2);
  int32_t singular = 0;
  AddTo<GeoTransformFigure>(doc, GeoTransformFromMatrix(GeoPt(1, 1), GeoPt(0, 2), GeoPt(3, 0), &singular));
  AddTo<GeoTranslationFigure>(doc, GeoPt(1, 2));
  AddTo<GeoReflectionFigure>(doc, DecimalNumber(1), DecimalNumber(), DecimalNumber(-1));
  AddTo<GeoRotationFigure>(doc, GeoPt(1, 1), GeoNum("0.3"));
  AddTo<GeoDilationFigure>(doc, GeoPt(1, 1), DecimalNumber(2));
  AddTo<GeoRelation29>(doc, p[0], p[1], DecimalNumber(2));
  AddTo<GeoRelation33>(doc, line, segment, DecimalNumber(1));
  // The partners refer to each other, so both must exist before either can be linked. Whichever is
  // stored first names a figure whose own record has not been written yet, which the reader has to
  // resolve.
  auto* pairA = new GeoRelation40(p[2], p[3], 1);
  auto* pairB = new GeoRelation40(p[3], p[2], 2);
  pairA->SetPartner(pairB);
  pairB->SetPartner(pairA);
  doc.Store().AddFigure(pairA);
  doc.Store().AddFigure(pairB);
  AddTo<GeoRelation53>(doc, p[8], circle, DecimalNumber(), DecimalNumber(), DecimalNumber(1));
  AddTo<GeoPairConstraint>(doc, p[0], p[1], 6);
  AddTo<GeoTripleConstraint>(doc, p[3], p[4], p[5]);
  AddTo<GeoTripleConstraintB>(doc, p[0], p[2], nullptr);
  auto* other = AddTo<GeoLineFigure>(doc, DecimalNumber(1), DecimalNumber(), DecimalNumber(-1));
  AddTo<GeoSidedTripleConstraint>(doc, line, other, nullptr);
  AddTo<GeoOwningTripleConstraint>(doc, p[6], p[7], AddTo<GeoLineFigure>(doc));
  auto* polygon = PolygonOn(doc, {p[0], p[1], p[2]});
  // Here the side is added after the polygon has entered the document, unlike in the tests above,
  // and must still be saved with it.
  polygon->AddSide(arc);
  // The reference picture is taken before any saving, so a change made by the save itself would
  // show up as a difference too.
  Draw([&] { doc.Store().Objects().DrawAll(*canvas); });
  const std::string drawn = Picture(screen, kPolygonTarget);
  for (bool native : {false, true}) {
    const std::vector<uint8_t> bytes = GeoSavedList(*GeoOldestFirst(doc), native);
    GeoDocument back;
    ASSERT_EQ(GeoLoadList(bytes, back.Store().Objects(), true), 0) << native;
    EXPECT_EQ(back.Store().Objects().Count(), doc.Store().Objects().Count());
    // The reloaded list is saved as it stands, without being reordered. Equal bytes therefore
    // require that loading keeps the order of the records as well as their contents.
    EXPECT_EQ(GeoHex(GeoSavedList(back.Store().Objects(), native)), GeoHex(bytes)) << native;
    // Without this, pixels left from the previous drawing would hide anything the reloaded figures
    // fail to draw.
    screen.Clear();
    Draw([&] { back.Store().Objects().DrawAll(*canvas); });
    EXPECT_EQ(Picture(screen, kPolygonTarget), drawn) << native;
  }
}

TEST(GeoPolygons, ReadersRefuseSlotsOfTheWrongClassAndImpossibleCounts) {
  GeoDocument doc;
  auto* a = AddTo<GeoPointFigure>(doc, GeoPt(0, 0));
  auto* b = AddTo<GeoPointFigure>(doc, GeoPt(1, 0));
  auto* line = AddTo<GeoLineFigure>(doc);
  auto* circle = AddTo<GeoFreeCircleFigure>(doc);
  // A sound relation of its own. It serves below as a partner of the wrong class, so that case
  // fails on the class and not on a broken record.
  auto* tie = AddTo<GeoRelation27>(doc, a, line);
  // A rim relation that names the circle and a figure the circle is not
  // built on.
  auto* foreignRim = new CraftedRecord(5, {-4}, {a, b, nullptr, nullptr}, true);
  const ShortRef keepForeign(foreignRim);
  const ShortRef foreignTie(new GeoRelation27(line, foreignRim));
  // The record and the relation now refer to each other. The relation does name this circle, but
  // its other figure is the line, while the circle's slots hold a and b; that mismatch is what the
  // reader must notice.
  foreignRim->SetSlot(3, static_cast<GeoFigure*>(foreignTie.Get()));
  struct Crafted {
    const char* what;
    GeoFigure* figure;
  } crafted[] = {
      {"a rim relation of a figure the circle is not built on", foreignRim},
      {"a circle whose centre is a line", new CraftedRecord(5, {-4}, {line, b, nullptr, nullptr}, true)},
      {"an arc whose end is a circle", new CraftedRecord(1, {-6}, {a, b, nullptr, nullptr, circle, nullptr}, true)},
      {"a polygon vertex that is a line", new CraftedRecord(8, {2, 0}, {a, line}, false)},
      {"a polygon side that is a circle", new CraftedRecord(8, {2, 1}, {a, b, circle}, false)},
      {"a vertex count beyond the bytes", new CraftedRecord(8, {1000000}, {a}, false)},
      {"a negative side count", new CraftedRecord(8, {1, -1}, {a}, false)},
      {"a pair constraint without its second figure", new CraftedRecord(54, {-2}, {a, nullptr}, false)},
      {"a partner that is no paired relation", new CraftedPair(a, b, tie)},
  };
  for (const Crafted& c : crafted) {
    GeoFigureList list;
    // The sound figures go in first, so the ordinary figures named by a crafted record are in the
    // list ahead of it and load correctly. The crafted record comes last.
    for (GeoFigure* f : {static_cast<GeoFigure*>(a), static_cast<GeoFigure*>(b), static_cast<GeoFigure*>(line),
                         static_cast<GeoFigure*>(circle), static_cast<GeoFigure*>(tie)}) {
      list.Add(f);
    }
    list.Add(c.figure);
    for (bool native : {false, true}) {
      GeoDocument back;
      // One error code is expected for each case, wrong class and impossible count alike, in both
      // stored forms. Each load gets a fresh document, so figures left by a refused one cannot
      // affect the next.
      EXPECT_EQ(GeoLoadList(GeoSavedList(list, native), back.Store().Objects(), true), kStreamErrBadLength)
          << c.what << (native ? " (native)" : "");
    }
  }
}
