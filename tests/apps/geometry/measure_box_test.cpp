// Text and measurement boxes: the value text in the box's own number format
// or the set-up's, near-zero values, pairs, the refused formats, undo of a
// caption and placement, the stored layout with negative screen positions,
// a document of measurement boxes of every numeric kind saved, read and
// saved again byte for byte and drawn alike, and a stored measurement of no
// kind refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_polygon_figure.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "apps/geometry/plots/geo_plots.h"
#include "graph_engine_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Checks what measurement boxes show, store and undo. A measurement wraps figures, a box wraps a
// measurement, and the document's store holds both figures and boxes; Box and At build that chain,
// and Shown reads the text at its end. Saved and LoadInto carry documents through both byte
// orders. The byte order and the set-up options live outside the document, so tests set them
// before use, and the loading code resets the byte order afterwards.
class MeasureBoxTest : public GeoGraphEngineTest {
 public:
  GeoPointFigure* At(GeoDocument& doc, int x, int y) {
    auto* p = new GeoPointFigure(GeoPt(x, y));
    doc.Store().AddFigure(p);
    return p;
  }
  // The view is chosen before the box is built on the measurement. The returned pointer is
  // borrowed, since the box now belongs to the store.
  GeoMeasureBox* Box(GeoDocument& doc, GeoMeasure* m, MeasureView view, int x, int y) {
    m->SetValue(view);
    auto* box = new GeoMeasureBox(m, 0, GeoPt(x, y));
    doc.Store().AddFigure(box);
    return box;
  }
  static std::string Shown(GeoMeasureBox* box) {
    // The shown text is worked out on request: after a change of format, options or caption it has
    // to be refreshed before it is read.
    box->RefreshValueText();
    return box->GetShownText().Text();
  }
  static std::vector<uint8_t> Saved(GeoDocument& doc, bool native) {
    return streamtest::WriteTwoPass([&](DataStream& s) {
             // Set inside the callback, so that the order is in force on each run of the writer.
             StreamSetWriteNative(native);
             doc.Save(s);
           })
        .bytes;
  }
  static int32_t LoadInto(GeoDocument& doc, const std::vector<uint8_t>& bytes) {
    // Clears any order left by an earlier load, since the first word must be read in the default
    // order to be recognised.
    StreamResetByteOrder();
    auto reader = streamtest::ReaderOf(bytes);
    // The leading word tells the byte order. Native reading has to be switched on before Load,
    // which reads everything after that word.
    if (static_cast<uint32_t>(reader->ReadInt32()) == 0xCE000000u) StreamSetReadNative(true);
    doc.Load(*reader);
    // Fetched before the reset, so that the caller gets the result of the load itself.
    const int32_t code = reader->ErrorCode();
    StreamResetByteOrder();
    return code;
  }
};

}}  // namespace

// A format of the box's own wins over the set-up. Option 5 shows 3.00; the box's Fix with 3
// decimals shows 3.000 and stays so when the option becomes 7; with kNoFormat the box follows the
// option again and shows 3.0000.
TEST_F(MeasureBoxTest, ValueTextFollowsTheBoxFormatOrTheOptions) {
  GeoDocument doc;
  auto* s = new GeoSegmentFigure(At(doc, 0, 0), At(doc, 3, 0));
  doc.Store().AddFigure(s);
  doc.EndEdit();
  StupSetPackedOption(0, 5);  // the geometry format: Fix with 2 decimals
  GeoMeasureBox* box = Box(doc, new SegmentMeasure(s), kLengthView, 1, 1);
  EXPECT_EQ(Shown(box), "3.00");
  ASSERT_TRUE(box->SetNumberFormat(1, 3));
  EXPECT_EQ(Shown(box), "3.000");
  StupSetPackedOption(0, 7);
  EXPECT_EQ(Shown(box), "3.000");
  ASSERT_TRUE(box->SetNumberFormat(GeoTextBox::kNoFormat, GeoTextBox::kNoFormat));
  EXPECT_EQ(Shown(box), "3.0000");
  // The flags of the set-up were only borrowed.
  EXPECT_EQ(StupGetFlag(0), 0);
  // Refused formats change nothing.
  ASSERT_TRUE(box->SetNumberFormat(0, 2));
  // Kind 4 and a negative digit count are both turned down, and the earlier pair 0 and 2 must
  // survive.
  EXPECT_FALSE(box->SetNumberFormat(4, 1));
  EXPECT_FALSE(box->SetNumberFormat(1, -1));
  int32_t kind = 0, digits = 0;
  box->GetNumberFormat(&kind, &digits, false);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(digits, 2);
  // This pair is accepted, yet the box then reports no format of its own.
  EXPECT_TRUE(box->SetNumberFormat(3, 17));
  box->GetNumberFormat(&kind, &digits, false);
  EXPECT_EQ(kind, GeoTextBox::kNoFormat);
  // A caption goes in front.
  box->SetText(MbString("AB: "));
  StupSetPackedOption(0, 0);
  EXPECT_EQ(Shown(box), "AB: 3");
}

TEST_F(MeasureBoxTest, NearZeroValuesAndPairs) {
  GeoDocument doc;
  GeoPointFigure* a = At(doc, 0, 0);
  auto* b = new GeoPointFigure(GeoPt("1e-13", "2"));
  doc.Store().AddFigure(b);
  auto* s = new GeoSegmentFigure(a, b);
  doc.Store().AddFigure(s);
  doc.EndEdit();
  StupSetPackedOption(0, 0);  // the set-up's own format: Normal
  GeoMeasureBox* point = Box(doc, new PointMeasure(b), kCoordinatesView, 2, 2);
  // The x of 1e-13 is shown as 0, while the ordinary coordinates of the next pair, -1.5 and 0.25,
  // keep their digits.
  EXPECT_EQ(Shown(point), "(0,2)");
  auto* c = new GeoPointFigure(GeoPt("-1.5", "0.25"));
  doc.Store().AddFigure(c);
  GeoMeasureBox* pair = Box(doc, new PointMeasure(c), kCoordinatesView, 3, 3);
  EXPECT_EQ(Shown(pair), "(-1.5,0.25)");
  auto* v = new GeoPointFigure(GeoPt("1e-12", "0"));
  doc.Store().AddFigure(v);
  auto* tiny = new GeoSegmentFigure(a, v);
  doc.Store().AddFigure(tiny);
  doc.EndEdit();
  // The same holds for a computed value: the segment is 1e-12 long and shows 0.
  GeoMeasureBox* zero = Box(doc, new SegmentMeasure(tiny), kLengthView, 4, 4);
  EXPECT_EQ(Shown(zero), "0");
}

TEST_F(MeasureBoxTest, UndoBringsCaptionAndPlacementBack) {
  GeoDocument doc;
  auto* box = new GeoTextBox(GeoPt(1, 1));
  box->SetText(MbString("before"));
  doc.Store().AddFigure(box);
  // Opened after the box has its first caption, so that "before" is the state Undo returns to.
  doc.BeginEdit();
  auto canvas = Canvas();
  box->SetText(MbString("after"));
  // The box is switched to a screen position before the anchor is moved. One Undo must take back
  // the caption, the switch and the move together.
  box->SetScreenAnchored(*canvas, true);
  box->MoveScreenAnchor(-3, 4);
  ASSERT_TRUE(box->IsScreenAnchored());
  doc.Undo();
  EXPECT_EQ(std::string(box->GetText().Text()), "before");
  EXPECT_FALSE(box->IsScreenAnchored());
}

TEST_F(MeasureBoxTest, BoxesOfEveryNumericKindComeBackByteForByteAndDrawTheSame) {
  GeoDocument doc;
  GeoPointFigure* a = At(doc, 0, 0);
  GeoPointFigure* b = At(doc, 3, 0);
  GeoPointFigure* c = At(doc, 0, 2);
  GeoPointFigure* d = At(doc, -2, -1);
  auto* seg = new GeoSegmentFigure(a, b);
  auto* seg2 = new GeoSegmentFigure(a, c);
  auto* vec = new GeoVectorFigure(c, b);
  auto* line = new GeoLineFigure(DecimalNumber(1), DecimalNumber(1), DecimalNumber(-1));
  auto* line2 = new GeoLineFigure(DecimalNumber(1), DecimalNumber(1), DecimalNumber(3));
  auto* circle = new GeoCircleFigure(a, c);
  auto* circle2 = new GeoCircleFigure(b, At(doc, 4, 0));
  auto* conic = new GeoCentreConicFigure(d, At(doc, -4, -1), At(doc, -2, 0));
  auto* polygon = new GeoPolygonFigure();
  for (GeoFigure* f : {static_cast<GeoFigure*>(seg), static_cast<GeoFigure*>(seg2), static_cast<GeoFigure*>(vec),
                       static_cast<GeoFigure*>(line), static_cast<GeoFigure*>(line2),
                       static_cast<GeoFigure*>(circle), static_cast<GeoFigure*>(circle2),
                       static_cast<GeoFigure*>(conic)}) {
    doc.Store().AddFigure(f);
  }
  // The vertices (0, 0), (3, 0) and (2, 3) form a triangle; the last point is created inside the
  // loop's list.
  for (GeoPointFigure* p : {a, b, At(doc, 2, 3)}) polygon->AddVertex(p);
  doc.Store().AddFigure(polygon);
  circle->SetFlagBits(kGeoFlagShaded, true);
  doc.EndEdit();
  // A braced list is evaluated from left to right, so the boxes enter the store in this order and
  // the indexes used below match it.
  std::vector<GeoMeasureBox*> boxes = {
      Box(doc, new SegmentMeasure(seg), kLengthView, -7, 4),
      Box(doc, new VectorMeasure(vec), kEquationView, -7, 3),
      Box(doc, new LineMeasure(line), kDirectionView, -7, 2),
      Box(doc, new CircleMeasure(circle), kAreaView, -7, 1),
      Box(doc, new ConicMeasure(conic), kPerimeterView, -7, 0),
      Box(doc, new PolygonMeasure(polygon, true), kAreaView, -7, -1),
      Box(doc, new PointMeasure(c), kCoordinatesView, -7, -2),
      Box(doc, new PointFigureMeasure(d, line), kLengthView, -7, -3),
      Box(doc, new CircleLineMeasure(line, circle), kLengthView, 2, 4),
      Box(doc, new CirclePairMeasure(circle, circle2), kLengthView, 2, 3),
      Box(doc, new LinePairMeasure(line, seg), kAngleView, 2, 2),
      Box(doc, new SegmentPairMeasure(seg, seg2), kSupplementaryAngleView, 2, 1),
      Box(doc, new PointPairMeasure(a, b), kLengthView, 2, 0),
      Box(doc, new TotalAreaMeasure(&doc.Figures()), kAreaView, 2, -1),
  };
  // Three boxes get state that differs from the defaults, a caption, a number format and a screen
  // position, so that the round trip has to carry each of them.
  boxes[0]->SetText(MbString("L="));
  boxes[1]->SetNumberFormat(1, 2);
  auto canvas = Canvas();
  boxes[2]->SetScreenAnchored(*canvas, true);
  boxes[2]->MoveScreenAnchor(-40, -30);
  doc.EndEdit();
  doc.BeginEdit();
  GeoFigureViewport view(&doc.Figures());
  Draw([&] { view.DrawCurve(*canvas); });
  const std::string drawn = Picture(screen, UiRect::Of(0, 0, 159, 99));
  // Makes sure the reference picture holds something before later pictures are compared with it.
  EXPECT_GT(CountSet(screen), 100);
  const char* seeds = std::getenv("GEO_DOCUMENT_SEED_DIR");
  // Runs the whole round trip once in each byte order.
  for (bool native : {false, true}) {
    SCOPED_TRACE(native);
    const std::vector<uint8_t> bytes = Saved(doc, native);
    if (seeds) {
      std::ofstream(std::string(seeds) + (native ? "/boxes_native.bin" : "/boxes_handheld.bin"), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    GeoDocument back;
    ASSERT_EQ(LoadInto(back, bytes), 0);
    EXPECT_EQ(back.Figures().Count(), doc.Figures().Count());
    EXPECT_EQ(GeoHex(Saved(back, native)), GeoHex(bytes));
    // Every box shows what it showed, the total over the new list.
    std::vector<std::string> before, after;
    GeoFigureListIter it(doc.Figures());
    while (GeoFigure* f = it.Next()) {
      if (auto* box = dynamic_cast<GeoMeasureBox*>(f)) before.push_back(Shown(box));
    }
    GeoFigureListIter it2(back.Figures());
    while (GeoFigure* f = it2.Next()) {
      if (auto* box = dynamic_cast<GeoMeasureBox*>(f)) {
        after.push_back(Shown(box));
        if (auto* total = dynamic_cast<TotalAreaMeasure*>(box->Measurement())) {
          // The list is not a stored figure: after loading, the total must refer to the new
          // document's list. Still pointing at the old one it would show the same number here, so
          // the text comparison would not notice.
          EXPECT_EQ(total->List(), &back.Figures());
        }
      }
    }
    EXPECT_EQ(after, before);
    // Equal lists could both be empty; the count proves that every box was found again.
    EXPECT_EQ(after.size(), boxes.size());
    // Removes the earlier drawing, so that the picture comes from the loaded document alone.
    screen.Clear();
    GeoFigureViewport backView(&back.Figures());
    Draw([&] { backView.DrawCurve(*canvas); });
    EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, 159, 99)), drawn);
    screen.Clear();
  }
  // The fixed box keeps its (negative) screen position.
  const std::vector<uint8_t> bytes = Saved(doc, false);
  GeoDocument back;
  ASSERT_EQ(LoadInto(back, bytes), 0);
  bool found = false;
  GeoFigureListIter it(back.Figures());
  while (GeoFigure* f = it.Next()) {
    auto* box = dynamic_cast<GeoMeasureBox*>(f);
    if (box && box->IsScreenAnchored()) {
      found = true;
      EXPECT_EQ(box->ScreenPosition().x, boxes[2]->ScreenPosition().x);
      EXPECT_EQ(box->ScreenPosition().y, boxes[2]->ScreenPosition().y);
    }
  }
  // Without this the position checks in the loop could be skipped altogether if no box came back
  // screen-anchored.
  EXPECT_TRUE(found);
  // Cut short anywhere: an error and an empty store.
  for (size_t cut = 0; cut < bytes.size(); cut += 11) {
    GeoDocument part;
    // Cuts start at 0, so even the leading word may be missing. The step of 11 reaches every
    // offset within a 4-byte word: 0, 11, 22, 33 leave 0, 3, 2, 1.
    EXPECT_NE(LoadInto(part, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)), 0) << cut;
    EXPECT_EQ(part.Store().Count(), 0) << cut;
  }
}

TEST_F(MeasureBoxTest, AStoredMeasurementOfNoKindEndsTheLoad) {
  GeoFigureList list;
  GeoHeld<GeoPointFigure> a(GeoPt(0, 0));
  GeoHeld<GeoPointFigure> b(GeoPt(3, 0));
  auto* s = new GeoSegmentFigure(a, b);
  list.Add(a);
  list.Add(b);
  list.Add(s);
  auto* m = new SegmentMeasure(s);
  m->SetValue(kLengthView);
  list.Add(new GeoMeasureBox(m, 0, GeoPt(1, 1)));
  // Written in native order, so that the stored integers can be searched and overwritten with
  // memcmp and memcpy.
  const std::vector<uint8_t> bytes = GeoSavedList(list, true);
  StreamResetByteOrder();
  {
    GeoFigureList back;
    StreamSetReadNative(true);
    // The untouched bytes must load, with two points, a segment and a box; only then do the
    // refusals below come from the patch.
    EXPECT_EQ(GeoLoadList(bytes, back, false), 0);
    EXPECT_EQ(back.Count(), 4);
  }
  // The measurement's type code 1 stands just before its view 2070.
  int32_t pattern[2] = {1, kLengthView};
  // Starts at an impossible position, so that the assertion after the loop catches a pattern that
  // was not found. With several matches the last one would count.
  size_t at = bytes.size();
  for (size_t i = 0; i + 8 <= bytes.size(); ++i) {
    if (std::memcmp(bytes.data() + i, pattern, 8) == 0) at = i;
  }
  ASSERT_LT(at, bytes.size());
  for (int32_t code : {0, 11, 20, 26, 99, -1}) {
    std::vector<uint8_t> patched = bytes;
    // Replaces just the four bytes of the type code; the length and all other fields stay as
    // saved.
    std::memcpy(patched.data() + at, &code, 4);
    GeoFigureList back;
    StreamSetReadNative(true);
    EXPECT_EQ(GeoLoadList(patched, back, false), 25) << code;
  }
  // A measured figure of another class is refused the same way.
  std::vector<uint8_t> point = bytes;
  const int32_t vector = 2;
  // Code 2 is a kind that exists, but the stored figure is a segment and not a vector, so the load
  // ends with the same error 25.
  std::memcpy(point.data() + at, &vector, 4);
  GeoFigureList back;
  StreamSetReadNative(true);
  EXPECT_EQ(GeoLoadList(point, back, false), 25);
  // Native reading would otherwise stay switched on for whatever is loaded next.
  StreamResetByteOrder();
}

TEST_F(MeasureBoxTest, ABoxGoesWithTheFigureItMeasures) {
  GeoDocument doc;
  auto* s = new GeoSegmentFigure(At(doc, 0, 0), At(doc, 3, 0));
  doc.Store().AddFigure(s);
  doc.EndEdit();
  GeoMeasureBox* box = Box(doc, new SegmentMeasure(s), kLengthView, 1, 1);
  GeoMeasureBox* other = Box(doc, new PointMeasure(At(doc, 5, 5)), kCoordinatesView, 2, 2);
  doc.EndEdit();
  doc.BeginEdit();
  // Only the segment is deleted by hand; its box must follow, while the box on the separate point
  // stays. Undo has to bring back the dependent box too.
  doc.Store().DeleteOne(s);
  EXPECT_TRUE(box->IsDeleted());
  EXPECT_FALSE(other->IsDeleted());
  doc.Undo();
  EXPECT_FALSE(box->IsDeleted());
}

TEST_F(MeasureBoxTest, APolygonOfTheSelectionIsFoundInTheDocument) {
  GeoDocument doc;
  GeoPointFigure* a = At(doc, 0, 0);
  GeoPointFigure* b = At(doc, 2, 0);
  GeoPointFigure* c = At(doc, 0, 2);
  auto* stored = new GeoPolygonFigure();
  for (GeoPointFigure* p : {a, b, c}) stored->AddVertex(p);
  GeoHeld<GeoPolygonFigure> formed;
  // The same three points starting from b: b, c, a is the cycle a, b, c entered elsewhere, so the
  // two polygons must count as equal. This one is never added to the document.
  for (GeoPointFigure* p : {b, c, a}) formed->AddVertex(p);
  PolygonMeasure m(formed, false);
  // With no polygon in the store the search gives null; it must not return the measured polygon
  // itself.
  EXPECT_EQ(m.FindInDocument(doc.Store()), nullptr);
  doc.Store().AddFigure(stored);
  EXPECT_EQ(m.FindInDocument(doc.Store()), stored);
  m.SetValue(kAreaView);
  // A right triangle with both legs 2 has the area 2 * 2 / 2 = 2.
  EXPECT_EQ(std::string(m.Text(kAreaView).Text()), "2");
  EXPECT_EQ(std::string(m.Label(kAreaView).Text()), "Area");
}
