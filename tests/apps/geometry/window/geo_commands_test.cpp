// The geometry window's commands as the menus and buttons send them: the menu bar in its
// display order, the constructions' refusals, Regular n-gon, Toggle Axes, Paste, Delete,
// Undo, the measurements and the animation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "apps/geometry/animation/geo_animation_edit_window.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_polygon_figure.h"
#include "apps/geometry/math/geo_intersect.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/plots/geo_viewport.h"
#include "geo_tool_fixture.h"
#include "numtext/decimal_builtin.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/text_node.h"
#include "ui/ui_controls.h"
#include "ui/var_stream.h"
#include "ui/ui_menu.h"
#include "ui/ui_status_line.h"

namespace { inline namespace TLX_UNITY_ID {

double Num(const DecimalNumber& x) { return BcdToDouble(&x); }

// Extends the tool fixture with readers for what the window shows: the status text and the live
// menu tree. The tests send commands by number and then judge the result through these readers,
// through figure counts by type code and through the document's current measurement.
class GeoCommandTest : public GeoToolTest {
 protected:
  // Gives an empty string when there is no status line, when the object there is of another type,
  // when item 1 is missing or when its text is null. A wrong state therefore shows up as a failed
  // comparison, not as a crash.
  std::string Status() {
    UiObject* line = w->StatusLine();
    if (!line || line->type != UiStatusLine::kType) return "";
    UiTextButton* item = static_cast<UiStatusLine*>(line)->FindItem(1);
    return item && item->Text() ? item->Text() : "";
  }
  // The ids of a menu's items in display order (0 for a separator).
  static std::vector<int> Ids(UiObject* menu) {
    // A null menu gives an empty list, so the result of Submenu can be passed straight in. An item
    // that opens a submenu may itself have id 0: position 5 of the Edit menu reads 0 here, yet
    // Submenu(edit, 5) has eight items.
    std::vector<int> ids;
    // Type 10 is the object type of a menu item; children of other types are skipped. It has
    // nothing to do with the figure type code 10 that the tests below count with Count(10).
    for (UiObject* c = menu ? menu->firstChild : nullptr; c; c = c->next)
      if (c->type == 10) ids.push_back((c->style & kUiMenuSeparator) ? 0 : c->id);
    return ids;
  }
  // The index counts separators too, so it matches a position in the list that Ids returns. In the
  // Draw menu, position 7 is the first 0 after 2027, and Submenu(draw, 7) opens the menu with 2030
  // and 2031.
  static UiObject* Submenu(UiObject* menu, int index) {
    int i = 0;
    for (UiObject* c = menu ? menu->firstChild : nullptr; c; c = c->next) {
      if (c->type != 10) continue;
      // The cast relies on the type check just above. The counter moves on for menu items alone,
      // so a child of another type between two items does not shift the index.
      if (i++ == index) return static_cast<UiMenuItem*>(c)->Submenu();
    }
    return nullptr;
  }
};

TEST_F(GeoCommandTest, TheMenusShowTheirItemsInDisplayOrder) {
  UiObject* bar = w->MenuBar();
  ASSERT_NE(bar, nullptr);
  // The bar: File, Edit, View (its title command 2085), Draw, then the frame's.
  const std::vector<int> top = Ids(bar);
  // This has to be an ASSERT, since top[2] is read next and a shorter bar would be read past its
  // end.
  ASSERT_GE(top.size(), 4u);
  EXPECT_EQ(top[2], 2085);
  UiObject* file = Submenu(bar, 0);
  UiObject* edit = Submenu(bar, 1);
  UiObject* view = Submenu(bar, 2);
  UiObject* draw = Submenu(bar, 3);
  EXPECT_EQ(Ids(file), (std::vector<int>{1039, 1040, 1041}));
  EXPECT_EQ(Ids(edit), (std::vector<int>{3846, 0, 2017, 2036, 2123, 0, 0, 0, 0, 1026, 1027, 1028, 1030, 1029, 0, 1914}));
  EXPECT_EQ(Ids(Submenu(edit, 5)), (std::vector<int>{2105, 2098, 2099, 2102, 2103, 2101, 2104, 2100}));
  EXPECT_EQ(Ids(Submenu(edit, 7)), (std::vector<int>{2009, 2013, 2124, 0, 2041, 0, 2010, 2011, 2012, 2014}));
  EXPECT_EQ(Ids(view), (std::vector<int>{2114, 902, 914, 900, 901, 2134, 0, 2016, 2116, 0, 2122}));
  EXPECT_EQ(Ids(draw), (std::vector<int>{2048, 2049, 2047, 2051, 2050, 2028, 2027, 0, 2032, 2033, 0, 2038, 0, 2040, 2271,
                                         0, 2037, 0, 0, 0, 0}));
  EXPECT_EQ(Ids(Submenu(draw, 7)), (std::vector<int>{2030, 2031}));
  EXPECT_EQ(Ids(Submenu(draw, 10)), (std::vector<int>{2137, 2136, 2135}));
  EXPECT_EQ(Ids(Submenu(draw, 15)),
            (std::vector<int>{2194, 2214, 2196, 2197, 2200, 2203, 2204, 2207, 2211, 2213}));
  EXPECT_EQ(Ids(Submenu(draw, 18)), (std::vector<int>{2132, 2131, 2130, 0, 2111, 2106, 2107, 2108, 2109, 2110, 0, 2119}));
  EXPECT_EQ(Ids(Submenu(draw, 20)),
            (std::vector<int>{2020, 2025, 2022, 2021, 2019, 2024, 2026, 0, 2127, 2129, 2128, 2125, 2126}));
}

TEST_F(GeoCommandTest, ConstructionsWithTheWrongSelectionChangeNothingAndSaySo) {
  AddPoint(*w->Document(), 1, 1);
  const int before = w->Document()->Figures().Count();
  struct Case {
    uint16_t command;
    const char* message;
  };
  for (const Case& c : {Case{2021, "Need 2 lines selected"}, Case{2019, "Need 2 lines selected"},
                        Case{2022, "Need segment selected"}, Case{2020, "Need segment selected"},
                        Case{2024, "Need point+line"}, Case{2025, "Need point+line"},
                        Case{2009, "Need point and curve"}}) {
    SCOPED_TRACE(c.command);
    // Checked again before each command, so a refused command that left a measurement behind would
    // stop the test here and not blur the next case.
    ASSERT_EQ(w->Document()->CurrentMeasure().Get(), nullptr);
    Command(c.command);
    EXPECT_EQ(Status(), c.message);
    EXPECT_EQ(w->Document()->Figures().Count(), before);
  }
}

TEST_F(GeoCommandTest, TwoSelectedLinesMeetInOnePointAndASegmentGetsItsMidpoint) {
  // One tool command serves for four taps: the tool stays active after its first line, and two
  // taps define each line.
  Command(2047);
  const UiPoint a = w->ModelToCanvas(GeoPt(-4, 0)), b = w->ModelToCanvas(GeoPt(4, 0));
  const UiPoint c = w->ModelToCanvas(GeoPt(0, -2)), d = w->ModelToCanvas(GeoPt(0, 2));
  TapAt(a.x, a.y);
  TapAt(b.x, b.y);
  TapAt(c.x, c.y);
  TapAt(d.x, d.y);
  ASSERT_EQ(Count(6), 2);
  GeoDocument* doc = w->Document();
  doc->SelectAll(false);
  GeoFigureList& figures = doc->Figures();
  // First and Next take no position from the caller, so the list itself keeps the place of the
  // walk. Two walks over the same list must not be nested; collect the figures in a vector first,
  // as the loop for lines does.
  for (GeoFigure* f = figures.First(); f; f = figures.Next())
    if (f->TypeCode() == 6) f->SetAttributeBits(kGeoAttrSelected, true);
  // The selection bits were set straight on the figures, so the current measurement is brought up
  // to date before a command that depends on the selection is sent.
  doc->RefreshMeasurement();
  // The taps have already added points of their own, so the check after the command compares with
  // this count and not with a fixed number.
  const int points = Count(7);
  std::vector<GeoFigure*> lines;
  for (GeoFigure* f = figures.First(); f; f = figures.Next())
    if (f->TypeCode() == 6) lines.push_back(f);
  int32_t flag = 0;
  // The expected point is computed from the lines as they stand in the document. Taps fall on
  // whole pixels, so the crossing need not be exactly (0, 0), and the comparison below can stay as
  // tight as 1e-9.
  const GeoPoint crossing = GeoIntersectLines(lines[0]->GetLine(), lines[1]->GetLine(), &flag, GeoPoint());
  Command(2021);
  EXPECT_EQ(Count(7), points + 1);
  bool onBoth = false;
  for (GeoFigure* f = figures.First(); f; f = figures.Next())
    if (f->TypeCode() == 7 && std::fabs(Num(f->GetPosition().x - crossing.x)) < 1e-9 &&
        std::fabs(Num(f->GetPosition().y - crossing.y)) < 1e-9)
      onBoth = true;
  EXPECT_TRUE(onBoth);
  // A segment: its midpoint.
  BoxRecorder::answers = {kSysBoxOk};
  // Clear All asks for confirmation, so the answer has to be queued before the command is sent.
  Command(1914);
  Command(2049);
  const UiPoint p = w->ModelToCanvas(GeoPt(-2, 2)), q = w->ModelToCanvas(GeoPt(4, 2));
  TapAt(p.x, p.y);
  TapAt(q.x, q.y);
  // Writes the bit for every figure, true for segments and false for the rest, so no
  // SelectAll(false) is needed first.
  for (GeoFigure* f = figures.First(); f; f = figures.Next())
    f->SetAttributeBits(kGeoAttrSelected, f->TypeCode() == 10);
  doc->RefreshMeasurement();
  Command(2022);
  // Two end points and the midpoint. The fixed number holds because Clear All removed the points
  // of the first half.
  EXPECT_EQ(Count(7), 3);
}

// The two crossings of a line and a circle, or of two circles, become two points bound to
// both figures and paired with each other, so that each keeps to its own crossing when the
// figures move and after the document is saved and read back.
TEST_F(GeoCommandTest, IntersectionPairsTheTwoCrossingsOfACircle) {
  const auto tap = [&](int x, int y) {
    const UiPoint at = w->ModelToCanvas(GeoPt(x, y));
    TapAt(at.x, at.y);
  };
  // Compares the decimals exactly, so it finds a point just where the tap's pixel maps back to
  // that very coordinate. Callers check for null.
  const auto pointAt = [&](int x, int y) -> GeoFigure* {
    GeoFigureList& figures = w->Document()->Figures();
    for (GeoFigure* f = figures.First(); f; f = figures.Next())
      if (f->TypeCode() == 7 && f->GetPosition().x == DecimalNumber(x) && f->GetPosition().y == DecimalNumber(y))
        return f;
    return nullptr;
  };
  // Measures how far a point misses a figure: the value of the line's equation at the point, or
  // the distance to the centre less the radius. With centre (0, 1) and radius 2, the point (2, 1)
  // gives 2 - 2 = 0.
  const auto on = [](const GeoFigure* point, const GeoFigure* figure) {
    if (figure->TypeCode() == 6) return std::fabs(Num(GeoLineValueAt(point->GetPosition(), figure->GetLine()))) < 1e-9;
    const GeoCircle c = figure->GetCurveRecord();
    return std::fabs(Num(GeoPointDistance(point->GetPosition(), c.centre) - c.radius)) < 1e-9;
  };
  struct Case {
    bool twoCircles;
  };
  for (const Case& c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.twoCircles);
    // Fetched inside the loop because the first case ends with a document read back from a
    // variable.
    GeoDocument* doc = w->Document();
    BoxRecorder::answers = {kSysBoxOk};
    Command(1914);
    if (c.twoCircles) {
      Command(2028);
      tap(-2, -1);
      tap(-2, 1);
    } else {
      // In this case the line y = 0 runs 1 below the centre of a circle of radius 2, so the
      // crossings lie at about x = -1.73 and x = 1.73, from 4 - 1 = 3.
      Command(2047);
      tap(-3, 0);
      tap(3, 0);
    }
    Command(2028);
    tap(0, 1);
    tap(0, 3);
    // Held as a pointer and not a reference, because it is pointed at the list of the loaded
    // document further down.
    GeoFigureList* figures = &doc->Figures();
    GeoFigure* first = nullptr;
    GeoFigure* second = nullptr;
    // The first line or circle found goes to first, and a later one goes to second. A third would
    // overwrite second, so the case must hold exactly two such figures.
    for (GeoFigure* f = figures->First(); f; f = figures->Next()) {
      if (f->TypeCode() != 6 && f->TypeCode() != 5) continue;
      (first ? second : first) = f;
    }
    ASSERT_NE(second, nullptr);
    doc->SelectAll(false);
    first->SetAttributeBits(kGeoAttrSelected, true);
    second->SetAttributeBits(kGeoAttrSelected, true);
    doc->RefreshMeasurement();
    const int points = Count(7);
    Command(2021);
    ASSERT_EQ(Count(7), points + 2);
    std::vector<GeoFigure*> made;
    for (GeoFigure* f = figures->First(); f; f = figures->Next())
      if (f->TypeCode() == 7 && on(f, first) && on(f, second)) made.push_back(f);
    ASSERT_EQ(made.size(), 2u);
    // Relation 50 joins the two crossings to each other, while relation 27 binds a point to a
    // figure it lies on.
    GeoFigure* pairing = made[0]->FindRelation(made[1], 50);
    ASSERT_NE(pairing, nullptr);
    // These two lines sample one binding of each point. After the document is read back, points
    // are collected by having both bindings, which covers the other two.
    EXPECT_EQ(made[0]->FindRelation(first, 27) != nullptr, true);
    EXPECT_EQ(made[1]->FindRelation(second, 27) != nullptr, true);
    // Undo takes all of it back in one step.
    const int objects = doc->Store().Objects().Count();
    w->Undo();
    EXPECT_EQ(Count(7), points);
    // A second Undo takes back the first, so the intersection points are in the document again
    // when it is saved.
    w->Undo();
    ASSERT_EQ(doc->Store().Objects().Count(), objects);
    // Saved and read back, then the second circle's centre dragged: both points stay on
    // both figures and apart.
    std::string error;
    ASSERT_EQ(w->WriteStateVariable("crossing", "main", &error), 0) << error;
    McsVarReader in("crossing", "main", GeoWindow::kStateType);
    w->LoadState(in);
    ASSERT_FALSE(in.Failed()) << in.ErrorCode();
    doc = w->Document();
    figures = &doc->Figures();
    ASSERT_EQ(doc->Store().Objects().Count(), objects);
    // The figure pointers gathered so far belong to the document before the load, so they are
    // dropped and looked up again in the new one.
    made.clear();
    first = second = nullptr;
    for (GeoFigure* f = figures->First(); f; f = figures->Next()) {
      if (f->TypeCode() == 6 || f->TypeCode() == 5) (first ? second : first) = f;
    }
    // Here the points are found by their relations and not by their position as before, which
    // shows that the bindings themselves were saved and read.
    for (GeoFigure* f = figures->First(); f; f = figures->Next())
      if (f->TypeCode() == 7 && f->FindRelation(first, 27) && f->FindRelation(second, 27)) made.push_back(f);
    ASSERT_EQ(made.size(), 2u);
    ASSERT_NE(second, nullptr);
    GeoFigure* centre = pointAt(0, 1);
    ASSERT_NE(centre, nullptr);
    doc->SelectAll(false);
    centre->SetAttributeBits(kGeoAttrSelected, true);
    const UiPoint from = w->ModelToCanvas(centre->GetPosition());
    w->DragSelection(from, UiPoint{static_cast<int16_t>(from.x + 15), static_cast<int16_t>(from.y + 5)});
    // Makes sure that the drag moved the centre. Without it the checks below would pass on a
    // construction that had not changed.
    ASSERT_NE(centre->GetPosition().x, DecimalNumber(0));
    for (GeoFigure* p : made) {
      EXPECT_TRUE(on(p, first));
      EXPECT_TRUE(on(p, second));
    }
    // Both points sitting on the same crossing would still satisfy the checks above, so their
    // distance is checked as well.
    EXPECT_GT(Num(GeoPointDistance(made[0]->GetPosition(), made[1]->GetPosition())), 0.5);
  }
}

// A line that touches a circle meets it once: one point, no pairing.
TEST_F(GeoCommandTest, IntersectionOfATangentMakesOnePoint) {
  // The figures are built from exact numbers and not by taps. A pixel's rounding would make the
  // line miss the circle or cut it twice, and the tangent case would be lost.
  GeoDocument* doc = w->Document();
  GeoPointFigure* centre = AddPoint(*doc, 0, 0);
  GeoPointFigure* rim = AddPoint(*doc, 2, 0);
  auto* circle = new GeoCircleFigure(centre, rim);
  doc->Store().AddFigure(circle);
  // The coefficients 0, 1, -2 stand for 0*x + 1*y - 2 = 0, the line y = 2. The circle has its
  // centre at the origin and radius 2, so they touch at (0, 2).
  auto* line = new GeoLineFigure(DecimalNumber(0), DecimalNumber(1), DecimalNumber(-2));
  doc->Store().AddFigure(line);
  doc->EndEdit();
  doc->SelectAll(false);
  circle->SetAttributeBits(kGeoAttrSelected, true);
  line->SetAttributeBits(kGeoAttrSelected, true);
  doc->RefreshMeasurement();
  ASSERT_NE(doc->CurrentMeasure().Get(), nullptr);
  ASSERT_EQ(doc->CurrentMeasure().Get()->TypeCode(), 14u);
  Command(2021);
  // The centre, the rim point and the one point of contact. The loop below skips the first two by
  // their pointers.
  ASSERT_EQ(Count(7), 3);
  GeoFigureList& figures = doc->Figures();
  for (GeoFigure* f = figures.First(); f; f = figures.Next()) {
    if (f == centre || f == rim || f->TypeCode() != 7) continue;
    EXPECT_NEAR(Num(f->GetPosition().x), 0, 1e-9);
    EXPECT_NEAR(Num(f->GetPosition().y), 2, 1e-9);
    EXPECT_NE(f->FindRelation(circle, 27), nullptr);
    EXPECT_NE(f->FindRelation(line, 27), nullptr);
    EXPECT_EQ(f->FindDependentByKind(32), nullptr);
  }
}

// Shade On/Off: a polygon is shaded by standing in the document as a figure of its own, an
// arc by the sector of its centre and ends, a circle by its filled bit; each a second time
// takes the shading back and leaves the figures it was made of.
TEST_F(GeoCommandTest, ShadeAddsAndRemovesThePolygonOfTheSelection) {
  const auto tap = [&](int x, int y) {
    const UiPoint at = w->ModelToCanvas(GeoPt(x, y));
    TapAt(at.x, at.y);
  };
  // Selects the figures of one type, deselects all others and returns the measurement that
  // results, which may be null. No figure here has type 0, so select(0) clears the selection. The
  // document is fetched on each call because the test loads a new one midway.
  const auto select = [&](uint32_t type) {
    GeoDocument* doc = w->Document();
    GeoFigureList& figures = doc->Figures();
    for (GeoFigure* f = figures.First(); f; f = figures.Next()) f->SetAttributeBits(kGeoAttrSelected, f->TypeCode() == type);
    doc->RefreshMeasurement();
    return doc->CurrentMeasure().Get();
  };
  // Returns the first polygon figure of the current document, or null. Null is the sign that the
  // shading is off, since an unshaded polygon has no figure of its own.
  const auto polygon = [&]() -> GeoPolygonFigure* {
    GeoFigureList& figures = w->Document()->Figures();
    for (GeoFigure* f = figures.First(); f; f = figures.Next())
      if (f->TypeCode() == 8) return static_cast<GeoPolygonFigure*>(f);
    return nullptr;
  };
  // A triangle of three segments.
  Command(2038);
  // The fourth tap returns to the first corner and closes the shape, which leaves three segments
  // on three shared corners.
  tap(-2, -1);
  tap(2, -1);
  tap(0, 2);
  tap(-2, -1);
  ASSERT_EQ(Count(10), 3);
  GeoMeasure* m = select(10);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->TypeCode(), 6u);
  Command(2123);
  ASSERT_NE(polygon(), nullptr);
  EXPECT_TRUE(static_cast<PolygonMeasure*>(w->Document()->CurrentMeasure().Get())->Shaded());
  const double area = Num(polygon()->Area());
  // Base 4 times height 3, halved, is 6. The tolerance allows for corners that were tapped on
  // whole pixels.
  EXPECT_NEAR(area, 6, 0.5);
  // Nothing selected: the total area counts it.
  select(0);
  ASSERT_NE(w->Document()->CurrentMeasure().Get(), nullptr);
  EXPECT_EQ(w->Document()->CurrentMeasure().Get()->TypeCode(), 21u);
  // The polygon is the one area in the document, so the total must equal it exactly and no
  // tolerance is needed.
  EXPECT_EQ(Num(w->Document()->CurrentMeasure().Get()->Value(kAreaView)), area);
  Command(2123);  // the total: nothing to shade
  EXPECT_NE(polygon(), nullptr);
  // Saved and read back with it.
  std::string error;
  ASSERT_EQ(w->WriteStateVariable("shaded", "main", &error), 0) << error;
  McsVarReader in("shaded", "main", GeoWindow::kStateType);
  w->LoadState(in);
  ASSERT_FALSE(in.Failed()) << in.ErrorCode();
  ASSERT_NE(polygon(), nullptr);
  // Off again from the segments: the polygon goes, the segments and corners stay; Undo.
  select(10);
  Command(2123);
  EXPECT_EQ(polygon(), nullptr);
  EXPECT_FALSE(static_cast<PolygonMeasure*>(w->Document()->CurrentMeasure().Get())->Shaded());
  EXPECT_EQ(Count(10), 3);
  EXPECT_EQ(Count(7), 3);
  w->Undo();
  EXPECT_NE(polygon(), nullptr);

  // An arc: the sector of its centre and two ends, with the arc as its side.
  BoxRecorder::answers = {kSysBoxOk};
  Command(1914);
  Command(2027);
  tap(0, 0);
  tap(2, 0);
  tap(0, 2);
  ASSERT_EQ(Count(1), 1);
  m = select(1);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->TypeCode(), 4u);
  GeoFigure* arc = m->Figure(0);
  Command(2123);
  GeoPolygonFigure* sector = polygon();
  ASSERT_NE(sector, nullptr);
  // The sector's list of sides holds the arc figure itself and not a copy, and the count below
  // shows that no points were added for its corners.
  EXPECT_EQ(sector->Sides(), std::vector<GeoArcFigure*>{static_cast<GeoArcFigure*>(arc)});
  EXPECT_EQ(Count(7), 3);
  // The arc stays the selection and the measurement.
  EXPECT_TRUE(arc->IsSelected());
  // The second 2123 acts on the current selection, so the shading can be taken off again only if
  // the arc is still what is measured.
  EXPECT_EQ(w->Document()->CurrentMeasure().Get()->Figure(0), arc);
  Command(2123);
  EXPECT_EQ(polygon(), nullptr);
  EXPECT_EQ(Count(1), 1);

  // A circle: its filled bit.
  Command(2028);
  tap(-3, -3);
  tap(-2, -3);
  m = select(5);
  ASSERT_NE(m, nullptr);
  GeoFigure* circle = m->Figure(0);
  Command(2123);
  // A circle carries its shading as a flag on itself, so here the flag is tested and no polygon is
  // looked for.
  EXPECT_NE(circle->Flags() & kGeoFlagShaded, 0);
  Command(2123);
  EXPECT_EQ(circle->Flags() & kGeoFlagShaded, 0);
}

// The area box of a polygon formed from the selection (not a figure of the document) is
// saved with its polygon and read back.
TEST_F(GeoCommandTest, TheAreaBoxOfAPolygonFormedFromTheSelectionReadsBack) {
  GeoDocument* doc = w->Document();
  AddPoint(*doc, 0, 0);
  AddPoint(*doc, 3, 0);
  AddPoint(*doc, 0, 2);
  // The three points are the whole selection, and the measurement forms the polygon from them. It
  // is a right triangle with legs 3 and 2, so its area is exactly 3.
  doc->SelectAll(true);
  doc->RefreshMeasurement();
  ASSERT_NE(doc->CurrentMeasure().Get(), nullptr);
  ASSERT_EQ(doc->CurrentMeasure().Get()->TypeCode(), 6u);
  Command(2196);
  ASSERT_EQ(Count(57), 1);
  std::string error;
  ASSERT_EQ(w->WriteStateVariable("formed", "main", &error), 0) << error;
  McsVarReader in("formed", "main", GeoWindow::kStateType);
  w->LoadState(in);
  ASSERT_FALSE(in.Failed()) << in.ErrorCode();
  ASSERT_EQ(Count(57), 1);
  // No polygon figure may appear in the list after loading: the area box reaches its polygon
  // through its measurement.
  ASSERT_EQ(Count(8), 0);
  GeoFigureList& figures = w->Document()->Figures();
  for (GeoFigure* f = figures.First(); f; f = figures.Next()) {
    if (f->TypeCode() != 57) continue;
    GeoMeasure* m = static_cast<GeoMeasureBox*>(f)->Measurement();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Num(m->Value(kAreaView)), 3);
  }
}

TEST_F(GeoCommandTest, RegularNGonTakesThreeToTwentySides) {
  Command(2114);
  // Covers a number below the smallest allowed and a null answer; both must leave the selection
  // tool in place. The casts give the two elements one type, without which the list's type could
  // not be deduced.
  for (const char* answer : {static_cast<const char*>("2"), static_cast<const char*>(nullptr)}) {
    GeoDialogAnswer::Reset(answer);
    Command(2119);
    EXPECT_EQ(GeoDialogAnswer::shown, 1);
    EXPECT_EQ(dynamic_cast<GeoShapeTool*>(canvas->GetTool()), nullptr);
    EXPECT_NE(dynamic_cast<GeoSelectTool*>(canvas->GetTool()), nullptr);
  }
  // The number is taken as it stands in the field; more than 20 gives 20.
  GeoDialogAnswer::Reset("25");
  Command(2119);
  ASSERT_NE(dynamic_cast<GeoShapeTool*>(canvas->GetTool()), nullptr);
  // One tap sets down the whole figure. Neighbouring sides share their vertices, so twenty sides
  // need twenty vertices and not forty.
  TapAt(40, 40);
  EXPECT_EQ(Count(7), 21);  // the centre and twenty vertices
  EXPECT_EQ(Count(10), 20);
  // Saved and read back.
  std::string error;
  ASSERT_EQ(w->WriteStateVariable("ngon", "main", &error), 0) << error;
  const int objects = w->Document()->Store().Objects().Count();
  McsVarReader in("ngon", "main", GeoWindow::kStateType);
  w->LoadState(in);
  EXPECT_FALSE(in.Failed()) << in.ErrorCode();
  EXPECT_EQ(w->Document()->Store().Objects().Count(), objects);
}

TEST_F(GeoCommandTest, ToggleAxesGoesThroughTheFourModesAndTheGrid) {
  GeoDocument* doc = w->Document();
  ASSERT_EQ(canvas->AxesMode(), 0);
  ASSERT_EQ(doc->GridOn(), 0);
  struct Step {
    int32_t mode;
    int32_t grid;
  };
  // The grid comes on with mode 3 and goes off again with mode 0. Its state is kept in three
  // places that have to agree: the document, the lattice flag of the viewport and packed option 4.
  for (const Step& s : {Step{1, 0}, Step{2, 0}, Step{3, 1}, Step{0, 0}}) {
    Command(2016);
    EXPECT_EQ(canvas->AxesMode(), s.mode);
    EXPECT_EQ(doc->GridOn(), s.grid);
    EXPECT_EQ((canvas->Viewport()->flags & kGeoViewLattice) != 0, s.grid != 0);
    EXPECT_EQ(StupGetPackedOption(4), s.grid);
  }
  // From mode 2 with the grid switched on by its item: straight to 0, grid off.
  Command(2016);
  Command(2016);
  UiMessage on;
  // A command's message type is worked out from its id: 128 + 16 * 2116 + 9 = 33993. The sum is an
  // int and the field has 16 bits, so ids above 4087 would no longer fit.
  on.type = static_cast<uint16_t>(128 + 16 * 2116 + 9);
  w->Message(on);
  ASSERT_EQ(doc->GridOn(), 1);
  Command(2016);
  EXPECT_EQ(canvas->AxesMode(), 0);
  EXPECT_EQ(doc->GridOn(), 0);
}

TEST_F(GeoCommandTest, PasteWithTheGridOnMovesTheCopiesByOneAndMinusOne) {
  GeoDocument* doc = w->Document();
  GeoPointFigure* p = AddPoint(*doc, 2, 3);
  p->SetAttributeBits(kGeoAttrSelected, true);
  doc->SetGridOn(true);
  Command(1027);
  // With the grid on, the copy of (2, 3) is expected at (3, 2): one to the right and one down.
  Command(1028);
  ASSERT_EQ(Count(7), 2);
  GeoFigureList& figures = doc->Figures();
  GeoFigure* copy = nullptr;
  // Exactly two points exist at this stage, so the figure that is not p must be the copy.
  for (GeoFigure* f = figures.First(); f; f = figures.Next())
    if (f != p) copy = f;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetPosition().x, DecimalNumber(3));
  EXPECT_EQ(copy->GetPosition().y, DecimalNumber(2));
  // Without the grid: ten pixels.
  doc->SetGridOn(false);
  Command(1028);
  ASSERT_EQ(Count(7), 3);
  // Delete takes the selection; Undo brings it back.
  doc->SelectAll(false);
  // Just the original is selected, so Delete lowers the count from three to two and leaves both
  // copies.
  p->SetAttributeBits(kGeoAttrSelected, true);
  Command(1029);
  EXPECT_EQ(Count(7), 2);
  w->Undo();
  EXPECT_EQ(Count(7), 3);
}

TEST_F(GeoCommandTest, AToolCommandMarksItsButtonAndSelectReturnsToIt) {
  Command(2028);
  EXPECT_NE(dynamic_cast<GeoCircleTool*>(canvas->GetTool()), nullptr);
  Command(2112);
  EXPECT_NE(dynamic_cast<GeoToggleSelectTool*>(canvas->GetTool()), nullptr);
  // The window remembers the button of the last standing tool. The pick tool started below hands
  // control back to the tool of that button.
  EXPECT_EQ(w->ToolButtonId(), 2112);
  // A pick tool acts once and the toggling tool of the button comes back.
  AddPoint(*w->Document(), 0, 0);
  // The two points are there so that the transformation has figures to work on. In the emptied
  // document at the end of the test, a transformation command leaves the current tool as it is.
  AddPoint(*w->Document(), 2, 0);
  Command(2127);
  EXPECT_NE(dynamic_cast<GeoReflectionTool*>(canvas->GetTool()), nullptr);
  EXPECT_EQ(Status(), "Select Axis");
  TapAt(5, 5);
  EXPECT_NE(dynamic_cast<GeoToggleSelectTool*>(canvas->GetTool()), nullptr);
  // The transformations need figures.
  BoxRecorder::answers = {kSysBoxOk};
  Command(1914);
  EXPECT_EQ(w->Document()->Figures().Count(), 0);
  Command(2125);
  EXPECT_NE(dynamic_cast<GeoToggleSelectTool*>(canvas->GetTool()), nullptr);
}


// The text dialog's box: OK with a text typed into its entry.
struct TypedBox {
  // The message box hook is a plain function with no object behind it, so the text it types has to
  // live in a static member.
  static inline std::string typed;
  static int Show(const SysMessageBox& box) {
    // A box without an entry field is cancelled, so a plain question that comes up meanwhile is
    // not confirmed by accident.
    if (!box.input) return kSysBoxCancel;
    *box.input = typed;
    return kSysBoxOk;
  }
};

TEST_F(GeoCommandTest, TextMakesABoxOfTheTypedTextAndBlankTextNothing) {
  // This hook stays in force until BoxRecorder is installed at the end of the test; the answers
  // queued for BoxRecorder play no part in between.
  SysSetMessageBoxHook(TypedBox::Show);
  TypedBox::typed = "   ";
  Command(2040);
  EXPECT_EQ(Count(58), 0);
  TypedBox::typed = "Hello";
  Command(2040);
  ASSERT_EQ(Count(58), 1);
  GeoFigureList& figures = w->Document()->Figures();
  for (GeoFigure* f = figures.First(); f; f = figures.Next()) {
    if (f->TypeCode() != 58) continue;
    EXPECT_EQ(static_cast<GeoTextBox*>(f)->GetText(), MbString("Hello"));
  }
  BoxRecorder::Install();
}

TEST_F(GeoCommandTest, TheMeasurementItemsFollowTheSelection) {
  // An id that is not in the menu bar, or that belongs to something other than a menu item, also
  // counts as not enabled.
  auto enabled = [this](uint16_t id) {
    auto* item = dynamic_cast<UiMenuItem*>(w->MenuBar()->Find(id, true));
    return item && item->IsEnabled();
  };
  Command(2049);
  TapAt(20, 20);
  TapAt(80, 40);
  GeoDocument* doc = w->Document();
  GeoFigureList& figures = doc->Figures();
  for (GeoFigure* f = figures.First(); f; f = figures.Next()) f->SetAttributeBits(kGeoAttrSelected, f->TypeCode() == 10);
  doc->RefreshMeasurement();
  w->PanelRefresh();  // the items follow the panel the selection brings
  EXPECT_TRUE(enabled(2207));
  EXPECT_FALSE(enabled(2196));
  // Draw > Measurement > Length makes a box; Area, not offered, makes none.
  Command(2196);
  EXPECT_EQ(Count(57), 0);
  Command(2207);
  EXPECT_EQ(Count(57), 1);
  doc->SelectAll(false);
  doc->RefreshMeasurement();
  w->PanelRefresh();  // the items follow the panel the selection brings
  EXPECT_FALSE(enabled(2207));
}


TEST_F(GeoCommandTest, TheTransformationDialogsAddTheirFigureOrHandOverToTheVectorPick) {
  AddPoint(*w->Document(), 1, 1);
  // General Transform, OK on the identity it proposes: a transformation figure.
  GeoDialogAnswer::Reset(nullptr);
  // Reset comes first and the button is set after it, for the General Transform case and the
  // Translation case alike. The cancelled case in between sets no button.
  GeoDialogAnswer::transformButton = 1002;
  Command(2126);
  EXPECT_EQ(GeoDialogAnswer::shown, 1);
  EXPECT_EQ(Count(21), 1);
  EXPECT_EQ(w->modalStep, 0);
  // Cancelled: nothing more.
  GeoDialogAnswer::Reset(nullptr);
  Command(2126);
  EXPECT_EQ(Count(21), 1);
  // Translation, "Select Vector": the vector pick waits with the modal step set.
  GeoDialogAnswer::Reset(nullptr);
  GeoDialogAnswer::transformButton = 1006;
  Command(2129);
  EXPECT_NE(dynamic_cast<GeoVectorPickTool*>(canvas->GetTool()), nullptr);
  EXPECT_EQ(w->modalStep, 1);
  // Any tap ends the pick, even one that hits no vector, and the modal step has to be released
  // with it.
  TapAt(3, 3);
  EXPECT_EQ(w->modalStep, 0);
}


TEST_F(GeoCommandTest, AParallelAndAPerpendicularKeepTheirAngleWhenTheLineTurns) {
  Command(2049);
  const UiPoint a = w->ModelToCanvas(GeoPt(-3, -1)), b = w->ModelToCanvas(GeoPt(1, -1));
  TapAt(a.x, a.y);
  TapAt(b.x, b.y);
  Command(2048);
  const UiPoint c = w->ModelToCanvas(GeoPt(0, 1));
  TapAt(c.x, c.y);
  GeoDocument* doc = w->Document();
  GeoFigure* segment = nullptr;
  GeoFigure* point = nullptr;
  GeoFigureList& figures = doc->Figures();
  for (GeoFigure* f = figures.First(); f; f = figures.Next()) {
    if (f->TypeCode() == 10) segment = f;
    if (f->TypeCode() == 7) point = f;
  }
  ASSERT_NE(segment, nullptr);
  // The parallel comes first and the perpendicular second; made[0] and made[1] below depend on
  // this order.
  for (uint16_t command : {2024, 2025}) {
    SCOPED_TRACE(command);
    doc->SelectAll(false);
    segment->SetAttributeBits(kGeoAttrSelected, true);
    point->SetAttributeBits(kGeoAttrSelected, true);
    doc->RefreshMeasurement();
    const int lines = Count(6);
    Command(command);
    ASSERT_EQ(Count(6), lines + 1);
  }
  std::vector<GeoFigure*> made;
  for (GeoFigure* f = figures.First(); f; f = figures.Next())
    if (f->TypeCode() == 6) made.push_back(f);
  ASSERT_EQ(made.size(), 2u);
  // The segment turned by dragging its end: the lines turn with it.
  doc->SelectAll(false);
  auto* s = static_cast<GeoTwoPointFigure*>(segment);
  s->SecondPoint()->SetAttributeBits(kGeoAttrSelected, true);
  const UiPoint from = w->ModelToCanvas(s->SecondPoint()->GetPosition());
  // Screen rows grow downwards, so taking 20 from y drags the end upwards. Only this end is
  // selected, so the segment turns and does not merely move.
  w->DragSelection(from, UiPoint{from.x, static_cast<int16_t>(from.y - 20)});
  auto dir = [](const GeoFigure* f) {
    const GeoPoint d = f->GetDirection();
    return std::atan2(Num(d.y), Num(d.x));
  };
  // A line's direction and its opposite mean the same line, so angles are compared modulo pi. The
  // difference of two atan2 values lies between -2 pi and 2 pi; adding 4 pi keeps it positive, as
  // fmod would otherwise return a negative remainder.
  const double turned = std::fmod(dir(made[0]) - dir(segment) + 4 * M_PI, M_PI);
  const double right = std::fmod(dir(made[1]) - dir(segment) + 4 * M_PI, M_PI);
  // Parallel lines may come out just above 0 or just below pi, so the nearer of the two is taken:
  // 3.14159 counts as about 0.000003. A right angle sits in the middle of the range and needs no
  // such step.
  EXPECT_NEAR(std::min(turned, M_PI - turned), 0, 1e-6);
  EXPECT_NEAR(right, M_PI / 2, 1e-6);
  // The segment began level, with a sine of 0. This proves that it really turned, without which
  // the two checks above would say nothing.
  EXPECT_GT(std::fabs(std::sin(dir(segment))), 0.1);
}

TEST_F(GeoCommandTest, ADeletedTracedPointLeavesADocumentThatReadsBack) {
  GeoDocument* doc = w->Document();
  GeoPointFigure* p = AddPoint(*doc, 1, 1);
  AddPoint(*doc, 2, 1);
  doc->SelectAll(true);
  Command(2124);
  ASSERT_EQ(doc->Animation().TraceCount(), 2);
  doc->SelectAll(false);
  p->SetAttributeBits(kGeoAttrSelected, true);
  Command(1029);
  // Deleting a point must also take its trace entry away; the entry of the other point stays and
  // is still there after the document is read back.
  EXPECT_EQ(doc->Animation().TraceCount(), 1);
  std::string error;
  ASSERT_EQ(w->WriteStateVariable("traced", "main", &error), 0) << error;
  McsVarReader in("traced", "main", GeoWindow::kStateType);
  w->LoadState(in);
  EXPECT_FALSE(in.Failed()) << in.ErrorCode();
  EXPECT_EQ(w->Document()->Animation().TraceCount(), 1);
}

TEST_F(GeoCommandTest, EditAnimationsShowsTheNamesOfTheAnimatedAndTracedPoints) {
  GeoDocument* doc = w->Document();
  AddAnimation(*doc);
  doc->SelectAll(true);
  Command(2124);
  Command(2041);
  auto* editor = dynamic_cast<GeoAnimationEditWindow*>(frame->OtherPane(w));
  ASSERT_NE(editor, nullptr);
  // Drawn after the rows were built: the names are the editor's own.
  frame->Draw();
  int names = 0;
  for (UiObject* c = editor->firstChild; c; c = c->next) {
    auto* label = dynamic_cast<UiTextButton*>(c);
    // A call of rfind with position 0 can match at the start alone, so this tests whether the
    // label begins with "Point".
    if (label && label->Text() && std::string(label->Text()).rfind("Point", 0) == 0) ++names;
  }
  EXPECT_GE(names, 2);
}

// Clear All leaves nothing of the old construction behind: no animation, no measurement of
// figures that are gone (its document would not read back), no editor of the old animation.
TEST_F(GeoCommandTest, ClearAllTakesTheAnimationTheMeasurementAndTheEditorAlong) {
  GeoDocument* doc = w->Document();
  AddAnimation(*doc);
  Command(2041);
  ASSERT_NE(dynamic_cast<GeoAnimationEditWindow*>(frame->OtherPane(w)), nullptr);
  GeoFigureList& figures = doc->Figures();
  // Selecting the segments brings up a measurement, so that Clear All has one to remove.
  for (GeoFigure* f = figures.First(); f; f = figures.Next()) f->SetAttributeBits(kGeoAttrSelected, f->TypeCode() == 10);
  doc->RefreshMeasurement();
  ASSERT_NE(doc->CurrentMeasure().Get(), nullptr);
  BoxRecorder::answers = {kSysBoxOk};
  Command(1914);
  doc = w->Document();
  EXPECT_EQ(doc->Figures().Count(), 0);
  EXPECT_EQ(doc->Animation().ItemCount(), 0);
  EXPECT_EQ(doc->CurrentMeasure().Get(), nullptr);
  // The cast gives null both for an empty pane and for a pane that holds some other window, so
  // either result is accepted.
  EXPECT_EQ(dynamic_cast<GeoAnimationEditWindow*>(frame->OtherPane(w)), nullptr);
  std::string error;
  ASSERT_EQ(w->WriteStateVariable("cleared", "main", &error), 0) << error;
  McsVarReader in("cleared", "main", GeoWindow::kStateType);
  w->LoadState(in);
  EXPECT_FALSE(in.Failed()) << in.ErrorCode();
}

// Builds the node tree of a matrix field: text cells in a grid inside brackets. The caller passes
// exactly rows * cols texts, and an empty string stands for a cell left blank.
NodeRef Cells(int rows, int cols, std::vector<const char*> texts) {
  std::vector<NodeRef> cells;
  for (const char* t : texts) cells.emplace_back(new TextNode(MbString(t)));
  return NodeRef(new BracketNode(NodeRef(new MatrixGrid(std::move(cells), rows, cols))));
}

TEST(GeoMatrixFieldTest, TheFieldsReadBackWhatTheyShowAndRefuseWhatIsNoTransform) {
  GeoTransform t;
  const NodeRef shift = Cells(2, 1, {"3", "-2"});
  // Empty: the identity; partly empty: zeros.
  ASSERT_TRUE(GeoReadMatrixNode(&t, Cells(2, 2, {"", "", "", ""}), shift));
  EXPECT_EQ(t.M.m[0][0], DecimalNumber(1));
  EXPECT_EQ(t.M.m[1][1], DecimalNumber(1));
  EXPECT_EQ(t.M.m[0][1], DecimalNumber(0));
  // The shift is stored in the third column of the matrix, next to the 2 x 2 part.
  EXPECT_EQ(t.M.m[0][2], DecimalNumber(3));
  EXPECT_EQ(t.M.m[1][2], DecimalNumber(-2));
  ASSERT_TRUE(GeoReadMatrixNode(&t, Cells(2, 2, {"2", "", "", "5"}), shift));
  EXPECT_EQ(t.M.m[0][0], DecimalNumber(2));
  EXPECT_EQ(t.M.m[0][1], DecimalNumber(0));
  EXPECT_EQ(t.M.m[1][1], DecimalNumber(5));
  // Refused, the transform untouched.
  const GeoTransform kept = t;
  // In order: a determinant of 1 * 4 - 2 * 2 = 0, a cell that is no number, two entries that are
  // too large, and two grids of the wrong shape.
  for (const NodeRef& bad : {Cells(2, 2, {"1", "2", "2", "4"}), Cells(2, 2, {"1", "x", "0", "1"}),
                             Cells(2, 2, {"1", "0", "0", "10000000"}),
                             Cells(2, 2, {"1", "0", "0", "1E9"}), Cells(2, 1, {"1", "0"}), Cells(1, 2, {"1", "0"})}) {
    EXPECT_FALSE(GeoReadMatrixNode(&t, bad, shift));
    // The entry was 5 before the loop, a value that none of the refused grids holds, so a partly
    // written transform would show here.
    EXPECT_EQ(t.M.m[1][1], kept.M.m[1][1]);
  }
  EXPECT_FALSE(GeoReadMatrixNode(&t, Cells(2, 2, {"1", "0", "0", "1"}), Cells(2, 2, {"1", "0", "0", "1"})));
  // Built and read back: the entries rounded to 3 digits.
  NodeRef matrix, vector;
  GeoBuildMatrixNode(GeoTransformRotation(DecimalNumber(1)), &matrix, &vector);
  ASSERT_TRUE(GeoReadMatrixNode(&t, matrix, vector));
  // The cosine of 1 radian is 0.5403, which three digits turn into 0.540. What is read back is the
  // rounded number shown in the field, not the one the transform was built from.
  EXPECT_NEAR(BcdToDouble(&t.M.m[0][0]), 0.54, 1e-12);
  GeoPoint v;
  ASSERT_TRUE(GeoReadVectorNode(GeoBuildVectorNode(GeoPt(2, 7)), &v));
  EXPECT_EQ(v.y, DecimalNumber(7));
  // A blank cell is refused in a vector, unlike in the matrix, where it is read as zero.
  EXPECT_FALSE(GeoReadVectorNode(Cells(2, 1, {"", "1"}), &v));
}

}  // namespace TLX_UNITY_ID
}  // namespace
