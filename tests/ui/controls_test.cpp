// The simple controls: sizes, signals, the pressed look, auto-repeat and
// the indicator pictures.
#include <gtest/gtest.h>

#include <vector>

#include "screen_test_util.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_dialog_keys.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// A window that keeps the signals its children send it.
class SignalWindow : public UiObject {
 public:
  using UiObject::UiObject;
  // Records a signal and still passes the message on, so the window behaves like a plain UiObject.
  int16_t Message(UiMessage& m) override {
    uint16_t id, signal;
    if (UiSignalSplit(m.type, &id, &signal)) received.emplace_back(id, signal);
    return UiObject::Message(m);
  }
  std::vector<std::pair<int, int>> received;
};

class ControlsTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    window = new SignalWindow(UiRect::Of(0, 0, 159, 239), 99);
    window->type = 150;
    window->status |= kUiTopLevel;
    UiGetObjectManager()->Add(window, false);
  }

  // The signals the window received and those still pending, as (id,
  // signal) pairs; both are emptied.
  std::vector<std::pair<int, int>> Signals() {
    // Signals already delivered come first, then those still in the queue. Draining the queue
    // drops every other pending message too, such as timers, so a test must deliver what it needs
    // before calling this.
    std::vector<std::pair<int, int>> out;
    out.swap(window->received);
    UiMessage m;
    while (UiGetMessageQueue()->TryPop(&m)) {
      uint16_t id, signal;
      if (UiSignalSplit(m.type, &id, &signal)) out.emplace_back(id, signal);
    }
    return out;
  }

  // Calls the object directly instead of going through the queue, so the handler has finished when
  // this returns. What the handler itself posts stays pending until Signals or ProcessPending
  // takes it.
  static int16_t Send(UiObject* o, uint16_t type, int x = 0, int y = 0, uint16_t data = 0) {
    UiMessage m;
    m.type = type;
    m.target = o;
    m.data = data;
    m.SetPoint(UiPoint{int16_t(x), int16_t(y)});
    return o->Message(m);
  }

  // Draws the object with the whole screen invalid.
  static void Paint(UiObject* o) {
    DrawWhole(o);
  }

  SignalWindow* window = nullptr;
};

}}  // namespace

TEST_F(ControlsTest, PromptSizes) {
  UiPrompt empty(10, 20, "", 1, 0);
  // Rectangles include their right and bottom edges: columns 10 to 13 and rows 20 to 23 make a 4
  // by 4 prompt even with no text.
  EXPECT_EQ(empty.realRect, UiRect::Of(10, 20, 13, 23));
  EXPECT_EQ(empty.type, 11);
  std::string wide(60, 'W');
  UiPrompt cut(0, 0, wide.c_str(), 1, 0);
  // Sixty wide letters do not fit, so the prompt stops at a width of 147 instead of following its
  // text.
  EXPECT_EQ(cut.realRect.Width(), 147);
  UiPrompt ok(0, 0, "OK", 1, 0);
  EXPECT_EQ(ok.realRect.Width(), UiTextWidthInFont("OK", 3) + 5);
  EXPECT_EQ(ok.realRect.bottom, 9 + 3);
  // The extra 2 before the text selects a constructor that does not measure the text: the width is
  // 6, not the text width plus 5.
  UiPrompt narrow(0, 0, 2, "OK", 1, 0);
  EXPECT_EQ(narrow.realRect.Width(), 6);
}

TEST_F(ControlsTest, SelectingARadioButtonDeselectsItsSiblings) {
  std::vector<UiRadioButton*> radios;
  for (int i = 0; i < 3; ++i) {
    auto* r = new UiRadioButton(2, 2 + 14 * i, "Choice", static_cast<uint16_t>(i + 1), kUiCtlEnabled);
    // Bits 11 and 12 let through the two signals expected below, 11 for selected and 12 for
    // deselected.
    r->signalMask = (1 << 11) | (1 << 12);
    window->AddToEnd(r, false);
    radios.push_back(r);
  }
  radios[0]->SetSelected(true);
  radios[1]->SetSelected(true);
  // Throws away the signals of the first two selections, so that the next comparison sees only
  // what the third one causes.
  Signals();
  radios[2]->SetSelected(true);
  // The old choice reports its loss before the new one reports its gain. The first button was
  // already deselected and stays silent.
  EXPECT_EQ(Signals(), (std::vector<std::pair<int, int>>{{2, 12}, {3, 11}}));
  EXPECT_FALSE(radios[0]->IsSelected());
  EXPECT_FALSE(radios[1]->IsSelected());
  EXPECT_TRUE(radios[2]->IsSelected());
  // A radio button that is not shown changes its bit without a signal.
  UiRadioButton hidden(0, 0, "x", 9, kUiCtlEnabled);
  hidden.SetSelected(true);
  EXPECT_TRUE(hidden.IsSelected());
  EXPECT_TRUE(Signals().empty());
  // A release inside selects; EXE selects an unselected one.
  Send(radios[0], kUiMsgPenDown, 5, 5);
  // The release point is taken from the button's own rectangle because a release selects only when
  // it falls inside.
  Send(radios[0], kUiMsgPenUp, radios[0]->realRect.left + 1, radios[0]->realRect.top + 1);
  EXPECT_TRUE(radios[0]->IsSelected());
  Send(radios[1], kUiMsgCommand, 0, 0, 13);
  EXPECT_TRUE(radios[1]->IsSelected());
}

TEST_F(ControlsTest, AutoRepeatFollowsThePen) {
  auto* c = new UiControl(UiRect::Of(10, 10, 29, 29), 4, kUiCtlEnabled | kUiCtlAutoRepeat);
  window->AddToEnd(c, false);
  MessageQueue& q = *UiGetMessageQueue();
  // n ticks delivered to the control; the clicks it signals.
  auto clicksAfter = [&](int n) {
    // Ticks first, then empties the queue completely before delivering anything, so that signals
    // raised by the control are left for Signals to collect. Only timer messages aimed at this
    // control are delivered; other messages pending at that moment are dropped.
    for (int i = 0; i < n; ++i) q.Tick();
    std::vector<UiMessage> pending;
    UiMessage m;
    while (q.TryPop(&m)) pending.push_back(m);
    for (UiMessage& t : pending)
      if (t.type == kUiMsgTimer && t.target == c) c->Message(t);
    int clicks = 0;
    // Adds 1 for each pair that is signal 8 from control 4 and 0 for the rest.
    for (auto [id, signal] : Signals()) clicks += id == 4 && signal == 8;
    return clicks;
  };
  Send(c, kUiMsgPenDown, 15, 15);
  EXPECT_TRUE(c->status & kUiInputOwner);
  // The first repeat comes 18 ticks after the press and the next ones every 9: nothing by tick 17,
  // one click at 18, one at 27.
  EXPECT_EQ(clicksAfter(17), 0);
  EXPECT_EQ(clicksAfter(1), 1);   // tick 18
  EXPECT_EQ(clicksAfter(9), 1);   // tick 27
  Send(c, kUiMsgPenMove, 100, 100);  // out: the look goes, the repeats stop
  // Ticks 28 to 36 pass with the pen outside and give nothing; after the return, ticks 37 to 45
  // give one click again.
  EXPECT_EQ(clicksAfter(9), 0);
  Send(c, kUiMsgPenMove, 12, 12);  // back in
  EXPECT_EQ(clicksAfter(9), 1);
  Send(c, kUiMsgPenUp, 12, 12);
  // A release inside still sends its ordinary click, in addition to the repeats counted so far.
  EXPECT_EQ(Signals(), (std::vector<std::pair<int, int>>{{4, 8}}));
  // The release must also remove the timer and give up input ownership, or the control would go on
  // repeating with no pen down.
  EXPECT_EQ(q.FindTimer(c, UiControl::kRepeatTimer), nullptr);
  EXPECT_FALSE(c->status & kUiInputOwner);
}

TEST_F(ControlsTest, ClickOnPressSendsNothingOnRelease) {
  auto* c = new UiControl(UiRect::Of(10, 10, 29, 29), 4, kUiCtlEnabled | kUiCtlClickOnPress);
  window->AddToEnd(c, false);
  Send(c, kUiMsgPenDown, 15, 15);
  // The click is sent at the press, so the release has to stay silent or one tap would count
  // twice.
  EXPECT_EQ(Signals(), (std::vector<std::pair<int, int>>{{4, 8}}));
  Send(c, kUiMsgPenUp, 15, 15);
  EXPECT_TRUE(Signals().empty());
}

TEST_F(ControlsTest, ADisabledCheckBoxIsDottedStruckAndDeaf) {
  auto* box = new UiCheckBox(2, 2, "Hi", 6, 0);
  window->AddToEnd(box, false);
  Paint(box);
  // The region is 8 columns by 7 rows. A disabled box shows every other pixel of its frame and no
  // tick.
  EXPECT_EQ(Picture(*UiGetScreen(), UiRect::Of(2, 4, 9, 10)),
            "X.X.X.X.\n"
            "........\n"
            "X.....X.\n"
            "........\n"
            "X.....X.\n"
            "........\n"
            "X.X.X.X.\n");
  // The text is struck through on the centre row.
  const int middle = (box->realRect.top + box->realRect.bottom) / 2;
  EXPECT_EQ(UiGetScreen()->GetPixel(2 + 8 + 2, middle), 1);
  Send(box, kUiMsgPenDown, 3, 3);
  Send(box, kUiMsgPenUp, 3, 3);
  Send(box, kUiMsgCommand, 0, 0, 13);
  // Neither the tap nor the key may change a disabled box. The signal list further down proves
  // they were silent as well, since it holds just the one signal sent after Enable.
  EXPECT_FALSE(box->IsChecked());
  box->Enable();
  Send(box, kUiMsgCommand, 0, 0, 13);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(Signals(), (std::vector<std::pair<int, int>>{{6, 9}}));
  Paint(box);
  // Enabled and checked, the frame is solid and the tick is drawn over its upper right corner,
  // reaching one column beyond the frame.
  EXPECT_EQ(Picture(*UiGetScreen(), UiRect::Of(2, 4, 9, 10)),
            "XXXXXX.X\n"
            "X.....XX\n"
            "X.X..XX.\n"
            "X.XXXX..\n"
            "X..XX.X.\n"
            "X.....X.\n"
            "XXXXXXX.\n");
}

TEST_F(ControlsTest, FramesAndTextButtons) {
  auto* c = new UiControl(UiRect::Of(0, 0, 5, 4), 1, kUiCtlEnabled);
  window->AddToEnd(c, false);
  Paint(c);
  EXPECT_EQ(Picture(*UiGetScreen(), UiRect::Of(0, 0, 5, 4)),
            "XXXXXX\n"
            "X....X\n"
            "X....X\n"
            "X....X\n"
            "XXXXXX\n");
  // The one-pixel frame is taken off each side, which leaves columns 1 to 4 and rows 1 to 3.
  EXPECT_EQ(c->clientRect, UiRect::Of(1, 1, 4, 3));
  auto* t = new UiTextButton(20, 20, "Go", 3, kUiCtlEnabled | kUiFrameThin);
  window->AddToEnd(t, false);
  EXPECT_EQ(t->type, 17);
  // The button is 9 + 2 = 11 rows high; as the bottom edge is inclusive, it is 20 + 11 - 1 = 30.
  EXPECT_EQ(t->realRect.bottom, 20 + 9 + 2 - 1);
  EXPECT_EQ(t->clientRect, UiRect::Of(21, 21, t->realRect.right - 1, t->realRect.bottom - 1));
  EXPECT_EQ(t->signalMask, 0x0002);
  UiIconButton icon(UiRect::Of(0, 0, 9, 9), nullptr, 8);
  EXPECT_EQ(icon.type, 12);
}

namespace { inline namespace TLX_UNITY_ID {

void NoPause() {}

}}  // namespace

TEST_F(ControlsTest, DefaultKeysPressTheirButtonsOnce) {
  // The hook is set through a free function and is not tied to this test, so the last line sets it
  // back to null.
  UiSetPressPauseHook(NoPause);
  // The plain pair 1002 and 1003 competes with 1020 and 1021. Find must prefer the latter two
  // although 1002 is added first, so the choice goes by rank and not by order. The x formula only
  // spreads the buttons out: 8, 62, 11 and 65.
  for (uint16_t id : {1002, 1020, 1003, 1021})
    window->AddToEnd(new UiPrompt(2 + (id % 100) * 3, 200, "B", id, kUiCtlEnabled), false);
  UiDefaultKeys keys;
  keys.Find(window);
  ASSERT_NE(keys.defaultTarget, nullptr);
  EXPECT_EQ(keys.defaultTarget->id, 1020);
  ASSERT_NE(keys.cancelTarget, nullptr);
  EXPECT_EQ(keys.cancelTarget->id, 1021);
  Signals();
  UiMessage enter;
  enter.type = kUiMsgCommand;
  enter.SetCommand(13);
  EXPECT_EQ(keys.HandleKey(enter), 1);
  UiGetMessageQueue()->ProcessPending();  // the release reaches the button
  EXPECT_EQ(Signals(), (std::vector<std::pair<int, int>>{{1020, 8}}));
  EXPECT_EQ(keys.HandleKey(enter), 0);  // once per modal run
  keys.Clear();
  // Clear arms the keys again without another Find.
  EXPECT_EQ(keys.HandleKey(enter), 1);
  UiDefaultKeys okOnly;
  UiObject alone(UiRect::Of(0, 0, 50, 50));
  auto* ok = new UiPrompt(2, 2, "OK", 1002, kUiCtlEnabled);
  alone.AddToEnd(ok, false);
  // With 1002 as the only button, it becomes the default target. No cancel target is found, so
  // Escape is reported as not handled.
  okOnly.Find(&alone);
  EXPECT_EQ(okOnly.defaultTarget, ok);
  EXPECT_EQ(okOnly.cancelTarget, nullptr);
  UiMessage escape;
  escape.type = kUiMsgCommand;
  escape.SetCommand(27);
  EXPECT_EQ(okOnly.HandleKey(escape), 0);
  // An id that is no default button has rank 0.
  EXPECT_EQ(UiDefaultKeyRank(1234), 0);
  UiSetPressPauseHook(nullptr);
}

TEST_F(ControlsTest, SpinButtonsStepTheLinkedNumber) {
  auto* field = new UiPrompt(UiRect::Of(2, 2, 40, 14), "7", 20, kUiCtlEnabled | kUiCtlCopyText);
  auto* spin = new UiSpinButton(UiRect::Of(42, 2, 51, 21), 21, kUiCtlEnabled | UiSpinButton::kVertical);
  window->AddToEnd(field, false);
  window->AddToEnd(spin, false);
  spin->Link(field, field);
  // The range is 0 to 10, the step 5 and the text 3 digits wide. Signal 8 steps up: 7 + 5 = 12 is
  // cut to 10 and shown as "010". Signal 9 steps down: 7 - 5 = 2 gives "002".
  spin->SetRange(0, 10, 5, 3);
  spin->Step(8);
  EXPECT_STREQ(field->Text(), "010");
  // The current value is read from the field's text, so rewriting the text is enough to start from
  // 7 again.
  field->SetText("7");
  spin->Step(9);
  EXPECT_STREQ(field->Text(), "002");
  // A tap on the up arrow steps and signals 8 to the spin's parent.
  Signals();
  UiObject* up = spin->Find(1010, false);
  ASSERT_NE(up, nullptr);
  UiMessage down;
  down.type = kUiMsgPenDown;
  down.target = up;
  down.SetPoint(UiPoint{45, 5});
  // Goes through the queue, unlike Send, because the arrow's click has to travel to the spin
  // button and then on to the window. The same message is reused for the release, keeping its
  // target and point.
  UiGetMessageQueue()->Push(down);
  down.type = kUiMsgPenUp;
  UiGetMessageQueue()->Push(down);
  UiGetMessageQueue()->ProcessPending();
  // The field held 2 from the last step, so one step up gives 7. The window sees the spin button's
  // id 21, not the arrow's 1010.
  EXPECT_STREQ(field->Text(), "007");
  EXPECT_EQ(Signals(), (std::vector<std::pair<int, int>>{{21, 8}}));
}
