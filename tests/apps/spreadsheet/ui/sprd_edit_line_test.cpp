// The edit line, its entry field with the "=" rule, the reference keypad, and editing a
// cell in place with a range picked by the pen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/spreadsheet/ui/sprd_edit_line.h"
#include "sprd_ui_test_util.h"
#include "ui/key_button.h"
#include "ui/spreadsheet_options.h"
#include "ui/ui_controls.h"

namespace { inline namespace TLX_UNITY_ID {

// The window around the edit line: keeps the messages it gets.
class EditLineWindow : public UiWindow, public SprdGridOwner {
 public:
  // The line takes the bottom strip of the window: for a window from 120 to 150 it runs from 139
  // to 150, over the full width.
  explicit EditLineWindow(const UiRect& rect) : UiWindow(rect, 0) {
    line = new SprdEditLine(UiRect::Of(rect.left, rect.bottom - 11, rect.right, rect.bottom));
    Add(line, false);
  }
  // The type is noted before the base class sees the message, so a message that the base consumes
  // still counts for Got(). The base's result is passed on unchanged.
  int16_t Message(UiMessage& m) override {
    received.push_back(m.type);
    return UiWindow::Message(m);
  }
  // A grid that is given this window as its owner reaches the edit line's field through here,
  // which is how the in-cell test ties the two together.
  SprdEntryField* EntryField() override { return line->Field(); }
  bool Got(uint16_t type) const {
    for (uint16_t t : received)
      if (t == type) return true;
    return false;
  }
  SprdEditLine* line = nullptr;
  std::vector<uint16_t> received;
};

class SprdEditLineTest : public SprdUiTest {
 protected:
  // The options are saved before a window or grid is made. If the save fails, ASSERT_EQ leaves
  // SetUp with the window still null, and the test body does not run.
  void SetUp() override {
    SprdUiTest::SetUp();
    SpreadsheetOptions options;
    options.scrollBars = 0;
    ASSERT_EQ(options.Save(), 0);
    window = new EditLineWindow(UiRect::Of(0, 120, 159, 150));
    UiGetObjectManager()->Add(window, false);
  }
  // The grid was given plain pointers to the sheet and to this window, so it is dropped while both
  // still exist.
  void TearDown() override {
    DropGrid();
    SprdUiTest::TearDown();  // the window goes with the manager's tree
  }
  SprdEntryField* Field() const { return window->line->Field(); }
  std::string FieldText() const { return Field()->TextString(); }
  // Sends one byte per InsertText call, so the field sees the name grow and the "(" arrive last,
  // as with single keys. A character of several bytes would be split, so keep the text ASCII.
  void Type(const char* text) {
    for (const char* p = text; *p; ++p) {
      const char one[2] = {*p, 0};
      Field()->InsertText(one);
    }
  }
  EditLineWindow* window = nullptr;
};

// The four typed characters of "sin(" become five with the "=" put in front, and the cursor must
// stay behind the "(", at 5. A "(" with no name before it gets no "=", and a text that already
// starts with "=" gets no second one.
TEST_F(SprdEditLineTest, AFunctionNameEndingInParenthesisBecomesAFormula) {
  Type("sin(");
  EXPECT_EQ(FieldText(), "=sin(");
  EXPECT_EQ(Field()->Cursor(), 5);
  Field()->SetText("");
  Type("(");
  EXPECT_EQ(FieldText(), "(");
  Field()->SetText("");
  Type("=sin(");
  EXPECT_EQ(FieldText(), "=sin(");
  struct Case {
    const char* text;
    const char* result;
    bool formula;
  };
  // The result says whether the text counts as a formula, not whether a "=" was added: "=A1" and
  // "(" both give true and stay as they are, while "sum(" gives true and is changed.
  const Case cases[] = {{"sum(", "=sum(", true}, {"=A1", "=A1", true}, {"12", "12", false}, {"", "", false},
                        {"(", "(", true}};
  for (const Case& c : cases) {
    Field()->SetText(c.text);
    EXPECT_EQ(Field()->CheckFormulaStart(), c.formula) << c.text;
    EXPECT_EQ(FieldText(), c.result) << c.text;
  }
  // A wholly selected text is replaced by the typed one.
  Field()->SetText("123");
  Field()->SelectAll();
  EXPECT_FALSE(Field()->CheckFormulaStart());
  Field()->InsertText("7");
  EXPECT_EQ(FieldText(), "7");
}

TEST_F(SprdEditLineTest, EnterButtonCommitsAndEscapeCancels) {
  // Emptied first, so that the search below meets only what the Enter signal queues.
  UiGetMessageQueue()->Reset();
  UiMessage enter;
  enter.type = SprdEditLine::kEnterSignal;
  window->line->Message(enter);
  UiMessage queued;
  bool found = false;
  // The queue is read to its end even after a match, so nothing is left in it for the Escape half
  // of the test.
  while (UiGetMessageQueue()->TryPop(&queued)) {
    if (queued.type == kUiMsgCommand && queued.CommandCode() == 13 && queued.target == window->line) found = true;
  }
  EXPECT_TRUE(found) << "Enter (31, 13) queued for the edit line";
  UiMessage escape;
  escape.type = kUiMsgCommand;
  escape.SetCommand(27);
  // The queue is not run between this call and the check, so the cancel signal has to reach the
  // window while the field handles the message.
  Field()->Message(escape);
  EXPECT_TRUE(window->Got(SprdEditLine::kCancelSignal));
}

TEST_F(SprdEditLineTest, KeypadPagesHoldTheReferenceCharacters) {
  SprdRefKeypad keypad(UiRect::Of(0, 0, 159, 11));
  const std::vector<std::vector<std::string>> pages = {
      {":", "$", "\"", "A", "B", "C", "D", "E", "F", "G", "H", "I"},
      {"J", "K", "L", "M", "N", "O", "P", "Q", "R", "", "", ""},
      {"S", "T", "U", "V", "W", "X", "Y", "Z", "=", " ", "", ""}};
  for (int page = 0; page < 3; ++page) {
    keypad.SetPage(page);
    for (int i = 0; i < SprdRefKeypad::kKeysPerPage; ++i) {
      // A blank key may have a null caption, which is compared as "" like the empty entries of the
      // table.
      const char* text = keypad.KeyAt(i)->GetCaption();
      EXPECT_EQ(std::string(text ? text : ""), pages[page][i]) << page << " " << i;
    }
  }
  // Page numbers wrap at both ends: 3 gives page 0 and -1 gives page 2.
  keypad.SetPage(3);
  EXPECT_EQ(keypad.Page(), 0);
  keypad.SetPage(-1);
  EXPECT_EQ(keypad.Page(), 2);
  // A key types into the focused entry field.
  UiGetObjectManager()->SetFocus(Field());
  keypad.SetPage(0);
  UiMessage press;
  // Signals of neighbouring keys lie 16 apart above the base, with 8 added for this one. Key index
  // 3 on page 0 is the fourth caption, "A".
  press.type = static_cast<uint16_t>(kUiMsgSignalBase + (SprdRefKeypad::kFirstKeyId + 3) * 16 + 8);
  keypad.Message(press);
  EXPECT_EQ(FieldText(), "A");
}

TEST_F(SprdEditLineTest, InCellEditPutsTheEqualsSignAndAPenPickAtTheCursor) {
  sheet->SetCellText(1, 1, "12", 2);
  DropGrid();
  // The window is passed as the owner, so the grid edits in the same field that the test reads.
  grid = new SprdGridView(UiRect::Of(0, 0, 159, 119), sheet.get(), window);
  UiGetObjectManager()->Add(grid, false);
  grid->Redraw();
  Field()->SetText("12");
  // The cursor stands before the "12" with nothing selected. The "=" goes in ahead of it, so
  // position 0 becomes 1.
  Field()->SetSelection(0, 0);
  grid->StartInCellEdit(false);
  SprdInCellEditTool* tool = grid->InCellEditTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(FieldText(), "=12");
  EXPECT_EQ(Field()->Cursor(), 1) << "after the = moved one place";
  // Type "+" at the end, then pick B2:C4 with the pen.
  Field()->SetCursor(3);
  Key('+');
  EXPECT_EQ(FieldText(), "=12+");
  UiGetObjectManager()->SetFocus(grid);
  // CellRect takes the row first: (2, 2) is B2 and (4, 3) is C4. The offsets of 5 and 3 below put
  // the pen inside the cell, off its borders.
  const UiRect b2 = grid->CellRect(2, 2), c4 = grid->CellRect(4, 3);
  Pen(kUiMsgPenDown, b2.left + 5, b2.top + 3);
  EXPECT_EQ(FieldText(), "=12+B2");
  // The move replaces the reference put in by the pen press instead of adding another: "B2" turns
  // into "B2:C4" behind the same "+".
  Pen(kUiMsgPenMove, c4.left + 5, c4.top + 3);
  EXPECT_EQ(FieldText(), "=12+B2:C4");
  EXPECT_TRUE(grid->PointShown());
  Pen(kUiMsgPenUp, c4.left + 5, c4.top + 3);
  EXPECT_EQ(FieldText(), "=12+B2:C4");
  EXPECT_FALSE(grid->PointShown());
  // The cursor is at the end of the text, so the tool's left part has to equal the whole field.
  EXPECT_EQ(std::string(tool->Left().Text()), "=12+B2:C4");
  // Escape gives the starting text back.
  Key(27);
  // The starting text includes the "=" that was added when the edit began, so Escape gives "=12"
  // and not the cell's "12".
  EXPECT_EQ(FieldText(), "=12");
  // Typing a name ending in "(" into an empty line makes it a formula.
  tool->Clear();
  // Here the name and its "(" come in one insertion, not key by key, and the rule must still hold.
  tool->InsertText("sum(", true);
  EXPECT_EQ(FieldText(), "=sum(");
  EXPECT_EQ(std::string(tool->Left().Text()), "=sum(");
}

}}  // namespace
