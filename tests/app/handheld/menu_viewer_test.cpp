// Menus chosen with the computer's mouse in tlx-handheld: each application opened from Main's
// window button, a title of its menu bar and the entries on the way clicked where the viewer
// shows them, and the choice seen to take effect.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <string>
#include <vector>

#include "app/handheld/handheld_screen_view.h"
#include "app/handheld/handheld_viewer.h"
#include "app/startup/startup.h"
#include "apps/main/history_window.h"
#include "apps/main/main_globals.h"
#include "cas/core/cas_globals.h"
#include "math2d/widgets/icon_drop_button.h"
#include "storage/app_registry.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"
#include "viewer_steps.h"

namespace { inline namespace TLX_UNITY_ID {

// What a modal dialog that a choice opened showed: the object in front; the dialog is then
// left with Escape as a user leaves it.
std::vector<UiObject*> g_dialogs;
HandheldScreenView* g_view = nullptr;
int g_idle = 0;

void Pump() {
  UiObject* front = UiGetObjectManager()->firstChild;
  if (front && front != CurrentAppFrame()) g_dialogs.push_back(front);
  // A dialog that Escape does not end fails the test rather than waiting forever.
  if (++g_idle > 50) {
    UiGetMessageQueue()->SetQuitFlag(true);
    return;
  }
  QTest::keyClick(g_view, Qt::Key_Escape);
}

struct Choice {
  const char* name;
  int window;  // opened from Main's window button; 0: Main itself
  std::vector<const char*> path;  // the drawn texts, handheld bytes
  bool dialog;  // the choice opens a modal dialog
};

const Choice kChoices[] = {
    {"MainVariableManager", 0, {"\xEE\xA0", "Variable Manager"}, true},
    {"MainIntegral", 0, {"Interactive", "Calculation", "\xEE\x53"}, true},
    {"GraphZoomIn", 204, {"Zoom", "Zoom In"}, false},
    {"FinancialCompoundInterest", 236, {"Calculations", "Compound Interest"}, false},
    {"GeometryViewWindow", 206, {"\xEE\xA0", "View Window"}, true},
};

class MenuViewerTest : public ::testing::TestWithParam<Choice> {
 public:
  void SetUp() override {
    ASSERT_EQ(McsFormat(), kMcsOk);
    InstallHandheldSoftware();
    AppDataRegisterAll();
    AppDataResetAll();
    ASSERT_TRUE(UiSystemStart(&view));
    g_view = &view;
    g_dialogs.clear();
    g_idle = 0;
    UiSetIdlePumpHook(Pump);
  }
  void TearDown() override {
    UiSetIdlePumpHook(nullptr);
    g_view = nullptr;
    ViewerResetHandheld();
  }
  static void Settle() { ViewerSettle(); }
  void Click(const UiRect& r) {
    const QPoint at = ViewerPoint(view, r);
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    Settle();
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
    Settle();
  }
  // The window of number from Main's window button: the page switch when the button is on
  // the tool bar's other page, its arrow, then the window's cell of the palette.
  AppWindow* Open(AppFrame* frame, int number) {
    auto* main = dynamic_cast<HistoryWindow*>(frame->FindWindowByNumber(203));
    IconDropButton* button = main ? main->WindowButton() : nullptr;
    if (!button) return nullptr;
    if (!(button->status & kUiVisible)) {
      UiObject* pageSwitch = main->GetToolBar()->Find(ToolBar::kSwitchId, true);
      if (!pageSwitch) return nullptr;
      Click(pageSwitch->realRect);
    }
    Click(button->Arrow()->realRect);
    UiRect cell;
    if (!button->Palette() || !button->Palette()->CellRect(button->IndexOfId(static_cast<uint16_t>(number)), &cell))
      return nullptr;
    Click(cell);
    return frame->FindWindowByNumber(number);
  }
  HandheldScreenView view{2};
};

TEST_P(MenuViewerTest, AChoiceByMouseTakesEffect) {
  const Choice& choice = GetParam();
  AppFrame* frame = OpenMainApplication();
  ASSERT_NE(frame, nullptr);
  Settle();
  AppWindow* window = choice.window ? Open(frame, choice.window) : frame->FindWindowByNumber(203);
  ASSERT_NE(window, nullptr) << "window " << choice.window << " from the window button";
  ASSERT_EQ(frame->Active(), window);
  Settle();
  const QImage before = view.Image().copy();
  UiObject* menu = window->MenuBar();
  for (size_t k = 0; k < choice.path.size(); ++k) {
    UiMenuItem* item = nullptr;
    for (UiObject* o = menu ? menu->firstChild : nullptr; o && !item; o = o->next) {
      auto* candidate = dynamic_cast<UiMenuItem*>(o);
      if (candidate && candidate->Text() && std::string(candidate->Text()) == choice.path[k]) item = candidate;
    }
    ASSERT_NE(item, nullptr) << "entry " << k << " of the path";
    Click(item->realRect);
    if (k + 1 < choice.path.size()) {
      ASSERT_TRUE(item->SubmenuOpen()) << "the menu of entry " << k << " opened by the click";
      menu = item->Submenu();
    }
  }
  Settle();
  if (choice.dialog) {
    EXPECT_FALSE(g_dialogs.empty()) << "a dialog opened";
  } else {
    EXPECT_TRUE(g_dialogs.empty());
    EXPECT_NE(view.Image(), before) << "the viewer shows the change";
  }
  EXPECT_EQ(CurrentAppFrame(), frame);
}

INSTANTIATE_TEST_SUITE_P(Applications, MenuViewerTest, ::testing::ValuesIn(kChoices),
                         [](const ::testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

}}  // namespace
