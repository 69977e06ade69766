// tlx-handheld's start: Main's history window in the viewer, typed into with the computer's
// keys, and the system menu's "Toolkit demonstration" that leads to the toolkit's demonstration.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest/QTest>

#include "app/handheld/handheld_screen_view.h"
#include "app/handheld/handheld_viewer.h"
#include "app/startup/startup.h"
#include "apps/graph/graph3d/graph3d_editor.h"
#include "apps/graph/graph3d/graph3d_window.h"
#include "apps/graph/graph_canvas.h"
#include "apps/main/app_manager.h"
#include "apps/main/history_window.h"
#include "apps/main/num_solve_window.h"
#include "apps/main/rtf_writer.h"
#include "apps/main/main_globals.h"
#include "cas/core/cas_globals.h"
#include "find_type.h"
#include "storage/app_registry.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/picture_export.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"
#include "viewer_steps.h"

namespace { inline namespace TLX_UNITY_ID {

// Starts Main inside the viewer and follows what a user can do from there: type an entry, go to
// the demonstration and back, open other applications, break a computation and copy rich text.
// Each test opens Main through OpenMainApplication when it needs the frame, and calls Settle after
// a step so that its queued messages are handled before the result is checked. Windows are looked
// up by number, 203 being Main's, and the object type 156 marks the demonstration's controls
// window.
class MainViewerTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_EQ(McsFormat(), kMcsOk);
    InstallHandheldSoftware();
    ASSERT_TRUE(UiSystemStart(&view));
  }
  void TearDown() override {
    ViewerResetHandheld();
  }
  static void Settle() { ViewerSettle(); }
  HandheldScreenView view{2};
};

TEST_F(MainViewerTest, TypingAnEntryAndEnterShowsItsResultInTheHistory) {
  AppFrame* frame = OpenMainApplication();
  ASSERT_NE(frame, nullptr);
  auto* main = dynamic_cast<HistoryWindow*>(frame->FindWindowByNumber(203));
  ASSERT_NE(main, nullptr);
  Settle();
  QTest::keyClicks(&view, "2^10");
  QTest::keyClick(&view, Qt::Key_Return);
  Settle();
  // The history needs three lines here: the entry at 0, its result at 1 and the next input line at
  // 2, which must be the current one.
  ASSERT_GE(main->LineCount(), 3) << HistoryWindow::LineText(main->Lines()[0]);
  EXPECT_EQ(HistoryWindow::LineText(main->Lines()[1]), "1024");
  EXPECT_EQ(main->CurrentLine(), main->Lines()[2]);
}

// Main's bar holds every title whole, the demonstration's entry in the system menu.
TEST_F(MainViewerTest, TheDemoMenuLeavesForTheDemonstration) {
  AppFrame* frame = OpenMainApplication();
  ASSERT_NE(frame, nullptr);
  Settle();
  auto* main = frame->FindWindowByNumber(203);
  ASSERT_NE(main, nullptr);
  ASSERT_NE(main->MenuBar(), nullptr);
  UiMenuItem* demoItem = UiMenuFindItemByText(main->MenuBar(), "Toolkit demonstration");
  ASSERT_NE(demoItem, nullptr);
  // Searching from the entry's parent shows that both entries hang in the same menu, not just
  // somewhere under the bar.
  EXPECT_NE(UiMenuFindItemByText(demoItem->parent, "Variable Manager"), nullptr) << "in the system menu";
  EXPECT_EQ(UiMenuFindItemByText(main->MenuBar(), ">>"), nullptr) << "no title of Main's bar waits past its end";
  // The command as the menu sends it to the active window.
  UiMessage demo;
  // A menu command travels in the message type as the command times 16 plus 136, and the target
  // names the window it is for.
  demo.type = kHandheldDemoCommand * 16 + 136;
  demo.target = main;
  UiGetMessageQueue()->Push(demo);
  Settle();
  // The demonstration runs without an application frame, so the code below asks CurrentAppFrame()
  // again and no longer uses frame or main.
  EXPECT_EQ(CurrentAppFrame(), nullptr);
  UiObject* controls = FindType(UiGetObjectManager(), 156);
  ASSERT_NE(controls, nullptr) << "the demonstration's controls window";
  // Its "Main" leads back: the demonstration goes, and Main is the active window again.
  UiMenuItem* back = UiMenuFindItemByText(FindType(controls, 32), "Main");
  ASSERT_NE(back, nullptr);
  UiMessage choose;
  // Built from the entry's own id, so this follows the menu even if its numbering changes.
  choose.type = static_cast<uint16_t>(back->id * 16 + 136);
  choose.target = controls;
  UiGetMessageQueue()->Push(choose);
  Settle();
  ASSERT_NE(CurrentAppFrame(), nullptr);
  ASSERT_NE(CurrentAppFrame()->Active(), nullptr);
  EXPECT_EQ(CurrentAppFrame()->Active()->type, 203);
  EXPECT_EQ(FindType(UiGetObjectManager(), 156), nullptr) << "the demonstration has gone";
}

TEST_F(MainViewerTest, TheWindowButtonOpensNumericSolve) {
  AppFrame* frame = OpenMainApplication();
  ASSERT_NE(frame, nullptr);
  Settle();
  AppManager::CreateMainWindow(NumSolveWindow::kNumber);
  Settle();
  // The dynamic_cast checks two things at once: a window with this number exists, and it is of the
  // expected class.
  EXPECT_NE(dynamic_cast<NumSolveWindow*>(frame->FindWindowByNumber(NumSolveWindow::kNumber)), nullptr);
  EXPECT_NE(frame->FindWindowByNumber(203), nullptr) << "Main stays in the other pane";
}

TEST_F(MainViewerTest, TheWindowButtonOpensThe3DGraphEditorAndWindow) {
  // The memory as the viewer formats it.
  AppDataRegisterAll();
  AppDataResetAll();
  AppFrame* frame = OpenMainApplication();
  ASSERT_NE(frame, nullptr);
  Settle();
  AppManager::CreateMainWindow(Graph3DEditorWindow::kNumber);
  Settle();
  EXPECT_NE(dynamic_cast<Graph3DEditorWindow*>(frame->FindWindowByNumber(Graph3DEditorWindow::kNumber)), nullptr);
  AppManager::CreateMainWindow(Graph3DWindow::kNumber);
  Settle();
  auto* w = dynamic_cast<Graph3DWindow*>(frame->FindWindowByNumber(Graph3DWindow::kNumber));
  ASSERT_NE(w, nullptr);
  // Zero means the expression was taken; the Settle after it lets the drawing reach the viewer
  // before pixels are counted.
  ASSERT_EQ(w->BuildFromText("x^2-y^2"), 0);
  Settle();
  // The mesh shows on the viewer's screen inside the window.
  const QImage& image = view.Image();
  int dark = 0;
  const UiRect r = w->Canvas()->realRect;
  // The canvas rectangle includes its right and bottom edges, hence <=. It indexes the image
  // directly, without the zoom, because the image has one pixel per screen pixel.
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
  EXPECT_GT(dark, 100);
}

TEST_F(MainViewerTest, EscapeOrAPenPressDuringALongComputationIsABreak) {
  // The request is kept outside any one viewer object, so this first call also shows that nothing
  // is left over from an earlier test.
  EXPECT_FALSE(HandheldScreenView::TakeBreakRequest());
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_FALSE(HandheldScreenView::TakeBreakRequest()) << "no computation running";
  // Only between SysBeginBusy and SysEndBusy does a press count as a break request. Taking the
  // request clears it, so the mouse click further down has to raise a new one.
  SysBeginBusy();
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_TRUE(HandheldScreenView::TakeBreakRequest());
  EXPECT_FALSE(HandheldScreenView::TakeBreakRequest()) << "taken once";
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_TRUE(HandheldScreenView::TakeBreakRequest());
  SysEndBusy();
  Settle();
}

TEST_F(MainViewerTest, ARichTextDocumentGoesOntoTheComputersClipboardAsRtf) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_NE(clipboard, nullptr);
  // Emptied first, so that the RTF found at the end can only come from the writer.
  clipboard->clear();
  // A format name the viewer does not handle is refused with false.
  EXPECT_FALSE(HandheldViewerPutOnClipboard("x", "Other"));
  const UiHostClipboardHook previous = UiSetHostClipboardHook(HandheldViewerPutOnClipboard);
  RtfWriter writer(1, 0, 0, 0);
  writer.AppendUnit(0x41);
  EXPECT_TRUE(writer.PutOnClipboard());
  // The hook is global. It is put back before the ASSERTs below, since a failing ASSERT returns at
  // once and would leave it installed for later tests.
  UiSetHostClipboardHook(previous);
  const QMimeData* mime = clipboard->mimeData();
  ASSERT_NE(mime, nullptr);
  ASSERT_TRUE(mime->hasFormat(QStringLiteral("text/rtf")));
  const QByteArray data = mime->data(QStringLiteral("text/rtf"));
  // Built with an explicit length, so every byte is compared and a zero byte would not cut the
  // text short.
  EXPECT_EQ(std::string(data.constData(), static_cast<size_t>(data.size())), writer.Text());
}

}}  // namespace
