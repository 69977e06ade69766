// The geometry document: a new document's values and the start of its
// saved form, an older stored version, a newer one refused, thicker and
// thinner, hiding and showing, and a whole construction saved, read into a
// new document and saved again byte for byte, drawn alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/figures/geo_polygon_figure.h"
#include "apps/geometry/plots/geo_plots.h"
#include "graph_engine_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using GeoDocumentStoredTest = GeoGraphEngineTest;

ExprHandle DocExpr(const char* text) {
  int code = 0;
  return ExprHandle(MbString(text), &code, 1, 0, 0);
}

// The point has to come from the heap, because figures are held through counted references; the
// pointer returned is for use in the test and must not be deleted by it.
GeoPointFigure* DocPoint(GeoDocument& doc, int x, int y) {
  auto* p = new GeoPointFigure(GeoPt(x, y));
  doc.Store().AddFigure(p);
  return p;
}

std::vector<uint8_t> Saved(GeoDocument& doc, bool native) {
  return streamtest::WriteTwoPass([&](DataStream& s) {
           // The byte order is a global setting, not one of the stream's, and it outlasts this
           // call; LoadInto therefore resets it before it reads.
           StreamSetWriteNative(native);
           doc.Save(s);
         })
      .bytes;
}

// Reads a saved document: its class code, which tells the byte order, then
// the document. The stream's error code.
int32_t LoadInto(GeoDocument& doc, const std::vector<uint8_t>& bytes) {
  StreamResetByteOrder();
  auto reader = streamtest::ReaderOf(bytes);
  // The class code is 206, or 0xCE. Saved in the handheld's order it reads as 0x000000CE; saved by
  // a little-endian computer its bytes are CE 00 00 00, which read here as 0xCE000000 and switch
  // the rest of the reading to native order. Load must start just after this code, so the code is
  // consumed here.
  if (static_cast<uint32_t>(reader->ReadInt32()) == 0xCE000000u) StreamSetReadNative(true);
  doc.Load(*reader);
  const int32_t code = reader->ErrorCode();
  StreamResetByteOrder();
  return code;
}

// Points, a line, a segment, a circle, an arc, a conic, a polygon, a
// rotation with its image, two graphs and constraints.
void BuildStoredConstruction(GeoDocument& doc) {
  GeoPointFigure* a = DocPoint(doc, 0, 0);
  GeoPointFigure* b = DocPoint(doc, 3, 0);
  GeoPointFigure* c = DocPoint(doc, 0, 2);
  GeoPointFigure* d = DocPoint(doc, -2, -1);
  a->SetLabel("A");
  b->SetLabel("B");
  auto* line = new GeoLineFigure(DecimalNumber(1), DecimalNumber(1), DecimalNumber(-1));
  doc.Store().AddFigure(line);
  doc.Store().AddFigure(new GeoSegmentFigure(a, b));
  doc.Store().AddFigure(new GeoCircleFigure(a, c));
  doc.Store().AddFigure(new GeoArcFigure(b, c, a));
  // The two inner points are made while the arguments are evaluated, in an order C++ leaves open,
  // so their places in the store may differ between compilers. Tests should compare saved bytes
  // with another save of the same run, not with fixed bytes.
  doc.Store().AddFigure(new GeoCentreConicFigure(d, DocPoint(doc, -4, -1), DocPoint(doc, -2, 0)));
  auto* polygon = new GeoPolygonFigure();
  for (GeoPointFigure* p : {a, b, DocPoint(doc, 2, 3)}) polygon->AddVertex(p);
  doc.Store().AddFigure(polygon);
  GeoFigure* rotation = doc.Store().AddTransformation(a, 24, GeoNum("0.5"));
  // A failed ASSERT leaves only this function, so a caller has to ask HasFatalFailure before it
  // uses the document.
  ASSERT_NE(rotation, nullptr);
  ASSERT_NE(doc.Store().AddImage(rotation, b), nullptr);
  doc.Store().AddFigure(new GeoFunctionFigure(DocExpr("x^2-1")));
  doc.Store().AddFigure(new GeoFunctionFigure(DocExpr("sin(x)")));
  doc.Store().AddObject(new GeoRelation27(d, line));
  doc.EndEdit();
  doc.BeginEdit();
}

}}  // namespace

TEST_F(GeoDocumentStoredTest, ANewDocumentAndTheStartOfItsSavedForm) {
  GeoDocument doc;
  EXPECT_TRUE(doc.ViewRect().xmin == DecimalNumber(-5) && doc.ViewRect().xmax == DecimalNumber(5));
  EXPECT_TRUE(doc.ViewRect().ymin == DecimalNumber(-5) && doc.ViewRect().ymax == DecimalNumber(5));
  EXPECT_EQ(doc.ViewRect().valid, 1);
  EXPECT_TRUE(doc.GridStep() == DecimalNumber(1));
  EXPECT_EQ(doc.NumberFormatCode(), 5);
  EXPECT_EQ(doc.Option1(), 2);
  EXPECT_EQ(doc.Option2(), 1);
  EXPECT_EQ(doc.PickMask(), 0x1FF);
  EXPECT_TRUE(doc.OptionsLoaded());
  int32_t format = 0, digits = 0;
  doc.NumberFormat(&format, &digits);
  // Format code 5 unpacks into format 1 with 2 digits.
  EXPECT_EQ(format, 1);
  EXPECT_EQ(digits, 2);
  const std::vector<uint8_t> bytes = Saved(doc, false);
  ASSERT_GE(bytes.size(), 6u);
  // Four bytes of class code 206 (CE), then the version, 5, in two bytes.
  EXPECT_EQ(GeoHex(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6)), "00 00 00 CE 00 05");
  GeoDocument back;
  EXPECT_EQ(LoadInto(back, bytes), 0);
  EXPECT_EQ(back.StoredVersion(), 5);
}

TEST_F(GeoDocumentStoredTest, AnOlderVersionTakesTheDefaultOptionsANewerIsRefused) {
  // Set before any document is made, because a new document takes its number format from here. The
  // 9 differs from the default 5, so the later check can tell a format that loading replaced from
  // one it left alone.
  StupSetPackedOption(0, 9);
  StupSetPackedOption(1, 1);
  // Writes the stored layout by hand, with no option values in it. The order of the writes must
  // match what Load reads, and the same body serves for version 4 and version 6, so that the
  // version number is the one difference between them.
  const auto older = [](int16_t version) {
    return streamtest::WriteTwoPass([version](DataStream& s) {
             s.WriteInt32(206);
             s.WriteInt16(version);
             s.WriteInt32(0);
             s.WriteCodecMode(3);
             s.WriteInt32(1);  // axes
             s.WriteInt32(7);  // grid: any non-zero value is on
             // The first number comes back as xmin, -1, and the last as ymax, 2.
             for (int v : {-1, -2, 1, 2}) s.WriteNumber(DecimalNumber(v));
             GeoLabelManager labels;
             labels.Save(s);
             // A document holds two figure lists one after the other; both are empty here.
             GeoFigureList none;
             none.SaveAll(s);
             none.SaveAll(s);
             GeoAnimation animation(2);
             animation.Save(s);
             s.WriteCodecMode(0);
           })
        .bytes;
  };
  GeoDocument doc;
  EXPECT_EQ(doc.NumberFormatCode(), 9);
  ASSERT_EQ(LoadInto(doc, older(4)), 0);
  EXPECT_EQ(doc.Option1(), 2);
  EXPECT_EQ(doc.Option2(), 1);
  EXPECT_EQ(doc.NumberFormatCode(), 5);
  EXPECT_EQ(doc.AxesMode(), 1);
  EXPECT_EQ(doc.GridOn(), 1);
  EXPECT_TRUE(doc.ViewRect().xmin == DecimalNumber(-1) && doc.ViewRect().ymax == DecimalNumber(2));
  // A newer version: error 1511 and nothing read; the store stays empty.
  GeoDocument newer;
  // The point is there so that the count of 0 below means something: the refused load has to empty
  // a store that was not empty before. AxesMode stays 0 although the bytes hold 1.
  DocPoint(newer, 1, 1);
  EXPECT_EQ(LoadInto(newer, older(6)), 1511);
  EXPECT_EQ(newer.Store().Count(), 0);
  EXPECT_EQ(newer.AxesMode(), 0);
}

TEST_F(GeoDocumentStoredTest, ThickerThinnerHideAndShow) {
  GeoDocument doc;
  GeoPointFigure* p = DocPoint(doc, 1, 1);
  GeoPointFigure* q = DocPoint(doc, 2, 2);
  // Each row is the starting width, the step and the expected width. From 2 the next is 4, not 3,
  // and back again; 4 and 1 are the ends, where a further step changes nothing.
  const int cases[][3] = {{2, +1, 4}, {4, +1, 4}, {1, -1, 1}, {4, -1, 2}};
  for (const auto& c : cases) {
    p->SetWidth(c[0]);
    doc.ChangeThickness(c[1], true);
    EXPECT_EQ(p->Width(), c[2]) << c[0] << " " << c[1];
  }
  doc.SelectAll(true);
  doc.HideSelection();
  for (GeoPointFigure* f : {p, q}) {
    // Hiding also ends the selection, so that later commands on the selection do not reach figures
    // that cannot be seen. ShowAll brings back the visibility, and p is selected anew further
    // down.
    EXPECT_FALSE(f->IsSelected());
    EXPECT_FALSE(f->IsVisible());
  }
  doc.ShowAll();
  EXPECT_TRUE(p->IsVisible() && q->IsVisible());
  // Names of the selected figures only, or of all.
  p->SetAttributeBits(kGeoAttrSelected, true);
  doc.ShowNames(false, false);
  EXPECT_FALSE(p->LabelShown());
  EXPECT_TRUE(q->LabelShown());
  // The answer is the new state, 1 for shaded.
  EXPECT_EQ(doc.ToggleShading(), 1);
  EXPECT_NE(p->Flags() & kGeoFlagShaded, 0);
  doc.DeleteSelection();
  // Deleting marks the figure and keeps the object, which is why p can still be asked here.
  EXPECT_TRUE(p->IsDeleted());
  EXPECT_FALSE(q->IsDeleted());
}

TEST_F(GeoDocumentStoredTest, AConstructionComesBackByteForByteAndDrawsTheSame) {
  GeoDocument doc;
  BuildStoredConstruction(doc);
  if (HasFatalFailure()) return;
  auto canvas = Canvas();
  GeoFigureViewport view(&doc.Figures());
  Draw([&] { view.DrawCurve(*canvas); });
  const std::string drawn = Picture(screen, UiRect::Of(0, 0, 159, 99));
  // Guards the comparison below, since two blank pictures would be equal too.
  EXPECT_GT(CountSet(screen), 100);
  // With this variable set, both saved forms are also written as files into the directory it
  // names; without it the test writes no files.
  const char* seeds = std::getenv("GEO_DOCUMENT_SEED_DIR");
  for (bool native : {false, true}) {
    SCOPED_TRACE(native);
    const std::vector<uint8_t> bytes = Saved(doc, native);
    if (seeds) {
      std::ofstream(std::string(seeds) + (native ? "/native.bin" : "/handheld.bin"), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    GeoDocument back;
    ASSERT_EQ(LoadInto(back, bytes), 0);
    EXPECT_EQ(back.Store().Objects().Count(), doc.Store().Objects().Count());
    EXPECT_EQ(back.Figures().Count(), doc.Figures().Count());
    EXPECT_EQ(GeoHex(Saved(back, native)), GeoHex(bytes));
    // The screen still shows the first document's drawing; left there, it would hide figures
    // missing from the one read back.
    screen.Clear();
    GeoFigureViewport backView(&back.Figures());
    Draw([&] { backView.DrawCurve(*canvas); });
    EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, 159, 99)), drawn);
    screen.Clear();
  }
  // Cut short anywhere: an error and an empty store, never a crash.
  const std::vector<uint8_t> bytes = Saved(doc, false);
  // Tries every seventh length from 0, so the first cut falls inside the class code itself, and
  // stops short of the full length, which would load. Where the cut comes after some figures have
  // been read, the load must drop those as well.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    GeoDocument back;
    const int32_t code = LoadInto(back, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
    EXPECT_NE(code, 0) << cut;
    EXPECT_EQ(back.Store().Count(), 0) << cut;
  }
}
