// Main's Interactive commands: the argument dialogs and the texts they build, the menu
// trees, and the dispatcher driven through the history window with a dialog runner that
// fills the fields as a user would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/main/command_dialog.h"
#include "apps/main/history_window.h"
#include "apps/main/interactive_menu.h"
#include "cas/core/cas_settings.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_engine_services.h"
#include "math2d/edit/math_entry_box.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_string_field.h"

namespace { inline namespace TLX_UNITY_ID {

// Message types are laid out as 128 + id * 16 + n, as the dialog tests below spell out; here n is
// 8. For 511 that gives 8176 + 136 = 8312, and the next command's type is 16 further on. The cast
// narrows to 16 bits, so c must stay at or below 4087.
constexpr uint16_t Command(uint16_t c) { return static_cast<uint16_t>(c * 16 + 136); }

// The assertion ends only this helper: with an unknown id the failure is recorded and the calling
// test goes on.
void SetField(CommandDialog* d, uint16_t id, const char* text) {
  UiStringField* f = d->Field(id);
  ASSERT_NE(f, nullptr) << id;
  f->SetText(text);
}

// What the runner does with the dialog it is given, and what it saw.
struct Runner {
  // Static because the runner is installed as a plain function that can carry no state. It
  // outlives each test, so SetUp and TearDown both clear it.
  static inline std::function<int(UiObject*)> act;
  static inline int runs = 0;
  // The result stands for the button that closed the dialog: 1002 accepts, 1003 cancels. With no
  // act set the dialog is cancelled, so a test that forgets one does not change the line.
  static int Run(UiObject* dialog) {
    ++runs;
    return act ? act(dialog) : 1003;
  }
};

class InteractiveTest : public AppDriverTest {
 protected:
  void SetUp() override {
    AppDriverTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before the driver is used.
    if (HasFatalFailure()) return;
    std::string failure;
    ASSERT_TRUE(driver.Run("open", "open\t203\n", &failure)) << failure;
    window = dynamic_cast<HistoryWindow*>(driver.Frame()->FindWindowByNumber(203));
    ASSERT_NE(window, nullptr);
    Runner::act = nullptr;
    Runner::runs = 0;
    // The former runner is kept so that TearDown can put it back; the setting is global and would
    // otherwise reach into later tests.
    previous = InteractiveSetDialogRunner(Runner::Run);
  }
  void TearDown() override {
    InteractiveSetDialogRunner(previous);
    // An act may hold references to locals of the test body, which are gone by now.
    Runner::act = nullptr;
    AppDriverTest::TearDown();
  }
  MathEditControl* Line() const { return HistoryWindow::FieldOf(window->Lines()[0]); }
  // Puts text into the first line and makes that line both the window's current one and the
  // focused one. With selectAll false the commands find no selection and take their other path.
  void SetLine(const char* text, bool selectAll) {
    Line()->SetText(MbString(text), true);
    window->SetCurrentLine(window->Lines()[0]);
    UiSetFocus(Line());
    if (selectAll) Line()->SelectAll();
  }
  // Hands the message straight to the window, then dispatches what the command left in the queue,
  // so that effects such as the evaluation of the entry are visible on return. The guard stops
  // after 1000 messages, so handlers that keep posting cannot hang the test.
  void Send(uint16_t type) {
    UiMessage m;
    m.type = type;
    m.target = window;
    window->Message(m);
    UiMessage p;
    for (int guard = 0; guard < 1000 && UiGetMessageQueue()->TryPop(&p); ++guard) UiGetObjectManager()->Dispatch(p);
  }
  // Runs a driver script. A failure is recorded but does not end the test. An "answer" script goes
  // before the command that raises a message box, the matching "box" script after it.
  bool Check(const std::string& script) {
    std::string failure;
    const bool ok = driver.Run("check", script, &failure);
    EXPECT_TRUE(ok) << failure;
    return ok;
  }
  HistoryWindow* window = nullptr;
  InteractiveDialogRunner previous = nullptr;
};

TEST_F(InteractiveTest, TaylorWithoutASelectionAsksForTheExpressionAndFillsTheLine) {
  SetLine("", false);
  // A value no field would hold, so an empty field can be told from a runner that was never
  // called.
  std::string seen = "unset";
  Runner::act = [&seen](UiObject* o) {
    auto* d = dynamic_cast<CommandDialog*>(o);
    if (!d) return 1003;
    seen = d->Field(810)->Text() ? d->Field(810)->Text() : "";
    // Only the expression is filled in; the x and the 0 in the expected command come from the
    // dialog's own defaults.
    d->Field(810)->SetText("sin(x)");
    return 1002;
  };
  Send(Command(511));
  EXPECT_EQ(Runner::runs, 1);
  EXPECT_EQ(seen, "");
  // The line shows what the engine makes of the built command text.
  const NodeRef built = MathEngine().CasEvaluateToMathNode(MbString("taylor(sin(x),x,0)"), false, false, true,
                                                           nullptr, nullptr);
  ASSERT_NE(built.Raw(), nullptr);
  const MbString want = built->ToLinearText(nullptr);
  EXPECT_EQ(HistoryWindow::LineText(window->Lines()[0]), std::string(want.Text()));
  EXPECT_EQ(window->LineCount(), 3) << "the entry is evaluated at once";
}

TEST_F(InteractiveTest, ASelectionIsWrappedInAOneExpressionCommand) {
  SetLine("x^2", true);
  Send(Command(587));
  EXPECT_EQ(Runner::runs, 0) << "no dialog with a selection";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // rest of the line is left open.
  EXPECT_EQ(HistoryWindow::LineText(window->Lines()[0]).rfind("simplify(x^", 0), 0u)
      << HistoryWindow::LineText(window->Lines()[0]);
}

TEST_F(InteractiveTest, ApplyWithoutASelectionShowsNoSelection) {
  SetLine("x", false);
  Check("answer\t1002\n");
  EXPECT_EQ(InteractiveCommandDispatch(Line(), Command(632)), 0);
  EXPECT_TRUE(Check("box\tERROR!|No Selection\n"));
  EXPECT_EQ(HistoryWindow::LineText(window->Lines()[0]), "x");
}

TEST_F(InteractiveTest, ASelectionOfAFieldsSizeOpensNoDialog) {
  // 3072 characters are already too many: the command ends in the message box before any dialog is
  // run.
  const std::string longText(3072, '1');
  SetLine(longText.c_str(), true);
  Check("answer\t1002\n");
  Send(Command(511));
  EXPECT_EQ(Runner::runs, 0);
  EXPECT_TRUE(Check("box\tERROR!|Insufficient Memory\n"));
}

TEST_F(InteractiveTest, CancelLeavesTheLineAsItWas) {
  SetLine("y+1", true);
  Runner::act = [](UiObject*) { return 1003; };
  // The dispatcher returns 0 for a cancelled dialog as well as for an unknown number; the run
  // count below tells the two apart.
  EXPECT_EQ(InteractiveCommandDispatch(Line(), Command(511)), 0);
  EXPECT_EQ(Runner::runs, 1);
  EXPECT_EQ(HistoryWindow::LineText(window->Lines()[0]), "y+1");
}

TEST_F(InteractiveTest, MRowTakesTheSelectionAsItsMatrix) {
  SetLine("M", true);
  Runner::act = [](UiObject* o) {
    // The selection has already gone to field 800, the middle argument, so only the first (810)
    // and the third (801) are filled here.
    auto* d = dynamic_cast<CommandDialog*>(o);
    d->Field(810)->SetText("2");
    d->Field(801)->SetText("3");
    return 1002;
  };
  EXPECT_EQ(InteractiveCommandDispatch(Line(), Command(555)), 1);
  EXPECT_EQ(HistoryWindow::LineText(window->Lines()[0]), "mRow(2,M,3)");
}

TEST_F(InteractiveTest, UnlistedNumbersAreNotHandled) {
  SetLine("x", false);
  for (uint16_t c : {500, 575, 576, 633, 636, 658, 672, 676, 704}) {
    EXPECT_EQ(InteractiveCommandDispatch(Line(), Command(c)), 0) << c;
  }
  // 8312 + 1 is no multiple of 16 above 136, so it must not be rounded down to command 511.
  EXPECT_EQ(InteractiveCommandDispatch(Line(), Command(511) + 1), 0) << "between two commands";
  EXPECT_EQ(Runner::runs, 0);
}

TEST(InteractiveText, TheSelectedPartOfALineText) {
  EXPECT_EQ(SelectedTextFromLine("a+b"), "");
  EXPECT_EQ(SelectedTextFromLine("2*select(a+b)*c"), "a+b");
  EXPECT_EQ(SelectedTextFromLine("select(f(x))+1"), "f(x)");
  // Brackets are counted, and one still open at the end of the text is closed in the result. Here
  // the inner one gets its ")", while the missing bracket of select itself is not added.
  EXPECT_EQ(SelectedTextFromLine("a+select(b*(c+d"), "b*(c+d)");
  EXPECT_EQ(SelectedTextFromLine("select(x"), "x");
}

TEST(InteractiveTrees, TheScreenOrderAndTheReducedTree) {
  // Stored last first: the screen shows the list from its end.
  const InteractiveMenuEntry* full = InteractiveMenuFullTree();
  const InteractiveMenuEntry* transformation = nullptr;
  int count = 0;
  // The list ends at the entry whose command and flags are both zero; either one alone does not
  // end it.
  for (const InteractiveMenuEntry* e = full; e->command || e->flags; ++e) {
    ++count;
    if (e->message == 1245) transformation = e->submenu;
  }
  EXPECT_EQ(count, 16) << "14 submenus, Define and apply";
  ASSERT_NE(transformation, nullptr);
  std::vector<std::string> shown;
  int n = 0;
  while (transformation[n].command || transformation[n].flags) ++n;
  // Walks from the last stored entry to the first to get the screen order, and takes plain items
  // only.
  for (int i = n - 1; i >= 0; --i)
    if (transformation[i].flags == InteractiveMenuEntry::kItem) shown.push_back(transformation[i].name);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "approx");
  EXPECT_EQ(shown.back(), "toDMS");

  uint16_t command = 0;
  // The lookup takes the message type and gives back the bare number: Command(568) comes in, 568
  // goes out. A null name means the tree has no such entry.
  EXPECT_STREQ(InteractiveMenuFindName(InteractiveMenuReducedTree(), Command(568), &command), "xor");
  EXPECT_EQ(command, 568);
  EXPECT_EQ(InteractiveMenuFindName(InteractiveMenuReducedTree(), Command(625), &command), nullptr) << "getLeft";
  EXPECT_EQ(InteractiveMenuFindName(InteractiveMenuReducedTree(), Command(632), &command), nullptr) << "apply";
  // augment keeps its submenu's number.
  for (uint16_t c : {535, 552, 567}) EXPECT_STREQ(InteractiveMenuFindName(full, Command(c), &command), "augment");
}

// Adds nothing to the base; these tests build the dialogs directly, without the history window or
// the Runner.
class CommandDialogTest : public AppDriverTest {
 protected:
};

TEST_F(CommandDialogTest, FieldsJoinIntoTheArgumentText) {
  {
    CommandDialog d(518, "arcLen", "a");
    SetField(&d, 800, "");
    SetField(&d, 801, "c");
    // Empty fields are left out together with their comma, so "a", "", "c" gives "a,c)". The text
    // carries the closing bracket but not the name and opening one.
    EXPECT_EQ(d.BuildArgumentText(nullptr), "a,c)");
    for (uint16_t id : {810, 800, 801, 802}) SetField(&d, id, "");
    // With every field empty the text falls back to ans.
    EXPECT_EQ(d.BuildArgumentText(nullptr), "ans)");
  }
  {
    CommandDialog d(568, "xor", "p");
    SetField(&d, 800, "q");
    // Given an operator name, the fields are joined around it and no bracket is added.
    EXPECT_EQ(d.BuildArgumentText("xor"), "p xor q");
  }
  {
    CommandDialog d(574, "Define", "x^2");
    EXPECT_EQ(d.BuildDefineText("Define"), "Define f(x)=x^2");
    SetField(&d, 801, "");
    EXPECT_EQ(d.BuildDefineText("Define"), "Define f(x)=ans");
  }
  {
    CommandDialog d(555, "mRow", "M");
    EXPECT_EQ(d.Field(800)->Text(), std::string("M"));
    SetField(&d, 810, "k");
    SetField(&d, 801, "2");
    EXPECT_EQ(d.BuildArgumentText(nullptr), "k,M,2)");
  }
}

TEST_F(CommandDialogTest, AWiderScreenCentresTheDialog) {
  const UiRect wide = CommandDialogRect(200, 130);
  // The dialog is 150 wide, edges included: (200 - 150) / 2 = 25 on the left, and 25 + 149 = 174
  // on the right.
  EXPECT_EQ(wide.left, 25);
  EXPECT_EQ(wide.right, 174);
  CommandDialog d(502, "collect", "");
  EXPECT_EQ(d.realRect.left, 5);
  EXPECT_EQ(d.realRect.bottom, 66);
}

// The limit holds on both ways in, the constructor's text and a later SetText. The strict
// comparison leaves room for the terminating zero.
TEST_F(CommandDialogTest, APastedTextLongerThanAFieldIsCut) {
  const std::string huge(5000, 'x');
  CommandDialog d(502, "collect", huge);
  const std::string first = d.Field(810)->Text() ? d.Field(810)->Text() : "";
  EXPECT_LT(first.size(), static_cast<size_t>(kCommandFieldBytes));
  d.Field(800)->SetText(huge.c_str());
  EXPECT_LT(std::string(d.Field(800)->Text()).size(), static_cast<size_t>(kCommandFieldBytes));
}

TEST_F(CommandDialogTest, OptionsShowAndHideRowsAndKeepTheirTexts) {
  {
    DiffDialog d("diff", "expression");
    // The hidden order row adds nothing to the text until option 1 shows it.
    EXPECT_EQ(d.BuildArgumentText(nullptr), "expression,x,1)");
    d.ChooseOption(1);
    SetField(&d, 802, "2");
    EXPECT_EQ(d.BuildArgumentText(nullptr), "expression,x,1,2)");
  }
  {
    TwoListOptionDialog d(537, "sumSeq", "list");
    SetField(&d, 800, "t");
    d.ChooseOption(1);
    SetField(&d, 801, "map");
    EXPECT_EQ(d.BuildArgumentText(nullptr), "list,map,x)");
    d.ChooseOption(0);
    // Switching back brings out the "t" typed before the first switch, and the second switch finds
    // "map" again: hiding a row does not clear it.
    EXPECT_EQ(d.BuildArgumentText(nullptr), "list,t)");
    d.ChooseOption(1);
    EXPECT_EQ(d.BuildArgumentText(nullptr), "list,map,x)");
  }
  {
    // Set to 0 first, so that the 1 read after the delete must come from the dialog and not from
    // an earlier test.
    CasSetNumericModeFlag(0);
    auto* d = new SolveDialog("solve", "x=1");
    UiMessage chosen;
    // Option control 3001 with n = 11, sent as a message instead of calling ChooseOption: 128 +
    // 48016 + 11 = 48155, which still fits 16 bits.
    chosen.type = 128 + 3001 * 16 + 11;
    d->Message(chosen);
    EXPECT_EQ(d->BuildArgumentText(nullptr), std::string("x=1,x,0,-\xEE\x05,\xEE\x05)"));
    delete d;  // Cancel
    EXPECT_EQ(CasNumericModeFlag(), 1);
  }
  {
    TransformScaleDialog d("fourier", "f(t)", false);
    d.List()->SelectIndex(1);
    // The scale goes in before the closing bracket, so "f(t))"-like nesting is not produced:
    // "f(t))" would be wrong where "f(t),1)" is wanted.
    EXPECT_EQ(d.AppendScale(d.BuildArgumentText(nullptr)), "f(t),1)");
    TransformScaleDialog fft("FFT", "L", true);
    EXPECT_EQ(fft.List()->CurrentIndex(), 0) << "set-up flag 36 after a reset";
    fft.List()->SelectIndex(2);
    EXPECT_EQ(fft.AppendScale(fft.BuildArgumentText(nullptr)), "L,2)");
  }
}

// The window system moves a shown dialog as a whole (its rows hear of it by message 23); a
// row that the option brings back later stands in the moved dialog's columns too, its label
// beside it.
TEST_F(CommandDialogTest, ARowShownAfterTheDialogMovedStandsInItsColumns) {
  auto* d = new DiffDialog("diff", "expression");
  UiGetObjectManager()->AddTopLevel(d, true);
  AppDriver::DrainQueue();
  ASSERT_EQ(d->Field(802)->parent, nullptr) << "the order row starts hidden";
  // Columns are measured from the client area, so the same number must hold before and after the
  // move.
  const int fieldColumn = d->Field(800)->realRect.left - d->clientRect.left;
  UiRect moved = d->realRect;
  moved.Offset(-3, 9);
  // Moved as the window system moves a shown window: what lay under it is drawn again.
  d->Resize(moved);
  UiGetObjectManager()->Draw();
  AppDriver::DrainQueue();
  ASSERT_EQ(d->Field(800)->realRect.left - d->clientRect.left, fieldColumn) << "the shown rows moved along";
  std::string failure;
  // Presses the option through the driver as a user would, which brings the order row 802 into the
  // dialog already moved.
  ASSERT_TRUE(driver.Run("option", "press\t0\t3001\n", &failure)) << failure;
  for (uint16_t id : {800, 801, 802}) {
    UiStringField* field = d->Field(id);
    ASSERT_EQ(field->parent, d) << id;
    EXPECT_EQ(field->realRect.left - d->clientRect.left, fieldColumn) << id;
    EXPECT_GE(field->realRect.top, d->clientRect.top) << id;
    EXPECT_LE(field->realRect.bottom, d->clientRect.bottom) << id;
    bool labelled = false;
    // A label is known only by its place: a text button 2 below the field's top and 5 in from the
    // client edge. One match among the children is enough.
    for (UiObject* c = d->firstChild; c; c = c->next)
      if (dynamic_cast<UiTextButton*>(c) && c->realRect.top == field->realRect.top + 2)
        labelled = labelled || c->realRect.left == d->clientRect.left + 5;
    EXPECT_TRUE(labelled) << id;
  }
  // Taken out of the manager before it is freed, so the manager is not left holding a dead dialog.
  UiGetObjectManager()->Remove(d, false);
  delete d;
}

TEST_F(CommandDialogTest, FinancialDialogsBuildTheirArguments) {
  {
    FinancialDialog d("cmpdFV", "", 684);
    SetField(&d, 810, "10");
    SetField(&d, 800, "5");
    SetField(&d, 801, "-100");
    SetField(&d, 802, "0");
    // Four fields were filled; the two closing 1s are the dialog's defaults.
    EXPECT_EQ(d.BuildArgumentText(nullptr), "10,5,-100,0,1,1)");
  }
  {
    FinancialDialog d("dayCount", "", 699);
    const char* values[] = {"1", "2", "2003", "3", "4", "2003"};
    // The order of the arguments follows these ids: 810 comes first although its number is the
    // highest.
    const uint16_t ids[] = {810, 800, 801, 802, 803, 804};
    for (int i = 0; i < 6; ++i) SetField(&d, ids[i], values[i]);
    EXPECT_EQ(d.BuildArgumentText(nullptr), "1,2,2003,3,4,2003)");
  }
  {
    FinancialDialog d("simpInt", "s", 678);
    // A text passed to the constructor lands in each of the three fields here, not just the first.
    EXPECT_EQ(d.BuildArgumentText(nullptr), "s,s,s)");
  }
}

TEST_F(CommandDialogTest, TheCursorKeysMoveAmongTheFields) {
  auto* d = new CommandDialog(502, "collect", "e");
  ObjectManager* manager = UiGetObjectManager();
  manager->AddTopLevel(d, true);
  UiSetFocus(d->Field(810));
  ASSERT_EQ(manager->CurrentInputTarget(), d->Field(810));
  // Imitates what a field tells its dialog: n = 11 for cursor up, 12 for cursor down.
  auto signal = [d](uint16_t id, uint16_t n) {
    UiMessage m;
    m.type = static_cast<uint16_t>(128 + id * 16 + n);
    d->Message(m);
  };
  signal(810, 11);
  EXPECT_EQ(manager->CurrentInputTarget(), d->Field(810)) << "up on the first of two fields stays";
  signal(810, 12);
  EXPECT_EQ(manager->CurrentInputTarget(), d->Field(800));
  signal(800, 12);
  // The two ends differ: down from the last field wraps round, while up from the first stays put.
  EXPECT_EQ(manager->CurrentInputTarget(), d->Field(810)) << "down wraps to the first";
  d->Destroy(d);
  // Runs what is still pending after Destroy inside this test, so it is not left for the next one.
  UiGetMessageQueue()->ProcessPending();
}

}}  // namespace
