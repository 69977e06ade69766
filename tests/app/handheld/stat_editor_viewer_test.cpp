// The statistics list editor in tlx-handheld, tried as a new user would: opened from Main's
// window button with the mouse, list1 typed with the computer's keys, One-Variable run from the
// Calc menu, and the result page shown by the viewer as the handheld's screen has it; then the
// calculation wizard from the same menu.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <cstdlib>
#include <deque>
#include <functional>

#include "app/handheld/handheld_screen_view.h"
#include "app/handheld/handheld_viewer.h"
#include "app/startup/startup.h"
#include "apps/main/history_window.h"
#include "apps/main/main_globals.h"
#include "apps/stat/app/editor/stat_editor_window.h"
#include "apps/stat/app/editor/stat_list_grid.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/wizard/stat_wizard_pages.h"
#include "apps/stat/app/wizard/stat_wizard_result.h"
#include "apps/stat/app/wizard/stat_wizard_rows.h"
#include "apps/stat/app/wizard/stat_wizard_window.h"
#include "ui/ui_item_list.h"
#include "cas/core/cas_globals.h"
#include "math2d/widgets/icon_drop_button.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"
#include "viewer_steps.h"

namespace { inline namespace TLX_UNITY_ID {

// What the user does while a modal dialog waits: one action each time the window system has
// nothing to do.
std::deque<std::function<void()>>& Actions() {
  static std::deque<std::function<void()>> actions;
  return actions;
}
int g_idle = 0;
std::vector<std::string> g_boxes;
int RecordBox(const SysMessageBox& box) {
  g_boxes.push_back(box.title + "|" + box.text);
  return 1002;
}

void Pump() {
  if (Actions().empty()) {
    // Nothing more was planned: a dialog left open fails the test rather than waiting forever.
    if (++g_idle == 1000) {
      UiObject* front = UiGetObjectManager()->firstChild;
      std::string texts;
      std::function<void(UiObject*)> walk = [&](UiObject* o) {
        for (UiObject* c = o->firstChild; c; c = c->next) {
          if (auto* t = dynamic_cast<UiTextHolder*>(c); t && t->Text()) texts += std::string(t->Text()) + "|";
          walk(c);
        }
      };
      if (front) walk(front);
      ADD_FAILURE() << "a dialog waits for input nobody planned: type " << (front ? front->type : 0) << " " << texts;
      std::abort();
    }
    return;
  }
  auto action = Actions().front();
  Actions().pop_front();
  action();
}

class StatEditorViewerTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_EQ(McsFormat(), kMcsOk);
    InstallHandheldSoftware();
    ASSERT_TRUE(UiSystemStart(&view));
    UiSetIdlePumpHook(Pump);
    previousBox_ = SysSetMessageBoxHook(RecordBox);
    g_boxes.clear();
    Actions().clear();
    g_idle = 0;
  }
  void TearDown() override {
    UiSetIdlePumpHook(nullptr);
    SysSetMessageBoxHook(previousBox_);
    ViewerResetHandheld();
  }
  static void Settle() { ViewerSettle(); }
  void Click(const UiRect& r) {
    const QPoint at = ViewerPoint(view, r);
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
  }
  // The control id of the front-most top-level window that has one.
  static UiObject* Front(uint16_t id) {
    for (UiObject* top = UiGetObjectManager()->firstChild; top; top = top->next)
      if (UiObject* c = top->Find(id, true)) return c;
    return nullptr;
  }
  // Pixels of the rectangle that the viewer's image and the screen's bitmap disagree on.
  int Differing(const UiRect& r) const {
    int differing = 0;
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x)
        differing += (view.Image().pixel(x, y) == qRgb(0, 0, 0)) != (UiGetScreen()->GetPixel(x, y) == 1);
    return differing;
  }
  // Main's window button: its arrow opens the palette, the editor's cell opens the editor.
  StatEditorWindow* OpenEditor(AppFrame* frame) {
    auto* main = dynamic_cast<HistoryWindow*>(frame->FindWindowByNumber(203));
    if (!main) return nullptr;
    IconDropButton* button = main->WindowButton();
    if (!button) return nullptr;
    // It lies on the tool bar's second page: the switch at the bar's right end shows it.
    if (!(button->status & kUiVisible)) {
      UiObject* pageSwitch = main->GetToolBar()->Find(ToolBar::kSwitchId, true);
      if (!pageSwitch) return nullptr;
      Click(pageSwitch->realRect);
      Settle();
    }
    Click(button->Arrow()->realRect);
    Settle();
    UiRect cell;
    if (!button->Palette() || !button->Palette()->CellRect(button->IndexOfId(StatEditorWindow::kNumber), &cell))
      return nullptr;
    Click(cell);
    Settle();
    return dynamic_cast<StatEditorWindow*>(frame->FindWindowByNumber(StatEditorWindow::kNumber));
  }
  HandheldScreenView view{2};
  SysMessageBoxHook previousBox_ = nullptr;
};

TEST_F(StatEditorViewerTest, OneVariableFromTheCalcMenuShowsItsPage) {
  AppFrame* frame = OpenMainApplication();
  ASSERT_NE(frame, nullptr);
  Settle();
  StatEditorWindow* editor = OpenEditor(frame);
  ASSERT_NE(editor, nullptr);

  // 1, 2 and 3 into list1 from its first row.
  Click(editor->Grid()->Cell(0, 0)->realRect);
  Settle();
  for (const char* value : {"1", "2", "3"}) {
    QTest::keyClicks(&view, value);
    QTest::keyClick(&view, Qt::Key_Return);
    Settle();
  }
  ASSERT_EQ(StaListLength("system", StatSystemListName(1)), 3);

  // The Set Calculation dialog's OK, then the page: compared and closed.
  std::string shown;
  int differing = -1;
  Actions().push_back([&] { Click(Front(1002)->realRect); });
  Actions().push_back([&] {
    UiObject* values = Front(602);
    ASSERT_NE(values, nullptr);
    UiObject* page = values->TopLevelAncestor();
    page->RepaintNow();
    differing = Differing(page->realRect);
    if (auto* text = dynamic_cast<UiTextHolder*>(values); text && text->Text()) shown = text->Text();
    Click(Front(1002)->realRect);
  });
  UiMenuItem* calc = UiMenuFindItemByText(editor->MenuBar(), "Calc");
  ASSERT_NE(calc, nullptr);
  Click(calc->realRect);
  Settle();
  ASSERT_TRUE(calc->SubmenuOpen());
  QTest::keyClick(&view, Qt::Key_Down);
  QTest::keyClick(&view, Qt::Key_Return);
  Settle();
  EXPECT_TRUE(Actions().empty());
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
  EXPECT_EQ(differing, 0);
  // The mean of 1, 2 and 3 heads the page.
  EXPECT_EQ(shown.substr(0, 3), "=2\n") << shown;
}

// The calculation wizard from the editor's Calc menu: Distribution, NormCD chosen, -1 and 1 typed,
// Next; the result page shows prob on the viewer's image as on the handheld's screen.
TEST_F(StatEditorViewerTest, NormCDThroughTheWizard) {
  AppFrame* frame = OpenMainApplication();
  ASSERT_NE(frame, nullptr);
  Settle();
  StatEditorWindow* editor = OpenEditor(frame);
  ASSERT_NE(editor, nullptr);
  UiMenuItem* calc = UiMenuFindItemByText(editor->MenuBar(), "Calc");
  ASSERT_NE(calc, nullptr);
  Click(calc->realRect);
  Settle();
  UiObject* distribution = calc->Find(3202, true);
  ASSERT_NE(distribution, nullptr);
  Click(distribution->realRect);
  Settle();
  auto* wizard = dynamic_cast<StatWizardWindow*>(frame->FindWindowByNumber(StatWizardWindow::kNumber));
  ASSERT_NE(wizard, nullptr);
  auto* commands = wizard->TypePage()->CommandRow()->Choice();
  Click(commands->Arrow()->realRect);
  Settle();
  UiObject* normCD = commands->Find(522, false);
  ASSERT_NE(normCD, nullptr);
  Click(normCD->realRect);
  Settle();
  Click(wizard->Find(StatWizardWindow::kNextId, false)->realRect);
  Settle();
  ASSERT_EQ(wizard->State(), 2);
  for (const auto& [row, text] : {std::pair<int, const char*>{0, "-1"}, {1, "1"}}) {
    Click(wizard->InputPage()->Row(row)->ControlRect());
    Settle();
    QTest::keyClicks(&view, text);
    Settle();
  }
  Click(wizard->Find(StatWizardWindow::kNextId, false)->realRect);
  Settle();
  ASSERT_EQ(wizard->State(), 4) << (g_boxes.empty() ? "" : g_boxes.front());
  StatWizardResultPage* page = wizard->ResultPage();
  EXPECT_EQ(page->RowLabel(0), "prob");
  EXPECT_EQ(page->ValueText(0, 0), "0.682689492");
  wizard->RepaintNow();
  EXPECT_EQ(Differing(wizard->realRect), 0);
}

}  // namespace
}  // namespace TLX_UNITY_ID
