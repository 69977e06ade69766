// Angle marks: the quadrant chosen between two segments and moved by a drag,
// parallel lines without arc or value, the middle direction across the full
// turn, the label's turn and distance through a drag, undo and a stored
// document, the pixels of a marked right angle, and a partner box that goes
// alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/math/geo_measure.h"
#include "apps/geometry/measure/geo_angle_mark.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "apps/geometry/plots/geo_plots.h"
#include "graph_engine_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

class AngleMarkTest : public GeoGraphEngineTest {
 public:
  GeoPointFigure* At(GeoDocument& doc, const GeoPoint& p) {
    auto* f = new GeoPointFigure(p);
    doc.Store().AddFigure(f);
    return f;
  }
  // The mark box and its label box on the measurement, linked as a pair.
  std::pair<GeoMeasureBox*, GeoMeasureBox*> Pair(GeoDocument& doc, GeoMeasure* m) {
    m->SetValue(kAngleView);
    auto* mark = new GeoMeasureBox(m, 1, GeoPt(0, 0));
    auto* label = new GeoMeasureBox(m, 2, GeoPt(0, 0));
    doc.Store().AddFigure(mark);
    doc.Store().AddFigure(label);
    mark->Decoration()->SetLink(0, label);
    label->Decoration()->SetLink(1, mark);
    return {mark, label};
  }
  static GeoAngleMark* MarkOf(GeoMeasureBox* box) { return static_cast<GeoAngleMark*>(box->Decoration()); }
  static GeoAngleLabel* LabelOf(GeoMeasureBox* box) { return static_cast<GeoAngleLabel*>(box->Decoration()); }
  static std::vector<uint8_t> Saved(GeoDocument& doc) {
    return streamtest::WriteTwoPass([&](DataStream& s) {
             StreamSetWriteNative(false);
             doc.Save(s);
           })
        .bytes;
  }
  static int32_t LoadInto(GeoDocument& doc, const std::vector<uint8_t>& bytes) {
    StreamResetByteOrder();
    auto reader = streamtest::ReaderOf(bytes);
    if (static_cast<uint32_t>(reader->ReadInt32()) == 0xCE000000u) StreamSetReadNative(true);
    doc.Load(*reader);
    const int32_t code = reader->ErrorCode();
    StreamResetByteOrder();
    return code;
  }
  // Whether m lies strictly inside the angle from u to w (the smaller one).
  static bool Inside(const GeoPoint& u, const GeoPoint& w, const GeoPoint& m) {
    const bool ccw = !GeoPointCross(u, w).IsNegative();
    const DecimalNumber a = GeoPointCross(u, m);
    const DecimalNumber b = GeoPointCross(m, w);
    return ccw ? (!a.IsNegative() && !b.IsNegative()) : (a.IsNegative() && b.IsNegative());
  }
};

}}  // namespace

TEST_F(AngleMarkTest, TheMarkLiesBetweenTwoSegmentsAndADragMovesItToTheVerticalAngle) {
  struct Case {
    int vx, vy, ax, ay, bx, by;
    bool reverseFirst;
  };
  // Segments from the vertex to a and to b; the first written from a when
  // reverseFirst is set, so that its line's normal points the other way.
  const Case cases[] = {
      {0, 0, 4, 0, 2, 2, false}, {0, 0, 4, 0, 2, 2, true},  {1, 1, -3, 1, 1, 4, false},
      {0, 0, 3, 1, -2, 2, true}, {2, -1, 5, -3, 4, 2, false}, {0, 0, -4, -1, -1, -4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ax << "," << c.ay << " " << c.bx << "," << c.by << " " << c.reverseFirst);
    GeoDocument doc;
    GeoPointFigure* v = At(doc, GeoPt(c.vx, c.vy));
    GeoPointFigure* a = At(doc, GeoPt(c.ax, c.ay));
    GeoPointFigure* b = At(doc, GeoPt(c.bx, c.by));
    auto* s1 = c.reverseFirst ? new GeoSegmentFigure(a, v) : new GeoSegmentFigure(v, a);
    auto* s2 = new GeoSegmentFigure(v, b);
    doc.Store().AddFigure(s1);
    doc.Store().AddFigure(s2);
    doc.EndEdit();
    auto boxes = Pair(doc, new SegmentPairMeasure(s1, s2));
    GeoAngleMarkGeometry g;
    ASSERT_TRUE(MarkOf(boxes.first)->Geometry(boxes.first, nullptr, &g));
    EXPECT_TRUE(GeoPointEqual(g.vertex, v->GetPosition()));
    const GeoPoint u = GeoPointSubtract(a->GetPosition(), v->GetPosition());
    const GeoPoint w = GeoPointSubtract(b->GetPosition(), v->GetPosition());
    const GeoPoint mid = GeoPointSubtract(g.middle, g.vertex);
    EXPECT_TRUE(Inside(u, w, mid));
    EXPECT_TRUE(Close(mid.Length(), DecimalNumber(1)));
    // The arc runs counter-clockwise and covers the angle of the segments.
    EXPECT_TRUE(Close(GeoAngleBetween(GeoPointSubtract(g.start, g.vertex), GeoPointSubtract(g.end, g.vertex)),
                      GeoAngleBetween(u, w) < DecPi() ? GeoAngleBetween(u, w) : GeoAngleBetween(w, u)));
    // A drag to the far side of the vertex marks the vertical angle.
    const int32_t before = MarkOf(boxes.first)->Quadrant();
    boxes.first->MoveByDrag(GeoPointSubtract(v->GetPosition(), mid));
    EXPECT_EQ(MarkOf(boxes.first)->Quadrant(), before ^ 3);
    ASSERT_TRUE(MarkOf(boxes.first)->Geometry(boxes.first, nullptr, &g));
    EXPECT_TRUE(Inside(u.Negated(), w.Negated(), GeoPointSubtract(g.middle, g.vertex)));
    // The box never moved: the drag went to the decoration.
    EXPECT_TRUE(GeoPointEqual(boxes.first->GetPosition(), GeoPt(0, 0)));
  }
}

TEST_F(AngleMarkTest, ParallelLinesShowNeitherArcNorValue) {
  GeoDocument doc;
  auto* l1 = new GeoLineFigure(DecimalNumber(1), DecimalNumber(1), DecimalNumber(-1));
  auto* l2 = new GeoLineFigure(DecimalNumber(2), DecimalNumber(2), DecimalNumber(3));
  doc.Store().AddFigure(l1);
  doc.Store().AddFigure(l2);
  doc.EndEdit();
  auto boxes = Pair(doc, new LinePairMeasure(l1, l2));
  GeoAngleMarkGeometry g;
  EXPECT_FALSE(MarkOf(boxes.first)->Geometry(boxes.first, nullptr, &g));
  l1->SetAttributeBits(kGeoAttrVisible, false);
  l2->SetAttributeBits(kGeoAttrVisible, false);
  auto canvas = Canvas();
  GeoFigureViewport view(&doc.Figures());
  Draw([&] { view.DrawCurve(*canvas); });
  EXPECT_EQ(CountSet(screen), 0);
  // Neither box can be hit.
  GeoRect everywhere;
  everywhere.Set(DecimalNumber(-8), DecimalNumber(-5), DecimalNumber(8), DecimalNumber(5));
  EXPECT_EQ(boxes.first->HitTest(everywhere, 0), 0);
  EXPECT_FALSE(boxes.second->TapTest(everywhere));
  MbString text;
  EXPECT_FALSE(boxes.second->Decoration()->ValueText(boxes.second, 12, &text));
}

TEST_F(AngleMarkTest, TheMiddleOfAnArcAcrossTheFullTurnPointsBetweenItsEnds) {
  // Lines through the origin at -10 and +10 degrees: the quadrant whose arc
  // runs from 350 to 10 degrees has its middle at 0, not at 180.
  GeoDocument doc;
  const DecimalNumber t = DecTan(DecPi() / DecimalNumber(18));
  auto* l1 = new GeoLineFigure(t, DecimalNumber(1), DecimalNumber(0));   // y = -t x
  auto* l2 = new GeoLineFigure(t.UnaryMinus(), DecimalNumber(1), DecimalNumber(0));  // y = t x
  doc.Store().AddFigure(l1);
  doc.Store().AddFigure(l2);
  doc.EndEdit();
  auto boxes = Pair(doc, new LinePairMeasure(l1, l2));
  boxes.first->MoveByDrag(GeoPt(5, 0));
  GeoAngleMarkGeometry g;
  ASSERT_TRUE(MarkOf(boxes.first)->Geometry(boxes.first, nullptr, &g));
  EXPECT_TRUE(g.endAngle < g.startAngle);
  EXPECT_TRUE(Close(g.middle.x, DecimalNumber(1)));
  EXPECT_TRUE(Close(g.middle.y, DecimalNumber(0)));
}

TEST_F(AngleMarkTest, TheLabelFollowsItsDragAndComesBackFromAFileAndFromUndo) {
  SetAngleUnit(2);
  StupSetPackedOption(0, 0);
  GeoDocument doc;
  GeoPointFigure* v = At(doc, GeoPt(-2, -2));
  auto* s1 = new GeoSegmentFigure(v, At(doc, GeoPt(4, -2)));
  auto* s2 = new GeoSegmentFigure(v, At(doc, GeoPt(-2, 3)));
  doc.Store().AddFigure(s1);
  doc.Store().AddFigure(s2);
  doc.EndEdit();
  auto boxes = Pair(doc, new SegmentPairMeasure(s1, s2));
  boxes.second->SetText(MbString("A="));
  doc.EndEdit();
  auto canvas = Canvas();
  GeoFigureViewport view(&doc.Figures());
  Draw([&] { view.DrawCurve(*canvas); });
  // The caption of the pair is the label's; both show the value.
  EXPECT_EQ(std::string(boxes.first->GetText().Text()), "A=");
  boxes.second->RefreshValueText();
  EXPECT_EQ(std::string(boxes.second->GetShownText().Text()), "A=90");
  boxes.first->RefreshValueText();
  EXPECT_EQ(std::string(boxes.first->GetShownText().Text()), "A=90");
  EXPECT_EQ(std::string(boxes.first->ValueText12().Text()), "90");
  // The label sits 40 pixels (4 units) from the vertex on the middle line.
  GeoAngleLabel* label = LabelOf(boxes.second);
  EXPECT_TRUE(Close(label->Distance(), DecimalNumber(40)));
  const GeoPoint at = GeoPointSubtract(boxes.second->GetPosition(), v->GetPosition());
  EXPECT_TRUE(Close(at.Length(), DecimalNumber(4), "1e-6"));
  EXPECT_TRUE(Close(at.x, at.y, "1e-6"));
  // Dragged to twice that distance, turned a little.
  doc.BeginEdit();
  const GeoPoint p = GeoPointAdd(v->GetPosition(), GeoPt(2, 8));
  boxes.second->MoveByDrag(p);
  const DecimalNumber distance = GeoPointDistance(p, v->GetPosition()) * DecimalNumber(10);
  EXPECT_TRUE(Close(label->Distance(), distance, "1e-6"));
  boxes.second->MoveByDrag(GeoPointAdd(v->GetPosition(), GeoPointScale(at, DecimalNumber(2))));
  EXPECT_TRUE(Close(label->Distance(), DecimalNumber(40) * DecimalNumber(2), "1e-6"));
  EXPECT_TRUE(Close(DecCos(label->Turn()), DecimalNumber(1), "1e-9"));
  boxes.second->MoveByDrag(p);
  const DecimalNumber turn = label->Turn();
  doc.EndEdit();
  screen.Clear();
  Draw([&] { view.DrawCurve(*canvas); });
  const std::string drawn = Picture(screen, UiRect::Of(0, 0, 159, 99));
  // Saved, read and saved again: the same bytes, the same picture, the same
  // placement.
  if (const char* seeds = std::getenv("GEO_FIGURE_SEED_DIR")) {
    std::vector<uint8_t> list = GeoSavedList(doc.Figures(), false);
    list.insert(list.begin(), uint8_t{4});  // the stream's version
    std::ofstream(std::string(seeds) + "/angle_marks", std::ios::binary)
        .write(reinterpret_cast<const char*>(list.data()), static_cast<std::streamsize>(list.size()));
  }
  const std::vector<uint8_t> bytes = Saved(doc);
  if (const char* seeds = std::getenv("GEO_DOCUMENT_SEED_DIR")) {
    std::ofstream(std::string(seeds) + "/angle_marks.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  GeoDocument back;
  ASSERT_EQ(LoadInto(back, bytes), 0);
  EXPECT_EQ(GeoHex(Saved(back)), GeoHex(bytes));
  std::vector<GeoMeasureBox*> loaded;
  GeoFigureListIter it(back.Figures());
  while (GeoFigure* f = it.Next()) {
    if (auto* box = dynamic_cast<GeoMeasureBox*>(f)) loaded.push_back(box);
  }
  ASSERT_EQ(loaded.size(), 2u);
  ASSERT_EQ(loaded[0]->DecorationKind(), 1);
  EXPECT_EQ(loaded[0]->Decoration()->Link(0), loaded[1]);
  EXPECT_EQ(loaded[1]->Decoration()->Link(1), loaded[0]);
  EXPECT_EQ(LabelOf(loaded[1])->Turn(), turn);
  EXPECT_EQ(LabelOf(loaded[1])->Distance(), label->Distance());
  EXPECT_EQ(MarkOf(loaded[0])->Quadrant(), MarkOf(boxes.first)->Quadrant());
  screen.Clear();
  GeoFigureViewport backView(&back.Figures());
  Draw([&] { backView.DrawCurve(*canvas); });
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, 159, 99)), drawn);
  // Cut short anywhere: an error and an empty store.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    GeoDocument part;
    EXPECT_NE(LoadInto(part, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)), 0) << cut;
    EXPECT_EQ(part.Store().Count(), 0) << cut;
  }
  // Undo brings back the label's placement and the mark's quadrant.
  doc.BeginEdit();
  const int32_t quadrant = MarkOf(boxes.first)->Quadrant();
  boxes.first->MoveByDrag(GeoPt(-5, -5));
  boxes.second->MoveByDrag(GeoPt(3, 3));
  EXPECT_NE(MarkOf(boxes.first)->Quadrant(), quadrant);
  doc.Undo();
  EXPECT_EQ(MarkOf(boxes.first)->Quadrant(), quadrant);
  EXPECT_EQ(label->Turn(), turn);
}

TEST_F(AngleMarkTest, TheMarkOfARightAngleDrawsAnArcWithAnArrowHead) {
  GeoDocument doc;
  GeoPointFigure* v = At(doc, GeoPt(0, 0));
  auto* s1 = new GeoSegmentFigure(v, At(doc, GeoPt(5, 0)));
  auto* s2 = new GeoSegmentFigure(v, At(doc, GeoPt(0, 4)));
  doc.Store().AddFigure(s1);
  doc.Store().AddFigure(s2);
  doc.EndEdit();
  auto boxes = Pair(doc, new SegmentPairMeasure(s1, s2));
  auto canvas = Canvas();
  Draw([&] { boxes.first->Draw(*canvas); });
  // A quarter arc of 20 pixels about the vertex (80, 50), from the first
  // segment counter-clockwise to the second, the head at its end.
  const std::string picture = Picture(screen, UiRect::Of(78, 26, 102, 51));
  EXPECT_EQ(picture,
      ".........................\n"
      ".......X.................\n"
      ".....XX..................\n"
      "...XX....................\n"
      "..XXXX...................\n"
      "...XX.XXX................\n"
      ".....XX..XXX.............\n"
      ".......X....X............\n"
      ".............XX..........\n"
      "...............X.........\n"
      "................X........\n"
      ".................X.......\n"
      "..................X......\n"
      "..................X......\n"
      "...................X.....\n"
      "....................X....\n"
      "....................X....\n"
      "....................X....\n"
      ".....................X...\n"
      ".....................X...\n"
      ".....................X...\n"
      "......................X..\n"
      "......................X..\n"
      "......................X..\n"
      "......................X..\n"
      ".........................\n") << picture;
  // The mark is hit on its arc's rectangle, not elsewhere.
  GeoRect near, far;
  near.SetAroundPoint(GeoPt("1.4", "1.4"), GeoNum("0.05"));
  far.SetAroundPoint(GeoPt(-3, -3), GeoNum("0.05"));
  EXPECT_EQ(boxes.first->HitTest(near, 1), 1);
  EXPECT_EQ(boxes.first->HitTest(far, 1), 0);
}

TEST_F(AngleMarkTest, ABoxThatGoesAloneLeavesNoLinkBehind) {
  GeoDocument doc;
  GeoPointFigure* v = At(doc, GeoPt(0, 0));
  auto* s1 = new GeoSegmentFigure(v, At(doc, GeoPt(5, 0)));
  auto* s2 = new GeoSegmentFigure(v, At(doc, GeoPt(0, 4)));
  doc.Store().AddFigure(s1);
  doc.Store().AddFigure(s2);
  doc.EndEdit();
  auto* m = new SegmentPairMeasure(s1, s2);
  m->SetValue(kAngleView);
  MeasureRef hold(m);
  GeoHeld<GeoMeasureBox> mark(m, 1, GeoPt(0, 0));
  {
    GeoHeld<GeoMeasureBox> label(m, 2, GeoPt(0, 0));
    mark->Decoration()->SetLink(0, label);
    label->Decoration()->SetLink(1, mark);
    MbString caption;
    EXPECT_TRUE(mark->Decoration()->Caption(mark, &caption));
  }
  EXPECT_EQ(mark->Decoration()->Link(0), nullptr);
  // Without its label the mark keeps its own caption and text.
  mark->SetText(MbString("m"));
  EXPECT_EQ(std::string(mark->GetText().Text()), "m");
}
