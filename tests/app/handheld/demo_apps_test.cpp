// The demonstration's application frame: both windows placed, drawing in the
// sketch, the tool bars, leaving, and random input while it is open (ASan).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "app/handheld/demo_apps.h"
#include "app/handheld/handheld_viewer.h"
#include "app/startup/startup.h"
#include "find_type.h"
#include "cas/core/expr_handle.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_edit_field_box.h"
#include "math2d/edit/math_entry_box.h"
#include "math2d/widgets/icon_drop_button.h"
#include "math2d/nodes/math_node.h"
#include "apps/main/main_globals.h"
#include "apps/main/status_panel.h"
#include "apps/main/window_notices.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/dialog.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_dialog_keys.h"
#include "ui/ui_screen.h"
#include "ui/ui_status_line.h"
#include "ui/ui_progress.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// Installed as the press pause hook while a test runs; being empty, it returns at once, and
// TearDown takes it out again.
void NoPause() {}

// Looks at the direct children only, in sibling order, and returns the first whose dynamic type is
// T or derived from T. It returns nullptr when none matches, so callers assert the result before
// using it.
template <typename T>
T* ChildOf(UiObject* parent) {
  for (UiObject* c = parent->firstChild; c; c = c->next)
    if (auto* found = dynamic_cast<T*>(c)) return found;
  return nullptr;
}

// Every test starts on a freshly formatted store with the demonstration screen built. Input
// reaches the windows in two ways: messages pushed on the queue wait until ProcessPending, while a
// direct call of Message on a frame or window runs its handler at once. Tests that mix the two
// drain the queue before they look at the outcome.
class DemoAppsTest : public ::testing::Test {
 public:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so the
    // resets there also follow a setup that stopped half way.
    ASSERT_EQ(McsFormat(), kMcsOk);
    ASSERT_TRUE(UiSystemStart(nullptr));
    UiSetPressPauseHook(NoPause);
    BuildHandheldDemoScreen();
  }
  void TearDown() override {
    // The hook and the states reset below outlive a single test, so whatever is left here would be
    // seen by the next test in the same process.
    UiSetPressPauseHook(nullptr);
    UiResetSystem();
    AppMainResetState();
    DialogResetState();
    StupResetState();
    McsResetStore();
  }
  // Only queues the message, with no target and a screen point. The caller runs ProcessPending,
  // which lets a press, a move and a release be queued together and handled in one pass.
  static void Pen(uint16_t type, int x, int y) {
    UiMessage m;
    m.type = type;
    m.SetPoint(UiPoint{int16_t(x), int16_t(y)});
    UiGetMessageQueue()->Push(m);
  }
};

TEST_F(DemoAppsTest, BothWindowsAreShownAndTheSketchDraws) {
  AppFrame* frame = OpenDemoApplications();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(OpenDemoApplications(), frame);  // one frame
  EXPECT_EQ(frame->Mode(), 3);
  ASSERT_NE(frame->Upper(), nullptr);
  ASSERT_NE(frame->Lower(), nullptr);
  // The sketch has to be the active window here, because the status text, the outline pixel and
  // the pen stroke below all refer to it.
  EXPECT_EQ(frame->Active(), frame->Lower());
  EXPECT_NE(dynamic_cast<SplitToolBar*>(frame->Lower()->GetToolBar()), nullptr);
  EXPECT_NE(dynamic_cast<AppToolBar*>(frame->Upper()->GetToolBar()), nullptr);
  ASSERT_NE(frame->ActiveStatusLine(), nullptr);
  EXPECT_STREQ(frame->ActiveStatusLine()->FindItem(1)->Text(), "Sketch: pen");
  UiScreen& s = *UiGetScreen();
  EXPECT_EQ(s.GetPixel(80, 131), 1);  // the active window's outline
  // Counts the set pixels of row 180 from x = 20 to x = 60. The count must be 0 before the stroke,
  // so that all ink found afterwards comes from the pen.
  const int before = [&] {
    int n = 0;
    for (int x = 20; x <= 60; ++x) n += s.GetPixel(x, 180);
    return n;
  }();
  // Only the two end points are given, so the sketch must join them itself. With both ends
  // included the line covers 60 - 20 + 1 = 41 pixels, the number expected below.
  Pen(kUiMsgPenDown, 20, 180);
  Pen(kUiMsgPenMove, 60, 180);
  Pen(kUiMsgPenUp, 60, 180);
  UiGetMessageQueue()->ProcessPending();
  int after = 0;
  for (int x = 20; x <= 60; ++x) after += s.GetPixel(x, 180);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 41);
  // Leaving takes the frame away.
  UiMessage leave;
  // The type packs a number as number * 16 + 136, here 61 * 16 + 136 = 1112. The other commands in
  // these tests use the same form.
  leave.type = static_cast<uint16_t>(61 * 16 + 136);
  leave.target = frame->Upper();
  frame->Upper()->Message(leave);
  // Handles what leaving has queued before the current frame is looked up. From here on the frame
  // pointer must not be used.
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(CurrentAppFrame(), nullptr);
}

TEST_F(DemoAppsTest, TheSketchToolIsChosenFromTheIconDropDownButton) {
  AppFrame* frame = OpenDemoApplications();
  ASSERT_EQ(frame->Active(), frame->Lower());
  // The search goes by type number and the result is then cast statically, so the cast rests on
  // kType belonging to this class; a null result stays null and is caught by the assertion.
  auto* chooser = static_cast<IconDropButton*>(FindType(frame->Lower()->GetToolBar(), IconDropButton::kType));
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->SelectedId(), 62);
  MessageQueue& q = *UiGetMessageQueue();
  const UiRect arrow = chooser->Arrow()->realRect;
  Pen(kUiMsgPenDown, arrow.left + 5, arrow.top + 5);
  Pen(kUiMsgPenUp, arrow.left + 5, arrow.top + 5);
  q.ProcessPending();
  ASSERT_NE(chooser->Palette(), nullptr);
  UiRect dots;
  ASSERT_TRUE(chooser->Palette()->CellRect(1, &dots));
  // The tap lands in the middle of cell 1, which keeps the test independent of where exactly the
  // cell borders lie. Cell 1 carries the id 63, one above the 62 selected at the start.
  Pen(kUiMsgPenDown, (dots.left + dots.right) / 2, (dots.top + dots.bottom) / 2);
  Pen(kUiMsgPenUp, (dots.left + dots.right) / 2, (dots.top + dots.bottom) / 2);
  q.ProcessPending();
  // Choosing closes the palette, so it is asked for anew here instead of being kept in a variable
  // across the tap.
  EXPECT_EQ(chooser->Palette(), nullptr);
  EXPECT_EQ(chooser->SelectedId(), 63);
  EXPECT_STREQ(frame->ActiveStatusLine()->FindItem(1)->Text(), "Sketch: dots");
  // The face shows the dot picture: its middle row is ink.
  const UiRect face = chooser->Face()->realRect;
  // Adding 1 rounds the middle up when top and bottom add up to an odd number: 10 and 21 give 32 /
  // 2 = 16, while 10 and 20 give 31 / 2 = 15.
  const int middle = (face.top + face.bottom + 1) / 2;
  int ink = 0;
  for (int x = face.left; x < face.right; ++x) ink += UiGetScreen()->GetPixel(x, middle);
  EXPECT_EQ(ink, 7);
}

TEST_F(DemoAppsTest, TheNotesWindowHasMainsStatusBarAndAProgressRun) {
  AppFrame* frame = OpenDemoApplications();
  AppWindow* notes = frame->Upper();
  // The sketch is active after opening, so the focus is moved to the upper window and the queue
  // drained before the active window and its status line are compared.
  UiGetObjectManager()->SetFocus(notes);
  UiGetMessageQueue()->ProcessPending();
  ASSERT_EQ(frame->Active(), notes);
  auto* bar = dynamic_cast<MainStatusBar*>(notes->StatusLine());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(frame->ActiveStatusLine(), bar);
  EXPECT_STREQ(bar->FindItem(2)->Text(), "Alg");
  UiMessage run;
  run.type = static_cast<uint16_t>(70 * 16 + 136);
  run.target = notes;
  notes->Message(run);
  // The indicator must exist as soon as the direct call returns, before any queued message has
  // been handled.
  UiProgressBar* indicator = StatusProgressIndicator();
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator->realRect.top, bar->realRect.top + 1) << "over the status line";
  int highest = 0;
  MessageQueue& q = *UiGetMessageQueue();
  // The loop ends when the indicator disappears or after 400 ticks, so a run that stalls fails the
  // checks below instead of hanging. The indicator is fetched again in each round because a tick
  // may have removed it, and its value is read before the tick for the same reason.
  for (int tick = 0; tick < 400 && StatusProgressIndicator(); ++tick) {
    highest = std::max<int>(highest, StatusProgressIndicator()->Value());
    q.Tick();
    q.ProcessPending();
  }
  // The value is sampled only while the indicator exists, so 100 must stay visible for at least
  // one round before the indicator goes.
  EXPECT_EQ(highest, 100);
  EXPECT_EQ(StatusProgressIndicator(), nullptr) << "the indicator went after 100";
}

TEST_F(DemoAppsTest, TheNotesWindowsEntryLineTypesSelectsAndUndoes) {
  AppFrame* frame = OpenDemoApplications();
  AppWindow* notes = frame->Upper();
  auto* box = ChildOf<MathEntryBox>(notes);
  ASSERT_NE(box, nullptr);
  MathEditControl* entry = box->GetControl();
  ASSERT_NE(entry, nullptr);
  MessageQueue& q = *UiGetMessageQueue();
  const UiPoint inside{static_cast<int16_t>(entry->realRect.left + 4), static_cast<int16_t>(entry->realRect.top + 4)};
  Pen(kUiMsgPenDown, inside.x, inside.y);
  Pen(kUiMsgPenUp, inside.x, inside.y);
  q.ProcessPending();
  // The keys below carry no target and depend on the entry line being the current input target,
  // hence the fatal check.
  ASSERT_EQ(UiGetObjectManager()->CurrentInputTarget(), entry);
  for (uint16_t key : {'1', '2'}) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(key);
    q.Push(m);
    q.ProcessPending();
  }
  // The linear text is a temporary object, so its characters are compared within this one
  // expression and no pointer to them is kept.
  EXPECT_STREQ(entry->root->ToLinearText(nullptr).Text(), "12");
  // A pen drag over the text selects it.
  Pen(kUiMsgPenDown, entry->clientRect.left + 1, inside.y);
  Pen(kUiMsgPenMove, entry->clientRect.left + 40, inside.y);
  Pen(kUiMsgPenUp, entry->clientRect.left + 40, inside.y);
  q.ProcessPending();
  EXPECT_TRUE(entry->selectionShown);
  // The menu's Undo is the frame's run command.
  UiMessage undo;
  // 61672 is 3846 * 16 + 136, sent to the frame and not to the entry line. The selection made just
  // before must not change what is undone: only the last key, "2", goes.
  undo.type = 61672;
  undo.target = frame;
  frame->Message(undo);
  q.ProcessPending();
  EXPECT_STREQ(entry->root->ToLinearText(nullptr).Text(), "1");
}

TEST_F(DemoAppsTest, TheNotesWindowsMathFieldTypesScrollsAndUndoes) {
  AppFrame* frame = OpenDemoApplications();
  AppWindow* notes = frame->Upper();
  auto* box = ChildOf<MathEditFieldArrowBox>(notes);
  ASSERT_NE(box, nullptr);
  MathEditField* field = box->GetField();
  ASSERT_NE(field, nullptr);
  MessageQueue& q = *UiGetMessageQueue();
  const int x = box->clientRect.left + 2, y = box->clientRect.top + 3;
  Pen(kUiMsgPenDown, x, y);
  Pen(kUiMsgPenUp, x, y);
  q.ProcessPending();
  ASSERT_EQ(UiGetObjectManager()->CurrentInputTarget(), field);
  // Thirty-five digits are more than the field can show at once, which forces it to scroll. The
  // queue is drained after each key, so the field scrolls as it would during typing.
  for (const char* p = "12345678901234567890123456789012345"; *p; ++p) {
    UiMessage m;
    m.type = kUiMsgCommand;
    // The cast through uint8_t keeps a plain char from being sign-extended when it is widened to a
    // key code.
    m.SetCommand(static_cast<uint8_t>(*p));
    q.Push(m);
    q.ProcessPending();
  }
  EXPECT_STREQ(field->root->ToLinearText(nullptr).Text(), "12345678901234567890123456789012345");
  // The left arrow exists once text has moved out of sight on that side, and the caret must still
  // lie inside the box after the last digit.
  EXPECT_NE(box->leftArrow, nullptr);
  EXPECT_LE(field->CaretRect().right, box->clientRect.right);
  // The menu's Undo takes the last key back.
  UiMessage undo;
  undo.type = 61672;
  undo.target = frame;
  frame->Message(undo);
  q.ProcessPending();
  EXPECT_STREQ(field->root->ToLinearText(nullptr).Text(), "1234567890123456789012345678901234");
}

TEST_F(DemoAppsTest, RandomInputWithTheFrameOpen) {
  OpenDemoApplications();
  // The fixed seed gives the same number sequence on each run, so a failure can be repeated. The
  // test has no expectations: it passes by reaching its end.
  std::mt19937 rng(39);
  const uint16_t keys[] = {13, 27, 8, 600, 604, 605, 606, 607, 608, 609, 650, 'a'};
  MessageQueue& q = *UiGetMessageQueue();
  for (int i = 0; i < 4000; ++i) {
    UiMessage m;
    const int kind = static_cast<int>(rng() % 12);
    // Of twelve equally likely kinds, 0 to 6 are pen messages, 7 and 8 keys, 9 and 10 frame
    // commands, and 11 a burst of timer ticks.
    if (kind < 7) {
      m.type = static_cast<uint16_t>(kUiMsgPenMove + rng() % 3);
      // The points run from -10 to 169 across and -10 to 249 down, so some fall outside the
      // screen. The subtraction is unsigned and may wrap; the conversion to int16_t brings it
      // back, so a remainder of 3 ends as -7.
      m.SetPoint(UiPoint{int16_t(rng() % 180 - 10), int16_t(rng() % 260 - 10)});
    } else if (kind < 9) {
      m.type = kUiMsgCommand;
      m.SetCommandFlags(0, keys[rng() % (sizeof keys / sizeof keys[0])]);
    } else if (kind < 11) {
      // Frame commands: split, swap, maximise, close, the keyboard.
      const uint16_t commands[] = {42, 43, 3842, 3843, 55, 46, 3845};
      m.type = commands[rng() % 7];
      // The frame is looked up in each round because an earlier close command may have removed it.
      // Without a frame the round is skipped, since an empty target would turn the command into an
      // untargeted message.
      m.target = CurrentAppFrame();
      if (!m.target) continue;
    } else {
      for (int t = 0; t < 9; ++t) q.Tick();
      continue;
    }
    q.Push(m);
    // Draining only when i is a multiple of 5 lets messages pile up, so that some are handled
    // after an earlier one has already changed the windows. Rounds that end in continue skip this
    // step too.
    if (i % 5 == 0) q.ProcessPending();
  }
  q.ProcessPending();
}

}}  // namespace

TEST_F(DemoAppsTest, TheEntryLineIsEvaluatedByTheEngineIntoTheResultLine) {
  // The engine is installed before the frame is opened and the entry typed, because the result
  // line and the variable read at the end both depend on its evaluation.
  InstallHandheldSoftware();
  AppFrame* frame = OpenDemoApplications();
  AppWindow* notes = frame->Upper();
  auto* box = ChildOf<MathEntryBox>(notes);
  auto* line = ChildOf<MathResultLine>(notes);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(line, nullptr);
  MathEditControl* entry = box->GetControl();
  MathEditControl* shown = line->GetControl();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->type, 89);
  MessageQueue& q = *UiGetMessageQueue();
  Pen(kUiMsgPenDown, entry->realRect.left + 4, entry->realRect.top + 4);
  Pen(kUiMsgPenUp, entry->realRect.left + 4, entry->realRect.top + 4);
  q.ProcessPending();
  ASSERT_EQ(UiGetObjectManager()->CurrentInputTarget(), entry);
  UiMessage fraction;
  // The command is 3863 * 16 + 136 = 61944. It puts an empty fraction in the entry line, which the
  // keys below then fill.
  fraction.type = static_cast<uint16_t>(136 + 3863 * 16);
  fraction.target = entry;
  q.Push(fraction);
  q.ProcessPending();
  // The longest horizontal run of set pixels over the result line's control.
  UiScreen* s = UiGetScreen();
  // Draws the window first so that the pixels are current, then scans row by row. An unset pixel
  // sets the run back to 0, so a row of 0 1 1 1 0 1 yields 3.
  auto longestRun = [&] {
    notes->Draw();
    int longest = 0;
    for (int y = shown->realRect.top; y <= shown->realRect.bottom; ++y) {
      int run = 0;
      for (int x = line->box->clientRect.left; x <= line->box->clientRect.right; ++x) {
        run = s->GetPixel(x, y) != 0 ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    return longest;
  };
  // Measured before any digit is typed, as the baseline that the fraction bar in the result must
  // exceed.
  const int before = longestRun();
  // "1" goes into the numerator, 607 moves down to the denominator, "2" fills it, and 13 is Enter,
  // which has the entry evaluated.
  for (uint16_t key : {uint16_t('1'), uint16_t(607), uint16_t('2'), uint16_t(13)}) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(key);
    q.Push(m);
    q.ProcessPending();
  }
  MbString typed;
  entry->GetText(&typed, false);
  EXPECT_STREQ(typed.Text(), "((1)/(2))");
  MbString written;
  shown->GetText(&written, false);
  EXPECT_STREQ(written.Text(), "((1)/(2))");
  const int after = longestRun();
  EXPECT_GT(after, before) << "a fraction bar is drawn";
  EXPECT_GE(after, 5);
  // The result is the engine's answer now.
  EXPECT_STREQ(ExprHandle(MbString("ans"), 1).ToText().Text(), "1/2");
}
