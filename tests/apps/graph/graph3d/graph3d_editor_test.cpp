// The 3D graph editor in a frame: new lines and the type commands, the sheet commands, the
// rename, "Clear All", "Delete" and the inserting text buttons.
#include "apps/graph/graph3d/graph3d_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "app/startup/startup.h"
#include "apps/app_window_fixture.h"
#include "apps/graph/graph3d/graph3d_line.h"
#include "apps/graph/graph3d/graph3d_store.h"
#include "apps/graph/graph_func_line.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/graph_settings.h"
#include "math2d/edit/math_edit_control.h"
#include "storage/app_registry.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "ui/mb_string.h"

namespace { inline namespace TLX_UNITY_ID {

// Drives a Graph3DEditorWindow inside a frame and checks what ends up in its lines, in the sheet
// book and in the "system" variables. Where a test needs stored functions it writes them first,
// since the lines take their content when the window opens; Open() then puts the window in the
// frame, and Command() posts a command and runs the messages. Exists() and FieldText() read the
// two sides back, the stored variable and the text on view. The dialog runner and the graph state
// are shared by the tests of the program, so the fixture sets them up and puts them back around
// each test.
bool Exists(const char* name) { return McsFindVariable("system", name, nullptr, nullptr, nullptr, nullptr) == 0; }

std::string FieldText(MathEditControl* field) {
  MbString text;
  MathEditControlGetText(field, &text);
  return text.Text();
}

// Answers at once with 1002 and fills nothing in, so a rename ends as accepted with an empty name.
int AcceptDialog(UiObject*) { return 1002; }

class Graph3DEditorTest : public AppWindowTest {
 protected:
  // The data is registered before it is reset, and the dialog runner is replaced before a window
  // exists, so no test stops in a real dialog.
  void SetUp() override {
    AppWindowTest::SetUp();
    InstallHandheldSoftware();
    AppDataRegisterAll();
    AppDataResetAll();
    GraphAppResetState();
    previous = EditorSetDialogRunner(AcceptDialog);
    frame = MakeFrame();
  }
  // The saved runner goes back first, as it outlives the test. The graph state is reset after the
  // base teardown, so a change made to it while the windows go down does not reach the next test.
  void TearDown() override {
    EditorSetDialogRunner(previous);
    AppWindowTest::TearDown();
    GraphAppResetState();
  }
  Graph3DEditorWindow* Open() {
    auto* w = new Graph3DEditorWindow(UiRect::Of(0, 20, 159, 199), frame);
    frame->SetPaneWindow(nullptr, w, true);
    Process();
    return w;
  }
  static void Command(UiObject* target, int command) {
    AppPostCommand(command, target);
    Process();
  }
  static Graph3DFunctionLine* Line(Graph3DEditorWindow* w, int i) {
    EditorSheetLine* lines[24];
    const int n = EditorSheetLines(w->FindSheetBook()->Client(), lines, 24);
    return i < n ? dynamic_cast<Graph3DFunctionLine*>(lines[i]) : nullptr;
  }
  // A failed ASSERT leaves only this helper; the test that called it runs on.
  static void Store(const char* name, const char* text) {
    ASSERT_EQ(FuncVarStoreText("system", name, text, 0, nullptr), 0) << name;
  }

  AppFrame* frame = nullptr;
  EditorDialogRunner previous = nullptr;
};

TEST_F(Graph3DEditorTest, NewLinesAreZAndTheParametricTypeChangesOnlyEmptyOnes) {
  Store("z2", "x+y");
  Graph3DEditorWindow* w = Open();
  ASSERT_NE(w->FindSheetBook(), nullptr);
  for (int i = 0; i < 20; ++i) {
    ASSERT_NE(Line(w, i), nullptr) << i;
    EXPECT_EQ(Line(w, i)->Type(), kGraph3DTypeZ) << i;
    EXPECT_EQ(Line(w, i)->Slot(), i + 1);
  }
  EXPECT_EQ(FieldText(Line(w, 1)->MainField()), "x+y");
  Command(w, kGraph3DTypeParametric);
  EXPECT_EQ(w->FindSheetBook()->CurrentType(), kGraph3DTypeParametric);
  EXPECT_EQ(Line(w, 0)->Type(), kGraph3DTypeParametric);
  // Field 2 is in use only in the parametric form; having the line as its parent shows that it has
  // been attached.
  EXPECT_EQ(Line(w, 0)->Field(2)->parent, Line(w, 0));
  EXPECT_EQ(Line(w, 1)->Type(), kGraph3DTypeZ) << "a line with content keeps its type";
  // The lines still stack without overlapping.
  for (int i = 1; i < 20; ++i) EXPECT_EQ(Line(w, i)->realRect.top, Line(w, i - 1)->realRect.bottom + 1) << i;
  Command(w, kGraph3DTypeZ);
  EXPECT_EQ(Line(w, 0)->Type(), kGraph3DTypeZ);
}

TEST_F(Graph3DEditorTest, AStoredParametricSlotShowsItsFields) {
  // Only Zst3 is stored, yet slot 3 opens as parametric. Label 0 ends in '=' as well, so it does
  // not tell whether Xst3 itself exists.
  Store("Zst3", "s+t");
  Graph3DEditorWindow* w = Open();
  Graph3DFunctionLine* line = Line(w, 2);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Type(), kGraph3DTypeParametric);
  EXPECT_STREQ(line->Label(0), "Xst3=");
  EXPECT_STREQ(line->Label(1), "Yst3:");
  EXPECT_STREQ(line->Label(2), "Zst3=");
  EXPECT_EQ(FieldText(line->Field(2)), "s+t");
}

TEST_F(Graph3DEditorTest, ALongStoredTextIsCutToTheFieldLimit) {
  // Two characters are added to the first one in each pass, so the text ends at 701, well past the
  // 500 that the field keeps.
  std::string text = "x";
  while (text.size() < 700) text += "+x";
  Store("z1", text.c_str());
  Graph3DEditorWindow* w = Open();
  EXPECT_EQ(FieldText(Line(w, 0)->MainField()), text.substr(0, 500));
}

TEST_F(Graph3DEditorTest, ClearSheetDeletesOnlyTheCurrentSheet) {
  Store("z1", "x");
  // A sheet has 20 lines, so z21 is the first slot of the second sheet, index 1.
  Store("z21", "y");
  Graph3DEditorWindow* w = Open();
  Graph3DSheetBook* book = w->FindSheetBook();
  book->SelectPage(1);
  Process();
  EXPECT_EQ(book->Sheet(), 1);
  EXPECT_EQ(Graph3DGetItem0(), 1);
  EXPECT_EQ(Line(w, 0)->Slot(), 21);
  EXPECT_EQ(FieldText(Line(w, 0)->MainField()), "y");
  Command(w, 3154);
  Command(book, 3157);  // what the confirmed "Clear Sheet" posts
  EXPECT_FALSE(Exists("z21"));
  EXPECT_TRUE(Exists("z1")) << "another sheet's slot stays";
  EXPECT_EQ(FieldText(Line(w, 0)->MainField()), "");
}

TEST_F(Graph3DEditorTest, PressingTheCurrentTabRenamesAndAnEmptyNameGivesTheDefault) {
  uint8_t elementType = 0;
  char probe[kSheetNameSize] = {};
  // The write needs an element type, so the element is read first to learn it; this also shows
  // that element 0 of the list exists.
  ASSERT_EQ(McsReadListElement("system", "Sheet3D", kSheetNameSize, 0, &elementType, probe), kMcsOk);
  // The array has the full element size, so the bytes behind the name are zeros that belong to it.
  char mine[kSheetNameSize] = "Mine";
  ASSERT_EQ(McsSetListElement("system", "Sheet3D", kSheetNameSize, 0, elementType, mine), kMcsOk);
  Graph3DEditorWindow* w = Open();
  Graph3DSheetBook* book = w->FindSheetBook();
  EXPECT_EQ(Graph3DSheetBook::SheetName(0), "Mine");
  ASSERT_GT(book->TabWidth(), 0);
  // Half a tab width in from the left is the middle of the first tab, the current one; a whole tab
  // width more, as used below, hits the middle of the second.
  const int x = book->realRect.left + book->TabWidth() / 2, y = book->realRect.top + 2;
  Pen(kUiMsgPenDown, x, y);
  EXPECT_TRUE(book->RenameArmed());
  Pen(kUiMsgPenUp, x, y);  // posts the rename; the accepted dialog holds no text
  EXPECT_FALSE(book->RenameArmed());
  EXPECT_EQ(Graph3DSheetBook::SheetName(0), "Sheet1");
  // Pressing another tab selects its page after storing the current one.
  Line(w, 0)->Field(0)->SetText(MbString("x"), true);
  Process();
  Pen(kUiMsgPenDown, x + book->TabWidth(), y);
  Pen(kUiMsgPenUp, x + book->TabWidth(), y);
  EXPECT_EQ(book->Sheet(), 1);
  // The text was only set in the field and not executed, so z1 can come only from the page change.
  EXPECT_TRUE(Exists("z1"));
  EXPECT_EQ(Line(w, 0)->Slot(), 21);
}

TEST_F(Graph3DEditorTest, DrawIsRefusedWhileALineCannotBeStored) {
  Graph3DEditorWindow* w = Open();
  // An operand is missing after the plus sign, so storing this line fails and the draw command
  // stops there.
  Line(w, 0)->Field(0)->SetText(MbString("x+*"), true);
  Process();
  Command(w, 3101);
  EXPECT_EQ(BoxRecorder::shown.size(), 1u) << "the line's error";
  EXPECT_EQ(frame->FindWindowByNumber(207), nullptr) << "no 3D graph window";
  EXPECT_EQ(Line(w, 0)->IsSelected(), 0);
}

TEST_F(Graph3DEditorTest, ClearAllAnsweredWithCancelChangesNothing) {
  Store("z1", "x");
  // Slot 45 lies on the third sheet, 41 to 60, which shows that the clearing goes beyond the sheet
  // on view.
  Store("Xst45", "s");
  Graph3DEditorWindow* w = Open();
  Command(w, 1914);  // no answer given: the box is closed
  EXPECT_TRUE(Exists("z1"));
  EXPECT_TRUE(Exists("Xst45"));
  BoxRecorder::answers = {1002};
  Command(w, 1914);
  EXPECT_FALSE(Exists("z1"));
  EXPECT_FALSE(Exists("Xst45"));
  EXPECT_EQ(w->FindSheetBook()->Sheet(), 0);
  // Sheet names count from 1: index 0 gives Sheet1 and index 4 gives Sheet5.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Graph3DSheetBook::SheetName(i), "Sheet" + std::to_string(i + 1));
}

TEST_F(Graph3DEditorTest, DeleteAndInsertActOnlyOnAnEditField) {
  Graph3DEditorWindow* w = Open();
  // The sheet book is not an edit field, so with the focus there InsertVariable() has no target
  // and returns 0.
  UiGetObjectManager()->SetFocus(w->FindSheetBook());
  Process();
  EXPECT_EQ(w->InsertVariable(3000), 0);
  Command(w, 1029);  // nothing to delete, nothing breaks
  MathEditControl* field = Line(w, 0)->MainField();
  UiGetObjectManager()->SetFocus(field);
  Process();
  EXPECT_EQ(w->InsertVariable(3000), 1);
  EXPECT_EQ(w->InsertVariable(3001), 1);
  // Each insert adds one two-byte sign at the end: 3000 gives ED B4 and 3001 gives ED B3.
  EXPECT_EQ(FieldText(field), "\xED\xB4\xED\xB3");
}

TEST_F(Graph3DEditorTest, ExecutingInTheEditorSelectsOneLine) {
  Store("z1", "x");
  Graph3DEditorWindow* w = Open();
  ASSERT_EQ(Line(w, 0)->IsSelected(), 0);
  Line(w, 0)->SetSelected(1);
  Line(w, 1)->Field(0)->SetText(MbString("y"), true);
  Process();
  Line(w, 1)->Store(0);
  EXPECT_EQ(Line(w, 1)->IsSelected(), 0) << "store-all keeps the selection as it was";
  Line(w, 1)->SetSelected(1);
  EXPECT_EQ(Line(w, 0)->IsSelected(), 0);
  // The editor left: every line is stored.
  Line(w, 2)->Field(0)->SetText(MbString("x-y"), true);
  Process();
  UiMessage m;
  m.type = 3881;
  w->Message(m);
  EXPECT_TRUE(Exists("z3"));
}

}}  // namespace
