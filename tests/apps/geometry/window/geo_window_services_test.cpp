// The window's services for the pen tools: tap rectangles up to the 16-bit limit, a hover
// that draws nothing the second time, a drag of the selection in pixels, the selection's box,
// and the road of one tap: a tool that places a point on pen up, on a window in a frame.
#include <gtest/gtest.h>

#include "apps/geometry/plots/geo_view_transform.h"
#include "geo_window_fixture.h"
#include "numtext/decimal_builtin.h"
#include "ui/event_pane.h"

#include <cmath>

namespace { inline namespace TLX_UNITY_ID {

double D(const DecimalNumber& x) { return BcdToDouble(&x); }

// A point that counts its highlight drawings.
class CountingPoint : public GeoPointFigure {
 public:
  explicit CountingPoint(const GeoPoint& p) : GeoPointFigure(p) {}
  void DrawMark(GeoViewTransform& canvas, int32_t mode) override {
    ++marks;
    GeoPointFigure::DrawMark(canvas, mode);
  }
  int marks = 0;
};

// The Point tool's road: a point at the pen's place on pen up.
class TapPointTool : public PenTool {
 public:
  explicit TapPointTool(GeoWindow* window) : window_(window) {}
  void PenMove(const PaneEvent& e) override { window_->ShowSnapPrompt(e.Point()); }
  void PenUp(const PaneEvent& e) override {
    window_->ShowSnapPrompt(e.Point());
    last = window_->CreatePointAt(e.Point(), true);
  }
  PenTool* Clone() const override { return new TapPointTool(window_); }
  GeoFigure* last = nullptr;

 private:
  GeoWindow* window_;
};

UiPoint CanvasPointOf(GeoWindow* w, const GeoPoint& p) {
  const UiPoint s = w->Canvas()->Transform()->PointToScreen(p);
  return UiPoint{static_cast<int16_t>(s.x - w->Canvas()->clientRect.left),
                 static_cast<int16_t>(s.y - w->Canvas()->clientRect.top)};
}

TEST_F(GeoWindowTest, TapRectanglesReachSixPixelsAroundTheTapAndStopAtTheLimit) {
  GeoWindow* w = Make(false);
  const UiRect r = w->PixelHitRect(UiPoint{10, 20});
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.top, 14);
  EXPECT_EQ(r.right, 16);
  EXPECT_EQ(r.bottom, 26);
  const UiRect edge = w->PixelHitRect(UiPoint{0x7FFD, 0x7FFF});
  EXPECT_EQ(edge.right, 0x7FFF);
  EXPECT_EQ(edge.bottom, 0x7FFF);
  EXPECT_EQ(edge.left, 0x7FFD - 6);
  const UiRect low = w->PixelHitRect(UiPoint{-32768, -32768});
  EXPECT_EQ(low.left, -32768);
  EXPECT_EQ(low.right, -32768 + 6);
}

TEST_F(GeoWindowTest, TwoHoversAtOnePointRedrawNothingTheSecondTime) {
  GeoWindow* w = Make(false);
  auto* p = new CountingPoint(GeoPt(1, 1));
  w->Document()->Store().AddFigure(p);
  w->Document()->EndEdit();
  w->Refresh();
  const UiPoint at = CanvasPointOf(w, GeoPt(1, 1));
  p->marks = 0;
  w->HoverAt(at);
  EXPECT_EQ(w->HoverFigure(), p);
  const int first = p->marks;
  EXPECT_GT(first, 0);
  w->HoverAt(at);
  EXPECT_EQ(p->marks, first);
  // Away from it the highlight is taken back.
  w->HoverAt(UiPoint{static_cast<int16_t>(at.x + 40), static_cast<int16_t>(at.y + 40)});
  EXPECT_EQ(w->HoverFigure(), nullptr);
  EXPECT_GT(p->marks, first);
}

TEST_F(GeoWindowTest, ADragOfTenPixelsMovesTheSelectionByTenPixelsInModelUnits) {
  GeoWindow* w = Make(false);
  GeoPointFigure* p = AddPoint(*w->Document(), 1, 1);
  p->SetAttributeBits(kGeoAttrSelected, true);
  const GeoPoint before = p->GetPosition();
  GeoViewTransform* t = w->Canvas()->Transform();
  w->MoveSelectionBy(10, 10);
  EXPECT_NEAR(D(p->GetPosition().x) - D(before.x), 10 / D(t->ScaleX()), 1e-9);
  EXPECT_NEAR(D(p->GetPosition().y) - D(before.y), -10 / D(t->ScaleY()), 1e-9);
}

TEST_F(GeoWindowTest, TheBoxOfASelectionThatIsOnePointIsASixPixelSquare) {
  GeoWindow* w = Make(false);
  UiRect box;
  EXPECT_FALSE(w->SelectionBounds(&box));
  EXPECT_EQ(box.right - box.left, w->Canvas()->clientRect.Width() - 1);
  GeoPointFigure* p = AddPoint(*w->Document(), 1, 1);
  p->SetAttributeBits(kGeoAttrSelected, true);
  ASSERT_TRUE(w->SelectionBounds(&box));
  EXPECT_EQ(box.right - box.left, 6);
  EXPECT_EQ(box.bottom - box.top, 6);
  const UiPoint at = CanvasPointOf(w, GeoPt(1, 1));
  EXPECT_LE(box.left, at.x);
  EXPECT_GE(box.right, at.x);
}

TEST_F(GeoWindowTest, TheRoadOfOneTap) {
  GeoWindow* w = Make(false);
  w->Refresh();
  auto* tool = new TapPointTool(w);
  w->Canvas()->SetTool(tool);
  GeoCanvas* canvas = w->Canvas();
  const int x = canvas->clientRect.left + 50, y = canvas->clientRect.top + 40;
  Pen(kUiMsgPenDown, x, y);
  Pen(kUiMsgPenMove, x, y);
  // The status line shows where the point will be.
  const GeoPoint model = w->CanvasToModel(UiPoint{50, 40});
  const GeoPoint snapped = w->Document()->Snap(model, w->HalfPixel());
  Pen(kUiMsgPenUp, x, y);
  GeoFigure* a = tool->last;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetLabel(), MbString("A"));
  EXPECT_EQ(a->GetPosition().x, snapped.x);
  EXPECT_EQ(a->GetPosition().y, snapped.y);
  EXPECT_EQ(LiveFigures(*w->Document()), 1);
  // A second tap on A makes nothing new.
  Tap(x + 1, y);
  EXPECT_EQ(tool->last, a);
  EXPECT_EQ(LiveFigures(*w->Document()), 1);
  // The point and its name are on the screen.
  UiScreen& screen = *UiGetScreen();
  int ink = 0;
  for (int yy = y - 12; yy <= y + 12; ++yy)
    for (int xx = x - 12; xx <= x + 12; ++xx) ink += screen.GetPixel(xx, yy);
  EXPECT_GT(ink, 12) << Picture(screen, UiRect::Of(x - 12, y - 12, x + 12, y + 12));
}

// A point of the document at (x, y) other than except, or null.
GeoFigure* PointAt(GeoDocument& doc, double x, double y, const GeoFigure* except) {
  GeoFigureList& list = doc.Figures();
  for (GeoFigure* f = list.First(); f; f = list.Next()) {
    if (f == except || f->TypeCode() != GeoPointFigure::kType) continue;
    if (std::abs(D(f->GetPosition().x) - x) < 1e-9 && std::abs(D(f->GetPosition().y) - y) < 1e-9) return f;
  }
  return nullptr;
}

TEST_F(GeoWindowTest, TransformationsOfTheSelectionMakeTheImages) {
  GeoWindow* w = Make(false);
  GeoDocument& doc = *w->Document();
  GeoPointFigure* centre = AddPoint(doc, 0, 0);
  GeoPointFigure* p = AddPoint(doc, 1, 0);
  doc.BeginEdit();
  p->SetAttributeBits(kGeoAttrSelected, true);
  doc.RefreshMeasurement();
  w->ApplyDilation(centre, DecimalNumber(2));
  EXPECT_NE(PointAt(doc, 2, 0, p), nullptr);

  GeoPointFigure* tail = AddPoint(doc, 5, 5);
  GeoPointFigure* head = AddPoint(doc, 6, 6);
  auto* vector = new GeoVectorFigure(tail, head);
  doc.Store().AddFigure(vector);
  doc.EndEdit();
  doc.BeginEdit();
  doc.SelectAll(false);
  p->SetAttributeBits(kGeoAttrSelected, true);
  doc.RefreshMeasurement();
  w->TranslateByVector(vector);
  EXPECT_NE(PointAt(doc, 2, 1, p), nullptr);
  EXPECT_EQ(w->modalStep, 0);
}

TEST_F(GeoWindowTest, ANewLabelGoesIntoTheFirstFreeRowFromTheTopLeft) {
  GeoWindow* w = Make(false);
  const GeoPoint spot = w->FindLabelSpot();
  const UiRect& c = w->Canvas()->clientRect;
  const UiPoint s = w->Canvas()->Transform()->PointToScreen(spot);
  EXPECT_NEAR(s.x, c.left + 32, 1);
  EXPECT_NEAR(s.y, c.top + 2, 1);
}

}}  // namespace
