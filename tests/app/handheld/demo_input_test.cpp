// Random pen, key and timer input thrown at the whole demonstration screen:
// routed or dropped, never a crash or a use of a deleted object (ASan).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/handheld/handheld_viewer.h"
#include "app/startup/startup.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"
#include "ui/field_panel.h"
#include "ui/object_manager.h"
#include "ui/ui_dialog_keys.h"
#include "storage/messages.h"
#include "ui/ui_message_window.h"
#include "ui/ui_notebook.h"
#include "ui/ui_status_line.h"
#include "ui/ui_string_field.h"
#include "ui/ui_window.h"
#include "ui/ui_system.h"
#include "ui/ui_title_bar.h"
#include "find_type.h"

namespace { inline namespace TLX_UNITY_ID {

// Stands in for the pause on a press so that the simulated presses do not wait. The tests that
// install it set the hook back to nullptr at their end.
void NoPause() {}

// Reads the front message box's title and message, then presses its "OK".
std::string g_boxTitle, g_boxMessage;
// Runs as the idle pump hook while the test is still held inside the controls window's Message
// call, which is why the box has to be answered from here and its texts left in globals.
void PressOkOfTheBox() {
  UiObject* box = nullptr;
  for (UiObject* o = UiGetObjectManager()->firstChild; o && !box; o = o->next)
    if (o->type == UiMessageWindow::kType) box = o;
  if (!box) {
    // Without a box there is nothing to answer, so quitting is requested to end the wait; the test
    // then fails at its comparisons.
    UiSystemRequestQuit();
    return;
  }
  auto* w = static_cast<UiMessageWindow*>(box);
  // A std::string must not be assigned from a null pointer, so a missing title or message becomes
  // an empty string. The texts are copied because the box will be gone when the test compares
  // them.
  g_boxTitle = w->Title() ? w->Title()->Text() : "";
  g_boxMessage = w->MessageText() ? w->MessageText() : "";
  UiMessage key;
  key.type = kUiMsgCommand;
  key.target = w;
  key.SetCommand(13);
  // The key is queued and not sent directly, so the box closes from its own message handling after
  // this hook has returned.
  UiGetMessageQueue()->Push(key);
}


TEST(DemoInputTest, RandomInputEndsDefined) {
  ASSERT_EQ(McsFormat(), kMcsOk);
  ASSERT_TRUE(UiSystemStart(nullptr));
  UiSetPressPauseHook(NoPause);
  BuildHandheldDemoScreen();
  // A fixed seed makes the sequence repeatable. Six kinds in ten are pen messages, three are keys
  // with flags from 0 to 7, and one is a burst of nine ticks.
  std::mt19937 rng(37);
  const uint16_t keys[] = {13, 27, 8, 600, 602, 603, 604, 605, 606, 607, 608, 609, 650, 'a', 9, 653};
  MessageQueue& q = *UiGetMessageQueue();
  for (int i = 0; i < 6000; ++i) {
    UiMessage m;
    const int kind = static_cast<int>(rng() % 10);
    if (kind < 6) {
      m.type = static_cast<uint16_t>(kUiMsgPenMove + rng() % 3);  // move, down, up
      // The remainder is made an int before 20 is taken off, so the range is a signed -20 to 179
      // across and -20 to 259 down, with points beyond the screen edges included.
      const int x = static_cast<int>(rng() % 200) - 20, y = static_cast<int>(rng() % 280) - 20;
      m.SetPoint(UiPoint{int16_t(x), int16_t(y)});
    } else if (kind < 9) {
      m.type = kUiMsgCommand;
      m.SetCommandFlags(static_cast<uint16_t>(rng() % 8), keys[rng() % (sizeof keys / sizeof keys[0])]);
    } else {
      for (int t = 0; t < 9; ++t) q.Tick();
      continue;
    }
    q.Push(m);
    // Up to several messages wait together before they are handled, so a later one can meet a
    // screen that an earlier one has changed.
    if (i % 7 == 0) q.ProcessPending();
  }
  // Empties the queue while the objects still exist, before the system is reset.
  q.ProcessPending();
  UiSetPressPauseHook(nullptr);
  UiResetSystem();
  StupResetState();
  McsResetStore();
}

TEST(DemoInputTest, ErrorItemShowsTheStoreErrorBox) {
  ASSERT_EQ(McsFormat(), kMcsOk);
  ASSERT_TRUE(UiSystemStart(nullptr));
  UiSetPressPauseHook(NoPause);
  // The hook must be in place before the item is chosen, since the call that shows the box returns
  // only after the box has been answered.
  UiSetIdlePumpHook(PressOkOfTheBox);
  BuildHandheldDemoScreen();
  UiObject* controls = nullptr;
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
    if (o->type == 156) controls = o;
  ASSERT_NE(controls, nullptr);
  UiMessage chosen;
  chosen.type = static_cast<uint16_t>(kUiMsgSignalBase + 50 * 16 + 8);
  uint16_t id = 0, signal = 0;
  // Splits the type again to confirm the packing: 50 * 16 + 8 = 808 above the base gives back item
  // 50 and signal 8.
  ASSERT_TRUE(UiSignalSplit(chosen.type, &id, &signal));
  ASSERT_EQ(id, 50);
  ASSERT_EQ(signal, 8);
  chosen.target = controls;
  controls->Message(chosen);
  // The expected texts come from the message table by number, so a change of wording there does
  // not break the test.
  EXPECT_EQ(g_boxTitle, MsgGetText(340));
  EXPECT_EQ(g_boxMessage, MsgGetText(SysErrorMessageId(38)));
  UiSetIdlePumpHook(nullptr);
  UiSetPressPauseHook(nullptr);
  UiResetSystem();
  StupResetState();
  McsResetStore();
}



TEST(DemoInputTest, ShowsTheNotebookFieldListStatusLineAndProgress) {
  ASSERT_EQ(McsFormat(), kMcsOk);
  ASSERT_TRUE(UiSystemStart(nullptr));
  BuildHandheldDemoScreen();
  ObjectManager* m = UiGetObjectManager();
  auto* book = static_cast<UiNotebook*>(FindType(m, UiNotebook::kType));
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->PageCount(), 3);
  book->SelectPage(1);
  // The only view that the search finds must be the client of the page just selected, which ties
  // the type number to page 1.
  EXPECT_EQ(FindType(book, 154), book->PageClient(1));  // the text view
  book->SelectPage(2);
  EXPECT_NE(FindType(book, UiStringField::kType), nullptr);
  EXPECT_NE(FindType(book, 164), nullptr);  // the drop-down list
  // The window whose children do not fit has its automatic bars.
  bool scrolled = false;
  // The type is tested before the cast, so only windows of type 150 are asked for their bars. One
  // window with both bars is enough.
  for (UiObject* c = book->PageClient(2)->firstChild; c; c = c->next)
    if (c->type == 150 && static_cast<UiWindow*>(c)->VBar() && static_cast<UiWindow*>(c)->HBar()) scrolled = true;
  EXPECT_TRUE(scrolled);
  auto* line = static_cast<UiStatusLine*>(FindType(m, UiStatusLine::kType));
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line->FindItem(1)->Text(), "Ready");
  // The progress item shows a window that the timer advances to its end.
  UiObject* controls = FindType(m, 156);
  ASSERT_NE(controls, nullptr);
  UiMessage chosen;
  chosen.type = static_cast<uint16_t>(kUiMsgSignalBase + 53 * 16 + 8);
  chosen.target = controls;
  // Unlike the error box, this call returns while its window is still open, so the test can
  // advance the timer itself.
  controls->Message(chosen);
  EXPECT_NE(FindType(m, UiMessageWindow::kType), nullptr);
  EXPECT_STREQ(line->FindItem(1)->Text(), "Working");
  MessageQueue& q = *UiGetMessageQueue();
  // Each tick is followed by a drain so that its timer message takes effect before the next one.
  // The window must have closed itself within these 200 ticks.
  for (int t = 0; t < 200; ++t) {
    q.Tick();
    q.ProcessPending();
  }
  EXPECT_EQ(FindType(m, UiMessageWindow::kType), nullptr);
  EXPECT_STREQ(line->FindItem(1)->Text(), "Done");
  UiResetSystem();
  StupResetState();
  McsResetStore();
}


// Looks at the field dialog once, then presses its OK (or sends key answers
// to a box that a failed check shows).
std::vector<std::string> g_fieldTexts;
// The text that the first visit to the dialog puts in field 3; the test sets it to a value that
// the field must refuse.
std::string g_secondNumber;
// The idle pump calls this repeatedly, and it acts on what it finds. First the dialog gets "12"
// and OK, which brings up the range message; then that box is read and closed with Enter; then the
// dialog gets "7" and OK, which it accepts.
void LookAtTheFieldsAndPressOk() {
  ObjectManager* m = UiGetObjectManager();
  // A message box is dealt with before the dialog is looked for, so no second OK is sent to the
  // dialog while the box is waiting.
  if (auto* box = static_cast<UiMessageWindow*>(FindType(m, UiMessageWindow::kType))) {
    g_boxMessage = box->MessageText() ? box->MessageText() : "";
    UiMessage key;
    key.type = kUiMsgCommand;
    key.target = box;
    key.SetCommand(13);
    UiGetMessageQueue()->Push(key);
    return;
  }
  auto* panel = static_cast<FieldPanel*>(FindType(m, FieldPanel::kType));
  if (!panel) {
    UiSystemRequestQuit();
    return;
  }
  // An empty list marks the first visit. The texts are gathered before field 3 is overwritten, so
  // the list holds the values the dialog opened with.
  if (g_fieldTexts.empty()) {
    for (UiObject* c = panel->firstChild; c; c = c->next)
      if (c->type == UiStringField::kType) g_fieldTexts.push_back(static_cast<UiStringField*>(c)->TextString());
    // The integer field gets a value outside its range first.
    for (UiObject* c = panel->firstChild; c; c = c->next)
      if (c->type == UiStringField::kType && c->id == 3) static_cast<UiStringField*>(c)->SetText(g_secondNumber.c_str());
  } else {
    for (UiObject* c = panel->firstChild; c; c = c->next)
      if (c->type == UiStringField::kType && c->id == 3) static_cast<UiStringField*>(c)->SetText("7");
  }
  UiMessage ok;
  // Signal 8 from item 1002, sent to the panel, has the effect of pressing OK: 1002 * 16 + 8 =
  // 16040 above the base.
  ok.type = static_cast<uint16_t>(kUiMsgSignalBase + 1002 * 16 + 8);
  ok.target = panel;
  UiGetMessageQueue()->Push(ok);
}


TEST(DemoInputTest, FieldsItemChecksItsFieldsBeforeOk) {
  // The number fields read their texts through the engine, as in the viewer.
  InstallHandheldSoftware();
  ASSERT_EQ(McsFormat(), kMcsOk);
  ASSERT_TRUE(UiSystemStart(nullptr));
  UiSetPressPauseHook(NoPause);
  UiSetIdlePumpHook(LookAtTheFieldsAndPressOk);
  BuildHandheldDemoScreen();
  // The list must be empty before the dialog opens. With texts left over, the first visit would
  // enter "7" straight away and the range message would not appear.
  g_fieldTexts.clear();
  g_boxMessage.clear();
  g_secondNumber = "12";
  UiObject* controls = FindType(UiGetObjectManager(), 156);
  ASSERT_NE(controls, nullptr);
  UiMessage chosen;
  chosen.type = static_cast<uint16_t>(kUiMsgSignalBase + 55 * 16 + 8);
  chosen.target = controls;
  controls->Message(chosen);
  EXPECT_EQ(g_fieldTexts, (std::vector<std::string>{"tlx", "1.5", "3"}));
  // 12 lies above the upper limit of 10, so the first OK is refused. The later 7 brings no further
  // box, so this message is still the last one stored.
  EXPECT_EQ(g_boxMessage, "Value must be between 1 and 10");
  auto* line = static_cast<UiStatusLine*>(FindType(UiGetObjectManager(), UiStatusLine::kType));
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line->FindItem(1)->Text(), "Fields: OK");
  UiSetIdlePumpHook(nullptr);
  UiSetPressPauseHook(nullptr);
  UiResetSystem();
  StupResetState();
  McsResetStore();
}

}}  // namespace
