// The geometry canvas on a started window system: the zoom limits, the zoom box and the pan
// tool, the keys it passes on, and the drawing that copies its cached image back.
#include <gtest/gtest.h>

#include "apps/app_window_fixture.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/plots/geo_viewport.h"
#include "apps/geometry/window/geo_canvas.h"
#include "numtext/decimal_builtin.h"
#include "numtext/number_text.h"

namespace {

double D(const DecimalNumber& x) { return BcdToDouble(&x); }

DecimalNumber N(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

// A viewport that counts how often its content is drawn, with a mark in it.
class CountingViewport : public GeoViewport {
 public:
  void DrawCurve(GeoViewTransform& canvas) override {
    ++drawn;
    canvas.DrawScreenLine(UiPoint{30, 30}, UiPoint{40, 30});
  }
  CountingViewport* Clone() const override { return new CountingViewport; }
  int drawn = 0;
};

// A parent that keeps the messages it was sent directly.
class Host : public UiWindow {
 public:
  Host() : UiWindow(UiRect::Of(0, 20, 159, 199), 0) {}
  int16_t Message(UiMessage& m) override {
    if (m.type == GeoCanvas::kKeyToParent) keys.push_back(m.data);
    return UiWindow::Message(m);
  }
  std::vector<int> keys;
};

class CanvasTest : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    host = new Host;
    UiGetObjectManager()->Add(host, false);
    canvas = new GeoCanvas(host->clientRect, 1, 7);
    viewport = new CountingViewport;
    viewport->flags |= kGeoViewEqualScales;
    canvas->SetViewport(viewport);
    host->Add(canvas, false);
    Process();
  }
  GeoRect Rect(const char* x0, const char* y0, const char* x1, const char* y1) {
    GeoRect r;
    r.Set(N(x0), N(y0), N(x1), N(y1));
    return r;
  }
  int ViewChangedPosts() {
    int n = 0;
    for (const UiMessage& m : dispatched) n += m.type == GeoCanvas::kViewChanged;
    return n;
  }
  void Pane(int kind, int x, int y) {
    canvas->Dispatch(PaneEvent{kind, 0, UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}.Packed()});
    Process();
  }
  Host* host = nullptr;
  GeoCanvas* canvas = nullptr;
  CountingViewport* viewport = nullptr;
};

TEST_F(CanvasTest, ZoomingInStopsAboveTheNarrowestHeightAndZoomingOutAtTheWidestRange) {
  canvas->SetViewRect(Rect("-10", "-10", "10", "10"));
  double lastHeight = 0;
  for (int i = 0; i < 40; ++i) {
    canvas->Zoom(-1);
    lastHeight = D(viewport->yRange.max) - D(viewport->yRange.min);
  }
  EXPECT_GE(lastHeight, 1e-4);
  EXPECT_LT(lastHeight, 2e-4);
  const double before = lastHeight;
  canvas->Zoom(-1);
  EXPECT_DOUBLE_EQ(D(viewport->yRange.max) - D(viewport->yRange.min), before);

  canvas->SetViewRect(Rect("-60000", "-60000", "60000", "60000"));
  canvas->Zoom(1);
  // The drawing fits the transform to the ranges, which may move the last digits.
  EXPECT_NEAR(D(viewport->xRange.min), -100000, 1e-6);
  EXPECT_NEAR(D(viewport->xRange.max), 100000, 1e-6);
}

TEST_F(CanvasTest, ViewRectanglesTooSmallOrTooLargeAreIgnored) {
  canvas->SetViewRect(Rect("-3", "-3", "3", "3"));
  const double xmin = D(viewport->xRange.min);
  canvas->SetViewRect(Rect("0", "0", "0.00004", "1"));
  canvas->SetViewRect(Rect("0", "0", "1000000", "1"));
  EXPECT_DOUBLE_EQ(D(viewport->xRange.min), xmin);
}

TEST_F(CanvasTest, ZoomBoxBelowThreePixelsChangesNothingAndALargerOneZoomsAndPosts) {
  canvas->SetViewRect(Rect("-10", "-10", "10", "10"));
  Process();
  dispatched.clear();
  const GeoRange before = viewport->xRange;
  Pane(kPanePenDown, 20, 20);
  Pane(kPanePenMove, 22, 60);
  Pane(kPanePenUp, 22, 60);
  EXPECT_EQ(viewport->xRange.min, before.min);
  EXPECT_EQ(viewport->xRange.max, before.max);
  EXPECT_EQ(ViewChangedPosts(), 0);

  // The box is shown while it is dragged.
  const auto pixels = [this] {
    std::vector<int> all;
    for (int y = canvas->realRect.top; y <= canvas->realRect.bottom; ++y)
      for (int x = canvas->realRect.left; x <= canvas->realRect.right; ++x) all.push_back(UiGetScreen()->GetPixel(x, y));
    return all;
  };
  Pane(kPanePenDown, 20, 20);
  const std::vector<int> plain = pixels();
  Pane(kPanePenMove, 60, 60);
  EXPECT_NE(pixels(), plain);
  Pane(kPanePenUp, 60, 60);
  EXPECT_LT(D(viewport->xRange.max) - D(viewport->xRange.min), 20.0);
  EXPECT_EQ(ViewChangedPosts(), 1);
}

// The zoom box ends wherever the pen comes up: a leave (no point, no release after it) at the
// last point the pen had on the canvas, a release off the canvas on its edge, and a press that
// finds a box still held (its release went elsewhere) drops it with no zoom. Each time the
// outline leaves the screen as it was before the press.
TEST_F(CanvasTest, ZoomBoxEndsWhenThePenLeavesComesUpOutsideOrItsReleaseIsLost) {
  const auto pixels = [this] {
    std::vector<int> all;
    for (int y = canvas->realRect.top; y <= canvas->realRect.bottom; ++y)
      for (int x = canvas->realRect.left; x <= canvas->realRect.right; ++x) all.push_back(UiGetScreen()->GetPixel(x, y));
    return all;
  };
  const auto width = [this] { return D(viewport->xRange.max) - D(viewport->xRange.min); };
  const auto leave = [this] {
    UiMessage m;
    m.type = kUiMsgPenLeave;
    m.target = canvas;
    canvas->Message(m);
    Process();
  };
  canvas->SetViewRect(Rect("-10", "-10", "10", "10"));
  Process();
  dispatched.clear();
  const std::vector<int> plain = pixels();
  Pane(kPanePenDown, 20, 20);
  Pane(kPanePenMove, 60, 60);
  leave();
  EXPECT_EQ(ViewChangedPosts(), 1) << "zoomed to the box the pen left";
  EXPECT_LT(width(), 20.0);
  canvas->SetViewRect(Rect("-10", "-10", "10", "10"));
  Process();
  EXPECT_EQ(pixels(), plain);

  dispatched.clear();
  Pane(kPanePenDown, 20, 20);
  Pane(kPanePenMove, 60, 60);
  Pane(kPanePenUp, 5000, 5000);
  EXPECT_EQ(ViewChangedPosts(), 1);
  EXPECT_LT(width(), 20.0) << "the box held to the canvas, not reaching out to the release";
  canvas->SetViewRect(Rect("-10", "-10", "10", "10"));
  Process();
  EXPECT_EQ(pixels(), plain);

  dispatched.clear();
  const double whole = width();
  Pane(kPanePenDown, 20, 20);
  Pane(kPanePenMove, 60, 60);
  Pane(kPanePenDown, 80, 80);
  Pane(kPanePenUp, 80, 80);
  EXPECT_EQ(ViewChangedPosts(), 0);
  EXPECT_DOUBLE_EQ(width(), whole);
  EXPECT_EQ(pixels(), plain);
}

TEST_F(CanvasTest, PanIgnoresOnePixelMovesAndScrollsByTwo) {
  canvas->SetViewRect(Rect("-10", "-10", "10", "10"));
  canvas->SetPanTool();
  Process();
  dispatched.clear();
  const GeoRange x = viewport->xRange, y = viewport->yRange;
  Pane(kPanePenDown, 50, 50);
  Pane(kPanePenMove, 51, 51);
  EXPECT_EQ(viewport->xRange.min, x.min);
  EXPECT_EQ(viewport->yRange.min, y.min);
  EXPECT_EQ(ViewChangedPosts(), 0);
  Pane(kPanePenMove, 52, 50);
  EXPECT_NE(viewport->xRange.min, x.min);
  EXPECT_EQ(ViewChangedPosts(), 1);
  Pane(kPanePenUp, 52, 50);
}

TEST_F(CanvasTest, KeysTheToolLeaves) {
  canvas->SetViewRect(Rect("-10", "-10", "10", "10"));
  const double width = D(viewport->xRange.max) - D(viewport->xRange.min);
  // The zoom box takes '+' for itself.
  canvas->Dispatch(PaneEvent{kPaneCharacter, '+', 0});
  EXPECT_DOUBLE_EQ(D(viewport->xRange.max) - D(viewport->xRange.min), width);
  canvas->SetPanTool();
  canvas->Dispatch(PaneEvent{kPaneCharacter, '+', 0});
  EXPECT_NEAR(D(viewport->xRange.max) - D(viewport->xRange.min), width / 2, 1e-9);
  // Axes modes cycle through 0 to 3; from 3 all three bits are cleared.
  canvas->SetAxesMode(3);
  canvas->ApplyAxesMode();
  EXPECT_EQ(viewport->flags & (kGeoViewAxes | kGeoViewTickLabels), kGeoViewAxes | kGeoViewTickLabels);
  canvas->Dispatch(PaneEvent{kPaneCharacter, 'x', 0});
  EXPECT_EQ(canvas->AxesMode(), 0);
  EXPECT_EQ(viewport->flags & (kGeoViewAxes | kGeoViewGrid | kGeoViewTickLabels), 0);
  // Escape and delete go to the parent; the cursor keys scroll.
  canvas->Dispatch(PaneEvent{kPaneCharacter, 27, 0});
  canvas->Dispatch(PaneEvent{kPaneKey, 600, 0});
  EXPECT_EQ(host->keys, (std::vector<int>{27, 8}));
  const DecimalNumber xmin = viewport->xRange.min;
  canvas->Dispatch(PaneEvent{kPaneKey, 609, 0});
  EXPECT_GT(D(viewport->xRange.min), D(xmin));
  // Keys at the ends of the 16-bit range are handled like any other.
  canvas->Dispatch(PaneEvent{kPaneKey, 0xFFFF, 0});
  canvas->Dispatch(PaneEvent{kPaneCharacter, 0xFF, 0});
}

TEST_F(CanvasTest, ACanvasThatOnlyMovedCopiesItsCachedImage) {
  canvas->Redraw();
  ASSERT_TRUE(canvas->HasCachedImage());
  const int drawn = viewport->drawn;
  UiScreen& screen = *UiGetScreen();
  const UiRect area = canvas->clientRect;
  const std::string before = Picture(screen, UiRect::Of(area.left, area.top, area.left + 63, area.top + 63));
  canvas->Draw();
  EXPECT_EQ(viewport->drawn, drawn);
  // Moved by 8 pixels to the right: still the cached image, at the new place.
  UiRect moved = canvas->realRect;
  moved.Offset(8, 0);
  canvas->Resize(moved);
  canvas->Draw();
  EXPECT_GT(viewport->drawn, drawn);  // a resize asks for a drawing anew
  const int afterResize = viewport->drawn;
  canvas->MoveBy(-8, 0);
  canvas->Draw();
  EXPECT_EQ(viewport->drawn, afterResize);
  EXPECT_EQ(Picture(screen, UiRect::Of(area.left, area.top, area.left + 63, area.top + 63)), before);
  // A requested redraw draws the content again.
  canvas->RequestRedraw();
  canvas->Draw();
  EXPECT_EQ(viewport->drawn, afterResize + 1);
}

TEST_F(CanvasTest, PenPointsAtTheSixteenBitLimitsAreHandled) {
  for (int x : {-32768, 32767}) {
    Pane(kPanePenDown, x, -x);
    Pane(kPanePenMove, -x, x);
    Pane(kPanePenUp, -x, x);
  }
  canvas->SetPanTool();
  Pane(kPanePenDown, -32768, -32768);
  Pane(kPanePenMove, 32767, 32767);
  Pane(kPanePenUp, 32767, 32767);
}

}  // namespace
