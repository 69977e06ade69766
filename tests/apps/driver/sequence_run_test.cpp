// The sequence run window through the applications' test driver: its own history variable,
// the entry marker's Standard/Decimal override, and the rewrite of sequence references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/graph/sequence_run.h"
#include "apps/graph/sequence_store.h"
#include "cas/core/cas_settings.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_entry_box.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "ui/ui_message.h"

namespace { inline namespace TLX_UNITY_ID {

// The text a formula variable of sequence k in form holds.
void StoreFormula(int form, int k, const char* text) {
  char name[kSeqNameSize];
  // The size is rounded up to a multiple of 4 and leaves at least one zero byte after the text: a
  // length of 1 or 3 gives 4 bytes, a length of 4 gives 8.
  std::vector<char> data((std::string(text).size() + 4) / 4 * 4, 0);
  std::copy(text, text + std::string(text).size(), data.begin());
  // ASSERT_EQ returns from this helper alone, so a failed write is reported but the calling test
  // still runs on.
  ASSERT_EQ(McsWriteVariable("system", SeqVarName(name, form, k, 0), 5, static_cast<uint32_t>(data.size()),
                             data.data()),
            0);
}

// Stores digit as start value j of sequence k. The index is one ahead of the reference it serves:
// the tests below pair j = 1 with the bytes EC F0 and j = 3 with EC F2.
void StoreStart(int k, int j, int digit) {
  char name[kSeqNameSize];
  DecimalNumber value;
  BcdFromDigit(&value, digit);
  ASSERT_EQ(McsStoreSystemNumber(SeqVarName(name, 3136, k, j), &value), 0);
}

class SequenceRunTest : public AppDriverTest {
 protected:
  // Null when there is no frame, no window 216 or a window of another class, so the tests assert
  // on the result before using it.
  SequenceRunWindow* Window() const {
    return driver.Frame() ? dynamic_cast<SequenceRunWindow*>(driver.Frame()->FindWindowByNumber(216)) : nullptr;
  }
  static std::vector<std::string> Texts(const SequenceRunWindow* w) {
    std::vector<std::string> out;
    for (MathEntryBox* line : w->Lines()) out.push_back(HistoryWindow::LineText(line));
    return out;
  }
};

// The quit request goes straight to the window and both variables are looked up before the window
// closes. A result of 0 means found, so seq_hist must exist by then and Main's History must not.
// The reopened window has to show the same two lines again.
TEST_F(SequenceRunTest, TheHistoryLivesInSeqHistOfSystem) {
  Script("open\t216\n");
  SequenceRunWindow* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Folder(), "system");
  EXPECT_EQ(w->Name(), "seq_hist");
  Script("type\t1+2\nkey\t13\n");
  ASSERT_GE(w->Lines().size(), 2u);
  EXPECT_EQ(Texts(w)[1], "3");
  UiMessage m;
  m.type = kUiMsgQuitRequest;
  m.target = w;
  w->Message(m);
  EXPECT_EQ(McsFindVariable("system", "seq_hist", nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_NE(McsFindVariable("@APLWORK", "History", nullptr, nullptr, nullptr, nullptr), 0) << "Main's stays apart";
  driver.Frame()->CloseWindow(w);
  Script("open\t216\n");
  ASSERT_NE(Window(), nullptr);
  const std::vector<std::string> texts = Texts(Window());
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "1+2");
  EXPECT_EQ(texts[1], "3");
}

TEST_F(SequenceRunTest, TheMarkersOverrideHoldsForOneEvaluation) {
  Script("open\t216\n");
  SequenceRunWindow* w = Window();
  ASSERT_NE(w, nullptr);
  // Both settings start at 1 so that an evaluation which leaves its override behind shows up in
  // the later checks.
  CasSetDecimalMode(1);
  StupSetFlag(4, 1);
  Script("type\t1/4\n");
  // The line's own mode goes against the global decimal mode: 1/4 must come out as the fraction
  // although the global mode stays 1.
  w->Lines().front()->evalMode = 1;
  MbString direct;
  EXPECT_EQ(w->EvaluateEntry(w->Lines().front(), &direct, 0), 1);
  EXPECT_STREQ(direct.Text(), "1/4");
  EXPECT_EQ(CasGetDecimalMode(), 1);
  EXPECT_TRUE(Script("var\t@APLWORK\\Answer\t= \"1/4\"\n"));
  Script("key\t13\n");
  ASSERT_GE(w->Lines().size(), 2u);
  EXPECT_EQ(CasGetDecimalMode(), 1);
  EXPECT_EQ(StupGetFlag(4), 1);
}

// A return of 0 means the text was rewritten in place: the formula is appended to the first
// argument after "=", the start value to the second.
TEST_F(SequenceRunTest, RSolveGetsTheStoredFormulaAndStartValue) {
  StoreFormula(3136, 1, "3");
  StoreStart(1, 1, 5);
  MbString text("rSolve(a\xEC\xFE\xEC\xFA\xEC\xF1,a\xEC\xF0)");
  EXPECT_EQ(SeqRunPrepareText(&text), 0);
  EXPECT_STREQ(text.Text(), "rSolve(a\xEC\xFE\xEC\xFA\xEC\xF1=3,a\xEC\xF0=5)");
  // Two of each in braces.
  StoreFormula(3136, 2, "7");
  StoreStart(2, 1, 4);
  // The letter picks the sequence, a reading k = 1 and b reading k = 2, so 3 and 5 go to a while 7
  // and 4 go to b.
  MbString two("rSolve({a\xEC\xFE\xEC\xFA\xEC\xF1,b\xEC\xFE\xEC\xFA\xEC\xF1},{a\xEC\xF0,b\xEC\xF0})");
  EXPECT_EQ(SeqRunPrepareText(&two), 0);
  EXPECT_STREQ(two.Text(),
               "rSolve({a\xEC\xFE\xEC\xFA\xEC\xF1=3,b\xEC\xFE\xEC\xFA\xEC\xF1=7},{a\xEC\xF0=5,b\xEC\xF0=4})");
}

TEST_F(SequenceRunTest, ReferencesWithoutADefinitionStayAsTyped) {
  const char* kCases[] = {
      "rSolve(c\xEC\xFE\xEC\xFA\xEC\xF1,c\xEC\xF0)",  // no formula of c
      "\xEE\x51(a\xEC\xFE,1,3)",                      // a term call of a without a formula
      "1+)",                                          // does not tokenise
      "2+3",                                          // nothing to rewrite
  };
  for (const char* c : kCases) {
    MbString text(c);
    // A return of 1 reports that nothing was replaced, and the text must then be unchanged byte
    // for byte.
    EXPECT_EQ(SeqRunPrepareText(&text), 1) << c;
    EXPECT_STREQ(text.Text(), c);
  }
  // With a formula the term call goes to the sequence table's term evaluator.
  StoreFormula(3136, 1, "3");
  // The formula is the constant 3, so the terms 1 to 3 add up to 3 + 3 + 3 = 9.
  MbString call("\xEE\x51(a\xEC\xFE,1,3)");
  EXPECT_EQ(SeqRunPrepareText(&call), 0);
  EXPECT_STREQ(call.Text(), "9");
  // A start value without its variable ends the rewrite.
  MbString missing("rSolve(a\xEC\xFE\xEC\xFA\xEC\xF1,a\xEC\xF2)");
  char name[kSeqNameSize];
  // Deleting the variable first makes the case independent of what the system folder held; the
  // result is ignored because it may not exist.
  McsDeleteVariable("system", SeqVarName(name, 3136, 1, 3));
  EXPECT_EQ(SeqRunPrepareText(&missing), 1);
}

// The terms 0 to 3 are 1, 2, 4 and 8. Here the call is typed into the window, so the rewrite is
// tested on its way through a normal evaluation.
TEST_F(SequenceRunTest, ATermCallOverARangeIsTheSumOfTheSequenceTable) {
  // aₙ₊₁ = 2aₙ from a₀ = 1: the table's last "Σan" over 0 to 3 is 15.
  StoreFormula(3136, 1, "2*a\xEC\xFE");
  StoreStart(1, 1, 1);
  const uint8_t checked[4] = {0, 1, 0, 0};
  ASSERT_EQ(McsSetListElement("system", "Sequence", 4, 1, 5, checked), 0);
  Script("open\t216\n");
  SequenceRunWindow* w = Window();
  ASSERT_NE(w, nullptr);
  // The doubled backslashes leave the escapes as plain text in the script, unlike the direct calls
  // above, which pass the bytes themselves.
  Script("type\t\\xEE\\x51(a\\xEC\\xFE,0,3)\nkey\t13\n");
  ASSERT_GE(w->Lines().size(), 2u);
  EXPECT_EQ(Texts(w)[1], "15");
}

}}  // namespace
