// The View Window dialog of the differential-equation graph: the order, initial-value and
// proportion checks that keep it open, the Solutions fields each direction and kind calls
// for, "Default", and the modal run that applies on OK and broadcasts 1905 and leaves the
// graph object alone on Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "apps/diffeq/diffeq_view_window.h"
#include "diffeq_window_fixture.h"
#include "storage/messages.h"
#include "ui/ui_item_list.h"
#include "ui/value_fields.h"
#include "ui/idle_steps.h"

namespace { inline namespace TLX_UNITY_ID {

class DiffEqViewWindowTest : public DiffEqWindowTest {
 protected:
  void SetUp() override {
    DiffEqWindowTest::SetUp();
    // The graph window must be open before a test runs, because Show builds its dialogs on the
    // fixture's graph; a failed assertion here keeps the test body from running.
    ASSERT_NE(Open(), nullptr);
    // The idle steps are global, so steps left by an earlier test would otherwise run in this one.
    idle_steps::steps.clear();
    idle_steps::next = 0;
  }
  void TearDown() override {
    // The hook goes first so that no idle step runs while the dialogs are taken down.
    UiSetIdlePumpHook(nullptr);
    for (UiObject* d : open) {
      // Each dialog leaves the object manager before it is deleted, and both happen before the
      // base class ends the window system.
      UiGetObjectManager()->Remove(d, false);
      delete d;
    }
    DiffEqWindowTest::TearDown();
  }
  // The dialog is shown without its modal loop, so the test keeps control. The open list owns it
  // until TearDown.
  DiffEqViewWindowDialog* Show(int page = 0) {
    auto* d = new DiffEqViewWindowDialog(graph, page);
    UiGetObjectManager()->AddTopLevel(d, true);
    open.push_back(d);
    return d;
  }
  // The message goes straight to the object instead of through the queue, so its effects are there
  // on return.
  static void Signal(UiObject* to, uint16_t type) {
    UiMessage m;
    m.type = type;
    m.target = to;
    to->Message(m);
  }
  static void PressOk(DiffEqViewWindowDialog* d) { Signal(d->Panel(), AppCommandSignal(1002)); }
  // Looks through every box recorded so far for this text under the title of message 340, so tests
  // clear the record before the action they check.
  static bool Shown(int message) {
    for (const auto& box : BoxRecorder::shown)
      if (box.text == MsgGetText(message) && box.title == MsgGetText(340)) return true;
    return false;
  }
  static void SetTexts(DiffEqViewWindowDialog* d, const char* x0, const char* x1, const char* y0, const char* y1) {
    d->XMin()->SetText(x0);
    d->XMax()->SetText(x1);
    d->YMin()->SetText(y0);
    d->YMax()->SetText(y1);
  }
  // The system of the phase plane: t is plotted on neither axis.
  void PlaneSystem(int32_t direction) {
    graph->SetKind(2);
    graph->SetDirection(direction);
  }
  std::vector<UiObject*> open;
};

TEST_F(DiffEqViewWindowTest, EqualEndsAreRefusedWith407AndTheDialogStaysOpen) {
  struct Case {
    const char *x0, *x1, *y0, *y1;
    int refused;
  };
  // Reversed ends are refused like equal ones. The proportion limit shows at its edge: spans of 1
  // by 100000 pass in either orientation, while 1 by 100001 gives 359.
  for (const Case& c : {Case{"3", "3", "-1", "1", 407}, Case{"-1", "1", "2", "2", 407}, Case{"1", "-1", "0", "1", 407},
                        Case{"0", "1", "0", "100001", 359}, Case{"0", "1", "0", "100000", 0},
                        Case{"0", "100000", "0", "1", 0}}) {
    auto* d = Show();
    SetTexts(d, c.x0, c.x1, c.y0, c.y1);
    BoxRecorder::shown.clear();
    if (c.refused) {
      PressOk(d);
      EXPECT_TRUE(Shown(c.refused)) << c.x0 << " " << c.x1 << " " << c.y0 << " " << c.y1;
      EXPECT_EQ(d->Validate(), c.refused);
    } else {
      // Each field's own check runs first, so the dialog's check works on numbers the fields have
      // accepted.
      for (NumberField* f : {d->XMin(), d->XMax(), d->YMin(), d->YMax()}) ASSERT_EQ(f->Validate(), 0);
      EXPECT_EQ(d->Validate(), 0) << c.y1;
    }
  }
  EXPECT_EQ(XRange(), "-7.7..7.7") << "nothing applied";
}

TEST_F(DiffEqViewWindowTest, TheStepsFieldTakesWholeNumbersFrom1To40) {
  auto* d = Show();
  // One text for each reason to refuse: below the range, above it, not whole, and empty.
  for (const char* bad : {"0", "41", "2.5", ""}) {
    d->Steps()->SetText(bad);
    EXPECT_NE(d->Steps()->Validate(), 0) << bad;
  }
  d->Steps()->SetText("40");
  EXPECT_EQ(d->Steps()->Validate(), 0);
}

TEST_F(DiffEqViewWindowTest, TheSolutionsFieldsFollowTheDirectionAndTheKind) {
  auto* first = Show(1);
  EXPECT_EQ(first->Initial(), nullptr) << "a first-order graph shows no range fields";
  EXPECT_EQ(first->Minimum(), nullptr);
  EXPECT_EQ(first->Maximum(), nullptr);
  struct Case {
    int32_t direction;
    bool minimum, maximum;
  };
  // A forward-only graph needs no minimum and a backward-only one no maximum; both directions need
  // the two.
  for (const Case& c : {Case{0, true, true}, Case{1, false, true}, Case{2, true, false}}) {
    PlaneSystem(c.direction);
    auto* d = Show(1);
    EXPECT_NE(d->Initial(), nullptr) << c.direction;
    EXPECT_EQ(d->Minimum() != nullptr, c.minimum) << c.direction;
    EXPECT_EQ(d->Maximum() != nullptr, c.maximum) << c.direction;
    EXPECT_EQ(d->FocusField(), d->Initial());
  }
  // A new choice of direction rebuilds the page.
  PlaneSystem(0);
  auto* d = Show(1);
  // A copy of the rectangle, taken before the rebuild, for comparison afterwards.
  const UiRect shown = d->Notebook()->realRect;
  d->Direction()->SelectIndex(1);
  // The signal of the direction list is sent by hand to the page that holds it, and handling it is
  // what rebuilds the pages.
  Signal(d->Notebook()->PageClient(1), kUiMsgSignalBase + DiffEqViewWindowDialog::kDirectionId * 16 + 13);
  // The fields are asked from the dialog again, since the rebuild replaces the earlier ones.
  EXPECT_EQ(d->Minimum(), nullptr);
  EXPECT_NE(d->Maximum(), nullptr);
  EXPECT_EQ(d->Notebook()->SelectedPage(), 1);
  // The rebuilt pages sit in the notebook where it was drawn, inside the dialog.
  EXPECT_TRUE(d->Notebook()->realRect == shown);
  EXPECT_TRUE(d->realRect.ContainsRect(d->Notebook()->realRect));
}

TEST_F(DiffEqViewWindowTest, AnInitialValueOnTheRangesEndIsRefusedWith2134) {
  PlaneSystem(0);
  auto* d = Show(1);
  ASSERT_NE(d->Initial(), nullptr);
  d->Minimum()->SetText("-2");
  d->Maximum()->SetText("2");
  // The range is open: both ends are refused as well as 5, which lies outside, while 0 passes.
  for (const char* t0 : {"-2", "2", "5"}) {
    d->Initial()->SetText(t0);
    // Every field is valid by itself, so the 2134 below can come only from comparing the three.
    ASSERT_EQ(d->Initial()->Validate(), 0);
    ASSERT_EQ(d->Minimum()->Validate(), 0);
    ASSERT_EQ(d->Maximum()->Validate(), 0);
    BoxRecorder::shown.clear();
    EXPECT_EQ(d->Validate(), 2134) << t0;
    EXPECT_TRUE(Shown(2134));
  }
  d->Initial()->SetText("0");
  d->Initial()->Validate();
  EXPECT_EQ(d->Validate(), 0);
}

TEST_F(DiffEqViewWindowTest, DefaultOnAFirstOrderGraphGivesTheStandardSettings) {
  // Arrows, direction and columns start away from the standard values, so the checks below fail if
  // "Default" leaves one alone.
  graph->SetArrows(0);
  graph->SetDirection(2);
  ASSERT_TRUE(graph->SetFieldColumns(20));
  auto* d = Show();
  SetTexts(d, "-1", "1", "-1", "1");
  Signal(d, AppCommandSignal(DiffEqViewWindowDialog::kDefaultId));
  EXPECT_EQ(DeValue(d->XMin()->Value()), -7.7);
  EXPECT_EQ(DeValue(d->XMax()->Value()), 7.7);
  EXPECT_EQ(DeValue(d->YMin()->Value()), -3.8);
  EXPECT_EQ(DeValue(d->YMax()->Value()), 3.8);
  EXPECT_EQ(d->FieldStyle()->CurrentIndex(), 1) << "Arrows";
  EXPECT_EQ(d->Steps()->GetInt(), 12);
  EXPECT_EQ(d->Direction()->CurrentIndex(), 0) << "Both";
}

TEST_F(DiffEqViewWindowTest, ArrowsOfTwoShowAsArrowsAndOkStoresOne) {
  graph->SetArrows(2);
  auto* d = Show();
  EXPECT_EQ(d->FieldStyle()->CurrentIndex(), 1);
  // The list has a single entry for arrows, so collecting and applying turns a stored 2 into 1.
  d->CollectFields();
  d->Settings().Apply(*graph);
  EXPECT_EQ(graph->Arrows(), 1);
}

TEST_F(DiffEqViewWindowTest, OkAppliesTheSettingsAndBroadcasts1905AndCancelChangesNothing) {
  // DiffEqRunViewWindow doesn't return until its dialog closes, so the input is prepared as a step
  // that the idle pump runs inside the modal loop.
  idle_steps::steps = {[] {
    auto* d = idle_steps::RunningDialog<DiffEqViewWindowDialog>();
    ASSERT_NE(d, nullptr);
    d->XMin()->SetText("-1");
    d->XMax()->SetText("3");
    d->Steps()->SetText("20");
    UiMessage ok;
    ok.type = AppCommandSignal(1002);
    ok.target = d->Panel();
    // OK is queued, not sent directly, so the modal loop handles it after this step has returned.
    UiGetMessageQueue()->Push(ok);
  }};
  UiSetIdlePumpHook(idle_steps::Pump);
  int32_t page = 0;
  // Notices from opening the window are thrown away here, so a 1905 found later belongs to this
  // run.
  TakeNotices();
  EXPECT_TRUE(DiffEqRunViewWindow(window->Document(), &page));
  Process();
  EXPECT_EQ(XRange(), "-1..3");
  EXPECT_EQ(graph->FieldColumns(), 20);
  const std::vector<uint16_t> notices = TakeNotices();
  EXPECT_NE(std::find(notices.begin(), notices.end(), 1905), notices.end());
  idle_steps::steps = {[] {
    auto* d = idle_steps::RunningDialog<DiffEqViewWindowDialog>();
    ASSERT_NE(d, nullptr);
    // This text must be lost on Cancel; the range stays at the -1 to 3 that the first run applied.
    d->XMin()->SetText("-100");
    d->Notebook()->SelectPage(1);
    UiMessage cancel;
    cancel.type = AppCommandSignal(1003);
    cancel.target = d->Panel();
    UiGetMessageQueue()->Push(cancel);
  }};
  // The step index goes back to 0 so that the new list runs from its first step.
  idle_steps::next = 0;
  EXPECT_FALSE(DiffEqRunViewWindow(window->Document(), &page));
  Process();
  EXPECT_EQ(XRange(), "-1..3");
  // The page argument works both ways, and it is written back even when the dialog is cancelled.
  EXPECT_EQ(page, 1) << "the page shown last comes back";
}

}  // namespace
}  // namespace
