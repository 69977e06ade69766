// The viewer's own key of the soft keyboard (F2) pressed on the widget takes the handheld's own
// way, the frame menu's "Keyboard" entry chosen with the mouse: in each layout the frame can be
// in, the screen after the key shows what the screen after the entry shows, the keyboard shown
// and hidden again, and the window that had the input keeps it.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <string>
#include <vector>

#include "app/handheld/handheld_screen_view.h"
#include "app/handheld/handheld_viewer.h"
#include "app/startup/startup.h"
#include "apps/main/app_manager.h"
#include "storage/mcs_image.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_menu.h"
#include "ui/ui_screen.h"
#include "viewer_steps.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr int kGraphEditor = 208;
constexpr uint16_t kSystemMenuTitle = 1900;

// Where a layout starts: Main alone, or the graph editor below it with either pane active.
enum class Start { kMainAlone, kEditorActiveBelowMain, kMainActiveAboveEditor };

struct Shot {
  std::vector<uint8_t> pixels;
  int mode = 0;
  int activeNumber = 0;
};

class KeyboardKeyViewerTest : public ::testing::TestWithParam<Start> {
 public:
  void TearDown() override { ViewerResetHandheld(); }

  void Begin() {
    ViewerResetHandheld();
    ASSERT_EQ(McsFormat(), kMcsOk);
    InstallHandheldSoftware();
    ASSERT_TRUE(UiSystemStart(&view));
    frame = OpenMainApplication();
    ASSERT_NE(frame, nullptr);
    ViewerSettle();
    if (GetParam() == Start::kMainAlone) return;
    // The window button's way: the editor built in the pane below Main and given the input.
    AppManager::CreateMainWindow(kGraphEditor);
    ViewerSettle();
    ASSERT_NE(frame->FindWindowByNumber(kGraphEditor), nullptr);
    if (GetParam() == Start::kMainActiveAboveEditor) {
      Click(UiRect::Of(60, 50, 100, 70));
      ViewerSettle();
      ASSERT_EQ(frame->Active(), frame->Upper());
    }
  }

  void Click(const UiRect& r) {
    const QPoint at = ViewerPoint(view, r);
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
  }

  // The frame menu's "Keyboard" as a user chooses it: the frame's title in the bar, then the
  // entry in its menu.
  void ChooseKeyboardEntry() {
    UiObject* bar = frame->Active()->MenuBar();
    ASSERT_NE(bar, nullptr);
    UiObject* title = bar->Find(kSystemMenuTitle, true);
    ASSERT_NE(title, nullptr);
    Click(title->realRect);
    ViewerSettle();
    UiMenuItem* entry = UiMenuFindItemByText(bar, "Keyboard");
    ASSERT_NE(entry, nullptr);
    Click(entry->realRect);
    ViewerSettle();
  }

  Shot Take() const {
    Shot s;
    UiScreen* screen = UiGetScreen();
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 160; ++x) s.pixels.push_back(static_cast<uint8_t>(screen->GetPixel(x, y)));
    s.mode = frame->Mode();
    s.activeNumber = frame->Active() ? frame->Active()->type : 0;
    return s;
  }

  // The first row where two shots differ, -1 when none does.
  static int FirstDifferingRow(const Shot& a, const Shot& b) {
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
      if (a.pixels[i] != b.pixels[i]) return static_cast<int>(i / 160);
    return a.pixels.size() == b.pixels.size() ? -1 : 0;
  }

  HandheldScreenView view{2};
  AppFrame* frame = nullptr;
};

TEST_P(KeyboardKeyViewerTest, F2ShowsAndHidesTheKeyboardAsTheFramesKeyboardEntryDoes) {
  Begin();
  const Shot before = Take();
  ChooseKeyboardEntry();
  const Shot entryShown = Take();
  ASSERT_EQ(SoftKeyboardIsShown(), 1);
  ChooseKeyboardEntry();
  const Shot entryHidden = Take();
  ASSERT_EQ(SoftKeyboardIsShown(), 0);

  Begin();
  QTest::keyClick(&view, Qt::Key_F2);
  ViewerSettle();
  const Shot keyShown = Take();
  EXPECT_EQ(SoftKeyboardIsShown(), 1);
  QTest::keyClick(&view, Qt::Key_F2);
  ViewerSettle();
  const Shot keyHidden = Take();
  EXPECT_EQ(SoftKeyboardIsShown(), 0);

  EXPECT_EQ(keyShown.mode, entryShown.mode);
  EXPECT_EQ(keyShown.activeNumber, entryShown.activeNumber);
  EXPECT_EQ(FirstDifferingRow(keyShown, entryShown), -1) << "the keyboard shown";
  // Hidden again, the frame is as it was before the keyboard came, by either way.
  for (const Shot* hidden : {&entryHidden, &keyHidden}) {
    EXPECT_EQ(hidden->mode, before.mode);
    EXPECT_EQ(hidden->activeNumber, before.activeNumber);
  }
  EXPECT_EQ(FirstDifferingRow(keyHidden, entryHidden), -1) << "the keyboard hidden";
  // The widget shows what the screen has.
  int differing = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 160; ++x)
      differing += (view.Image().pixel(x, y) == qRgb(0, 0, 0)) != (UiGetScreen()->GetPixel(x, y) == 1);
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyboardKeyViewerTest,
                         ::testing::Values(Start::kMainAlone, Start::kEditorActiveBelowMain,
                                           Start::kMainActiveAboveEditor),
                         [](const ::testing::TestParamInfo<Start>& info) {
                           switch (info.param) {
                             case Start::kMainAlone: return std::string("MainAlone");
                             case Start::kEditorActiveBelowMain: return std::string("EditorActiveBelowMain");
                             default: return std::string("MainActiveAboveEditor");
                           }
                         });

}}  // namespace
