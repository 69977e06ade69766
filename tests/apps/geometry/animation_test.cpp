// The animation: a once run frame by frame, the to-and-fro turn, traces
// recorded in the first pass of a repeat run, loci that other figures stand
// on, undo of new traces, counts of steps that no run can show, a document
// with animations and traces saved, loaded and saved again, and the edit
// window's rows, refused steps and ranges and its removals.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "apps/geometry/animation/geo_animation_edit_window.h"
#include "apps/geometry/document/geo_animation.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/plots/geo_plots.h"
#include "numtext/decimal_round.h"
#include "ui/ui_message.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"
#include "graph_engine_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

class AnimationTest : public GeoGraphEngineTest {
 public:
  // A point P driven along the segment from (0, 0) to (19, 0) between t0 0
  // and t1 1, so that with 20 steps frame k shows x = k.
  struct Run {
    GeoPointFigure* p;
    GeoSegmentFigure* s;
    GeoRelation53* item;
  };
  static Run Build(GeoDocument& doc) {
    Run r{};
    auto* a = new GeoPointFigure(GeoPt(0, 0));
    auto* b = new GeoPointFigure(GeoPt(19, 0));
    doc.Store().AddFigure(a);
    doc.Store().AddFigure(b);
    r.s = new GeoSegmentFigure(a, b);
    doc.Store().AddFigure(r.s);
    r.p = new GeoPointFigure(GeoPt(5, 0));
    doc.Store().AddFigure(r.p);
    doc.EndEdit();
    r.item = new GeoRelation53(r.p, r.s, DecimalNumber(0), DecimalNumber(0), DecimalNumber(1));
    doc.Store().AddFigure(r.item);
    EXPECT_EQ(doc.EndEdit(), 0);
    doc.Animation().AddItem(r.item);
    return r;
  }
  static std::string X(const GeoFigure* p) {
    DecimalNumber x = p->GetPosition().x;
    BcdRoundSignificant(&x, 10);
    if (DecIsNearZero(x)) x = DecimalNumber();
    return GeoText(x);
  }
  // The x of P at every frame the window would show, until Step says stop.
  static std::vector<std::string> Frames(GeoDocument& doc, const Run& r, int32_t mode, int limit) {
    GeoAnimation& anim = doc.Animation();
    anim.PrepareRun(&doc);
    anim.SetMode(mode);
    doc.EndEdit();
    std::vector<std::string> shown{X(r.p)};
    for (int i = 0; i < limit && anim.Step(); ++i) {
      doc.EndEdit();
      shown.push_back(X(r.p));
    }
    return shown;
  }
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
};

}}  // namespace

TEST_F(AnimationTest, AOnceRunShowsEveryStepFromT0ToT1AndEndsOnTheLastFrame) {
  GeoDocument doc;
  const Run r = Build(doc);
  const std::vector<std::string> shown = Frames(doc, r, GeoAnimation::kOnce, 100);
  ASSERT_EQ(shown.size(), 20u);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(shown[k], std::to_string(k)) << k;
  GeoAnimation& anim = doc.Animation();
  anim.Settle();
  doc.EndEdit();
  EXPECT_EQ(X(r.p), "19");
  EXPECT_EQ(anim.CurrentFrame(), 19);
  EXPECT_TRUE(Close(r.item->Current(), DecimalNumber(1)));
  // A frame chosen on the slider, forwards and backwards.
  anim.SetFrame(4);
  doc.EndEdit();
  EXPECT_EQ(X(r.p), "4");
}

TEST_F(AnimationTest, ToAndFroShowsT1TwiceAndT0Once) {
  GeoDocument doc;
  const Run r = Build(doc);
  const std::vector<std::string> shown = Frames(doc, r, GeoAnimation::kToAndFro, 60);
  std::vector<std::string> expected;
  for (int k = 0; k < 20; ++k) expected.push_back(std::to_string(k));
  for (int k = 19; k >= 0; --k) expected.push_back(std::to_string(k));
  for (int k = 1; k < 20; ++k) expected.push_back(std::to_string(k));
  expected.push_back("19");
  ASSERT_GE(shown.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(shown[i], expected[i]) << i;
}

TEST_F(AnimationTest, ARepeatRunTracesItsFirstPassOnly) {
  GeoDocument doc;
  const Run r = Build(doc);
  doc.BeginEdit();
  doc.Animation().AddTrace(r.p, &doc);
  ASSERT_EQ(doc.Animation().TraceCount(), 1);
  const std::vector<std::string> shown = Frames(doc, r, GeoAnimation::kRepeat, 70);
  EXPECT_EQ(shown.size(), 71u);
  auto* locus = dynamic_cast<GeoTraceLocus*>(static_cast<GeoFigure*>(doc.Animation().Trace(0)->locus.Get()));
  ASSERT_NE(locus, nullptr);
  ASSERT_EQ(locus->PointCount(), 20);
  // One pass records the positions of frames 0 to 19.
  DecimalNumber x;
  for (int32_t k = 0; k < 20; ++k) {
    ASSERT_TRUE(locus->List()->XData().values.Get(k, &x));
    EXPECT_EQ(X(r.p).empty(), false);
    EXPECT_TRUE(Close(x, DecimalNumber(k))) << k;
  }
}

TEST_F(AnimationTest, ALocusThatFiguresStandOnStaysAndTheNextRunTakesANewOne) {
  GeoDocument doc;
  const Run r = Build(doc);
  GeoAnimation& anim = doc.Animation();
  doc.BeginEdit();
  anim.AddTrace(r.p, &doc);
  Frames(doc, r, GeoAnimation::kOnce, 100);
  GeoFigure* first = static_cast<GeoFigure*>(anim.Trace(0)->locus.Get());
  auto* q = new GeoPointFigure(GeoPt(3, 0));
  doc.Store().AddFigure(q);
  doc.Store().AddFigure(doc.CreatePointOnCurve(q, first));
  doc.EndEdit();
  doc.BeginEdit();
  // The next run keeps the locus with the point on it and records anew.
  Frames(doc, r, GeoAnimation::kOnce, 100);
  GeoFigure* second = static_cast<GeoFigure*>(anim.Trace(0)->locus.Get());
  EXPECT_NE(second, first);
  EXPECT_FALSE(first->IsDeleted());
  EXPECT_EQ(static_cast<GeoTraceLocus*>(first)->PointCount(), 20);
  EXPECT_EQ(static_cast<GeoTraceLocus*>(second)->PointCount(), 20);
  // Removing a trace whose locus a point stands on keeps that locus.
  auto* q2 = new GeoPointFigure(GeoPt(4, 0));
  doc.Store().AddFigure(q2);
  doc.Store().AddFigure(doc.CreatePointOnCurve(q2, second));
  doc.EndEdit();
  doc.BeginEdit();
  anim.RemoveTrace(0, &doc);
  EXPECT_EQ(anim.TraceCount(), 0);
  EXPECT_FALSE(second->IsDeleted());
  EXPECT_FALSE(q2->IsDeleted());
  doc.BeginEdit();
  EXPECT_TRUE(anim.Entries().empty());
}

TEST_F(AnimationTest, UndoTakesNewTracesOutOfTheEditorAndRedoBringsThemBack) {
  GeoDocument doc;
  const Run r = Build(doc);
  GeoAnimation& anim = doc.Animation();
  anim.NeedsRebuild();
  anim.SetEditorDirty(false);
  doc.BeginEdit();
  anim.AddTrace(r.p, &doc);
  EXPECT_TRUE(anim.NeedsRebuild());
  anim.SetEditorDirty(false);
  doc.Undo();
  EXPECT_EQ(anim.TraceCount(), 0);
  EXPECT_TRUE(anim.NeedsRebuild());
  doc.Undo();
  EXPECT_EQ(anim.TraceCount(), 1);
  // A removed item is given back its plain constraint and goes.
  doc.BeginEdit();
  anim.RemoveItem(0, &doc);
  EXPECT_TRUE(r.item->IsDeleted());
  EXPECT_EQ(anim.ItemCount(), 0);
  EXPECT_TRUE(anim.StopRequested());
  doc.EndEdit();
  EXPECT_FALSE(r.p->IsDeleted());
}

TEST_F(AnimationTest, StepCountsThatNoRunCanShowEndTheRunAndRecordNothing) {
  for (int32_t steps : {1, 0, -5, INT32_MIN, INT32_MAX, GeoAnimation::kMaxRoom}) {
    SCOPED_TRACE(steps);
    GeoDocument doc;
    const Run r = Build(doc);
    GeoAnimation& anim = doc.Animation();
    doc.BeginEdit();
    anim.AddTrace(r.p, &doc);
    anim.SetSteps(steps);
    // Through a stored document: the count is kept as it was saved.
    GeoDocument loaded;
    ASSERT_EQ(LoadInto(loaded, Saved(doc)), 0);
    GeoAnimation& again = loaded.Animation();
    EXPECT_EQ(again.Steps(), steps);
    again.PrepareRun(&loaded);
    again.SetMode(GeoAnimation::kOnce);
    int taken = 0;
    for (int i = 0; i < 3 && again.Step(); ++i) ++taken;
    if (steps < 2) {
      EXPECT_EQ(taken, 0);
    }
    again.Settle();
    const int32_t frame = again.CurrentFrame();
    EXPECT_GE(frame, 0);
    again.SetFrame(INT32_MAX);
    again.SetFrame(INT32_MIN);
    ASSERT_EQ(again.TraceCount(), 1);
    auto* locus = static_cast<GeoTraceLocus*>(static_cast<GeoFigure*>(again.Trace(0)->locus.Get()));
    EXPECT_EQ(locus->PointCount(), 0);
  }
}

TEST_F(AnimationTest, ADocumentWithAnimationsAndTracesSavesLoadsAndSavesTheSameBytes) {
  GeoDocument doc;
  const Run r = Build(doc);
  doc.BeginEdit();
  doc.Animation().AddTrace(r.p, &doc);
  doc.Animation().SetSteps(7);
  Frames(doc, r, GeoAnimation::kOnce, 100);
  doc.Animation().Settle();
  doc.EndEdit();
  // Committed, as every document operation leaves it.
  doc.BeginEdit();
  const std::vector<uint8_t> first = Saved(doc);
  if (const char* seeds = std::getenv("GEO_DOCUMENT_SEED_DIR")) {
    std::ofstream(std::string(seeds) + "/animations.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(first.data()), static_cast<std::streamsize>(first.size()));
  }
  GeoDocument loaded;
  ASSERT_EQ(LoadInto(loaded, first), 0);
  EXPECT_EQ(loaded.Animation().Steps(), 7);
  EXPECT_EQ(loaded.Animation().ItemCount(), 1);
  ASSERT_EQ(loaded.Animation().TraceCount(), 1);
  EXPECT_EQ(static_cast<GeoTraceLocus*>(static_cast<GeoFigure*>(loaded.Animation().Trace(0)->locus.Get()))->PointCount(),
            7);
  EXPECT_EQ(Saved(loaded), first);
  // Both draw the same pixels.
  auto canvas = Canvas();
  GeoFigureViewport view(&doc.Figures());
  Draw([&] { view.DrawCurve(*canvas); });
  const auto before = SetPixels(screen);
  EXPECT_FALSE(before.empty());
  screen.Clear();
  GeoFigureViewport view2(&loaded.Figures());
  Draw([&] { view2.DrawCurve(*canvas); });
  EXPECT_EQ(SetPixels(screen), before);
}

namespace { inline namespace TLX_UNITY_ID {

// The edit window on a started window system (null host), without a frame.
class AnimationEditWindowTest : public AnimationTest {
 public:
  void SetUp() override {
    AnimationTest::SetUp();
    ASSERT_TRUE(UiSystemStart(nullptr));
  }
  static std::string Text(GeoAnimationEditWindow& w, uint16_t id) {
    UiStringField* f = w.Field(id);
    return f ? f->TextString() : std::string("(none)");
  }
  static void Type(GeoAnimationEditWindow& w, uint16_t id, const char* text) {
    ASSERT_NE(w.Field(id), nullptr);
    w.Field(id)->SetText(text);
  }
  static void Signal(GeoAnimationEditWindow& w, uint16_t id) {
    UiMessage m;
    m.type = static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + 8);
    w.Message(m);
  }
};

}}  // namespace

TEST_F(AnimationEditWindowTest, RowsStepsRangesAndRemovals) {
  auto* doc = new GeoDocument();
  const DocumentRef keep(doc);
  const Run r = Build(*doc);
  r.p->SetLabel("P");
  doc->BeginEdit();
  doc->Animation().AddTrace(r.p, doc);
  auto window = std::make_unique<GeoAnimationEditWindow>(UiRect::Of(0, 120, 159, 239), nullptr, doc, nullptr);
  GeoAnimationEditWindow& w = *window;
  // Steps, then the item's three ids, then the trace's Remove.
  EXPECT_EQ(Text(w, GeoAnimationEditWindow::kStepsId), "20");
  EXPECT_EQ(Text(w, 2002), "0");
  EXPECT_EQ(Text(w, 2003), "1");
  EXPECT_EQ(w.FirstTraceId(), 2005);
  EXPECT_EQ(w.LastId(), 2005);
  int32_t row = -1;
  int kind = -1;
  const struct {
    uint16_t id;
    bool inside;
    int32_t row;
    int kind;
  } ids[] = {{2001, false, 0, 0}, {2002, true, 0, 0}, {2003, true, 0, 1}, {2004, true, 0, 2},
             {2005, true, 0, 3},  {2006, false, 0, 0}};
  for (const auto& c : ids) {
    SCOPED_TRACE(c.id);
    ASSERT_EQ(w.MapId(c.id, &row, &kind), c.inside);
    if (c.inside) {
      EXPECT_EQ(row, c.row);
      EXPECT_EQ(kind, c.kind);
    }
  }
  // Steps outside 2 to 100, or no number, are refused and shown as before.
  for (const char* typed : {"150", "1", "", "x"}) {
    SCOPED_TRACE(typed);
    Type(w, GeoAnimationEditWindow::kStepsId, typed);
    w.Apply();
    EXPECT_EQ(doc->Animation().Steps(), 20);
    EXPECT_EQ(Text(w, GeoAnimationEditWindow::kStepsId), "20");
  }
  Type(w, GeoAnimationEditWindow::kStepsId, "10");
  w.Apply();
  EXPECT_EQ(doc->Animation().Steps(), 10);
  // t1 that is no number comes back as it was; a new range is taken.
  Type(w, 2003, "abc");
  w.Apply();
  EXPECT_EQ(Text(w, 2003), "1");
  Type(w, 2002, "0.5");
  w.Apply();
  EXPECT_TRUE(Close(r.item->FirstBound(), GeoNum("0.5")));
  // The trace's Remove, then the item's.
  Signal(w, 2005);
  EXPECT_EQ(doc->Animation().TraceCount(), 0);
  EXPECT_EQ(w.LastId(), 2004);
  Signal(w, 2004);
  EXPECT_EQ(doc->Animation().ItemCount(), 0);
  EXPECT_EQ(w.Field(2002), nullptr);
  EXPECT_EQ(w.LastId(), GeoAnimationEditWindow::kFirstRowId - 1);
}
