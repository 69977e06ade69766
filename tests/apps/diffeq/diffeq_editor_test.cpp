// The differential-equation editor: the page models over a graph object, the
// function-curve texts, the sheet's cells and rows, the page windows beside
// the graph window, and the Function dialog, with the real engine and store.
#include <cmath>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "apps/diffeq/diffeq_editor.h"
#include "apps/diffeq/diffeq_function_dialog.h"
#include "apps/diffeq/diffeq_pages.h"
#include "apps/diffeq/diffeq_sheet.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/window/geo_window_hooks.h"
#include "cas/core/cas_settings.h"
#include "diffeq_window_fixture.h"
#include "math2d/edit/math_edit_box.h"
#include "math2d/edit/math_edit_control.h"
#include "numtext/decimal_value.h"
#include "storage/mcs_image.h"
#include "storage/mcs_var_query.h"
#include "ui/ui_item_list.h"
#include "ui/idle_steps.h"

namespace {

// A null Text() becomes "", because building a std::string from a null pointer is undefined; the
// tests can then compare a cell without text with "" directly.
std::string Str(const MbString& s) { return s.Text() ? s.Text() : ""; }

// Ends a running dialog by queueing the button's command instead of calling the dialog, so the
// modal loop handles it after the idle step has returned. In these tests 1002 accepts, so the call
// gives a figure, and 1003 cancels, so it gives null.
void EndModal(DiffEqFunctionDialog* dialog, uint16_t button) {
  UiMessage m;
  m.type = AppCommandSignal(button);
  m.target = dialog->Panel();
  UiGetMessageQueue()->Push(m);
}

}  // namespace

// Fixture for tests that work on the document and its page models without an editor window: it
// supplies a fresh document, its graph object, and a list that owns the rows made along the way.
class DiffEqEditorTest : public DiffEqWindowTest {
 protected:
  void SetUp() override {
    DiffEqWindowTest::SetUp();
    document = new DiffEqDocument;
    // The reference keeps the document alive for the whole test, however many pages take and drop
    // theirs.
    keep = ShortRef(document);
    graph = document->GraphObject();
    // The idle steps are globals that outlive a test, so the steps of an earlier dialog test must
    // be dropped here.
    idle_steps::steps.clear();
    idle_steps::next = 0;
  }
  void TearDown() override {
    // The hook goes first, so that no idle step of the test can run during the rest of the
    // teardown. The rows and the document follow, and the base fixture is taken down last.
    UiSetIdlePumpHook(nullptr);
    for (UiObject* r : rows) delete r;
    rows.clear();
    keep.Release();
    DiffEqWindowTest::TearDown();
  }
  // Builds row n as the sheet would, but without a parent, so the fixture must delete it in
  // TearDown. CreateRow may answer null, which is passed on and not recorded. The cast is
  // unchecked: it relies on the model making DiffEqSheetRow objects.
  DiffEqSheetRow* Row(DiffEqPageModel& model, int32_t n) {
    auto* r = static_cast<DiffEqSheetRow*>(model.CreateRow(UiRect::Of(0, 0, 150, 20), n));
    if (r) rows.push_back(r);
    return r;
  }
  static std::string Label(DiffEqSheetRow* r, int cell) { return Str(r->Cell(cell)->LabelText()); }
  // As the editor stores a cell: evaluated, or parsed when that fails (y1 ... yn are
  // names of the solver that the engine does not know).
  static ExprHandle Expr(const char* text) {
    ExprHandle evaluated(MbString(text), 1);
    return evaluated.IsValid() ? evaluated : ExprHandle(MbString(text), 0);
  }
  // Reads one stored initial value: i counts the conditions from 0, while column v is the number
  // of the equation. Value(graph, 0, 3) is thus the third equation's value in the first condition.
  static DecimalNumber Value(DiffEqGraphObject* g, int32_t i, int32_t v) {
    DecimalNumber d;
    g->GetValue(i, v, &d);
    return d;
  }

  DiffEqDocument* document = nullptr;
  ShortRef keep;
  std::vector<UiObject*> rows;
};

// ---- the "DiffEq" page ----------------------------------------------------------------

TEST_F(DiffEqEditorTest, FirstOrderKindShowsOneRowWithoutCheckBox) {
  // Kind 1 has one fixed equation, so RowCount is 1 before anything is typed. Rows count from 1,
  // and this model gives no row 0.
  graph->SetKind(1);
  ASSERT_EQ(document->RowCount(), 1);
  DiffEqSheetRow* r = Row(*document, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->CheckBox(), nullptr);
  EXPECT_EQ(Label(r, 0), "y':") << "the name, the prime and ':' while empty";
  EXPECT_EQ(document->CreateRow(UiRect::Of(0, 0, 150, 20), 0), nullptr);
  EXPECT_TRUE(document->SetCell(Expr("x+y"), 1, 0, true)) << "a changed equation below the tenth";
  // A new row is built from the model, so its label shows what SetCell has stored.
  EXPECT_EQ(Label(Row(*document, 1), 0), "y'=");
}

TEST_F(DiffEqEditorTest, GeneralKindRowsHaveCheckBoxesAndAtMostTenEquations) {
  graph->SetKind(0);
  EXPECT_TRUE(document->SetCell(Expr("y2"), 1, 0, true));
  DiffEqSheetRow* r = Row(*document, 1);
  ASSERT_NE(r->CheckBox(), nullptr);
  EXPECT_TRUE(r->Checked()) << "a stored equation is selected";
  EXPECT_EQ(Label(r, 0), "y1'=");
  // With row 1 above, this fills nine equations and leaves exactly one place for the calls that
  // follow.
  for (int i = 2; i <= 9; ++i) document->SetCell(Expr("y1"), i, 0, true);
  // The answer tells whether a further row may follow, not whether the equation was stored: the
  // tenth is stored, as the count of 10 shows, yet the answer is false.
  EXPECT_FALSE(document->SetCell(Expr("y1"), 10, 0, true)) << "the tenth equation lets no row follow";
  EXPECT_EQ(document->RowCount(), 10);
  EXPECT_FALSE(document->CanAddRow());
  // Row 11 is beyond the limit, so nothing is stored and the count stays at 10.
  EXPECT_FALSE(document->SetCell(Expr("y1"), 11, 0, true));
  EXPECT_EQ(document->RowCount(), 10);
  // Storing the same equation again changes nothing and answers false.
  EXPECT_FALSE(document->SetCell(Expr("y1"), 2, 0, true));
  // An invalid expression committed with Enter empties the equation.
  document->SetCell(ExprHandle(), 3, 0, true);
  EXPECT_TRUE(document->IsRowEmpty(3));
  // Row 0 is not an equation, and the model does not report it as empty.
  EXPECT_FALSE(document->IsRowEmpty(0));
}

TEST_F(DiffEqEditorTest, ClearingAnEquationOfOneOfSeveralRemovesIt) {
  graph->SetKind(0);
  document->SetCell(Expr("y2"), 1, 0, true);
  document->SetCell(Expr("-y1"), 2, 0, true);
  // Column -1 stands for the whole row. With y2 and -y1 stored, clearing row 1 leaves one
  // equation, which is then reached as row 1 by the next call.
  EXPECT_TRUE(document->ClearCell(1, -1));
  EXPECT_EQ(document->RowCount(), 1);
  EXPECT_TRUE(document->ClearCell(1, -1)) << "the lone equation keeps its row, emptied";
  EXPECT_EQ(document->RowCount(), 1);
  EXPECT_FALSE(document->ClearCell(1, -1)) << "nothing left to clear";
}

// ---- the "IC" page -------------------------------------------------------------------

TEST_F(DiffEqEditorTest, IndependentRowInPhaseModeFollowsTheDirection) {
  // Kind 2 is the phase mode, the one kind here in which the "IC" page has a row 0 for the
  // independent variable.
  graph->SetKind(2);
  auto* page = new DiffEqIcPage(document);
  ShortRef hold(page);
  ASSERT_TRUE(graph->CurrentSet()->IsPhaseMode());
  struct Case {
    int32_t direction;
    std::vector<std::string> labels;
  };
  // Direction 1 runs forward and needs only an upper end, direction 2 runs backward and needs only
  // a lower one, and 0 runs both ways and shows both.
  for (const Case& c : {Case{1, {"t0:", "tmax:"}}, Case{2, {"t0:", "tmin:"}}, Case{0, {"t0:", "tmin:", "tmax:"}}}) {
    graph->SetDirection(c.direction);
    DiffEqSheetRow* r = Row(*page, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->CheckBox(), nullptr);
    EXPECT_EQ(Str(r->title), "Independent");
    std::vector<std::string> labels;
    // A cell position may be empty, so null cells are skipped. The label is cut to its name, 2
    // characters for "t0" and 4 for "tmin" or "tmax", and gets a ":" back, so the comparison does
    // not depend on whether the cell ends in ":" or "=".
    for (int32_t i = 0; i < r->CellCount(); ++i)
      if (r->Cell(i)) labels.push_back(Str(r->Cell(i)->LabelText()).substr(0, labels.size() == 0 ? 2 : 4) + ":");
    EXPECT_EQ(labels, c.labels) << "direction " << c.direction;
  }
  // The start and end cells set the range, which stays ordered.
  page->SetValue(DeNumber("5"), 0, 1);
  EXPECT_EQ(DeValue(graph->CurrentSet()->RangeStart()), 5);
  // The start is 5 when -3 is given as the end. The two are exchanged, so the range becomes -3 to
  // 5 instead of running backwards.
  page->SetValue(DeNumber("-3"), 0, 2);
  EXPECT_EQ(DeValue(graph->CurrentSet()->RangeStart()), -3);
  EXPECT_EQ(DeValue(graph->CurrentSet()->RangeEnd()), 5);
  graph->SetKind(1);
  EXPECT_EQ(page->CreateRow(UiRect::Of(0, 0, 150, 20), 0), nullptr) << "no row 0 outside phase mode";
}

TEST_F(DiffEqEditorTest, ACellOfTheIcPageStoresIntoTheColumnOfTheEquationItShows) {
  graph->SetKind(0);
  document->SetCell(Expr("y2"), 1, 0, true);
  document->SetCell(Expr("y3"), 2, 0, true);
  document->SetCell(Expr("-y1"), 3, 0, true);
  // The flag comes first and the row second: this unchecks equation 2 and leaves 1 and 3 selected.
  document->SetRowChecked(0, 2);
  auto* page = new DiffEqIcPage(document);
  ShortRef hold(page);
  const bool phase = graph->CurrentSet()->IsPhaseMode();
  // The first equation's cell is 0 in phase mode and 1 otherwise, so the cell numbers are taken
  // from the mode and not written out.
  const int32_t first = phase ? 0 : 1;
  page->SetValue(DeNumber("2"), 1, first);
  // Only checked equations have cells, so the second equation cell belongs to equation 3. The 7
  // must land in column 3; using the cell's position as the column would put it in column 2.
  page->SetValue(DeNumber("7"), 1, first + 1);
  // The first value given for row 1 created the condition, and the second went into the same one.
  ASSERT_EQ(graph->Count(), 1);
  EXPECT_EQ(DeValue(Value(graph, 0, 1)), 2);
  EXPECT_EQ(DeValue(Value(graph, 0, 3)), 7) << "the cell showing the third equation";
  EXPECT_TRUE(Value(graph, 0, 2).IsSpecial()) << "the left-out equation's column is untouched";
  DiffEqSheetRow* r = Row(*page, 1);
  EXPECT_EQ(Str(r->title), "Initial Condition");
  EXPECT_EQ(Label(r, first + 1), "y3i=");
  EXPECT_EQ(Str(r->Cell(first + 1)->Text()), "7");
  // A value that is not finite is ignored by SetCell; a cleared cell is undefined.
  EXPECT_TRUE(page->SetCell(ExprHandle(MbString("1/0"), 1), 1, first, true));
  EXPECT_EQ(DeValue(Value(graph, 0, 1)), 2);
  EXPECT_TRUE(page->ClearCell(1, first));
  EXPECT_TRUE(Value(graph, 0, 1).IsSpecial());
  // Column -1 removes the whole condition, whereas clearing a single cell above kept the row and
  // made just that value undefined.
  EXPECT_TRUE(page->ClearCell(1, -1));
  EXPECT_EQ(page->RowCount(), 0);
  EXPECT_EQ(page->Document(), document) << "the page keeps the real document";
}

// ---- the "Graphs" page and the function curves -------------------------------------------------

TEST_F(DiffEqEditorTest, TypingMakesHiddenFunctionFiguresUpToTen) {
  auto* page = new DiffEqGraphsPage(document);
  ShortRef hold(page);
  EXPECT_TRUE(page->SetCell(Expr("x^2"), 1, 0, true));
  ASSERT_EQ(page->RowCount(), 1);
  GeoFigure* f = graph->Figure(0);
  ASSERT_NE(f, nullptr);
  // The type codes used in these tests are 17 for f(x), 19 for polar and 20 for parametric curves.
  EXPECT_EQ(f->TypeCode(), 17u);
  EXPECT_FALSE(f->IsVisible()) << "not shown until its check box is set";
  page->SetRowChecked(1, 1);
  EXPECT_TRUE(graph->Figure(0)->IsVisible());
  DiffEqSheetRow* r = Row(*page, 1);
  EXPECT_EQ(Str(r->title), "f(x)");
  EXPECT_TRUE(r->Checked());
  // Row 1 exists already, so nine more reach the limit of ten.
  for (int i = 2; i <= 10; ++i) page->SetCell(Expr("x+1"), i, 0, true);
  EXPECT_EQ(page->RowCount(), 10);
  EXPECT_FALSE(page->CanAddRow());
  // The answer is not looked at; the row count below shows that neither this call nor the type
  // switch on row 11 made a figure.
  page->SetCell(Expr("x+2"), 11, 0, true);
  EXPECT_FALSE(page->SetRowKind(11, 20));
  EXPECT_EQ(page->RowCount(), 10) << "an eleventh figure cannot be added";
  // Editing an existing figure keeps its shown flag; the type switch keeps the texts.
  page->SetCell(Expr("x^3"), 1, 0, true);
  EXPECT_TRUE(graph->Figure(0)->IsVisible());
  EXPECT_TRUE(page->SetRowKind(1, 20));
  EXPECT_EQ(page->RowKind(1), 20);
  page->SetRowStyle(1, 2);
  EXPECT_EQ(page->RowStyle(1), 2);
  // Unlike a lone equation on the "DiffEq" page, a figure whose expression is cleared is removed,
  // so ten rows become nine.
  EXPECT_TRUE(page->ClearCell(1, 0));
  EXPECT_EQ(page->RowCount(), 9);
}

TEST_F(DiffEqEditorTest, PolarRangeDefaultsAndUnitConversion) {
  struct Case {
    int unit;
    const char* max;
  };
  // The function angle of the set-up follows the angle unit.
  StupSetPackedOption(2, 0);
  FunctionCurveTexts texts;
  texts.text[0] = MbString("x");
  // Units 0, 2 and 1 are degrees, grads and radians. The default polar range is one full turn,
  // shown in the current unit: 360, 400, or 2 pi cut to the digits of the cell text.
  for (const Case& c : {Case{0, "360"}, Case{2, "400"}, Case{1, "6.2831852"}}) {
    CasSetAngleUnit(c.unit);
    GeoFigure* y = FunctionCurveFromTexts(17, texts);
    // A type change makes a new figure and leaves the old one as it was, so each of the three must
    // be deleted by the test.
    GeoFigure* polar = FunctionCurveChangeType(y, 19);
    ASSERT_NE(polar, nullptr);
    FunctionCurveTexts shown;
    EXPECT_EQ(FunctionCurveToTexts(polar, &shown), 0);
    // In these texts 0 and 1 are the expressions, and 2 and 3 are the start and end of the range.
    EXPECT_EQ(Str(shown.text[2]), "0");
    EXPECT_EQ(Str(shown.text[3]), c.max) << "unit " << c.unit;
    GeoFigure* back = FunctionCurveChangeType(polar, 20);
    FunctionCurveToTexts(back, &shown);
    EXPECT_EQ(Str(shown.text[0]), "x") << "the expression kept as x(t)";
    // The range is not carried over from the polar curve: the parametric one starts with its own
    // default end of 1, whatever the angle unit.
    EXPECT_EQ(Str(shown.text[3]), "1");
    EXPECT_EQ(FunctionCurveChangeType(back, 20), nullptr) << "already that type";
    delete y;
    delete polar;
    delete back;
  }
  // 0 and 180 under degrees are stored as 0 and pi and shown again as 0 and 180.
  CasSetAngleUnit(0);
  FunctionCurveTexts polarTexts;
  polarTexts.text[0] = MbString("2");
  polarTexts.text[2] = MbString("0");
  polarTexts.text[3] = MbString("180");
  GeoFigure* polar = FunctionCurveFromTexts(19, polarTexts);
  EXPECT_NEAR(DeValue(static_cast<GeoPolarFigure*>(polar)->ThetaRange().max), 3.14159265358979, 1e-9);
  FunctionCurveTexts shown;
  FunctionCurveToTexts(polar, &shown);
  EXPECT_EQ(Str(shown.text[3]), "180");
  // 18 is not one of the curve types that can be made from texts, so the result is null and there
  // is nothing to delete.
  EXPECT_EQ(FunctionCurveFromTexts(18, polarTexts), nullptr);
  // Here -1 is refused as a cell number; it does not mean the whole row, as it does for ClearCell.
  EXPECT_EQ(FunctionCurveSetCell(polar, MbString("3"), -1), nullptr);
  delete polar;
  EXPECT_EQ(Str(DecimalToCellText(DeNumber("0.25"))), "0.25");
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  // An undefined number gives an empty text, so a cell without a value looks blank.
  EXPECT_EQ(Str(DecimalToCellText(undefined)), "");
}

// A theta range typed in degrees or grads is kept to the 15 digits pi has, not the built-in
// arithmetic's 13 (180 degrees became 3.14159265359), and shows again as typed.
TEST_F(DiffEqEditorTest, AnAngleRangeInDegreesKeepsEveryDigitOfPi) {
  struct Case {
    int unit;  // 0 degrees, 2 grads
    const char* typed;
    double radians;
  };
  // The expected values are the angles in radians to 15 digits: 45 degrees is pi/4, or
  // 0.785398163397448, and 200 grads is pi just as 180 degrees is.
  const Case cases[] = {
      {0, "180", 3.14159265358979}, {0, "360", 6.28318530717958}, {0, "90", 1.5707963267949},
      {0, "45", 0.785398163397448}, {0, "-30", -0.523598775598299}, {2, "200", 3.14159265358979},
      {2, "100", 1.5707963267949},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CasSetAngleUnit(c.unit);
    FunctionCurveTexts texts;
    texts.text[0] = MbString("2");
    texts.text[2] = MbString("0");
    texts.text[3] = MbString(c.typed);
    GeoFigure* polar = FunctionCurveFromTexts(19, texts);
    ASSERT_NE(polar, nullptr);
    // The tolerance is relative, about 3.1e-14 for pi. The 13-digit value 3.14159265359 is off by
    // about 2.1e-13 and would fail. The absolute value keeps the tolerance positive for -30
    // degrees.
    EXPECT_NEAR(DeValue(static_cast<GeoPolarFigure*>(polar)->ThetaRange().max), c.radians,
                1e-14 * std::fabs(c.radians));
    FunctionCurveTexts shown;
    FunctionCurveToTexts(polar, &shown);
    EXPECT_EQ(Str(shown.text[3]), c.typed);
    delete polar;
  }
  // The angle unit belongs to the engine, not to the test, so it is not left at the last case's
  // grads.
  CasSetAngleUnit(1);
}

// ---- the sheet --------------------------------------------------------------------------------

TEST_F(DiffEqEditorTest, CellLabelsAndNumericCommit) {
  // The pane is built by hand and put into the frame without an editor, so that rows and cells are
  // tested alone.
  auto* pane = new DiffEqSheetPane(UiRect::Of(0, 40, 150, 200), 1);
  frame->Add(pane, false);
  // The 3 is the row number, which turns the label "y" of the second cell into "y3".
  auto* r = new DiffEqSheetRow(pane->clientRect, "", 3, 0);
  pane->Add(r, false);
  DiffEqSheetCell* y = r->AddCell(0, "y", "'", "", true, false);
  DiffEqSheetCell* numbered = r->AddCell(1, "y", "", "x", false, false);
  DiffEqSheetCell* number = r->AddCell(2, "t", "", "", true, true);
  EXPECT_EQ(Str(y->LabelText()), "y':");
  y->EditField()->SetText(MbString("x+y"), true);
  EXPECT_EQ(Str(y->LabelText()), "y'=");
  EXPECT_EQ(Str(numbered->LabelText()), "y3=") << "the row number follows the label";
  number->EditField()->SetText(MbString("1/4"), true);
  // The edited flag is set by hand, as for text typed by the user. The successful commit evaluates
  // 1/4, writes 0.25 back into the numeric cell and clears the flag.
  number->flags |= DiffEqSheetCell::kEdited;
  EXPECT_TRUE(number->Commit(true));
  EXPECT_EQ(Str(number->Text()), "0.25");
  EXPECT_FALSE(number->flags & DiffEqSheetCell::kEdited);
  // Validation of an empty visible cell.
  BoxRecorder::shown.clear();
  DiffEqSheetCell* empty = r->AddCell(3, "z", "", "", true, false);
  EXPECT_FALSE(empty->Validate());
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].title, "ERROR!");
  EXPECT_EQ(BoxRecorder::shown[0].text, "Please enter a value");
  UiMessage validate;
  validate.type = 53;
  validate.target = pane;
  // The cell z is still empty, and the pane answers the validation message with 134.
  EXPECT_EQ(pane->Message(validate), 134);
  // A text that does not read stays in its field after the engine's box, for Enter only.
  DiffEqSheetCell* bad = r->AddCell(4, "w", "", "", true, false);
  bad->EditField()->SetText(MbString("2+*"), true);
  bad->flags |= DiffEqSheetCell::kEdited;
  BoxRecorder::shown.clear();
  EXPECT_FALSE(bad->Commit(false));
  EXPECT_TRUE(BoxRecorder::shown.empty()) << "no box when the focus leaves";
  EXPECT_EQ(Str(bad->Text()), "2+*");
  // The flag is set again so that the second commit also starts from an edited cell, whatever the
  // first one left.
  bad->flags |= DiffEqSheetCell::kEdited;
  EXPECT_FALSE(bad->Commit(true));
  EXPECT_EQ(BoxRecorder::shown.size(), 1u) << "the box for Enter";
  EXPECT_EQ(Str(bad->Text()), "2+*");
  // Emptying the first cell clears the row's check box; setting needs an expression.
  r->SetCheck(true);
  EXPECT_TRUE(r->Checked());
  y->EditField()->SetText(MbString(""), true);
  // Only the change from clear to set needs an expression. The row is checked already, so this
  // call leaves it checked; once it has been cleared below, the same call is refused.
  r->SetCheck(true);
  EXPECT_TRUE(r->Checked()) << "set before it was emptied";
  r->SetCheck(false);
  r->SetCheck(true);
  EXPECT_FALSE(r->Checked()) << "an empty first cell is never checked";
  frame->Destroy(pane);
}

// ---- the editor window -------------------------------------------------------------------------

class DiffEqEditorWindowTest : public DiffEqWindowTest {
 protected:
  // Opens the editor through its window number and runs the queue until the window stands. The
  // result is null if another kind of window came up, so callers assert on it. The pointer in
  // editor goes stale when a command replaces the window; use Editor() after that.
  DiffEqEditorBase* OpenEditor() {
    AppWindow* w = AppOpenWindow(DiffEqEditorBase::kNumber, 0, 1);
    Process();
    editor = dynamic_cast<DiffEqEditorBase*>(w);
    return editor;
  }
  // Looks the editor up afresh in both panes, since switching pages or opening the graph can
  // replace or move the window. An empty pane is harmless, as a dynamic_cast of null gives null.
  DiffEqEditorBase* Editor() const {
    for (AppWindow* w : {frame->Upper(), frame->Lower()})
      if (auto* e = dynamic_cast<DiffEqEditorBase*>(w)) return e;
    return nullptr;
  }
  DiffEqGraphWindow* GraphBeside() const {
    for (AppWindow* w : {frame->Upper(), frame->Lower()})
      if (auto* g = dynamic_cast<DiffEqGraphWindow*>(w)) return g;
    return nullptr;
  }
  // Sends a command to the current editor, which must exist, and runs the queue. A data value of 0
  // means "use the command's own number", so a real 0 cannot be sent this way.
  void EditorCommand(uint16_t command, uint16_t data = 0) {
    UiMessage m;
    m.type = AppCommandSignal(command);
    m.data = data ? data : command;
    m.target = Editor();
    Editor()->Message(m);
    Process();
  }
  DiffEqEditorBase* editor = nullptr;
};

TEST_F(DiffEqEditorWindowTest, OpensByNumberWithFixedRowsOnTheStoredDocument) {
  ASSERT_NE(OpenEditor(), nullptr);
  EXPECT_EQ(editor->type, 235);
  EXPECT_TRUE(editor->FixedRows());
  EXPECT_NE(editor->Document(), nullptr);
  EXPECT_EQ(Str(editor->Document()->VariableName()), "VFSave");
  EXPECT_EQ(editor->Notebook()->SelectedPage(), 0);
}

TEST_F(DiffEqEditorWindowTest, EnterOnTheLastEquationAddsARowAndClearAllAsksFirst) {
  ASSERT_NE(OpenEditor(), nullptr);
  DiffEqDocument* doc = editor->Document();
  // The editor window is replaced below, and this reference keeps the document valid for the
  // checks after that.
  ShortRef hold(doc);
  doc->GraphObject()->SetKind(0);
  // Changing the kind on the graph object does not rebuild the sheet. Reopening the same page
  // does, which is why the editor is looked up again.
  EditorCommand(DiffEqEditorBase::kSamePage);
  DiffEqEditorBase* e = Editor();
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->FixedRows()) << "kind 0 reopens with free rows";
  DiffEqSheetRow* last = e->LastRow();
  ASSERT_NE(last, nullptr);
  DiffEqSheetCell* cell = last->FirstCell();
  cell->EditField()->SetText(MbString("y1"), true);
  UiSetFocus(cell->EditField());
  // Signal 8 from the edit field is its Enter, which commits the cell and lets the sheet add the
  // next row.
  cell->EditField()->SendSignal(8);
  Process();
  // The document counts stored equations only, while the sheet also counts the empty row waiting
  // for input, hence 1 and 2.
  EXPECT_EQ(doc->RowCount(), 1);
  EXPECT_EQ(e->RowCount(), 2) << "an empty row follows the committed one";
  EXPECT_NE(e->LastRow(), last);
  // The box gets its answer from this list instead of waiting for a user; 1003 declines.
  BoxRecorder::answers = {1003};
  EditorCommand(DiffEqEditorBase::kClearAll);
  EXPECT_EQ(doc->RowCount(), 1) << "not confirmed";
  ASSERT_FALSE(BoxRecorder::shown.empty());
  EXPECT_EQ(BoxRecorder::shown.back().title, "Clear Sheet");
  BoxRecorder::answers = {kSysBoxOk};
  EditorCommand(DiffEqEditorBase::kClearAll);
  EXPECT_TRUE(doc->IsRowEmpty(1));
}

TEST_F(DiffEqEditorWindowTest, GraphButtonOpensTheGraphBesideAndThenPostsToIt) {
  ASSERT_NE(OpenEditor(), nullptr);
  EditorCommand(DiffEqEditorBase::kGraph);
  DiffEqGraphWindow* g = GraphBeside();
  ASSERT_NE(g, nullptr) << "window 239 in the other pane";
  EXPECT_EQ(g->Document(), Editor()->Document()) << "one document for both";
  bool posted = false;
  TakeNotices();
  // With the graph already open, the same button must not make a second window. It sends command
  // 3097 to the existing one, which is looked for among the dispatched messages.
  EditorCommand(DiffEqEditorBase::kGraph);
  for (const UiMessage& m : dispatched)
    if (m.target == g && m.type == AppCommandSignal(3097)) posted = true;
  EXPECT_TRUE(posted);
  EXPECT_EQ(GraphBeside(), g);
}

TEST_F(DiffEqEditorWindowTest, SwitchingPagesReplacesTheWindowOnTheSameDocument) {
  ASSERT_NE(OpenEditor(), nullptr);
  DiffEqDocument* doc = editor->Document();
  // Each page switch closes one window and opens another, and the document must outlive both for
  // the comparisons by address.
  ShortRef hold(doc);
  EditorCommand(DiffEqEditorBase::kIcPage);
  auto* ic = dynamic_cast<DiffEqIcEditorWindow*>(Editor());
  ASSERT_NE(ic, nullptr);
  EXPECT_EQ(ic->Document(), doc);
  // The pages are numbered 0 for equations, 1 for "IC" and 2 for "Graphs", and the document and
  // the notebook must agree on the number.
  EXPECT_EQ(doc->CurrentPage(), 1);
  EXPECT_EQ(ic->Notebook()->SelectedPage(), 1);
  // A tab chosen in the notebook reopens the editor on that page.
  ic->Notebook()->SelectPage(2);
  Process();
  auto* graphs = dynamic_cast<DiffEqGraphsEditorWindow*>(Editor());
  ASSERT_NE(graphs, nullptr);
  EXPECT_EQ(doc->CurrentPage(), 2);
  EXPECT_EQ(graphs->Notebook()->SelectedPage(), 2);
  EditorCommand(DiffEqEditorBase::kEquationsPage);
  EXPECT_NE(dynamic_cast<DiffEqEditorWindow*>(Editor()), nullptr);
}

TEST_F(DiffEqEditorWindowTest, ClosingWritesTheDocumentAndAFullMemoryIsReportedOnce) {
  ASSERT_NE(OpenEditor(), nullptr);
  editor->Document()->GraphObject()->SetKind(2);
  // The stored variable is deleted first, so finding it after the close proves that closing wrote
  // it.
  McsDeleteVariable("system", "VFSave");
  frame->CloseWindow(editor);
  Process();
  EXPECT_TRUE(McsVarExists("system", "VFSave"));
  // Again with no room left: the box once, the save tried again when the window goes.
  ASSERT_NE(OpenEditor(), nullptr);
  McsDeleteVariable("system", "VFSave");
  // The end of free memory is remembered and then moved to 8 bytes above the used part, too little
  // for the save. Top is read after the deletion, so the room that it gave back does not count.
  const uint32_t freeEnd = McsGetHeader()->freeEnd;
  McsGetHeader()->freeEnd = McsGetHeader()->top + 8;
  BoxRecorder::shown.clear();
  // The frame asks the window before it closes it (its Close command).
  UiMessage ask;
  ask.type = 3881;
  ask.target = editor;
  editor->Message(ask);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].title, "ERROR!");
  EXPECT_FALSE(editor->Saved()) << "tried again when the window goes";
  // The second request fails to save as well, but the box has been shown for this window and must
  // not come again.
  editor->Message(ask);
  EXPECT_EQ(BoxRecorder::shown.size(), 1u) << "shown once";
  // Room must be back before the window closes, because the last save is made while it is being
  // destroyed.
  McsGetHeader()->freeEnd = freeEnd;
  frame->CloseWindow(editor);
  Process();
  EXPECT_TRUE(McsVarExists("system", "VFSave")) << "the destructor's save found room";
  EXPECT_EQ(BoxRecorder::shown.size(), 1u);
}

TEST_F(DiffEqEditorWindowTest, AnEditorCommandOfTheGraphWindowReplacesTheEditorBeside) {
  ASSERT_NE(OpenEditor(), nullptr);
  EditorCommand(DiffEqEditorBase::kGraph);
  DiffEqGraphWindow* g = GraphBeside();
  ASSERT_NE(g, nullptr);
  UiMessage m;
  // Sent to the graph window, 209 brings up the "IC" page and 208 the "Graphs" page in the other
  // pane, while the graph window itself stays the same object.
  m.type = AppCommandSignal(209);
  m.target = g;
  g->Message(m);
  Process();
  EXPECT_NE(dynamic_cast<DiffEqIcEditorWindow*>(Editor()), nullptr);
  EXPECT_EQ(GraphBeside(), g);
  m.type = AppCommandSignal(208);
  g->Message(m);
  Process();
  EXPECT_NE(dynamic_cast<DiffEqGraphsEditorWindow*>(Editor()), nullptr);
}

TEST_F(DiffEqEditorWindowTest, TheSetUpResetReloadsAndOpensTheEquationsPageBesideTheGraph) {
  ASSERT_NE(OpenEditor(), nullptr);
  EditorCommand(DiffEqEditorBase::kIcPage);
  EditorCommand(DiffEqEditorBase::kGraph);
  DiffEqGraphWindow* g = GraphBeside();
  ASSERT_NE(g, nullptr);
  // Kept only to compare addresses after the reset; the window must not be used through it, as it
  // may be gone by then.
  const AppWindow* upperBefore = frame->Upper();
  UiMessage reset;
  reset.type = 3841;
  reset.data = 1907;
  reset.target = g;
  // The graph window handles the reset for both panes: it survives, while the editor on the "IC"
  // page gives way to one on the equations page.
  g->Message(reset);
  Process();
  EXPECT_EQ(GraphBeside(), g);
  ASSERT_NE(dynamic_cast<DiffEqEditorWindow*>(Editor()), nullptr) << "the \"DiffEqGraph Editor\" page";
  EXPECT_EQ(Editor()->Document(), g->Document()) << "the editor on the reloaded document";
  EXPECT_NE(frame->Upper(), upperBefore) << "the panes swapped";
}

// A seeded random walk through the editor beside the graph: commands of both windows, texts
// typed and committed, keys; afterwards the document keeps its limits and the windows stand.
TEST_F(DiffEqEditorWindowTest, ARandomWalkKeepsTheLimitsAndTheWindows) {
  ASSERT_NE(OpenEditor(), nullptr);
  EditorCommand(DiffEqEditorBase::kGraph);
  // A fixed seed makes a failing step repeatable. The generator's numbers are fixed by the
  // standard, and the plain remainders keep the choices independent of the library's
  // distributions.
  std::mt19937 random(107);
  const uint16_t editorCommands[] = {207, 208, 209, 210, 211, 1029, 1031, 2257, 2258, 2259, 3097, 2256, 2265};
  const uint16_t graphCommands[] = {207, 208, 209, 210, 211, 2604, 2603, 3097};
  // The texts mix valid expressions, a number to evaluate, an empty text, one that does not parse
  // and a very large value, so commits both succeed and fail.
  const char* const texts[] = {"x-y", "y2", "-y1", "1/4", "sin(x)", "", "2+*", "1E99", "x^2", "3"};
  for (int step = 0; step < 300; ++step) {
    // Both windows are looked up at every step, since the step before may have replaced them.
    DiffEqEditorBase* e = Editor();
    DiffEqGraphWindow* g = GraphBeside();
    ASSERT_NE(e, nullptr) << "step " << step;
    switch (random() % 4) {
      case 0: {
        const uint16_t c = editorCommands[random() % std::size(editorCommands)];
        // An answer is set before each command in case it asks for confirmation, so both the
        // accepted and the declined path are walked.
        BoxRecorder::answers = {random() % 2 ? kSysBoxOk : 1003};
        // Only 2256 and 2265 get data of their own. A 0 drawn for 2256 is replaced by
        // EditorCommand with 2256 itself, so that command is also tried with an out-of-range
        // value.
        EditorCommand(c, c == 2256 ? static_cast<uint16_t>(random() % 3) : c == 2265 ? 1 + random() % 2 : 0);
        break;
      }
      case 1:
        if (g) {
          UiMessage m;
          m.type = AppCommandSignal(graphCommands[random() % std::size(graphCommands)]);
          m.target = g;
          g->Message(m);
          Process();
        }
        break;
      case 2: {
        // Text into a random cell of the pane, committed with Enter.
        DiffEqSheetRow* rows[32];
        const int32_t n = e->Pane() ? e->Pane()->Rows(rows, 32) : 0;
        // Leaving here, and below for a row without cells, also keeps the remainder from dividing
        // by zero.
        if (n == 0) break;
        DiffEqSheetRow* r = rows[random() % n];
        if (r->CellCount() == 0) break;
        DiffEqSheetCell* cell = r->Cell(static_cast<int32_t>(random() % r->CellCount()));
        if (!cell) break;
        UiSetFocus(cell->EditField());
        cell->EditField()->SetText(MbString(texts[random() % std::size(texts)]), true);
        cell->EditField()->SendSignal(8);
        Process();
        break;
      }
      default: {
        ObjectManager* om = UiGetObjectManager();
        UiObject* focus = om->GetInputTarget();
        // The key goes to the parent of the focused object, so without a focus or a parent the
        // step does nothing.
        if (!focus || !focus->parent) break;
        UiMessage key;
        key.type = kUiMsgCommand;
        key.data = random() % 2 ? 606 : 607;
        key.target = focus->parent;
        focus->parent->Message(key);
        Process();
        break;
      }
    }
    // The editor is looked up again because the step may have reopened it; the limits below must
    // hold after every step, not just at the end.
    DiffEqDocument* doc = Editor() ? Editor()->Document() : nullptr;
    ASSERT_NE(doc, nullptr);
    DiffEqGraphObject* graph = doc->GraphObject();
    ASSERT_GE(graph->Kind(), 0);
    ASSERT_LE(graph->Kind(), 2);
    ASSERT_LE(graph->CurrentSet()->Count(), DiffEqGraphObject::kMaxEquations) << "step " << step;
    ASSERT_LE(graph->Figures().Count(), kDiffEqMaxFigures);
    ASSERT_EQ(Editor()->Notebook()->SelectedPage(), doc->CurrentPage()) << "step " << step;
  }
}

// ---- the Function dialog -------------------------------------------------------------------------

TEST_F(DiffEqEditorTest, FunctionDialogNewFiguresAndTheirRanges) {
  StupSetPackedOption(2, 2);  // functions in degrees
  // The engine is in radians while functions are set to degrees, so the dialog has to change the
  // unit and put it back; the check after the loop compares with this value.
  CasSetAngleUnit(1);
  const int before = CasGetAngleUnit();
  struct Case {
    int32_t type;
    std::vector<std::string> texts;
  };
  for (const Case& c : {Case{19, {"", "0", "360"}}, Case{20, {"", "", "0", "1"}}}) {
    std::vector<std::string> seen;
    // DiffEqFunctionNew does not return until its dialog ends, so the dialog is inspected from an
    // idle step that runs inside its loop. An ASSERT that fails there leaves only the step, not
    // the test.
    idle_steps::steps = {[&] {
      DiffEqFunctionDialog* d = idle_steps::RunningDialog<DiffEqFunctionDialog>();
      ASSERT_NE(d, nullptr);
      for (int32_t i = 0; i < d->Row()->CellCount(); ++i) seen.push_back(Str(d->Row()->Cell(i)->Text()));
      EndModal(d, 1003);
    }};
    // Each dialog starts again at the first step of its own list.
    idle_steps::next = 0;
    UiSetIdlePumpHook(idle_steps::Pump);
    EXPECT_EQ(DiffEqFunctionNew(c.type, true), nullptr) << "Cancel gives nothing";
    UiSetIdlePumpHook(nullptr);
    EXPECT_EQ(seen, c.texts) << "type " << c.type;
  }
  EXPECT_EQ(CasGetAngleUnit(), before);
  // Choosing "Parametric" in the selector switches the row, keeping the expression.
  std::vector<std::string> switched;
  idle_steps::steps = {[&] {
    DiffEqFunctionDialog* d = idle_steps::RunningDialog<DiffEqFunctionDialog>();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->TypeSelector(), nullptr);
    d->Row()->Cell(0)->EditField()->SetText(MbString("x+1"), true);
    // The typed text is collected before the type changes, and the new row must then show "x+1" as
    // its first expression.
    d->Collect();
    d->TypeSelector()->SelectIndex(2);
    UiMessage choice;
    // The selector's signal is built by hand from its id: 16 codes for each id, of which 13 is the
    // choice. An id of 3 would give the base plus 61.
    choice.type = static_cast<uint16_t>(kUiMsgSignalBase + d->TypeSelector()->id * 16 + 13);
    choice.target = d;
    d->Message(choice);
    for (int32_t i = 0; i < d->Row()->CellCount(); ++i) switched.push_back(Str(d->Row()->Cell(i)->Text()));
    // OK checks every cell: y(t) must be given too.
    d->Row()->Cell(1)->EditField()->SetText(MbString("2*t"), true);
    EndModal(d, 1002);
  }};
  idle_steps::next = 0;
  UiSetIdlePumpHook(idle_steps::Pump);
  // The dialog starts as f(x), type 17, but the figure that comes out has the type chosen last,
  // 20.
  GeoFigure* made = DiffEqFunctionNew(17, true);
  UiSetIdlePumpHook(nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->TypeCode(), 20u);
  EXPECT_TRUE(DiffEqGraphObject::FigureUsable(made));
  EXPECT_EQ(switched, (std::vector<std::string>{"x+1", "", "0", "1"}));
  delete made;
}

TEST_F(DiffEqEditorTest, FunctionDialogEditsAPolarRangeInTheSetUpUnit) {
  CasSetAngleUnit(1);
  GeoRange theta;
  theta.Set(DeNumber("0"), DecPi());
  auto* polar = new GeoPolarFigure(MbString("2"), theta);
  ShortRef hold(polar);
  StupSetPackedOption(2, 2);  // functions in degrees, the engine in radians
  std::string shownMax;
  // -1 is no angle unit, so the check for 0 below also fails if the idle step never ran.
  int inside = -1;
  idle_steps::steps = {[&] {
    DiffEqFunctionDialog* d = idle_steps::RunningDialog<DiffEqFunctionDialog>();
    ASSERT_NE(d, nullptr);
    inside = CasGetAngleUnit();
    EXPECT_EQ(d->TypeSelector(), nullptr) << "no selector: the type stays";
    shownMax = Str(d->Row()->Cell(2)->Text());
    // 90 is typed in degrees and must be stored as pi/2, about 1.5708, although the engine's own
    // unit is radians.
    d->Row()->Cell(2)->EditField()->SetText(MbString("90"), true);
    EndModal(d, 1002);
  }};
  UiSetIdlePumpHook(idle_steps::Pump);
  // Editing gives a new figure that the test must delete; the one passed in stays with its holder
  // and keeps its range up to pi.
  GeoFigure* made = DiffEqFunctionEdit(polar, false);
  UiSetIdlePumpHook(nullptr);
  EXPECT_EQ(shownMax, "180");
  EXPECT_EQ(inside, 0) << "the engine works in the set-up's function angle while the dialog runs";
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->TypeCode(), 19u);
  EXPECT_NEAR(DeValue(static_cast<GeoPolarFigure*>(made)->ThetaRange().max), 1.5707963267949, 1e-9);
  EXPECT_NEAR(DeValue(polar->ThetaRange().max), 3.14159265358979, 1e-9) << "the caller's figure unchanged";
  EXPECT_EQ(CasGetAngleUnit(), 1) << "the engine's unit is back";
  delete made;
}
