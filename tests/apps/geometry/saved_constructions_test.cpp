// A document holding the constructions that follow conics, trios, regular
// polygons and equal-length marks, saved and read back: the same bytes, the
// same picture, and the constructions still follow their parents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_constraint_figures.h"
#include "apps/geometry/math/geo_conic.h"
#include "apps/geometry/math/geo_conic_tangent.h"
#include "apps/geometry/plots/geo_plots.h"
#include "apps/geometry/tools/geo_shape_generators.h"
#include "geo_document_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using SavedConstructionTest = GeoDocumentTest;

// The native switch is set inside the callback, so it is in force each time the document is
// written and not just before the first call.
std::vector<uint8_t> SavedBytes(GeoDocument& doc, bool native) {
  return streamtest::WriteTwoPass([&](DataStream& s) {
           StreamSetWriteNative(native);
           doc.Save(s);
         })
      .bytes;
}

// Returns the reader's error code, where the caller expects 0. The byte order is reset before and
// after, so that a native read does not affect the next stream; the code is fetched before the
// second reset.
int32_t ReadBack(GeoDocument& doc, const std::vector<uint8_t>& bytes) {
  StreamResetByteOrder();
  auto reader = streamtest::ReaderOf(bytes);
  // The first word decides how the rest is read. It is consumed here, so Load starts just after
  // it.
  if (static_cast<uint32_t>(reader->ReadInt32()) == 0xCE000000u) StreamSetReadNative(true);
  doc.Load(*reader);
  const int32_t code = reader->ErrorCode();
  StreamResetByteOrder();
  return code;
}

// The figure of the given type code and label in the document's store.
GeoFigure* Named(GeoDocument& doc, uint32_t type, const char* label) {
  // Both type and label must match, and the first match in store order wins. The result is null
  // when nothing matches, so callers must check it.
  GeoFigureListIter it(doc.Store().Objects());
  while (GeoFigure* f = it.Next()) {
    if (f->TypeCode() == type && f->GetLabel() == MbString(label)) return f;
  }
  return nullptr;
}

// An ellipse with a tangent from a labelled point, a conic moved by its
// labelled centre, a midpoint trio, a square and a regular pentagon.
void BuildConstructions(GeoDocument& doc) {
  GeoConic e;
  // This is the ellipse x²/4 + y² = 1, with half axes 2 and 1.
  e.Set(GeoPt(0, 0), GeoPt(2, 0), GeoPt(0, 1), 0);
  auto* ellipse = new GeoConicFigure(e);
  ellipse->SetValid(true);
  ellipse->SetLabel("E");
  doc.Store().AddFigure(ellipse);
  auto* t = new GeoPointFigure(GeoPt(0, 3));
  t->SetLabel("PT");
  doc.Store().AddFigure(t);
  GeoLine l1, l2;
  // The point lies outside the ellipse, so there are two tangents. For y = mx + 3 the condition 9
  // = 4m² + 1 gives m = ±√2; only the first line returned is used.
  ASSERT_EQ(GeoConicTangentsFromPoint(ellipse->Matrix(), GeoPt(0, 3), &l1, &l2), 2);
  auto* tangent = new GeoLineFigure(l1.n.x, l1.n.y, l1.c);
  tangent->SetLabel("t");
  doc.Store().AddFigure(tangent);
  // The line was built from bare coefficients. These two relations are what tie it to the point
  // and to the ellipse, so that it can follow when the point moves.
  doc.Store().AddObject(new GeoRelation27(tangent, t));
  doc.Store().AddObject(new GeoRelation63(tangent, ellipse));
  GeoConic moved;
  // The same ellipse shifted by (-5, -3). The labelled point below is placed exactly on its
  // centre, so the relation already holds when it is added.
  moved.Set(GeoPt(-5, -3), GeoPt(-3, -3), GeoPt(-5, -2), 0);
  auto* conic = new GeoConicFigure(moved);
  conic->SetValid(true);
  doc.Store().AddFigure(conic);
  auto* centre = new GeoPointFigure(GeoPt(-5, -3));
  centre->SetLabel("PC");
  centre->SetFlagBits(kGeoFlagMeasured, true);
  doc.Store().AddFigure(centre);
  doc.Store().AddObject(new GeoRelation38(centre, conic));
  auto* a = new GeoPointFigure(GeoPt(4, 3));
  a->SetLabel("PA");
  auto* b = new GeoPointFigure(GeoPt(6, 3));
  b->SetLabel("PB");
  auto* m = new GeoPointFigure(GeoPt(5, 3));
  m->SetLabel("PM");
  for (GeoPointFigure* p : {a, b, m}) doc.Store().AddFigure(p);
  // The third point, (5, 3), already lies midway between (4, 3) and (6, 3), so the constraint
  // starts out satisfied.
  doc.Store().AddFigure(new GeoTripleConstraint(a, b, m));
  std::unique_ptr<GeoShapeGenerator> square = GeoShapeGenerator::Create(2110);
  GeoRect r;
  r.Set(GeoNum("2"), GeoNum("-4"), GeoNum("5"), GeoNum("-1"));
  square->Create(&doc, r);
  GeoRegularPolygonGenerator pentagon(5);
  r.Set(GeoNum("-7"), GeoNum("0"), GeoNum("-3"), GeoNum("4"));
  pentagon.Create(&doc, r);
  // An ASSERT only leaves this helper, not the test that called it, so the test has to look at
  // HasFatalFailure afterwards.
  ASSERT_EQ(doc.EndEdit(), 0);
  doc.Store().Commit();
}

}}  // namespace

TEST_F(SavedConstructionTest, ConstructionsComeBackByteForByteAndStillFollow) {
  GeoDocument doc;
  BuildConstructions(doc);
  if (HasFatalFailure()) return;
  auto canvas = Canvas();
  GeoFigureViewport view(&doc.Figures());
  Draw([&] { view.DrawCurve(*canvas); });
  // The reference picture is taken once, before any saving, and both formats are compared with it.
  // The pixel count keeps two blank screens from passing as equal.
  const std::string drawn = Picture(screen, UiRect::Of(0, 0, 159, 99));
  EXPECT_GT(CountSet(screen), 100);
  // When this variable is set, the bytes of each format are also written to that directory, which
  // must already exist because ofstream does not create one.
  const char* seeds = std::getenv("GEO_CONSTRUCTION_SEED_DIR");
  for (bool native : {false, true}) {
    SCOPED_TRACE(native);
    const std::vector<uint8_t> bytes = SavedBytes(doc, native);
    if (seeds) {
      std::ofstream(std::string(seeds) + (native ? "/constructions_native.bin" : "/constructions_handheld.bin"),
                    std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    GeoDocument back;
    ASSERT_EQ(ReadBack(back, bytes), 0);
    // Updated first, as the saved document was: the update pass leaves its
    // marks in the state words.
    back.Store().MarkDirty();
    ASSERT_EQ(back.EndEdit(), 0);
    EXPECT_EQ(GeoHex(SavedBytes(back, native)), GeoHex(bytes));
    // The screen still holds the reference drawing on the first round. Without clearing it,
    // figures missing from the loaded document would go unnoticed.
    screen.Clear();
    GeoFigureViewport backView(&back.Figures());
    Draw([&] { backView.DrawCurve(*canvas); });
    EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, 159, 99)), drawn);
    screen.Clear();
    // The constructions follow their parents in the loaded document.
    GeoFigure* t = Named(back, 7, "PT");
    GeoFigure* tangent = Named(back, 6, "t");
    GeoFigure* centre = Named(back, 7, "PC");
    GeoFigure* a = Named(back, 7, "PA");
    GeoFigure* b = Named(back, 7, "PB");
    GeoFigure* m = Named(back, 7, "PM");
    ASSERT_TRUE(t && tangent && centre && a && b && m);
    // The new place (0.5, 3) is still outside the ellipse, as 0.0625 + 9 is more than 1, so a
    // tangent through it exists. The line value at the point must then be zero, meaning the point
    // is on the line.
    t->AsCurve()->SetPointValue(GeoNum("0.5"), GeoNum("3"));
    back.Store().Reanchor(t);
    ASSERT_EQ(back.EndEdit(), 0);
    EXPECT_TRUE(GeoClose(GeoLineValueAt(t->GetPosition(), tangent->GetLine()), DecimalNumber()));
    a->AsCurve()->SetPointValue(GeoNum("2"), GeoNum("3"));
    back.Store().Reanchor(a);
    ASSERT_EQ(back.EndEdit(), 0);
    EXPECT_TRUE(GeoClose(a->GetPosition(), GeoPt(2, 3)));
    // The midpoint is worked out from where a and b are after the update. With b still at (6, 3)
    // it would be (4, 3).
    EXPECT_TRUE(GeoClose(m->GetPosition(), GeoPointMidpoint(a->GetPosition(), b->GetPosition())));
  }
}
