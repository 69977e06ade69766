// The sequence editor through the applications' test driver: formulas and start values
// stored on execute, what emptying a formula does on each page, the quiet store's progress
// and the name insertions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/graph/editor_sheet.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/sequence_editor.h"
#include "apps/graph/sequence_store.h"
#include "math2d/edit/math_edit_control.h"
#include "numtext/number_text.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"

namespace { inline namespace TLX_UNITY_ID {

std::string SeqFieldText(MathEditControl* field) {
  MbString text;
  MathEditControlGetText(field, &text);
  return text.Text();
}

// Reads the stored variable, not the field on the page. The form goes into the name, so a value
// kept for form 3136 can be checked while the editor shows another form. A failed read gives
// "absent", which keeps a missing variable apart from a stored "0".
std::string StartValue(int form, int k, int j) {
  char name[kSeqNameSize];
  SeqVarName(name, form, k, j);
  DecimalNumber value;
  if (McsGetSystemNumber(name, &value) != 0) return "absent";
  char text[64] = {};
  BcdToTextStandard(&value, text);
  return text;
}

class SequenceEditorTest : public AppDriverTest {
 protected:
  // Gives null when there is no frame or when window 210 is missing or of another type, so a test
  // asserts on the result before using it.
  SequenceEditorWindow* Open() {
    Script("open\t210\n");
    return driver.Frame() ? dynamic_cast<SequenceEditorWindow*>(driver.Frame()->FindWindowByNumber(210)) : nullptr;
  }
  // Asks the book's sheet at each call, so the list follows the form now shown: six lines on form
  // 3136, three on 3140, nine on 3139. The array of 16 has room for all of these.
  std::vector<SeqFuncLine*> Lines(SequenceEditorWindow* w) {
    EditorSheetLine* lines[16];
    const int n = EditorSheetLines(w->Book()->Client(), lines, 16);
    std::vector<SeqFuncLine*> out;
    for (int i = 0; i < n; ++i) out.push_back(dynamic_cast<SeqFuncLine*>(lines[i]));
    return out;
  }
  // Start index 0 is the sequence's formula line and 1 upwards are its start value lines, so
  // Line(w, 2, 1) is the first start value of sequence 2. Null when the form shows no such line.
  SeqFuncLine* Line(SequenceEditorWindow* w, int k, int j) {
    for (SeqFuncLine* line : Lines(w))
      if (line->Sequence() == k && line->StartIndex() == j) return line;
    return nullptr;
  }
  // Types text into the emptied field of line and executes it.
  void Enter(SeqFuncLine* line, const std::string& text) {
    Clear(line);
    Script("type\t" + text + "\nkey\t13\n");
  }
  // Sends the key pair 600 and 8 until the field reads empty, twelve rounds at most, so a field
  // that will not empty cannot hang the test. No execute key is sent: whatever a test sees after
  // Clear came from the emptying itself.
  void Clear(SeqFuncLine* line) {
    UiGetObjectManager()->SetFocus(line->MainField());
    for (int i = 0; i < 12 && !SeqFieldText(line->MainField()).empty(); ++i) Script("key\t600\nkey\t8\n");
  }
};

TEST_F(SequenceEditorTest, TheRecursivePageShowsTheFormAndStoresOnExecute) {
  SequenceEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Book()->Form(), 3136);
  std::vector<int> shape;
  for (SeqFuncLine* line : Lines(w)) shape.push_back(line->Sequence() * 10 + line->StartIndex());
  // Each line is coded as sequence * 10 + start index: 10 is the formula of sequence 1, 11 its
  // start value, and so on down the page.
  EXPECT_EQ(shape, (std::vector<int>{10, 11, 20, 21, 30, 31}));
  Enter(Line(w, 1, 0), "2");
  Script("box\tnone\n");
  const char* data = nullptr;
  uint8_t selected = 0;
  ASSERT_EQ(SeqVarLookup(1, &data, &selected, 3136), 1);
  EXPECT_STREQ(data, "2");
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(UiGetObjectManager()->GetInputTarget(), Line(w, 1, 1)->MainField()) << "on to a's start value";
  EXPECT_EQ(SeqFieldText(Line(w, 1, 1)->MainField()), "0") << "the reset start value";
  Enter(Line(w, 1, 1), "1/4");
  Script("box\tnone\n");
  // The entry is evaluated before it is stored, and the field then shows the result, 0.25, in
  // place of the typed 1/4.
  EXPECT_EQ(StartValue(3136, 1, 1), "0.25");
  EXPECT_EQ(SeqFieldText(Line(w, 1, 1)->MainField()), "0.25");
}

TEST_F(SequenceEditorTest, EmptyingARecursiveFormulaDeletesItAndZeroesItsStartValues) {
  SequenceEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Enter(Line(w, 2, 0), "3");
  Enter(Line(w, 2, 1), "5");
  DecimalNumber seven;
  BcdFromDigit(&seven, 7);
  // Form 3136 shows only start value 1, so 2 and 3 are stored directly. The check after the
  // emptying then covers start values that have no line on the page too.
  for (int j = 2; j <= 3; ++j) {
    char name[kSeqNameSize];
    ASSERT_EQ(McsStoreSystemNumber(SeqVarName(name, 3136, 2, j), &seven), 0);
  }
  // Must be other than 0 here, or the zero expected below would prove nothing.
  ASSERT_EQ(StartValue(3136, 2, 1), "5");
  Clear(Line(w, 2, 0));
  const char* data = nullptr;
  uint8_t selected = 0;
  EXPECT_EQ(SeqVarLookup(2, &data, &selected, 3136), 0);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(StartValue(3136, 2, j), "0") << j;
  EXPECT_EQ(SeqFieldText(Line(w, 2, 1)->MainField()), "0");
  EXPECT_EQ(Line(w, 2, 0)->IsSelected(), 0);
  EXPECT_STREQ(Line(w, 2, 0)->Label(), "b\xEC\xFE\xEC\xFA\xEC\xF1:");
}

TEST_F(SequenceEditorTest, EmptyingAnExplicitFormulaLeavesTheStartValues) {
  // Set before the editor opens, which then comes up on form 3140.
  ASSERT_EQ(SequenceSetItem0(1), 0);
  SequenceEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Book()->Form(), 3140);
  ASSERT_EQ(Lines(w).size(), 3u) << "formulas only";
  DecimalNumber four;
  BcdFromDigit(&four, 4);
  char name[kSeqNameSize];
  // Form 3140 has no start value lines, so the value is put under form 3136, where the emptying of
  // a recursive formula would have zeroed it.
  ASSERT_EQ(McsStoreSystemNumber(SeqVarName(name, 3136, 2, 1), &four), 0);
  Enter(Line(w, 2, 0), "n+1");
  const char* data = nullptr;
  uint8_t selected = 0;
  ASSERT_EQ(SeqVarLookup(2, &data, &selected, 3140), 1);
  Clear(Line(w, 2, 0));
  EXPECT_EQ(SeqVarLookup(2, &data, &selected, 3140), 0);
  EXPECT_EQ(StartValue(3136, 2, 1), "4");
}

TEST_F(SequenceEditorTest, TheQuietStoreAdvancesByTheFormsLineCount) {
  SequenceEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  const struct {
    int command;
    int step;
  } kCases[] = {{3136, 16}, {3137, 16}, {3138, 11}, {3139, 11}};
  for (const auto& c : kCases) {
    Script("cmd\t" + std::to_string(c.command) + "\n");
    EXPECT_EQ(StupGetFlag(30), c.command - 3136);
    EXPECT_EQ(w->Book()->Form(), c.command);
    EXPECT_EQ(w->Book()->ProgressStep(), c.step) << c.command;
  }
  // The loop ended on form 3139, so that form is still shown here and is the one StoreAll stores.
  EXPECT_EQ(Lines(w).size(), 9u) << "three lines a sequence on form 3139";
  EXPECT_EQ(w->Book()->StoreAll(0), 0) << "empty lines store as nothing and start values as 0";
  EXPECT_EQ(StartValue(3139, 3, 3), "0");
}

TEST_F(SequenceEditorTest, AFailingLineKeepsTheUserInTheEditor) {
  SequenceEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Clear(Line(w, 1, 1));
  // Typed but not executed, so the bad text is still pending when command 216 tries to leave; the
  // error box comes up and window 216 does not open.
  Script("type\tx\n");
  Script("cmd\t216\nbox\tERROR!|Invalid Data Type\n");
  EXPECT_EQ(driver.Frame()->FindWindowByNumber(216), nullptr);
  EXPECT_EQ(StartValue(3136, 1, 1), "0") << "the stored value stays";
}

TEST_F(SequenceEditorTest, BadStartValuesKeepTheirTextTheFocusAndTheStoredValue) {
  SequenceEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  // A value other than the reset 0, so a failed entry that cleared or reset the variable would
  // show below.
  Enter(Line(w, 1, 1), "3");
  ASSERT_EQ(StartValue(3136, 1, 1), "3");
  const struct {
    const char* text;
    const char* box;
  } kCases[] = {
      {"x", "ERROR!|Invalid Data Type"},
      {"{1,2}", "ERROR!|Invalid Data Type"},
      {"(-1)^(1/2)", "ERROR!|Non-Real in Calc"},
      {"1+*", "ERROR!|Invalid Syntax"},
  };
  for (const auto& c : kCases) {
    Clear(Line(w, 1, 1));
    Script(std::string("type\t") + c.text + "\nkey\t13\nbox\t" + c.box + "\n");
    // The script is given the escaped text, so the expected field text is unescaped in the same
    // way before comparing.
    EXPECT_EQ(SeqFieldText(Line(w, 1, 1)->MainField()), AppDriverUnescape(c.text)) << c.text;
    EXPECT_EQ(UiGetObjectManager()->GetInputTarget(), Line(w, 1, 1)->MainField()) << c.text;
    EXPECT_EQ(StartValue(3136, 1, 1), "3") << c.text;
  }
}

TEST_F(SequenceEditorTest, MenuCommandsInsertTheirNames) {
  SequenceEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  UiGetObjectManager()->SetFocus(Line(w, 1, 0)->MainField());
  Script("cmd\t3169\ncmd\t3171\n");
  EXPECT_EQ(SeqFieldText(Line(w, 1, 0)->MainField()), "b\xEC\xFEn");
  // Called directly instead of through a script command; the name goes in after the two already in
  // the focused field.
  EXPECT_EQ(SeqInsertMenuText(SequenceRunMenus(), 3181), 1);
  EXPECT_EQ(SeqFieldText(Line(w, 1, 0)->MainField()), "b\xEC\xFEnrSolve(");
}

// The editor in the lower pane, scrolled by its bar's down arrow while the caret stands at the
// first formula's left edge: the field's top rows go out of view and the caret's lower rows
// stay on the screen, as the field's own redraw draws them (the screen rules after each step).
TEST_F(SequenceEditorTest, ScrollingTheCaretPartlyOutOfViewKeepsItsVisibleRows) {
  Open();
  // The pen positions fit this screen layout and the steps build on each other: the editor must be
  // back in the lower pane, with the caret at the left edge, before the arrow is pressed.
  Script(
      "pen\t22,26\n"    // the table below the editor
      "pen\t32,19\n"    // the graph above it
      "pen\t42,28\n"    // the editor back in the lower pane, its first formula focused
      "key\tLEFT\n"     // the caret before the formula's placeholder, at the field's left edge
      "pen\t155,219\n"  // the down arrow
  );
  ASSERT_TRUE(UiCaretExists());
  const UiCaret* caret = UiCaretAcquire();
  ASSERT_NE(UiCaretOwner(), nullptr);
  EXPECT_TRUE(caret->Placed());
  // Guards the scenario itself: if the scroll no longer cut the caret, the test would otherwise
  // pass without trying the partly hidden case.
  EXPECT_LT(caret->Shape().top, UiCaretOwner()->clipRect.top) << "the caret is meant to be cut by the scroll";
}

}}  // namespace
