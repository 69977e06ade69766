// The differential-equation graph window through the applications' test driver: opened by
// its number, zoomed from the menu, the View Window dialog answered with "Default" and OK
// or with Cancel, and Clear All answered both ways.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "apps/diffeq/diffeq_document.h"
#include "apps/diffeq/diffeq_editor.h"
#include "apps/diffeq/diffeq_equations.h"
#include "apps/diffeq/diffeq_sheet.h"
#include "apps/diffeq/diffeq_graph_window.h"
#include "apps/diffeq/diffeq_initial.h"
#include "apps/driver/driver_test.h"
#include "math2d/edit/math_edit_box.h"
#include "numtext/decimal_builtin.h"
#include "ui/app_frame.h"
#include "ui/lcd_screen.h"
#include "ui/tool_bar.h"
#include "ui/ui_controls.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"
#include "ui/ui_notebook.h"

namespace { inline namespace TLX_UNITY_ID {

class DiffEqDriverTest : public AppDriverTest {
 protected:
  DiffEqGraphObject* Graph() const {
    auto* w = dynamic_cast<DiffEqGraphWindow*>(driver.Frame()->FindWindowByNumber(DiffEqGraphWindow::kNumber));
    return w ? w->Graph() : nullptr;
  }
  std::string XRange() const {
    const GeoRange r = Graph()->XRange();
    char out[64];
    std::snprintf(out, sizeof out, "%.10g..%.10g", BcdToDouble(&r.min), BcdToDouble(&r.max));
    return out;
  }
};

TEST_F(DiffEqDriverTest, TheWindowOpensByNumberAndZoomsFromItsMenu) {
  ASSERT_TRUE(Script("open\t239\n"));
  ASSERT_NE(Graph(), nullptr);
  EXPECT_EQ(driver.Frame()->Active()->type, DiffEqGraphWindow::kNumber);
  EXPECT_EQ(XRange(), "-7.7..7.7");
  ASSERT_TRUE(Script("menu\t900\n"));
  EXPECT_EQ(XRange(), "-3.85..3.85");
  ASSERT_TRUE(Script("cmd\t901\ncmd\t901\n"));
  EXPECT_EQ(XRange(), "-15.4..15.4");
  ASSERT_TRUE(Script("cmd\t2606\n"));
  EXPECT_EQ(XRange(), "-7.7..7.7");
}

TEST_F(DiffEqDriverTest, TheViewWindowDialogAppliesDefaultOnOkAndNothingOnCancel) {
  ASSERT_TRUE(Script("open\t239\ncmd\t900\n"));
  ASSERT_EQ(XRange(), "-3.85..3.85");
  ASSERT_TRUE(Script("cmd\t1905\ntap\t0\t1034\ntap\t0\t1003\n"));
  EXPECT_EQ(XRange(), "-3.85..3.85") << "Cancel";
  ASSERT_TRUE(Script("cmd\t1905\ntap\t0\t1034\ntap\t0\t1002\n"));
  EXPECT_EQ(XRange(), "-7.7..7.7") << "Default, then OK";
  // The field's style list unfolded holds its entries (the rules check its scroll arrows).
  ASSERT_TRUE(Script("cmd\t1905\ntap\t0\t5\ntap\t0\t1003\n"));
}

// The entries that show nothing on a fresh window act once there is something to act on:
// Modify's next tap adds an initial condition (and hands back to Select); Unit Vectors
// draws a system's direction field at one length.
TEST_F(DiffEqDriverTest, ModifyAndUnitVectorsActOnAGraphWithAField) {
  ASSERT_TRUE(Script("open\t239\nmenu\tAnalysis>Modify\npen\t100,60\n"));
  EXPECT_EQ(Graph()->Count(), 1) << "the tap added an initial condition";
  // Unit Vectors matters for a system's direction field, whose arrows otherwise scale.
  Graph()->SetKind(2);
  ASSERT_TRUE(Graph()->SetEquationExpression(0, ExprHandle("y", 0)));
  ASSERT_TRUE(Graph()->SetEquationExpression(1, ExprHandle("-x", 0)));
  ASSERT_TRUE(Script("menu\tEdit>ReDraw\n"));
  const auto* lcd = dynamic_cast<LcdScreen*>(UiGetScreen());
  ASSERT_NE(lcd, nullptr);
  const std::vector<uint8_t> before(lcd->Pixels(), lcd->Pixels() + lcd->ScreenStride() * 240);
  ASSERT_TRUE(Script("menu\tEdit>Unit Vectors\n"));
  EXPECT_EQ(Graph()->UnitVectors(), 1);
  EXPECT_NE(std::vector<uint8_t>(lcd->Pixels(), lcd->Pixels() + lcd->ScreenStride() * 240), before);
}

// A start point shows its selection at once: Select's tap on it draws its ring, a tap beside
// it takes the ring away (the rules compare the screen with a whole redraw after each tap).
TEST_F(DiffEqDriverTest, AStartPointShowsItsSelectionAtOnce) {
  ASSERT_TRUE(Script("open\t239\nmenu\tAnalysis>Modify\npen\t100,60\n"));
  ASSERT_EQ(Graph()->Count(), 1);
  ASSERT_TRUE(Script("pen\t100,60\npen\t40,150\npen\t100,60\nmenu\tAnalysis>Modify\n"));
}

// Modify chosen from the menu shows at once: its button stands on the bar's page in view
// and turns pressed there, and Select hands the press back.
TEST_F(DiffEqDriverTest, ModifyChosenFromTheMenuShowsItsButtonPressedOnThePageInView) {
  ASSERT_TRUE(Script("open\t239\n"));
  auto* w = dynamic_cast<DiffEqGraphWindow*>(driver.Frame()->FindWindowByNumber(DiffEqGraphWindow::kNumber));
  ASSERT_NE(w, nullptr);
  ToolBar* bar = w->GetToolBar();
  ASSERT_NE(bar, nullptr);
  UiIcon* modify = w->ModifyButton();
  ASSERT_NE(modify, nullptr);
  EXPECT_EQ(bar->PageIndex(), 0);
  EXPECT_EQ(modify->parent, bar->Page(0)) << "Modify is on the first page";
  const UiRect r = modify->realRect;
  const auto ink = [&] {
    int n = 0;
    for (int y = r.top + 2; y <= r.bottom - 2; ++y)
      for (int x = r.left + 2; x <= r.right - 2; ++x) n += UiGetScreen()->GetPixel(x, y) ? 1 : 0;
    return n;
  };
  const int released = ink();
  ASSERT_TRUE(Script("menu\tAnalysis>Modify\n"));
  const int pressed = ink();
  EXPECT_GT(pressed, released + (r.Width() - 4) * (r.Height() - 4) / 3) << "drawn inverted";
  ASSERT_TRUE(Script("menu\tAnalysis>Select\n"));
  EXPECT_EQ(ink(), released);
}

TEST_F(DiffEqDriverTest, ClearAllAsksAndOnlyAYesClears) {
  // The condition is added as a user adds one (Modify's tap), so the screen shows it.
  ASSERT_TRUE(Script("open\t239\nmenu\tAnalysis>Modify\npen\t100,60\n"));
  ASSERT_EQ(Graph()->Count(), 1);
  ASSERT_TRUE(Script("answer\t1003\ncmd\t1031\nbox\tClear All|Are you sure?\n"));
  EXPECT_EQ(Graph()->Count(), 1);
  ASSERT_TRUE(Script("answer\t1002\ncmd\t1031\n"));
  EXPECT_EQ(Graph()->Count(), 0);
}

} }  // namespace

namespace { inline namespace TLX_UNITY_ID {

// The editor (window 235) through the driver: an equation typed into its first cell and
// committed with EXE, the graph opened beside it, the pages switched, the kind changed.
class DiffEqEditorDriverTest : public DiffEqDriverTest {
 protected:
  DiffEqEditorBase* Editor() const {
    return dynamic_cast<DiffEqEditorBase*>(driver.Frame()->FindWindowByNumber(DiffEqEditorBase::kNumber));
  }
  static std::string Parsed(const char* text) {
    MbString printed;
    ExprHandle(MbString(text), 0).FormatTextOrString(&printed);
    return printed.Text() ? printed.Text() : "";
  }
  std::string Equation(int i) const {
    DiffEqEquation* e = Editor()->Document()->GraphObject()->CurrentSet()->EquationAt(i);
    MbString text;
    if (e) e->Expression().FormatTextOrString(&text);
    return text.Text() ? text.Text() : "";
  }
  // The editor opened from Main with the graph beside, one start point put on the graph by
  // Analysis>Modify, then the notebook's tab tapped whose centre lies halfTabs half tab widths
  // from the book's left (3: the second tab, 5: the third).
  void StartPointThenTab(int halfTabs) {
    ASSERT_TRUE(Script("open\t203\nwinbutton\t235\ntool\t1\n"));
    AppWindow* graph = driver.Frame()->FindWindowByNumber(DiffEqGraphWindow::kNumber);
    ASSERT_NE(graph, nullptr);
    const UiRect g = graph->realRect;
    const std::string onGraph =
        std::to_string((g.left + g.right) / 2 + 10) + "," + std::to_string((g.top + g.bottom) / 2);
    ASSERT_TRUE(Script("pen\t" + onGraph + "\nmenu\tAnalysis>Modify\npen\t" + onGraph + "\n"));
    ASSERT_EQ(Graph()->Count(), 1);
    const UiRect book = Editor()->Notebook()->realRect;
    const UiNotebook* tabs = Editor()->Notebook();
    ASSERT_TRUE(Script("pen\t" + std::to_string(book.left + tabs->TabWidth() * halfTabs / 2) + "," +
                       std::to_string(book.top + tabs->TabHeight() / 2 + 1) + "\n"));
  }
};

TEST_F(DiffEqEditorDriverTest, AnEquationTypedAndCommittedIsDrawnByTheGraphBeside) {
  ASSERT_TRUE(Script("open\t235\n"));
  ASSERT_NE(Editor(), nullptr);
  ASSERT_TRUE(Script("type\tx-y\nkey\tEXE\n"));
  EXPECT_EQ(Equation(0), Parsed("x-y")) << "kept as parsed text";
  ASSERT_TRUE(Script("cmd\t3097\n"));
  ASSERT_NE(Graph(), nullptr) << "the graph window opened in the other pane";
  EXPECT_EQ(Graph(), Editor()->Document()->GraphObject());
  EXPECT_TRUE(Graph()->CanDrawField());
}

// The pages are reached as a user reaches them: their tabs show their names, and a tap on
// the "IC" tab opens the initial conditions; the graph drawn beside takes one tap to become
// the window the menus and keys act on.
TEST_F(DiffEqEditorDriverTest, ThePageTabsAreDrawnAndTheirTapsOpenThePages) {
  ASSERT_TRUE(Script("open\t203\nwinbutton\t235\n"));
  ASSERT_NE(Editor(), nullptr);
  const UiRect book = Editor()->Notebook()->realRect;
  char rect[64];
  std::snprintf(rect, sizeof rect, "%d,%d,%d,%d", book.left, book.top, book.right, book.top + 12);
  ASSERT_TRUE(Script(std::string("screen\t") + rect + "\tDiffEq\n"));
  const UiNotebook* tabs = Editor()->Notebook();
  ASSERT_GT(tabs->TabWidth(), 8) << "the tabs have their texts' width";
  char pen[32];
  std::snprintf(pen, sizeof pen, "%d,%d", book.left + tabs->TabWidth() * 3 / 2, book.top + tabs->TabHeight() / 2 + 1);
  ASSERT_TRUE(Script(std::string("pen\t") + pen + "\n"));
  ASSERT_NE(dynamic_cast<DiffEqIcEditorWindow*>(Editor()), nullptr) << "the IC page opened";
  EXPECT_EQ(Editor()->Notebook()->SelectedPage(), 1);
}

// The editor's View Window button over the graph beside it: OK's new view shows at once, start
// point and all (the graph kept its old picture until some later redraw).
TEST_F(DiffEqEditorDriverTest, TheEditorsViewWindowShowsOnTheGraphBesideAtOnce) {
  ASSERT_TRUE(Script("open\t203\nwinbutton\t235\ntool\t1\n"));
  AppWindow* graph = driver.Frame()->FindWindowByNumber(DiffEqGraphWindow::kNumber);
  ASSERT_NE(graph, nullptr);
  const UiRect g = graph->realRect;
  const std::string onGraph = std::to_string((g.left + g.right) / 2 + 10) + "," + std::to_string((g.top + g.bottom) / 2);
  ASSERT_TRUE(Script("pen\t" + onGraph + "\nmenu\tAnalysis>Modify\npen\t" + onGraph + "\nmenu\tZoom>Zoom In\n"));
  ASSERT_EQ(Graph()->Count(), 1);
  const std::string zoomed = XRange();
  AppWindow* editor = driver.Frame()->OtherPane(graph);
  ASSERT_NE(editor, nullptr);
  const UiRect e = editor->realRect;
  ASSERT_TRUE(Script("pen\t" + std::to_string(e.left + 100) + "," + std::to_string(e.bottom - 10) +
                     "\ntool\t3\ntap\t0\t1034\ntap\t0\t1002\n"));
  EXPECT_NE(XRange(), zoomed) << "Default took the view back";
}

// A graph typed on the Graphs page and entered shows on the graph beside at once, its start
// point with it (the graph kept its old picture, and a whole redraw left the start point out).
TEST_F(DiffEqEditorDriverTest, AGraphEnteredOnTheGraphsPageShowsBesideAtOnce) {
  StartPointThenTab(5);
  if (HasFatalFailure()) return;
  ASSERT_NE(dynamic_cast<DiffEqGraphsEditorWindow*>(Editor()), nullptr) << "the Graphs page opened";
  ASSERT_TRUE(Script("type\tx\nkey\tEXE\n"));
}

// An initial condition unchecked on the IC page leaves the graph beside at once, start point
// and curve (they stayed on the screen, and a whole redraw took the start point away).
TEST_F(DiffEqEditorDriverTest, AnInitialConditionUncheckedLeavesTheGraphBesideAtOnce) {
  StartPointThenTab(3);
  if (HasFatalFailure()) return;
  ASSERT_NE(dynamic_cast<DiffEqIcEditorWindow*>(Editor()), nullptr) << "the IC page opened";
  // The first condition's check box, at the start of the row below its title.
  ASSERT_TRUE(Script("pen\t7,163\n"));
  EXPECT_EQ(Graph()->InitialCondition(0)->RawState(), DiffEqInitialCondition::kOff);
}

TEST_F(DiffEqEditorDriverTest, OneTapOnTheGraphBesideMakesItTheActiveWindow) {
  ASSERT_TRUE(Script("open\t203\nwinbutton\t235\ntool\t1\n"));
  ASSERT_NE(Graph(), nullptr);
  AppWindow* graph = driver.Frame()->FindWindowByNumber(DiffEqGraphWindow::kNumber);
  ASSERT_NE(driver.Frame()->Active(), graph) << "the editor keeps the keys after drawing";
  const UiRect r = graph->realRect;
  char pen[32];
  std::snprintf(pen, sizeof pen, "%d,%d", (r.left + r.right) / 2 - 20, (r.top + r.bottom) / 2 + 10);
  ASSERT_TRUE(Script(std::string("pen\t") + pen + "\n"));
  EXPECT_EQ(driver.Frame()->Active(), graph);
  ASSERT_TRUE(Script("menu\tZoom>Zoom In\n")) << "the graph's own menus are in front";
  EXPECT_EQ(XRange(), "-3.85..3.85");
}

TEST_F(DiffEqEditorDriverTest, PagesAndKindsReopenTheEditor) {
  ASSERT_TRUE(Script("open\t235\ncmd\t209\n"));
  ASSERT_NE(dynamic_cast<DiffEqIcEditorWindow*>(Editor()), nullptr);
  EXPECT_EQ(Editor()->Notebook()->SelectedPage(), 1);
  ASSERT_TRUE(Script("cmd\t211\ncmd\t2259\n"));
  ASSERT_NE(dynamic_cast<DiffEqEditorWindow*>(Editor()), nullptr);
  EXPECT_EQ(Editor()->Document()->GraphObject()->Kind(), 0);
  EXPECT_FALSE(Editor()->FixedRows()) << "N equations have free rows";
  ASSERT_TRUE(Script("type\ty2\nkey\tEXE\ntype\t-y1\nkey\tEXE\n"));
  EXPECT_EQ(Equation(0), Parsed("y2"));
  EXPECT_EQ(Equation(1), Parsed("-y1"));
  EXPECT_EQ(Editor()->RowCount(), 3) << "an empty row after the two equations";
  // EXE moved the focus to the next row's cell; UP goes back to the row above.
  ASSERT_NE(Editor()->FocusedRow(), nullptr);
  EXPECT_EQ(Editor()->FocusedRow()->Number(), 3);
  ASSERT_TRUE(Script("key\tUP\n"));
  ASSERT_NE(Editor()->FocusedRow(), nullptr);
  EXPECT_EQ(Editor()->FocusedRow()->Number(), 2);
  // Delete removes the focused equation; the rows below move up.
  ASSERT_TRUE(Script("cmd\t1029\n"));
  EXPECT_EQ(Editor()->Document()->RowCount(), 1);
  EXPECT_EQ(Equation(0), Parsed("y2"));
  EXPECT_EQ(Editor()->RowCount(), 2);
}

// What is typed into a cell counts without EXE: the cell hears its field change (its label
// turns from ":" to "=" at the first character), and a page left by its tab keeps the text
// (the cell never heard its field, so leaving the page dropped what was typed).
TEST_F(DiffEqEditorDriverTest, TextTypedWithoutExeIsKeptWhenThePageIsLeft) {
  ASSERT_TRUE(Script("open\t235\ntype\tx-y\n"));
  ASSERT_NE(Editor(), nullptr);
  DiffEqSheetRow* row = Editor()->FocusedRow();
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->Cell(0), nullptr);
  EXPECT_EQ(std::string(row->Cell(0)->LabelText().Text()).back(), '=');
  const UiRect book = Editor()->Notebook()->realRect;
  const UiNotebook* tabs = Editor()->Notebook();
  // The page's window is made anew for each page: the tabs' places are taken once.
  const std::string tabRow = "," + std::to_string(book.top + tabs->TabHeight() / 2 + 1) + "\n";
  const std::string diffEqTab = "pen\t" + std::to_string(book.left + tabs->TabWidth() / 2) + tabRow;
  ASSERT_TRUE(Script("pen\t" + std::to_string(book.left + tabs->TabWidth() * 3 / 2) + tabRow));
  ASSERT_NE(dynamic_cast<DiffEqIcEditorWindow*>(Editor()), nullptr) << "the IC page opened";
  EXPECT_EQ(Equation(0), Parsed("x-y"));
  ASSERT_TRUE(Script(diffEqTab));
  row = Editor()->FocusedRow();
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->Cell(0), nullptr);
  EXPECT_EQ(std::string(row->Cell(0)->Text().Text()), Parsed("x-y")) << "shown again on the DiffEq page";
}

// A value committed in an initial condition's cell stands on its label's line: the lowest
// inked row of the value is the label's (the "x" and the "0" share a baseline), and the rows keep
// their height.
TEST_F(DiffEqEditorDriverTest, AnInitialValueStandsOnItsLabelsLine) {
  ASSERT_TRUE(Script("open\t203\nwinbutton\t235\nmenu\tType>1st (Slope Field)\ntype\ty\nkey\tEXE\n"
                     "pen\t67,139\n"));
  ASSERT_NE(dynamic_cast<DiffEqIcEditorWindow*>(Editor()), nullptr);
  DiffEqSheetRow* row = Editor()->FocusedRow();
  ASSERT_NE(row, nullptr);
  DiffEqSheetCell* cell = row->Cell(0);
  ASSERT_NE(cell, nullptr);
  const int rowHeight = row->realRect.Height();
  // The pen on the first cell, "x" and its value typed there.
  const UiRect edit = cell->EditWindow()->realRect;
  ASSERT_TRUE(Script("pen\t" + std::to_string(edit.left + 3) + "," + std::to_string((edit.top + edit.bottom) / 2) +
                     "\ntype\t0\nkey\tEXE\n"));
  cell = row->Cell(0);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(std::string(cell->Text().Text() ? cell->Text().Text() : ""), "0");
  UiScreen* s = UiGetScreen();
  // The lowest row with ink within the columns of r and the cell's rows.
  const auto lowestInk = [&](const UiRect& r) {
    for (int y = cell->realRect.bottom; y >= cell->realRect.top; --y)
      for (int x = r.left; x <= r.right; ++x)
        if (s->GetPixel(x, y)) return y;
    return -1;
  };
  const UiRect label = cell->LabelButton()->realRect;
  UiRect value = cell->EditWindow()->clientRect;
  value.left = static_cast<int16_t>(label.right + 2);
  value.right = static_cast<int16_t>(value.left + 8);
  const int labelBase = lowestInk(UiRect::Of(label.left, label.top, label.left + 3, label.bottom));
  ASSERT_GE(labelBase, 0) << "the label is drawn";
  EXPECT_EQ(lowestInk(value), labelBase) << "the value's lowest row against its label's";
  EXPECT_EQ(row->realRect.Height(), rowHeight) << "the row keeps its height";
}

} }  // namespace

namespace { inline namespace TLX_UNITY_ID {

// With the graph active the status line shows the set-up's fields as the editor's does (it
// was blank but for the frame's stray pixels).
TEST_F(DiffEqDriverTest, TheGraphShowsTheStatusLineOfTheOtherGraphWindows) {
  ASSERT_TRUE(Script("open\t203\nwinbutton\t235\ntool\t1\n"));
  const auto line = [] {
    std::string rows;
    for (int y = 229; y < 238; ++y)
      for (int x = 2; x < 128; ++x) rows += UiGetScreen()->GetPixel(x, y) ? 'X' : '.';
    return rows;
  };
  const std::string editor = line();
  ASSERT_NE(editor.find('X'), std::string::npos);
  AppWindow* graph = driver.Frame()->FindWindowByNumber(DiffEqGraphWindow::kNumber);
  ASSERT_NE(graph, nullptr);
  const UiRect r = graph->realRect;
  ASSERT_TRUE(Script("pen\t" + std::to_string((r.left + r.right) / 2 - 20) + "," +
                     std::to_string((r.top + r.bottom) / 2 + 10) + "\n"));
  ASSERT_EQ(driver.Frame()->Active(), graph);
  EXPECT_EQ(line(), editor);
}

} }  // namespace
