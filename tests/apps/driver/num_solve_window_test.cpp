// Numeric Solve's window driven as a user would: the equation typed and stored, the rows of
// its variables, the value fields and their refusals, a solving run and its result window,
// the Convergence dialog, and the window button of Main that opens it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/main/app_manager.h"
#include "apps/main/num_solve_window.h"
#include "apps/main/status_panel.h"
#include "cas/core/cas_settings.h"
#include "apps/main/numeric/numeric_solve_data.h"
#include "math2d/edit/math_edit_control.h"
#include "numtext/decimal.h"
#include "numtext/number_text.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_status_line.h"
#include "ui/ui_string_field.h"

namespace { inline namespace TLX_UNITY_ID {

// Every box: title, first line and text.
struct SolveBoxes {
  // The hook is a plain function, so its record and its queued answers are static. They outlive
  // each test object, which is why SetUp empties both.
  static inline std::vector<std::string> shown;
  static inline std::vector<int> answers;
  static int Show(const SysMessageBox& box) {
    // The parts are joined with bars and an empty part keeps its bar: a box without a first line
    // reads "ERROR!||No Variable".
    shown.push_back(box.title + "|" + box.firstLine + "|" + box.text);
    // Answers are taken from the front, one per box. Once the queue is empty each further box gets
    // OK, so a test queues an answer only where the choice matters or is to be plain to see.
    if (answers.empty()) return kSysBoxOk;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  // Gives "none" when no box came since the record was last cleared. Tests clear the record just
  // before the step they check, so that an older box cannot pass for the new one.
  static std::string Last() { return shown.empty() ? "none" : shown.back(); }
};

// The Convergence dialog's runner: types the next text and answers OK, or Cancel when none is left.
struct ConvergenceInput {
  // Entries still to be typed, the text each dialog opened with, and the number of dialogs run.
  // All three are static for the same reason as the boxes' record.
  static inline std::vector<std::string> texts;
  static inline std::vector<std::string> initial;
  static inline int runs = 0;
  static int Run(UiObject* dialog) {
    ++runs;
    UiStringField* field = nullptr;
    // Only direct children are looked at, and the loop does not stop at a hit: with several string
    // fields the last one would be used.
    for (UiObject* c = dialog->firstChild; c; c = c->next)
      if (c->type == UiStringField::kType) field = static_cast<UiStringField*>(c);
    // Read before SetText below, so it holds what the window itself put in the field. A dialog
    // that is then cancelled is recorded too.
    if (field) initial.push_back(field->Text() ? field->Text() : "");
    // Cancel on an empty queue is what ends a test of refused entries: the window reopens the
    // dialog after each refusal and would otherwise go round without end.
    if (!field || texts.empty()) return 1003;
    field->SetText(texts.front().c_str());
    texts.erase(texts.begin());
    return 1002;
  }
};

// The parse result is not looked at, so callers pass plain number literals such as "1" or "5".
DecimalNumber Number(const char* text) {
  DecimalNumber x{};
  BcdFromText(text, &x);
  return x;
}

std::string TextOf(const UiStringField* f) { return f && f->Text() ? f->Text() : ""; }

// The text ends with the digits of the exponent, so a tolerance of 1e-10 ends in "10". The
// Convergence test relies on that.
std::string ToleranceText(const NumSolveWindow* w) {
  char out[96] = {};
  BcdToTextNormal(&w->Tolerance(), out, 2);
  return out;
}

// Reads a variable back as text in the standard format, so 3/2 gives "1.5". A nonzero fetch result
// of whatever kind reads as "absent". The name is copied to a local buffer that holds 15
// characters and the terminator.
std::string Stored(const char* name) {
  char folder[16] = {};
  char n[16] = {};
  std::snprintf(n, sizeof n, "%s", name);
  DecimalNumber x{};
  if (McsFetchNumber(folder, n, &x) != 0) return "absent";
  char out[96] = {};
  BcdToTextStandard(&x, out);
  return out;
}

// The assertion leaves only this helper, not the test that called it: a failed store marks the
// test failed, but its later lines still run.
void Store(const char* name, const char* value) {
  char folder[16] = {};
  char n[16] = {};
  std::snprintf(n, sizeof n, "%s", name);
  const DecimalNumber x = Number(value);
  ASSERT_EQ(McsStoreNumber(folder, n, &x), 0);
}

class NumSolveTest : public AppDriverTest {
 protected:
  void SetUp() override {
    AppDriverTest::SetUp();
    // A failed assertion in the base SetUp returns only from that function, so it has to be asked
    // for here before going on.
    if (HasFatalFailure()) return;
    previousBoxes = SysSetMessageBoxHook(SolveBoxes::Show);
    previousRunner = NumSolveSetDialogRunner(ConvergenceInput::Run);
    SolveBoxes::shown.clear();
    SolveBoxes::answers.clear();
    ConvergenceInput::texts.clear();
    ConvergenceInput::runs = 0;
    ConvergenceInput::initial.clear();
    // Starts each test from the reset equation, bounds and tolerance. A nonzero result is fatal
    // and the test body does not run.
    ASSERT_EQ(NumSolveResetData(), 0);
  }
  // Undoes SetUp in reverse: the hooks go back first, then the base class takes down what it set
  // up.
  void TearDown() override {
    NumSolveSetDialogRunner(previousRunner);
    SysSetMessageBoxHook(previousBoxes);
    AppDriverTest::TearDown();
  }
  // Returns null when no window 217 of this class is in the frame, so callers assert on the result
  // before using it. EXPECT is used here because gtest's ASSERT macros need a function returning
  // void.
  NumSolveWindow* Open() {
    std::string failure;
    EXPECT_TRUE(driver.Run("open", "open\t217\n", &failure)) << failure;
    return dynamic_cast<NumSolveWindow*>(driver.Frame()->FindWindowByNumber(217));
  }
  // Sends a button's command straight to the window, so its effect can be checked on the next
  // line. The type is 128 + c * 16 + 8: command 2 gives 168. The status line's taps below are
  // built the same way.
  void Command(NumSolveWindow* w, uint16_t c) {
    UiMessage m;
    m.type = static_cast<uint16_t>(c * 16 + 136);
    m.data = c;
    m.target = w;
    w->Message(m);
  }
  // Types the equation and stores it as Solve's Execute does with no rows.
  void SetEquation(NumSolveWindow* w, const char* text) {
    w->Equation()->SetText(MbString(text), true);
    // Execute has two meanings. With no rows it stores the equation and builds them; with rows
    // present it solves. Tests therefore call this once and then send Execute again to start the
    // run.
    Command(w, NumSolveWindow::kExecute);
  }
  // Null until SetUp fills them. gtest calls TearDown even after a failed SetUp, so it needs
  // defined values to hand back.
  SysMessageBoxHook previousBoxes = nullptr;
  NumSolveDialogRunner previousRunner = nullptr;
};

// With nothing typed, both Execute and the solve button must return quietly: no rows, no box, and
// Run gives 0.
TEST_F(NumSolveTest, AnEmptyEquationGivesNoRowsAndSolvingDoesNothing) {
  NumSolveWindow* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->RowCount(), 0);
  Command(w, NumSolveWindow::kExecute);
  Command(w, NumSolveWindow::kSolveButton);
  EXPECT_EQ(w->RowCount(), 0);
  EXPECT_EQ(SolveBoxes::Last(), "none");
  EXPECT_EQ(w->Run(), 0);
}

TEST_F(NumSolveTest, XSquaredIsTwoSolvesFromOneAndStoresTheSolution) {
  Store("x", "1");
  NumSolveWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SetEquation(w, "x^2=2");
  ASSERT_EQ(w->RowNames(), std::vector<std::string>{"x"});
  ASSERT_NE(w->ValueField(1), nullptr);
  EXPECT_STREQ(w->ValueField(1)->Text(), "1");
  ASSERT_NE(w->ValueField(NumSolveWindow::kLowerIndex), nullptr);
  // rfind with position 0 can match only at the start, so this is a "begins with" test. The reset
  // lower bound is a large negative number that begins with -9.
  EXPECT_EQ(std::string(w->ValueField(NumSolveWindow::kLowerIndex)->Text()).rfind("-9", 0), 0u);
  // Rows count from 1, and the first one is the unknown to solve for unless another is chosen.
  EXPECT_EQ(w->ChosenRow(), 1);
  // The rows exist now, so this Execute solves. From the start value 1 it reaches the positive
  // root, 1.41421356.
  Command(w, NumSolveWindow::kExecute);
  const std::string box = SolveBoxes::Last();
  // The bar right after the digits pins the shown value to exactly 1.41421356. The stored one is
  // compared by its beginning only, as it may carry more digits.
  EXPECT_EQ(box.rfind("Result|x=1.41421356|Left-Right=", 0), 0u) << box;
  EXPECT_EQ(Stored("x").rfind("1.41421356", 0), 0u) << Stored("x");
  EXPECT_EQ(w->KeptName(), "x");
  EXPECT_EQ(w->RowCount(), 1) << "the rows come back after the run";
  EXPECT_EQ(std::string(w->ValueField(1)->Text()).rfind("1.41421356", 0), 0u);
}

TEST_F(NumSolveTest, AnEquationWithoutVariablesGivesNoVariable) {
  NumSolveWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SetEquation(w, "2=2");
  EXPECT_EQ(w->RowCount(), 0);
  EXPECT_EQ(SolveBoxes::Last(), "ERROR!||No Variable");
}

TEST_F(NumSolveTest, ALockedVariableIsLeftAlone) {
  Store("x", "1");
  ASSERT_EQ(McsLockVariable("main", "x"), 0);
  NumSolveWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SetEquation(w, "x^2=2");
  ASSERT_EQ(w->RowCount(), 1);
  EXPECT_TRUE(w->RowLocked(1));
  // Drops whatever storing the equation may have shown, so the box below must come from the
  // solving run.
  SolveBoxes::shown.clear();
  Command(w, NumSolveWindow::kExecute);
  EXPECT_EQ(SolveBoxes::Last(), "ERROR!||Locked or Protected");
  EXPECT_EQ(Stored("x"), "1");
}

// A long name beside a locked one: the value fields move right of the widest name, with the
// lock sign between, and the bounds' fields line up with them (the layout rules: nothing meets).
TEST_F(NumSolveTest, LongAndLockedNamesStandClearOfTheirFields) {
  Store("x", "1");
  ASSERT_EQ(McsLockVariable("main", "x"), 0);
  // Goes by the keyboard and the tool button instead of SetEquation, so the layout is the one a
  // user gets after typing.
  ASSERT_TRUE(Script("open\t217\ntype\tabcdefgh=x\ntool\t1\nlayout\n"));
  auto* w = dynamic_cast<NumSolveWindow*>(driver.Frame()->FindWindowByNumber(217));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->RowNames(), (std::vector<std::string>{"abcdefgh", "x"}));
  EXPECT_TRUE(w->RowLocked(2));
  // Row 1 is the reference. Row 2, which carries the lock sign, and both bound fields must start
  // at the same x.
  const int left = w->ValueField(1)->realRect.left;
  for (int index : {2, NumSolveWindow::kLowerIndex, NumSolveWindow::kUpperIndex})
    EXPECT_EQ(w->ValueField(index)->realRect.left, left) << index;
}

TEST_F(NumSolveTest, AMissingVariableIsCreatedAndGetsTheSolution) {
  NumSolveWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SetEquation(w, "2*q=3");
  ASSERT_EQ(w->RowNames(), std::vector<std::string>{"q"});
  EXPECT_EQ(TextOf(w->ValueField(1)), "");
  // An empty field is allowed for the unknown itself: the run starts without a value and creates q
  // as 3 / 2 = 1.5.
  Command(w, NumSolveWindow::kExecute);
  EXPECT_EQ(Stored("q"), "1.5");
  EXPECT_EQ(SolveBoxes::Last().rfind("Result|q=1.5|", 0), 0u) << SolveBoxes::Last();
}

TEST_F(NumSolveTest, AnEmptyParameterStopsTheSolveWithItsBox) {
  NumSolveWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SetEquation(w, "p*q=3");
  ASSERT_EQ(w->RowNames(), (std::vector<std::string>{"p", "q"}));
  SolveBoxes::shown.clear();
  // p, in row 1, is the unknown and may be empty; q is a parameter and may not. The run stops
  // before it stores p.
  Command(w, NumSolveWindow::kExecute);
  EXPECT_EQ(SolveBoxes::Last(), "ERROR!||Invalid Syntax") << "q has no value";
  EXPECT_EQ(Stored("p"), "absent");
  // The text alone is enough, with no EXE in the field: Execute reads the fields itself. With q =
  // 2 the equation gives p = 3 / 2 = 1.5.
  w->ValueField(2)->SetText("2");
  Command(w, NumSolveWindow::kExecute);
  EXPECT_EQ(Stored("p"), "1.5");
}

TEST_F(NumSolveTest, NoSolutionWarnsAndTheFieldSignalsStoreAndMove) {
  Store("x", "1");
  NumSolveWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SetEquation(w, "x^2=-1");
  ASSERT_EQ(w->RowCount(), 1);
  SolveBoxes::shown.clear();
  // No real x has the square -1, so the run ends with a warning and x keeps the value it had
  // before.
  Command(w, NumSolveWindow::kExecute);
  EXPECT_EQ(SolveBoxes::Last().rfind("WARNING!||Can't solve!", 0), 0u) << SolveBoxes::Last();
  EXPECT_EQ(Stored("x"), "1");
  // EXE in a value field stores it; a refused text shows its box and stays.
  NumSolveValueField* f = w->ValueField(1);
  f->SetText("7");
  UiMessage exe;
  // The field's own signal: 128 + id * 16 as for a button, but with 13 for EXE in place of 8. The
  // source tells the window which field to store.
  exe.type = static_cast<uint16_t>(128 + NumSolveWindow::kValueId * 16 + 13);
  exe.source = f;
  exe.target = w;
  w->Message(exe);
  EXPECT_EQ(Stored("x"), "7");
  // A list is a valid expression but not a number. The text must stay in the field so that the
  // user can correct it, and x keeps the 7.
  f->SetText("{1}");
  SolveBoxes::shown.clear();
  w->Message(exe);
  EXPECT_EQ(SolveBoxes::Last(), "ERROR!||Invalid Data Type");
  EXPECT_EQ(TextOf(f), "{1}");
  EXPECT_EQ(Stored("x"), "7");
  // Typed as a user would: the field with the focus, EXE.
  f->SetText("");
  UiSetFocus(f);
  std::string failure;
  EXPECT_TRUE(driver.Run("typed", "type\t8\nkey\t13\n", &failure)) << failure;
  EXPECT_EQ(Stored("x"), "8");
  // A change of the equation takes the rows away until it is stored again.
  UiMessage changed;
  // The equation field's change notice. It is sent once with the equation still as stored and once
  // after a real change; only the second may remove the rows, since they would then belong to
  // another equation.
  changed.type = 3849;
  changed.source = w->Equation();
  changed.target = w;
  w->Message(changed);
  EXPECT_EQ(w->RowCount(), 1) << "a notice without a change keeps the rows";
  w->Equation()->SetText(MbString("x^3=2"), true);
  changed = UiMessage{};
  changed.type = 3849;
  changed.source = w->Equation();
  changed.target = w;
  w->Message(changed);
  EXPECT_EQ(w->RowCount(), 0);
}

TEST_F(NumSolveTest, DidNotConvergeGoesOnFromTheStoredIterateWhenAsked) {
  Store("x", "1");
  NumSolveWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SetEquation(w, "1/x=0");
  ASSERT_EQ(w->RowCount(), 1);
  SolveBoxes::shown.clear();
  // 1/x gets ever nearer to 0 without reaching it, so each run stops unconverged. Yes starts a
  // second run from the stored iterate and 1007 (No) ends it, which makes exactly two boxes.
  SolveBoxes::answers = {kSysBoxYes, 1007};
  Command(w, NumSolveWindow::kExecute);
  ASSERT_EQ(SolveBoxes::shown.size(), 2u) << "Yes runs again, No ends";
  for (const std::string& box : SolveBoxes::shown)
    EXPECT_NE(box.find("|Did not converge.\rDo you wish to continue a calculation?"), std::string::npos) << box;
  EXPECT_NE(SolveBoxes::shown[0], SolveBoxes::shown[1]) << "the second run starts where the first ended";
  // The last iterate is stored.
  const std::string last = SolveBoxes::shown[1];
  // Takes the seven characters after "x=": from "x=1234567.8" it would take "1234567". Later
  // digits are left out because the box and the stored text may be formatted differently.
  const std::string shownX = last.substr(last.find("x=") + 2, 7);
  EXPECT_EQ(Stored("x").substr(0, 7), shownX);
}

TEST_F(NumSolveTest, ClearAToZDeletesTheOneLetterVariables) {
  Store("a", "1");
  Store("Z", "2");
  Store("ab", "3");
  NumSolveWindow* w = Open();
  ASSERT_NE(w, nullptr);
  // Only the first box is cancelled, and nothing may be deleted then. The second command finds the
  // queue empty, gets OK and deletes a and Z; ab has two letters and stays.
  SolveBoxes::answers = {kSysBoxCancel};
  Command(w, NumSolveWindow::kClearAToZ);
  EXPECT_EQ(Stored("a"), "1");
  Command(w, NumSolveWindow::kClearAToZ);
  EXPECT_EQ(Stored("a"), "absent");
  EXPECT_EQ(Stored("Z"), "absent");
  EXPECT_EQ(Stored("ab"), "3");
}

TEST_F(NumSolveTest, TheStatusPanelTapsStepTheAngleUnitAndTheNumberMode) {
  NumSolveWindow* w = Open();
  ASSERT_NE(w, nullptr);
  auto* bar = w->StatusLine();
  ASSERT_NE(bar, nullptr);
  // These settings are global, so they are kept here and put back at the end. The checks between
  // are EXPECT, so a mismatch does not skip the restoring.
  const int unit = CasGetAngleUnit();
  const int format = CasGetComplexFormat();
  UiMessage tap;
  // Items 1 and 2 of the status line: the types are 152 and 168. The expected values come from the
  // stepping functions, so the test holds whatever unit and format it starts with.
  tap.type = 128 + 1 * 16 + 8;
  tap.target = bar;
  bar->Message(tap);
  EXPECT_EQ(CasGetAngleUnit(), StatusNextAngleUnit(unit));
  tap.type = 128 + 2 * 16 + 8;
  bar->Message(tap);
  EXPECT_EQ(CasGetComplexFormat(), StatusNextComplexFormat(format));
  CasSetAngleUnit(unit);
  CasSetComplexFormat(format);
}

TEST_F(NumSolveTest, BadFieldTextsKeepTheirTextAndStoreNothing) {
  Store("x", "1");
  NumSolveWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SetEquation(w, "x^2=2");
  ASSERT_EQ(w->RowCount(), 1);
  struct Case {
    const char* text;
    // StoreField's result: 2 for a text that is empty or does not parse, 32 for one that gives a
    // value of the wrong kind, here a list and a string.
    int code;
  } cases[] = {{"", 2}, {"1+", 2}, {"{1,2}", 32}, {"\"a\"", 32}};
  for (const Case& c : cases) {
    NumSolveValueField* f = w->ValueField(1);
    f->SetText(c.text);
    EXPECT_EQ(w->StoreField(f), c.code) << c.text;
    EXPECT_EQ(TextOf(f), c.text);
    EXPECT_EQ(Stored("x"), "1") << c.text;
  }
  // A non-real value, with the complex mode on so that the engine gives one.
  const int format = CasGetComplexFormat();
  CasSetComplexFormat(2);
  w->ValueField(1)->SetText("1+2\xEE\x01");
  EXPECT_EQ(w->StoreField(w->ValueField(1)), 32);
  CasSetComplexFormat(format);
  EXPECT_EQ(Stored("x"), "1");
  // The bound is compared byte by byte before and after, so even a change too small to show in its
  // text would be noticed.
  DecimalNumber before{};
  ASSERT_EQ(McsGetSystemNumber(kNumSolveUpperName, &before), 0);
  NumSolveValueField* upper = w->ValueField(NumSolveWindow::kUpperIndex);
  // The exponent is beyond the range of a number. The test asks only that the text is refused and
  // the bound untouched, not for a certain code.
  upper->SetText("1E9999");
  EXPECT_NE(w->StoreField(upper), 0);
  DecimalNumber after{};
  ASSERT_EQ(McsGetSystemNumber(kNumSolveUpperName, &after), 0);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  // A good text is stored and shown in the standard format.
  upper->SetText("2+3");
  EXPECT_EQ(w->StoreField(upper), 0);
  EXPECT_STREQ(upper->Text(), "5");
  w->ValueField(1)->SetText("4/2");
  EXPECT_EQ(w->StoreField(w->ValueField(1)), 0);
  EXPECT_EQ(Stored("x"), "2");
}

TEST_F(NumSolveTest, ConvergenceRefusesOutOfRangeEntriesAndReopens) {
  NumSolveWindow* w = Open();
  ASSERT_NE(w, nullptr);
  const std::string start = ToleranceText(w);
  // Three dialogs follow. The first opens with 10 and gets 14, the second opens with 14 and gets
  // 0, both refused with Domain; the third opens with 0 and gets 10, which is accepted and ends
  // the loop.
  ConvergenceInput::texts = {"14", "0", "10"};
  Command(w, NumSolveWindow::kConvergence);
  EXPECT_EQ(ConvergenceInput::runs, 3);
  EXPECT_EQ(ConvergenceInput::initial, (std::vector<std::string>{"10", "14", "0"})) << "reopens with the entry";
  ASSERT_EQ(SolveBoxes::shown.size(), 2u);
  EXPECT_EQ(SolveBoxes::shown[0], "ERROR!||Domain");
  EXPECT_EQ(SolveBoxes::shown[1], "ERROR!||Domain");
  EXPECT_EQ(ToleranceText(w), start) << "1e-10";
  ASSERT_GT(start.size(), 2u);
  EXPECT_EQ(start.substr(start.size() - 2), "10") << start;
  EXPECT_NE(start.find("\xEE\x03"), std::string::npos) << start;
  auto* bar = w->StatusLine();
  ASSERT_NE(bar, nullptr);
  // The tolerance must also be on screen: one of the status line's text buttons has to carry
  // exactly the same text.
  bool shown = false;
  for (UiObject* c = bar->firstChild; c; c = c->next)
    if (auto* f = dynamic_cast<UiTextButton*>(c))
      if (f->Text() && std::string(f->Text()) == start) shown = true;
  EXPECT_TRUE(shown) << start;

  ConvergenceInput::texts = {"3"};
  Command(w, NumSolveWindow::kConvergence);
  const std::string three = ToleranceText(w);
  EXPECT_EQ(three.back(), '3') << three;
  // Only the exponent differs, and 3 has one digit where 10 has two.
  EXPECT_EQ(three.size(), start.size() - 1);
  // The next dialog shows the n of the tolerance; any text is taken and refused until Cancel.
  ConvergenceInput::texts = {"abc"};
  ConvergenceInput::initial.clear();
  SolveBoxes::shown.clear();
  Command(w, NumSolveWindow::kConvergence);
  ASSERT_FALSE(ConvergenceInput::initial.empty());
  EXPECT_EQ(ConvergenceInput::initial[0], "3");
  EXPECT_EQ(SolveBoxes::Last(), "ERROR!||Invalid Syntax");
  EXPECT_EQ(ToleranceText(w), three);
}

TEST_F(NumSolveTest, TheWorkListGoesWithTheWindowAndClearAllResetsTheBounds) {
  NumSolveWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SetEquation(w, "a+b=1");
  EXPECT_EQ(w->RowNames(), (std::vector<std::string>{"a", "b"}));
  // The rows are backed by a variable list in a work folder. McsFindVariable gives 0 when the
  // variable is there and 0x30 when it is not.
  EXPECT_EQ(McsFindVariable("@APLWORK", "num_vlst"), 0);
  const DecimalNumber five = Number("5");
  // A bound other than the reset one, so that the check after Clear All can tell that the bound
  // was really set back.
  ASSERT_EQ(McsStoreSystemNumber(kNumSolveUpperName, &five), 0);
  SolveBoxes::answers = {kSysBoxOk};
  Command(w, NumSolveWindow::kClearAll);
  EXPECT_EQ(w->RowCount(), 0);
  EXPECT_EQ(McsFindVariable("system", "SolveEq"), 0x30);
  DecimalNumber upper{};
  ASSERT_EQ(McsGetSystemNumber(kNumSolveUpperName, &upper), 0);
  EXPECT_EQ(std::memcmp(&upper, &five, sizeof five) != 0, true);
  // A window of its own, so that it can go while the frame's stays.
  {
    // Leaving the block destroys this window, and the work list must go with it although w is
    // still open. RebuildRows is called directly, and c and d give the two rows.
    std::unique_ptr<NumSolveWindow> own(new NumSolveWindow(w->realRect, driver.Frame()));
    own->Equation()->SetText(MbString("c=d"), true);
    own->RebuildRows(false);
    EXPECT_EQ(own->RowCount(), 2);
  }
  EXPECT_EQ(McsFindVariable("@APLWORK", "num_vlst"), 0x30);
}

// An equation wider than the window scrolls in its field as it is typed: the caret stays on the
// screen, inside the window.
TEST_F(NumSolveTest, ALongEquationScrollsSoTheCaretStaysInView) {
  ASSERT_TRUE(Script("open\t203\nwinbutton\t217\ntype\tabc+def+ghi+jkl+mno+pqr+stu+vwx+yz=12345\n"));
  auto* w = dynamic_cast<NumSolveWindow*>(driver.Frame()->FindWindowByNumber(217));
  ASSERT_NE(w, nullptr);
  // A precondition: if the equation fitted, nothing would have to scroll and the caret check would
  // prove nothing.
  ASSERT_GT(w->Equation()->realRect.Width(), w->clientRect.Width()) << "the equation is wider than the window";
  ASSERT_TRUE(UiCaretExists());
  const UiCaret* caret = UiCaretAcquire();
  EXPECT_TRUE(caret->Placed());
  // The whole shape of the caret must lie in the visible part, not just its position.
  EXPECT_TRUE(w->clipRect.ContainsRect(caret->Shape())) << "the caret off the window";
}

// The caret at the start of a text stands left of its first letter, not on it: with the bar taken
// away, no ink was under it inside the field (the equation field and x's value field).
TEST_F(NumSolveTest, TheCaretCoversNoInkOfTheText) {
  // Each script presses LEFT once per typed character, five for "0=x-1" and four for "0.25", so
  // the caret ends before the first one.
  const char* const kScripts[] = {
      "open\t203\nwinbutton\t217\ntype\t0=x-1\nkey\tLEFT\nkey\tLEFT\nkey\tLEFT\nkey\tLEFT\nkey\tLEFT\n",
      "open\t203\nwinbutton\t217\ntype\tx=0.5\ntool\t1\nbox\tnone\ntype\t0.25\nkey\tLEFT\nkey\tLEFT\n"
      "key\tLEFT\nkey\tLEFT\n",
  };
  for (const char* script : kScripts) {
    SCOPED_TRACE(script);
    // The fixture has already started the driver. A restart gives each script a fresh screen,
    // without windows or text from the one before.
    driver.Stop();
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
    ASSERT_TRUE(Script(script));
    ASSERT_TRUE(UiCaretExists());
    UiCaret* caret = UiCaretAcquire();
    ASSERT_TRUE(caret->Placed());
    ASSERT_NE(UiCaretOwner(), nullptr);
    // Cut to the owner's client area, so that a frame or a neighbour beside the field does not
    // count as ink.
    const UiRect bar = UiRect::Intersection(caret->Shape(), UiCaretOwner()->clientRect);
    // The bar is itself drawn in pixels, so it must be gone before the screen is read. Its
    // rectangle was taken above, while it was still placed.
    caret->Hide();
    std::string ink;
    // A rectangle's right and bottom edges belong to it, hence <= in both loops. The pixels found
    // are listed by position, so a failure tells where the caret touches the text.
    for (int y = bar.top; y <= bar.bottom; ++y)
      for (int x = bar.left; x <= bar.right; ++x)
        if (UiGetScreen()->GetPixel(x, y)) ink += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    EXPECT_EQ(ink, "");
  }
}

TEST_F(NumSolveTest, MainsWindowButtonOpensIt) {
  std::string failure;
  ASSERT_TRUE(driver.Run("open", "open\t203\n", &failure)) << failure;
  // Calls what opens the window directly, with Main already open, instead of going through a
  // script's button row.
  AppManager::CreateMainWindow(217);
  EXPECT_NE(dynamic_cast<NumSolveWindow*>(driver.Frame()->FindWindowByNumber(217)), nullptr);
}

}}  // namespace
