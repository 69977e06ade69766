// The handheld screen viewer: presents reach the widget, mouse and keys
// become pen and key messages, and tlx-handheld starts and quits.
#include <gtest/gtest.h>

#include <QProcess>
#include <QtTest/QTest>

#include "app/handheld/handheld_image.h"
#include "app/handheld/handheld_screen_view.h"
#include "storage/mcs_image.h"
#include "app/handheld/handheld_viewer.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_dialog_window.h"
#include "ui/ui_menu.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"
#include "find_type.h"

namespace { inline namespace TLX_UNITY_ID {

// Runs the viewer widget against the live window system: drawing on the UI screen must reach
// view.Image(), and input given to the widget must arrive as UI messages. The fixture formats the
// store and starts the system with the widget attached; the tests then read the message queue, or
// compare the widget's image with the screen pixel by pixel. The widget is zoomed by 2, so its
// mouse points are twice the screen's, while the image stays at 160 by 240. The image conversion
// and the program start are tested without the fixture.
class HandheldViewTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_EQ(McsFormat(), kMcsOk);
    ASSERT_TRUE(UiSystemStart(&view));
  }
  void TearDown() override {
    // The system is reset while view is still alive: the fixture's members are destroyed only
    // after TearDown.
    UiResetSystem();
    McsResetStore();
  }

  // The messages now pending, taken off the queue.
  static std::vector<UiMessage> Pending() {
    std::vector<UiMessage> out;
    UiMessage m;
    while (UiGetMessageQueue()->TryPop(&m)) out.push_back(m);
    return out;
  }

  HandheldScreenView view{2};
};

}}  // namespace

TEST_F(HandheldViewTest, APresentShowsTheScreensPixels) {
  UiScreen& s = *UiGetScreen();
  ObjectManager& m = *UiGetObjectManager();
  s.BeginDraw(&m);
  s.Invalidate(s.ScreenRect());
  s.Rectangle(&m, UiRect::Of(3, 4, 40, 30), Brush{1, 0, 0}, 1, kUiReplace);
  s.DrawCircle(&m, 80, 120, 20, Brush{1, 1, Brush::kFill}, 1, kUiReplace);
  s.EndDraw();
  const QImage& image = view.Image();
  ASSERT_EQ(image.size(), QSize(160, 240));
  int differing = 0, ink = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 160; ++x) {
      const bool black = image.pixel(x, y) == qRgb(0, 0, 0);
      // Counts a pixel when exactly one side is black: the image's black must match a screen pixel
      // of 1, and its other colours any other value.
      differing += black != (s.GetPixel(x, y) == 1);
      ink += black;
    }
  EXPECT_EQ(differing, 0);
  // Two blank pictures would agree as well, so the ink count shows that the shapes were really
  // drawn.
  EXPECT_GT(ink, 100);
}

TEST_F(HandheldViewTest, MouseAndKeysBecomePenAndKeyMessages) {
  // At zoom 2 the widget point (21, 41) becomes (10, 20), the remainder dropped. The release lies
  // outside the widget and is halved without clamping: (-30, 900) gives (-15, 450).
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(21, 41));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(-30, 900));
  QTest::keyClick(&view, Qt::Key_Left);
  QTest::keyClick(&view, Qt::Key_A);
  QTest::keyClick(&view, Qt::Key_F5);  // no handheld key: nothing posted
  const std::vector<UiMessage> got = Pending();
  // An ASSERT, because got[0] to got[3] are indexed below.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].type, kUiMsgPenDown);
  EXPECT_EQ(got[0].Point(), (UiPoint{10, 20}));
  EXPECT_EQ(got[1].type, kUiMsgPenUp);
  EXPECT_EQ(got[1].Point(), (UiPoint{-15, 450}));
  EXPECT_EQ(got[2].type, kUiMsgCommand);
  EXPECT_EQ(got[2].data, 608);
  EXPECT_EQ(got[3].data, 'a');
  // Far-away pen points are routed or dropped, never a crash.
  for (UiMessage& m : const_cast<std::vector<UiMessage>&>(got)) UiGetObjectManager()->Dispatch(m);
}

TEST(HandheldImageTest, RowsBecomeBlackOnWhite) {
  // The highest bit of a byte is its leftmost pixel: 0x80 in byte 0 is x = 0, 0x01 in byte 3 is x
  // = 3 * 8 + 7 = 31, and 0x40 in the second row is x = 1.
  const uint8_t rows[2][4] = {{0x80, 0, 0, 0x01}, {0x40, 0, 0, 0}};
  const QImage image = HandheldRowsToImage(&rows[0][0], 4, 32, 2);
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(31, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));
  EXPECT_TRUE(HandheldRowsToImage(nullptr, 4, 32, 2).isNull());
  EXPECT_TRUE(HandheldRowsToImage(&rows[0][0], 1, 32, 2).isNull());  // stride too short
}

TEST(HandheldProgramTest, StartsShowsItsScreenAndQuits) {
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Qt's offscreen platform lets the program run on a machine without a display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(TLX_HANDHELD_PROGRAM), {QStringLiteral("--quit-after"), QStringLiteral("300")});
  ASSERT_TRUE(program.waitForStarted(10000));
  ASSERT_TRUE(program.waitForFinished(60000)) << program.readAllStandardError().toStdString();
  // Checked before the exit code, which has a meaning only when the process ended normally.
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

TEST_F(HandheldViewTest, F2TogglesTheSoftKeyboard) {
  ASSERT_EQ(SoftKeyboardIsShown(), 0);
  QTest::keyClick(&view, Qt::Key_F2);
  EXPECT_EQ(SoftKeyboardIsShown(), 1);
  // The panel is on the screen: its tab row differs from the empty screen.
  int ink = 0;
  for (int x = 0; x < 160; ++x) ink += view.Image().pixel(x, 140) == qRgb(0, 0, 0);
  EXPECT_GT(ink, 10);
  QTest::keyClick(&view, Qt::Key_F2);
  EXPECT_EQ(SoftKeyboardIsShown(), 0);
  // The viewer handles F2 itself, so neither press leaves a message for the handheld.
  EXPECT_TRUE(Pending().empty());
}

TEST_F(HandheldViewTest, AMouseClickOnAMenuTitleOpensItsMenuAndF10IsTheMenuKey) {
  BuildHandheldDemoScreen();
  // The cast is unchecked: it relies on type 156 being a UiDecoratedWindow. A failed search stays
  // null and is caught by the next line.
  auto* controls = static_cast<UiDecoratedWindow*>(FindType(UiGetObjectManager(), 156));
  ASSERT_NE(controls, nullptr);
  UiMenuItem* edit = UiMenuFindItemByText(controls->Menu(), "Edit");
  ASSERT_NE(edit, nullptr);
  const UiPoint c = UiPoint::FromPacked(edit->realRect.Center());
  // Each screen pixel covers two widget pixels per axis, so c.x = 10 covers 20 and 21. Adding 1
  // stays in the same screen pixel, which the ScreenPoint check confirms.
  const QPoint at(c.x * view.Zoom() + 1, c.y * view.Zoom() + 1);
  ASSERT_EQ(view.ScreenPoint(at), c);
  QTest::mousePress(&view, Qt::LeftButton, {}, at);
  QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
  UiGetMessageQueue()->ProcessPending();
  ASSERT_TRUE(edit->SubmenuOpen());
  // The widget shows the open menu as the screen has it.
  const UiRect menu = edit->Submenu()->realRect;
  int ink = 0, differing = 0;
  for (int y = menu.top; y <= menu.bottom; ++y)
    for (int x = menu.left; x <= menu.right; ++x) {
      const bool black = view.Image().pixel(x, y) == qRgb(0, 0, 0);
      ink += black;
      differing += black != (UiGetScreen()->GetPixel(x, y) == 1);
    }
  EXPECT_GT(ink, 100);
  EXPECT_EQ(differing, 0);
  // Escape twice closes the menu and leaves the bar; F10 highlights its first title.
  QTest::keyClick(&view, Qt::Key_Escape);
  QTest::keyClick(&view, Qt::Key_Escape);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_FALSE(edit->SubmenuOpen());
  EXPECT_FALSE(edit->Highlighted());
  QTest::keyClick(&view, Qt::Key_F10);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_TRUE(UiMenuFindItemByText(controls->Menu(), "Angle")->Highlighted());
  // The fixture's TearDown resets only the window system and the store, so the startup state is
  // reset here.
  StupResetState();
}
