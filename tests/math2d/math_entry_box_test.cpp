// The entry line's exact/decimal choice and its evaluation through stand-in
// engine services; the result box and the result line around their control.
#include <gtest/gtest.h>

#include <string>

#include "math2d/edit/math_engine_services.h"
#include "math2d/edit/math_entry_box.h"
#include "node_test_util.h"
#include "storage/setup_flags.h"
#include "ui/field_services.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// The stand-in engine's state, reset by each test.
struct FakeEngine {
  int decimalSetting = 0;
  // Starts at -1, which is neither of the two settings, so a value of 0 or 1 proves that an
  // evaluation ran.
  int modeSeen = -1;
  // The result code of the next evaluation. With 0 the engine hands back the display text; other
  // values count as failures.
  int code = 0;
  int errorPosition = 0;
  std::string textSeen;
  std::string answerStored;
  int errorShown = 0;
  std::string display = "1/2";
};
// The fakes are plain functions with no state of their own, so they share this one object, which
// SetUp resets.
FakeEngine g_fake;

int FakeGetDecimal() { return g_fake.decimalSetting; }
void FakeSetDecimal(int mode) { g_fake.decimalSetting = mode; }
int FakeStoreAnswer(const char* text) {
  g_fake.answerStored = text;
  return 0;
}
void FakeErrorText(char* buffer, int capacity, int code) { snprintf(buffer, static_cast<size_t>(capacity), "E%d", code); }
// Records the text and the decimal setting at the moment of the call. That lets a test see a
// setting that is switched for one evaluation and put back afterwards. The output is written for
// code 0 alone, as a failed evaluation has nothing to show.
int FakeEvalEntry(const char* text, int* position, MbString* shown) {
  g_fake.textSeen = text;
  g_fake.modeSeen = g_fake.decimalSetting;
  *position = g_fake.errorPosition;
  if (g_fake.code == 0) *shown = MbString(g_fake.display.c_str());
  return g_fake.code;
}
void FakeShowError(int code) { g_fake.errorShown = code; }

// Each test runs an entry box against the fake engine. SetUp puts the fakes into two service
// tables, one for math and one for fields, and keeps the tables it replaced; TearDown puts them
// back, so later tests do not call into the fakes.
class EntryBoxTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    // Reset before the box is built, so that nothing the box may ask the engine meets state from
    // an earlier test.
    g_fake = FakeEngine{};
    MathEngineServices s;
    s.CasGetDecimalMode = FakeGetDecimal;
    s.CasSetDecimalMode = FakeSetDecimal;
    s.CasStoreAnswerText = FakeStoreAnswer;
    s.CasErrorText = FakeErrorText;
    previousMath = MathSetEngineServices(s);
    FieldEngineServices f;
    f.evalEntryText = FakeEvalEntry;
    f.showErrorMessage = FakeShowError;
    previousField = FieldSetEngineServices(f);
    host = new UiObject(UiRect::Of(0, 0, 159, 119), 0, 0);
    host->type = 150;
    host->status |= kUiTopLevel;
    UiGetObjectManager()->Add(host, true);
    box = new MathEntryBox(UiRect::Of(4, 10, 150, 30), 0, 7, 0, false, 15360, 15360);
    host->Add(box, true);
  }
  void TearDown() override {
    MathSetEngineServices(previousMath);
    FieldSetEngineServices(previousField);
    WindowSystemFixture::TearDown();
  }
  UiObject* host = nullptr;
  MathEntryBox* box = nullptr;
  MathEngineServices previousMath;
  FieldEngineServices previousField;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(EntryBoxTest, ToggleModeFlipsTheEffectiveModeAgainstTheSetting) {
  struct Case {
    int setting;
    uint8_t from;
    uint8_t to;
  };
  // Mode 0 follows the setting, 1 forces exact and 2 forces decimal. A toggle flips what is in
  // effect and goes back to 0 when the setting already gives the wanted result: with setting 1,
  // exact (1) turns to 0, which means decimal again, while decimal (2) turns to 1. Other values,
  // here 3 and 5, stay as they are.
  const Case cases[] = {{1, 0, 1}, {1, 1, 0}, {1, 2, 1}, {0, 0, 2}, {0, 1, 2}, {0, 2, 0}, {0, 5, 5}, {1, 3, 3}};
  for (const Case& c : cases) {
    g_fake.decimalSetting = c.setting;
    box->evalMode = c.from;
    box->ToggleMode();
    // The cast prints the mode as a number; a uint8_t would be printed as a character.
    EXPECT_EQ(box->evalMode, c.to) << c.setting << " " << int(c.from);
  }
  box->evalMode = 2;
  box->ResetMode();
  EXPECT_EQ(box->evalMode, 0);
  // As with the toggle, a value outside 0 to 2 is left alone by the reset.
  box->evalMode = 6;
  box->ResetMode();
  EXPECT_EQ(box->evalMode, 6);
}

TEST_F(EntryBoxTest, TheModeDecidesTheSettingOfOneEvaluationAndTheSettingComesBack) {
  box->GetControl()->SetText(MbString("1/2"), false);
  g_fake.decimalSetting = 1;
  // Kept to show that a run with a forced mode, even a failed one, leaves these two setup flags as
  // they were.
  const uint8_t flagsBefore[2] = {StupGetFlag(0), StupGetFlag(1)};
  box->ToggleMode();  // exact
  MbString result;
  ASSERT_TRUE(box->Evaluate(&result, false));
  EXPECT_EQ(g_fake.textSeen, "1/2");
  // The engine saw 0 during the call although the setting was 1, and the next check finds the 1
  // back in place.
  EXPECT_EQ(g_fake.modeSeen, 0);
  EXPECT_EQ(g_fake.decimalSetting, 1);
  EXPECT_EQ(std::string(result.Text()), "1/2");
  EXPECT_EQ(g_fake.answerStored, "1/2");
  box->ToggleMode();  // follows the setting again
  ASSERT_TRUE(box->Evaluate(&result, false));
  EXPECT_EQ(g_fake.modeSeen, 1);

  g_fake.decimalSetting = 0;
  box->ToggleMode();  // decimal
  // The evaluation fails this time, so the setting must be put back on the error path too.
  g_fake.code = 2;
  EXPECT_FALSE(box->Evaluate(&result, false));
  EXPECT_EQ(g_fake.modeSeen, 1);
  EXPECT_EQ(g_fake.decimalSetting, 0);
  EXPECT_EQ(StupGetFlag(0), flagsBefore[0]);
  EXPECT_EQ(StupGetFlag(1), flagsBefore[1]);
}

TEST_F(EntryBoxTest, FailuresShowTheErrorBoxExceptForNothingToShow) {
  box->GetControl()->SetText(MbString("1+*2"), false);
  // Starts with a text so that the check below shows a failure clears the result.
  MbString result("old");
  // Code 134 is the case with nothing to show: the evaluation fails but no error box appears.
  g_fake.code = 134;
  EXPECT_FALSE(box->Evaluate(&result, false));
  EXPECT_TRUE(result.IsEmpty());
  EXPECT_EQ(g_fake.errorShown, 0);

  g_fake.code = 2;
  g_fake.errorPosition = 3;
  EXPECT_FALSE(box->Evaluate(&result, false));
  EXPECT_EQ(g_fake.errorShown, 2);
  // After the error box the input goes back to the entry line, so the user can correct it.
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), box->GetControl());

  // Memory, overflow and non-real errors give their text as the result.
  for (int code : {4, 15, 17}) {
    g_fake.code = code;
    EXPECT_TRUE(box->Evaluate(&result, false)) << code;
    EXPECT_EQ(std::string(result.Text()), "E" + std::to_string(code));
  }
  // Error texts are returned as results but must not be stored as the last answer.
  EXPECT_TRUE(g_fake.answerStored.empty());
}

TEST_F(EntryBoxTest, ReadOnlyOrEmptyLinesEvaluateToNothing) {
  MbString result;
  EXPECT_FALSE(box->Evaluate(&result, false));
  // An empty text seen by the fake means the engine was not called at all.
  EXPECT_TRUE(g_fake.textSeen.empty());
  auto* readOnly = new MathEntryBox(UiRect::Of(4, 40, 150, 60), 0, 8, 0, true, 15360, 15360);
  host->Add(readOnly, true);
  readOnly->GetControl()->SetText(MbString("1"), false);
  EXPECT_FALSE(readOnly->Evaluate(&result, false));
  EXPECT_TRUE(g_fake.textSeen.empty());
  EXPECT_FALSE(readOnly->GetControl()->state & MathEditControl::kEchoAnswer);
  EXPECT_TRUE(box->GetControl()->state & MathEditControl::kEchoAnswer);
}

TEST_F(EntryBoxTest, ACloneKeepsTheModeAndTheContent) {
  box->GetControl()->SetText(MbString("x+1"), false);
  box->evalMode = 2;
  // The copy is not added to the host, so the test owns it and deletes it at the end.
  MathEntryBox* copy = box->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->evalMode, 2);
  MbString text;
  copy->GetControl()->GetText(&text, false);
  EXPECT_EQ(std::string(text.Text()), "x+1");
  EXPECT_EQ(copy->GetControl()->id, MathEntryBox::kCopyId);
  delete copy;
}

TEST_F(EntryBoxTest, TheResultLineHoldsAResultControlInADisplayOnlyBox) {
  auto* line = new MathResultLine(UiRect::Of(4, 50, 150, 70), 9, 0);
  host->Add(line, true);
  ASSERT_NE(line->box, nullptr);
  EXPECT_EQ(line->type, MathResultLine::kType);
  EXPECT_EQ(line->box->type, MathResultBox::kType);
  // The line starts at 4 but its box at 10, which leaves room on the left. Resize must keep that
  // start and move just the right edge.
  EXPECT_EQ(line->box->realRect.left, 10);
  MathEditControl* c = line->GetControl();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->type, 89);
  EXPECT_TRUE(c->state & MathEditControl::kKeepTextFonts);
  EXPECT_FALSE(c->options & MathEditControl::kCreatedEditable);
  EXPECT_NE(host->Find(MathResultLine::kIconId, true), nullptr);
  line->Resize(UiRect::Of(4, 50, 120, 70));
  EXPECT_EQ(line->box->realRect.left, 10);
  EXPECT_EQ(line->box->realRect.right, 120);
}

TEST_F(EntryBoxTest, AModalRunStartedOverTheFocusedControlPutsItsCursorBackThroughTheSlot) {
  MathEditControl* c = box->GetControl();
  c->SetText(MbString("abc"), false);
  UiSetFocus(c);
  // The control answers message 51 by putting a cursor memento into this slot. Finish() ends the
  // run while the memento still exists; after that the test deletes it.
  ModalResultSlot slot;
  UiMessage start;
  start.type = 51;
  start.target = c;
  start.SetPointer(&slot);
  c->Message(start);
  ASSERT_NE(slot.object, nullptr);
  EXPECT_NE(dynamic_cast<CursorMemento*>(slot.object), nullptr);
  slot.Finish();
  delete slot.object;
}
