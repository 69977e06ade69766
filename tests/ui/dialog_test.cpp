// Dialogs: the size classes and positions, the nesting count and keyboard
// state words, the modal dispatch that keeps pen input from the windows below,
// and a dialog deleted while its destroy request waits.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "screen_test_util.h"
#include "ui/dialog.h"
#include "ui/soft_keyboard.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"

namespace { inline namespace TLX_UNITY_ID {

// Drives dialogs through real modal runs without a user. A test puts messages into g_script, and
// ScriptPump, installed as the idle hook, moves one of them into the message queue at each call,
// so that the modal loop handles them in order. The script is global, so every test starts by
// clearing it. Other tests only build and destroy dialogs and check the nesting count and the
// keyboard around them.
std::vector<UiMessage> g_script;
// An empty script requests quit, so a dialog that ignores its closing message ends the run with a
// failed check instead of looping for ever.
void ScriptPump() {
  if (g_script.empty()) {
    UiSystemRequestQuit();
    return;
  }
  UiGetMessageQueue()->Push(g_script.front());
  g_script.erase(g_script.begin());
}

// Leaves the target unset: which object gets the pen has to follow from the point.
UiMessage Pen(uint16_t type, UiPoint p) {
  UiMessage m;
  m.type = type;
  m.SetPoint(p);
  return m;
}

class DialogTest : public WindowSystemFixture {
 public:
  // The window system is set up first; then the nesting count and keyboard words start from zero,
  // whatever an earlier test left behind.
  void SetUp() override {
    WindowSystemFixture::SetUp();
    DialogResetState();
    g_script.clear();
    UiSetIdlePumpHook(ScriptPump);
  }
  void TearDown() override {
    WindowSystemFixture::TearDown();
    DialogResetState();
  }
};

TEST_F(DialogTest, SizeClassesAndPositions) {
  struct Case {
    int sizeClass, position;
    UiRect rect;
  };
  // Position 0 starts at row 0 and position 2 ends at row 229. Class 0 spans 65 from top to
  // bottom, so at position 2 its top is 229 - 65 = 164; class 3 spans 225 and starts at 4.
  const Case cases[] = {
      {0, 1, UiRect::Of(5, 65, 154, 130)},  {1, 1, UiRect::Of(5, 50, 154, 179)},
      {2, 1, UiRect::Of(5, 25, 154, 204)},  {3, 1, UiRect::Of(0, 0, 159, 225)},
      {0, 2, UiRect::Of(5, 164, 154, 229)}, {1, 0, UiRect::Of(5, 0, 154, 129)},
      {3, 2, UiRect::Of(0, 4, 159, 229)},
  };
  for (const Case& c : cases) {
    Dialog d(c.sizeClass, c.position, "T", nullptr, 2, 0);
    EXPECT_EQ(d.realRect, c.rect) << c.sizeClass << "/" << c.position;
  }
  // Beyond the table: width 149 at x 5, the height or the top from the style.
  EXPECT_EQ(Dialog::Geometry(7, 1, 40), UiRect::Of(5, 40, 154, 80));
  // Position 9 is not in the table, so the style 30 becomes the top. Class 0 keeps its span of 65,
  // which puts the bottom at 95.
  EXPECT_EQ(Dialog::Geometry(0, 9, 30), UiRect::Of(5, 30, 154, 95));
}

TEST_F(DialogTest, NestingIsCountedAndOnlyFourDepthsAreKept) {
  std::vector<std::unique_ptr<Dialog>> nested;
  for (int depth = 1; depth <= 6; ++depth) {
    nested.push_back(std::make_unique<Dialog>(0, 1, "T", nullptr, 2, 1));
    EXPECT_EQ(DialogOpenCount(), depth);
    // Only the first shows the keyboard; the others find it shown.
    EXPECT_EQ(nested.back()->ShowedKeyboard(), depth == 1);
  }
  // Depths outside the kept range read as 0 instead of touching memory beyond the stored words,
  // even while six dialogs are open.
  EXPECT_EQ(DialogKeyboardState(5), 0u);
  EXPECT_EQ(DialogKeyboardState(-1), 0u);
  while (!nested.empty()) nested.pop_back();
  // The dialogs were destroyed innermost first, the reverse of their opening, and each one took
  // its level off the count.
  EXPECT_EQ(DialogOpenCount(), 0);
}

TEST_F(DialogTest, FifthNestedDialogRunsNormally) {
  std::vector<std::unique_ptr<Dialog>> nested;
  for (int depth = 1; depth <= 4; ++depth) nested.push_back(std::make_unique<Dialog>(0, 1, "T", nullptr, 2, 3));
  // Allocated with new and not owned by the test: after DoModal the dialog destroys itself through
  // a queued request.
  auto* fifth = new Dialog(1, 1, "Fifth", nullptr, 2, 3);
  fifth->AddStandardButtons(0x0020, 0);
  UiMessage ok;
  // The type packs the button id above the low bits: 1002 * 16 + 136 = 16168. DoModal returns that
  // id.
  ok.type = 1002 * 16 + 136;
  ok.target = fifth;
  g_script.push_back(ok);
  EXPECT_EQ(fifth->DoModal(), 1002);
  UiGetMessageQueue()->ProcessPending();  // its deferred destruction
  EXPECT_EQ(DialogOpenCount(), 4);
}

TEST_F(DialogTest, PenOutsideTheModalDialogDoesNotReachBelow) {
  auto* below = new UiTextButton(UiRect::Of(10, 200, 60, 215), "Below", 7, kUiCtlEnabled);
  auto* window = new UiWindow(UiRect::Of(0, 0, 159, 239), 0);
  UiGetObjectManager()->Add(window, false);
  window->Add(below, false);
  const UiObject* targetBefore = UiGetObjectManager()->CurrentInputTarget();
  auto* dialog = new Dialog(0, 0, "T", nullptr, 2, 0);
  // The centre of the button is near row 207, while the dialog covers rows 0 to 65 only, so the
  // tap lands on the window below.
  const UiPoint outside = UiPoint::FromPacked(below->realRect.Center());
  g_script.push_back(Pen(kUiMsgPenDown, outside));
  g_script.push_back(Pen(kUiMsgPenUp, outside));
  // Ends the run after the tap; otherwise the empty script would request quit and DoModal would
  // not return 1003.
  UiMessage cancel;
  cancel.type = 1003 * 16 + 136;
  cancel.target = dialog;
  g_script.push_back(cancel);
  EXPECT_EQ(dialog->DoModal(), 1003);
  UiGetMessageQueue()->ProcessPending();
  // The input target is the same as before the dialog, and no object is left pressed, so the tap
  // had no effect below.
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), targetBefore);
  EXPECT_NE(UiGetObjectManager()->CurrentInputTarget(), below);
  EXPECT_EQ(UiGetObjectManager()->PressedObject(), nullptr);
}

TEST_F(DialogTest, PaneCommandsAreSwallowedWhileModal) {
  auto* dialog = new Dialog(0, 1, "T", nullptr, 2, 0);
  for (uint16_t type : {42, 43}) {
    UiMessage m;
    m.type = type;
    // The dispatch is called directly, without a modal run. The dialog was never added to the
    // object manager, so the test deletes it itself.
    EXPECT_EQ(dialog->ModalDispatch(m), 0);
  }
  delete dialog;
}

TEST_F(DialogTest, DeletedDialogLeavesNoDestroyRequest) {
  auto* dialog = new Dialog(0, 1, "T", nullptr, 2, 1);
  UiGetObjectManager()->Add(dialog, false);
  dialog->Destroy(dialog);  // from its own handler: deferred
  ASSERT_EQ(UiGetMessageQueue()->PendingCount(), 1);
  delete dialog;  // the owner deletes it before the request runs
  // The destructor has to withdraw the request aimed at the dialog; otherwise ProcessPending would
  // deliver it to a deleted object.
  EXPECT_EQ(UiGetMessageQueue()->PendingCount(), 0);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(DialogOpenCount(), 0);
}

}}  // namespace

TEST_F(DialogTest, KeyboardAlreadyShownStaysShownAfterTheDialog) {
  SoftKeyboardShow();
  ASSERT_EQ(SoftKeyboardIsShown(), 1);
  {
    // The inner scope destroys the dialog before the keyboard is checked again. It asked for a
    // keyboard that was already up, so it does not own it and must not hide it.
    Dialog dialog(0, 1, "T", nullptr, 2, 1);
    EXPECT_FALSE(dialog.ShowedKeyboard());
  }
  EXPECT_EQ(SoftKeyboardIsShown(), 1);
  // A dialog that showed it hides it again.
  SoftKeyboardHide();
  {
    Dialog dialog(0, 1, "T", nullptr, 2, 1);
    EXPECT_TRUE(dialog.ShowedKeyboard());
    EXPECT_EQ(SoftKeyboardIsShown(), 1);
  }
  EXPECT_EQ(SoftKeyboardIsShown(), 0);
}

TEST_F(DialogTest, FifthNestedDialogNeitherRestoresNorHidesTheKeyboard) {
  std::vector<std::unique_ptr<Dialog>> nested;
  // These four ask for no keyboard; they only use up the depths for which a state word is kept.
  for (int depth = 1; depth <= 4; ++depth) nested.push_back(std::make_unique<Dialog>(0, 1, "T", nullptr, 2, 0));
  SoftKeyboardShowEx(-1);
  KeyboardNotebook* panel = SoftKeyboardPanel();
  ASSERT_NE(panel, nullptr);
  {
    Dialog fifth(0, 1, "T", nullptr, 2, 1);
    EXPECT_EQ(DialogKeyboardState(5), 0u);
    // Changes the panel while the fifth dialog is open: the bit is set during a hide and a show
    // and then removed. No word is kept for depth 5, so closing the dialog must leave the keyboard
    // shown and must not bring the bit back.
    panel->AddStatus(kUiKeptInFront);
    SoftKeyboardHideEx(0);
    SoftKeyboardShowEx(0);
    panel->RemoveStatus(kUiKeptInFront);
  }
  EXPECT_EQ(SoftKeyboardIsShown(), 1);
  EXPECT_FALSE(panel->status & kUiKeptInFront);
}
