// The keyboard's controller and free functions: showing, hiding, the
// kept-in-front rule, the panel's destruction, the factory's rectangles, the
// edit keys, and random presses on the whole panel.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "numtext/mbtext.h"
#include "screen_test_util.h"
#include "ui/key_button.h"
#include "ui/letter_key_page.h"
#include "ui/math_key_page.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

class SoftKeyboardTest : public WindowSystemFixture {};

}}  // namespace

TEST_F(SoftKeyboardTest, FactoryRectangles) {
  EXPECT_EQ(SoftKeyboardFactoryRect1(), UiRect::Of(0, 131, 159, 228));
  EXPECT_EQ(SoftKeyboardFactoryRect2(), UiRect::Of(1, 33, 158, 128));
}

TEST_F(SoftKeyboardTest, ShowHideAndTheFrontRule) {
  EXPECT_EQ(SoftKeyboardIsShown(), 0);
  // The panel exists before it is first shown; showing it is what gives it the object manager as
  // parent.
  KeyboardNotebook* panel = SoftKeyboardPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->realRect, UiRect::Of(0, 131, 159, 228));
  EXPECT_EQ(panel->PageCount(), 4);
  // The result tells whether the panel was already showing: 0 for the call that shows it, 1 for a
  // repeated one.
  EXPECT_EQ(SoftKeyboardShow(), 0);
  EXPECT_EQ(panel->parent, UiGetObjectManager());
  EXPECT_EQ(SoftKeyboardShow(), 1);  // already shown: nothing changes
  // With the flag taken off by hand, ShowEx(0) must leave it off. ShowEx(1) sets it even on a
  // panel that is already showing, and HideEx(-1) clears it again.
  panel->RemoveStatus(kUiKeptInFront);
  SoftKeyboardHideEx(0);
  EXPECT_EQ(SoftKeyboardIsShown(), 0);
  SoftKeyboardShowEx(0);
  EXPECT_FALSE(panel->status & kUiKeptInFront);
  SoftKeyboardShowEx(1);
  EXPECT_TRUE(panel->status & kUiKeptInFront);
  SoftKeyboardHideEx(-1);
  EXPECT_EQ(SoftKeyboardIsShown(), 0);
  EXPECT_FALSE(panel->status & kUiKeptInFront);
  SoftKeyboardToggle();
  EXPECT_EQ(SoftKeyboardIsShown(), 1);
  SoftKeyboardToggleSlot();
  EXPECT_EQ(SoftKeyboardIsShown(), 0);
}

TEST_F(SoftKeyboardTest, DeletingThePanelDiscardsTheController) {
  SoftKeyboardShow();
  KeyboardNotebook* panel = SoftKeyboardPanel();
  // Leaves the old panel on a page other than the first, so page 0 further down proves that a new
  // panel was built.
  panel->SelectPage(1);
  // The pointer is dead after this call; the test asks SoftKeyboardPanel() again instead of using
  // it.
  UiGetObjectManager()->DestroyChild(panel, true);
  EXPECT_EQ(SoftKeyboardIsShown(), 0);  // a fresh keyboard, hidden
  KeyboardNotebook* fresh = SoftKeyboardPanel();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->parent, nullptr);
  EXPECT_EQ(fresh->SelectedPage(), 0);
  // A hidden panel deleted by its owner goes the same way.
  SoftKeyboardDiscard();
  // Asking for the panel after a discard builds a new one, so callers shouldn't keep the old
  // pointer.
  EXPECT_NE(SoftKeyboardPanel(), nullptr);
}

TEST_F(SoftKeyboardTest, EditKeysSignalTheInputTarget) {
  auto* window = new UiWindow(UiRect::Of(0, 0, 159, 40), kUiFrameThin);
  UiGetObjectManager()->AddTopLevel(window, true);
  auto* field = new UiStringField(UiRect::Of(5, 5, 150, 18), "abc", 7, UiStringField::kEditable | 2, -1, true);
  window->Add(field, true);
  SoftKeyboardShow();
  UiGetObjectManager()->SetFocus(field);
  field->SelectAll();
  KeyboardNotebook* panel = SoftKeyboardPanel();
  // Goes through the object manager without a target, so the key is found by its position on the
  // screen as with a real pen. The queue is then emptied because the edit signal arrives through
  // it.
  auto press = [](UiObject* k) {
    UiMessage m;
    m.type = kUiMsgPenDown;
    m.SetPoint(UiPoint{int16_t(k->realRect.left + 3), int16_t(k->realRect.top + 3)});
    UiGetObjectManager()->Dispatch(m);
    m.type = kUiMsgPenUp;
    UiGetObjectManager()->Dispatch(m);
    UiGetMessageQueue()->ProcessPending();
  };
  press(panel->EditKey(0));  // cut
  // An empty field may return a null text, which EXPECT_STREQ doesn't treat as equal to "".
  EXPECT_STREQ(field->Text() ? field->Text() : "", "");
  press(panel->EditKey(2));  // paste
  // The second paste lands behind the first, which shows that pasting neither empties the
  // clipboard nor leaves the new text selected.
  press(panel->EditKey(2));
  EXPECT_STREQ(field->Text(), "abcabc");
}

TEST_F(SoftKeyboardTest, RandomPressesOnThePanelReachOnlyKeysAndValidText) {
  auto* window = new UiWindow(UiRect::Of(0, 0, 159, 40), kUiFrameThin);
  UiGetObjectManager()->AddTopLevel(window, true);
  auto* field = new UiStringField(UiRect::Of(5, 5, 150, 18), "", 7, UiStringField::kEditable | 2, 200, true);
  window->Add(field, true);
  SoftKeyboardShow();
  // The fixed seed gives the same presses on every run, so a failure can be repeated.
  std::mt19937 rng(5);
  int changes = 0;
  std::string last;
  for (int i = 0; i < 3000; ++i) {
    // A press may move the input elsewhere; without this the keys would stop reaching the field.
    if (UiGetObjectManager()->GetInputTarget() != field) UiGetObjectManager()->SetFocus(field);
    UiMessage m;
    m.type = rng() % 2 ? kUiMsgPenDown : kUiMsgPenUp;
    // x covers 0 to 159 and y 128 to 231, three rows more than the panel's 131 to 228 on either
    // side, so presses just outside it are tried too.
    m.SetPoint(UiPoint{int16_t(rng() % 160), int16_t(128 + rng() % 104)});
    UiGetObjectManager()->Dispatch(m);
    // Only about half of the presses are released at the same point. The rest leave the pen down,
    // and releases without a press occur as well.
    if (m.type == kUiMsgPenDown && rng() % 2) {
      m.type = kUiMsgPenUp;
      UiGetObjectManager()->Dispatch(m);
    }
    UiGetMessageQueue()->ProcessPending();
    ASSERT_NE(SoftKeyboardPanel(), nullptr);
    const std::string t = field->Text() ? field->Text() : "";
    changes += t != last;
    last = t;
    for (size_t at = 0; at < t.size();) {
      ASSERT_TRUE(MbIsDisplayable(t.c_str() + at)) << i;
      const auto lead = static_cast<uint8_t>(t[at]);
      // Lead bytes 0xEC to 0xEE start a two-byte character, anything else is one byte. A wrong
      // step would test the second half of a character as if it were a whole one.
      at += lead >= 0xEC && lead <= 0xEE ? 2 : 1;
    }
  }
  // Keeps the test from passing on a field that stayed empty, where the loop above checks nothing.
  EXPECT_GT(changes, 100);
}

TEST_F(SoftKeyboardTest, AControllerWithoutPanelDoesNothing) {
  SoftKeyboard keyboard(nullptr);
  // Show() returns 0 here too, so its result alone doesn't prove that a keyboard is on the screen;
  // IsShown() tells.
  EXPECT_EQ(keyboard.Show(), 0);
  keyboard.Hide();
  keyboard.Toggle();
  EXPECT_EQ(keyboard.IsShown(), 0);
}
