// What the handheld draws while it works reaches the viewer's window at once: no event loop
// runs during a busy wait or a long computation, so a paint left for later would show only
// when the work is over. Checked on what the window shows (the platform's grab of it), not on
// the widget's copy of the screen.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QScreen>
#include <QtTest/QTest>

#include "app/handheld/handheld_screen_view.h"
#include "app/handheld/handheld_viewer.h"
#include "app/startup/startup.h"
#include "apps/main/app_manager.h"
#include "apps/main/verify/verify_window.h"
#include "numtext/decimal_backend.h"
#include "storage/mcs_image.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"
#include "viewer_steps.h"

namespace { inline namespace TLX_UNITY_ID {

// The window's pixels as the platform holds them, one per handheld pixel (the centre of each
// zoomed block).
QImage Shown(const HandheldScreenView& view) {
  const QImage grab = view.screen()->grabWindow(view.winId()).toImage();
  QImage out(160, 240, QImage::Format_RGB32);
  out.fill(Qt::gray);
  const int z = view.Zoom();
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 160; ++x)
      if (x * z + z / 2 < grab.width() && y * z + z / 2 < grab.height()) out.setPixel(x, y, grab.pixel(x * z + z / 2, y * z + z / 2));
  return out;
}

// Pixels of r where the window differs from the handheld's screen.
int Differing(const QImage& shown, const UiRect& r) {
  int differing = 0;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x)
      differing += (shown.pixel(x, y) == qRgb(0, 0, 0)) != (UiGetScreen()->GetPixel(x, y) == 1);
  return differing;
}

class BusyPresentTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_EQ(McsFormat(), kMcsOk);
    InstallHandheldSoftware();
    ASSERT_TRUE(UiSystemStart(&view));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  void TearDown() override {
    SysSetClockHook(previousClock_);
    ViewerResetHandheld();
  }

 protected:
  HandheldScreenView view{2};
  SysClockHook previousClock_ = nullptr;
};

// The sign of a correct step, which Verify holds on the screen for 500 ms of the system clock
// while nothing is dispatched: the window shows it, as the handheld's screen has it, during
// the wait. The program's own clock, looked at once halfway through the wait.
struct HalfwayClock {
  static inline uint32_t signSince = 0;
  static inline HandheldScreenView* view = nullptr;
  static inline bool looked = false;
  static inline int signInk = 0;        // ink of the sign on the handheld's screen
  static inline int signDiffering = 0;  // where the window differs there
  static inline int wholeDiffering = 0;
  static UiObject* Sign() {
    for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
      if (o->id == VerifyWindow::kCorrectSignId) return o;
    return nullptr;
  }
  static uint32_t Read() {
    const uint32_t now = HandheldViewerClock();
    UiObject* sign = Sign();
    if (!sign) {
      signSince = 0;
    } else if (!signSince) {
      signSince = now;
    } else if (!looked && now - signSince >= VerifyWindow::kCorrectSignMs / 2) {
      looked = true;
      const QImage shown = Shown(*view);
      const UiRect r = sign->realRect;
      for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) signInk += UiGetScreen()->GetPixel(x, y) == 1;
      signDiffering = Differing(shown, r);
      wholeDiffering = Differing(shown, UiRect::Of(0, 0, 159, 239));
    }
    return now;
  }
};

// Counts the paints the window gets.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}}  // namespace

TEST_F(BusyPresentTest, DrawingWithoutTheEventLoopReachesTheWindowAtOnce) {
  UiScreen& s = *UiGetScreen();
  ObjectManager& m = *UiGetObjectManager();
  s.BeginDraw(&m);
  s.Invalidate(UiRect::Of(20, 30, 60, 70));
  s.DrawCircle(&m, 40, 50, 15, Brush{1, 1, Brush::kFill}, 1, kUiReplace);
  s.EndDraw();
  // No event is processed between the drawing and the look.
  EXPECT_EQ(Differing(Shown(view), UiRect::Of(0, 0, 159, 239)), 0);
}

// A quick run of small drawings (a curve drawn piece by piece) is painted in few paints, and
// the last piece shows at the first clock reading after the pause, still without the loop.
TEST_F(BusyPresentTest, QuickDrawingsArePaintedTogetherAndTheLastShowsAtTheNextClockReading) {
  PaintCounter counter;
  view.installEventFilter(&counter);
  UiScreen& s = *UiGetScreen();
  ObjectManager& m = *UiGetObjectManager();
  constexpr int kPieces = 100;
  for (int k = 0; k < kPieces; ++k) {
    s.BeginDraw(&m);
    s.Invalidate(UiRect::Of(20 + k, 40, 20 + k, 60));
    s.Line(&m, 20 + k, 40 + k % 20, 20 + k, 41 + k % 20, Brush{1, 1, 0}, 1, kUiReplace);
    s.EndDraw();
  }
  view.removeEventFilter(&counter);
  EXPECT_LT(counter.paints, kPieces / 4);
  QTest::qSleep(HandheldScreenView::kPaintPauseMs + 5);
  HandheldViewerClock();
  EXPECT_EQ(Differing(Shown(view), UiRect::Of(0, 0, 159, 239)), 0);
}

TEST_F(BusyPresentTest, VerifysCorrectStepSignShowsDuringItsWait) {
  AppFrame* frame = OpenMainApplication();
  ASSERT_NE(frame, nullptr);
  ViewerSettle();
  AppManager::CreateMainWindow(VerifyWindow::kNumber);
  ViewerSettle();
  ASSERT_NE(frame->FindWindowByNumber(VerifyWindow::kNumber), nullptr);
  QTest::keyClicks(&view, "x^2-1");
  QTest::keyClick(&view, Qt::Key_Return);
  ViewerSettle();
  QTest::keyClicks(&view, "(x-1)(x+1)");
  HalfwayClock::signSince = 0;
  HalfwayClock::looked = false;
  HalfwayClock::view = &view;
  previousClock_ = SysSetClockHook(HalfwayClock::Read);
  QTest::keyClick(&view, Qt::Key_Return);
  ViewerSettle();
  ASSERT_TRUE(HalfwayClock::looked) << "no correct-step sign was held";
  EXPECT_GT(HalfwayClock::signInk, 10) << "the sign is drawn on the handheld's screen";
  EXPECT_EQ(HalfwayClock::signDiffering, 0) << "the window shows the sign";
  EXPECT_EQ(HalfwayClock::wholeDiffering, 0) << "the window shows the handheld's screen";
}
