// The Set Interval dialog: the start texts, the checks of Validate with their messages and the
// focus, OK storing both values only when both are good, and the field signals.
#include "apps/stat/app/set_interval_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/object_manager.h"
#include "ui/ui_message_window.h"
#include "ui/ui_string_field.h"
#include "stat_window_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Fills the two fields of the dialog with texts and checks what is evaluated, refused and stored.
// Entries are judged either by Validate, where 1 means the start and 2 the step, or by an OK
// message, which covers both fields. Accepted values end up in the result variables kHStart and
// kHStep, so tests put known numbers there first to see whether a refusal left them alone.
// Messages are read from BoxRecorder, and one test swaps the evaluator to produce values that
// typed text would not easily give.
class SetIntervalTest : public StatWindowTest {
 protected:
  static void Fill(SetIntervalDialog* d, const char* start, const char* step) {
    d->StartField()->SetText(start);
    d->StepField()->SetText(step);
  }
  // Delivers a control's signal directly to the dialog. For OK the return value tells the outcome:
  // 0 keeps the dialog open, the button's own id accepts the entries.
  static int16_t Send(SetIntervalDialog* d, uint16_t id, uint16_t signal) {
    UiMessage m;
    m.type = static_cast<uint16_t>(128 + 16 * id + signal);
    return d->Message(m);
  }
  static std::string LastBox() { return BoxRecorder::shown.empty() ? "" : BoxRecorder::shown.back().text; }
  static UiObject* Focus() { return UiGetObjectManager()->GetInputTarget(); }
};

TEST_F(SetIntervalTest, FieldsStartFromHStartAndHStepOrTheirDefaults) {
  StaDeleteResultVar(SetIntervalDialog::kHStart);
  StaDeleteResultVar(SetIntervalDialog::kHStep);
  // With kHStart missing, the start falls back to this variable, so it has to go too before the
  // plain default 0 can appear.
  StaDeleteResultVar(0xE41A);
  auto* d = new SetIntervalDialog(false);
  EXPECT_STREQ(d->StartField()->Text(), "0");
  EXPECT_STREQ(d->StepField()->Text(), "1");
  delete d;
  // kHStart is still missing here, so the start field takes -4 from the view window.
  ASSERT_TRUE(StaWriteResultVar(0xE41A, N("-4")));
  ASSERT_TRUE(StaWriteResultVar(SetIntervalDialog::kHStep, N("0.5")));
  d = new SetIntervalDialog(false);
  EXPECT_EQ(Number(d->StartField()->Text()), -4.0) << "the view window's xmin";
  EXPECT_STREQ(d->StepField()->Text(), "0.5");
  delete d;
}

TEST_F(SetIntervalTest, BadEntriesAreRefusedWithTheirMessagesAndStoreNothing) {
  ASSERT_TRUE(StaWriteResultVar(SetIntervalDialog::kHStart, N("7")));
  ASSERT_TRUE(StaWriteResultVar(SetIntervalDialog::kHStep, N("2")));
  auto* d = new SetIntervalDialog(false);
  // The focus is checked for every case, so the dialog must be known to the object manager.
  UiGetObjectManager()->AddTopLevel(d, false);
  struct Case {
    const char* start;
    const char* step;
    const char* message;
    int field;
  };
  // The first two rows pair a good start with a step of 0 and of 0-2 = -2. The start must then
  // stay at 7, which shows that OK does not store one value without the other.
  const Case cases[] = {
      {"1", "0", "Stat Graph Setting", 2},
      {"1", "0-2", "Stat Graph Setting", 2},
      {"", "1", "Invalid Syntax", 1},
      {"1", "", "Invalid Syntax", 2},
      {"10^998", "1", "Overflow", 1},
      {"1", "2+3\xEE\x01", "Non-Real in Calc", 2},
      {"{1,2}", "1", "Invalid Data Type", 1},
      {"1/0", "1", "Stat Graph Setting", 1},
      {"1+", "1", "Invalid Syntax", 1},
  };
  for (const Case& c : cases) {
    BoxRecorder::shown.clear();
    Fill(d, c.start, c.step);
    EXPECT_EQ(Send(d, SetIntervalDialog::kOkId, 8), 0) << c.start << " " << c.step << ": the dialog stays open";
    EXPECT_EQ(LastBox(), c.message) << c.start << " " << c.step;
    EXPECT_EQ(Focus(), c.field == 1 ? static_cast<UiObject*>(d->StartField()) : d->StepField()) << c.start;
    EXPECT_EQ(ResultNumber(SetIntervalDialog::kHStart), 7.0);
    EXPECT_EQ(ResultNumber(SetIntervalDialog::kHStep), 2.0);
  }
  UiGetObjectManager()->Remove(d, false);
  delete d;
}

// Results the engine could hand back without an error: a value beyond the view window's range,
// and an error value, which was once taken as an entry without being stored.
struct FakeEngine {
  static inline DecimalNumber result{};
  // Ignores the text and reports success, so that the refusal has to come from the dialog's own
  // look at the value in result.
  static int Eval(const char*, ComplexDecimal* z, uint8_t**, int16_t* code, bool) {
    *z = ComplexDecimal{};
    z->re = result;
    *code = 0;
    return 0;
  }
};

TEST_F(SetIntervalTest, ErrorValuesAndValuesOutOfRangeAreRefused) {
  ASSERT_TRUE(StaWriteResultVar(SetIntervalDialog::kHStep, N("2")));
  struct Restore {
    // The initialiser installs the fake evaluator and keeps the previous one; the destructor puts
    // it back on every way out of the test.
    SetIntervalEvaluator previous = SetIntervalSetEvaluator(FakeEngine::Eval);
    ~Restore() { SetIntervalSetEvaluator(previous); }
  } restore;
  auto* d = new SetIntervalDialog(false);
  Fill(d, "5", "5");
  FakeEngine::result = ErrorValue(44);
  EXPECT_EQ(d->Validate(2), 44);
  EXPECT_EQ(LastBox(), "Division by 0");
  EXPECT_EQ(ResultNumber(SetIntervalDialog::kHStep), 2.0);
  FakeEngine::result = ErrorValue(0);
  // An error value with code 0 cannot be reported by its code, because 0 means accepted; a
  // separate constant stands for it.
  EXPECT_EQ(d->Validate(2), kSetIntervalErrorValue);
  // Beyond the numbers' range: 10^1024 from the squares of 10.
  DecimalNumber big = N("10");
  // Each squaring doubles the exponent: 1, 2, 4 and so on, reaching 2^10 = 1024 after ten rounds.
  for (int k = 1; k <= 10; ++k) big = big * big;
  FakeEngine::result = big;
  EXPECT_EQ(d->Validate(1), 51);
  FakeEngine::result = N("4");
  EXPECT_EQ(d->Validate(2), 0);
  // A plain 4 passes through the same fake evaluator and is stored, so the refusals above came
  // from the values.
  EXPECT_EQ(ResultNumber(SetIntervalDialog::kHStep), 4.0);
  delete d;
}

TEST_F(SetIntervalTest, GoodEntriesAreStored) {
  auto* d = new SetIntervalDialog(false);
  ModalHolder holder(d);
  Fill(d, "1/4", "3");
  // Validate stores the field it accepts by itself: 1/4 is evaluated and kept as 0.25 before the
  // step is looked at.
  EXPECT_EQ(d->Validate(1), 0);
  EXPECT_EQ(ResultNumber(SetIntervalDialog::kHStart), 0.25);
  EXPECT_EQ(d->Validate(2), 0);
  EXPECT_EQ(ResultNumber(SetIntervalDialog::kHStep), 3.0);
  Fill(d, "2", "0.5");
  EXPECT_EQ(Send(d, SetIntervalDialog::kOkId, 8), SetIntervalDialog::kOkId);
  EXPECT_EQ(ResultNumber(SetIntervalDialog::kHStart), 2.0);
  EXPECT_EQ(ResultNumber(SetIntervalDialog::kHStep), 0.5);
  EXPECT_TRUE(BoxRecorder::shown.empty());
}

TEST_F(SetIntervalTest, FieldSignalsMoveTheFocus) {
  auto* d = new SetIntervalDialog(false);
  UiGetObjectManager()->AddTopLevel(d, false);
  Process();
  // Each of the three signals leads from the start field to the step field. The focus is set anew
  // every time, so one signal's move cannot hide another's failure.
  for (uint16_t signal : {11, 12, 13}) {
    UiGetObjectManager()->SetFocus(d->StartField());
    Send(d, SetIntervalDialog::kStartId, signal);
    EXPECT_EQ(Focus(), d->StepField()) << signal;
  }
  for (uint16_t signal : {11, 12}) {
    UiGetObjectManager()->SetFocus(d->StepField());
    Send(d, SetIntervalDialog::kStepId, signal);
    EXPECT_EQ(Focus(), d->StartField()) << signal;
  }
  // Signal 13 on the last field does not wrap round like 11 and 12: the focus leaves the fields
  // for the dialog itself.
  Send(d, SetIntervalDialog::kStepId, 13);
  EXPECT_EQ(Focus(), d);
  UiGetObjectManager()->Remove(d, false);
  delete d;
}

}}  // namespace
