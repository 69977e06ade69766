// The page models: the "DiffEq" page's operations on the document, the "IC"
// and "Graphs" pages over a source document, and the function-curve texts.
#include "apps/diffeq/diffeq_pages.h"

#include <new>

#include "apps/diffeq/diffeq_graph_object.h"
#include "apps/diffeq/diffeq_sheet.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "cas/core/cas_settings.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_value.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"

namespace {

// Shows equations, initial conditions and function curves as sheet rows and writes the user's
// edits back to the graph object. Sheet rows count from 1 and are turned into zero-based indexes
// here; row 0 is kept for the independent variable's start value and range. The two page classes
// borrow from a source document, and the curve page also holds a pointer to the graph object's
// figure list from its construction on. A curve is not edited in place: it is taken apart into
// four texts, one text is changed, and a new figure built from them replaces the old one, with
// width and visibility carried over by the page.
constexpr int32_t kMaxRows = DiffEqGraphObject::kMaxEquations;

// The printed form of an equation or a cell's expression: a string as it is.
MbString ExpressionText(const ExprHandle& expression) {
  // An empty handle gives an empty string, so a missing expression and a blank cell look the same
  // to the callers.
  MbString text;
  if (!expression.IsEmpty()) expression.FormatTextOrString(&text);
  return text;
}

// The row starts with a check box and no cells; the callers add the cells and take the box away
// where a row cannot be switched on or off.
DiffEqSheetRow* NewRow(const UiRect& parent, int32_t row) { return new DiffEqSheetRow(parent, "", row, 0); }

MbString Concat(const MbString& a, const char* b) {
  MbString text = a;
  text.Append(MbString(b));
  return text;
}

// Radians to the engine's unit (to: true) or back. The handheld's routines keep all 15 digits
// of pi where the built-in arithmetic rounds to 13 (a range of 0 to 180 degrees ended at
// 3.14159265359), and the division comes first so that a whole turn or half turn is exact.
DecimalNumber ConvertAngle(const DecimalNumber& value, bool toUnit) {
  // Unit 1 is the engine working in radians, so nothing is converted. Special values pass through
  // too, which lets an undefined limit still show as an empty cell.
  const int unit = CasGetAngleUnit();
  if (unit == 1 || value.IsSpecial()) return value;
  const DecimalNumber half = DecimalNumber(unit == 2 ? 200 : 180);
  // Has to be declared before the return, because the arithmetic there must run while this object
  // is in scope.
  const BcdBackendScope fullWidth;
  // In degrees, pi becomes pi / pi * 180 = 180, and 180 becomes 180 / 180 * pi = pi, with no
  // rounding in the quotient.
  return toUnit ? value / DecPi() * half : value / half * DecPi();
}

DecimalNumber ReadNumber(const MbString& text) {
  DecimalNumber d;
  d.AssignFromText(text);
  return d;
}

// An expression the figure could not read shows as an empty cell.
MbString ShownText(const GeoExprFunction* f, const MbString& text) {
  // The null test comes first because the other two go through the pointer.
  return f && !f->Expression().IsEmpty() && f->Expression().IsValid() ? text : MbString("");
}

// SetRowKind refuses other types through this test before it touches the list, as no figure can be
// built for them.
bool IsCurveType(int32_t type) {
  return type == kFunctionCurveY || type == kFunctionCurvePolar || type == kFunctionCurveParametric;
}

}  // namespace

// ---- the "DiffEq" page ----------------------------------------------------------------

UiObject* DiffEqDocument::CreateRow(const UiRect& parent, int32_t row) {
  // A row past the last equation is still built, with an empty cell and no tick, which gives the
  // user a line to type a new equation in.
  DiffEqGraphObject* graph = GraphObject();
  if (row <= 0 || !graph) return nullptr;
  DiffEqEquationSet* set = graph->CurrentSet();
  // Without a current set the kind is -1, so the row keeps its check box and falls back to the
  // name "y".
  const int32_t kind = set ? set->Kind() : -1;
  MbString text;
  bool checked = false;
  if (set && row - 1 < RowCount()) {
    if (DiffEqEquation* e = set->EquationAt(row - 1)) {
      text = ExpressionText(e->Expression());
      checked = e->IsValid();
    }
  }
  DiffEqSheetRow* sheetRow = NewRow(parent, row);
  const MbString name = set ? set->DependentName(row - 1) : MbString("y");
  // The two flags ask for a label without the row number and for an expression rather than a
  // number. The label is thus the dependent name, the prime and the closing ":" or "=".
  sheetRow->AddCell(0, name.Text(), "'", text.Text(), true, false);
  // The tick is set after the cell exists, because SetCheck ignores a request to tick a row whose
  // first cell is empty.
  if (kind == 1 || kind == 2)
    sheetRow->RemoveCheckBox();
  else
    sheetRow->SetCheck(checked);
  return sheetRow;
}

void DiffEqDocument::SetRowChecked(int32_t check, int32_t row) {
  if (DiffEqGraphObject* graph = GraphObject(); graph && row >= 1 && row <= kMaxRows)
    graph->SetEquationSelected(row - 1, check != 0);
}

bool DiffEqDocument::ClearCell(int32_t row, int32_t) {
  DiffEqGraphObject* graph = GraphObject();
  if (!graph || !graph->CurrentSet() || row < 1) return false;
  DiffEqEquation* e = graph->CurrentSet()->EquationAt(row - 1);
  // The result tells whether there was something to erase, so clearing a blank row reports false.
  if (!e || e->Expression().IsEmpty()) return false;
  graph->ClearEquation(row - 1);
  return true;
}

bool DiffEqDocument::SetCell(const ExprHandle& expression, int32_t row, int32_t, bool enter) {
  DiffEqGraphObject* graph = GraphObject();
  if (!graph || row <= 0 || row > kMaxRows) return false;
  if (!expression.IsEmpty() && expression.IsValid()) {
    // Kept as parsed text, as a dropped equation is: an engine result would
    // carry y1 ... yn pre-approximated as values into the solver.
    const ExprHandle parsed(ExpressionText(expression), 0);
    // If the printed form does not parse back, the expression is stored as it came rather than
    // being lost.
    if (!graph->SetEquationExpression(row - 1, parsed.IsValid() ? parsed : expression)) return false;
    // Storing an equation also selects it, so a newly typed one takes part without a separate
    // tick.
    graph->SetEquationSelected(row - 1, true);
    // True means that a further row can follow. The last permitted row, kMaxRows, stores its
    // equation as well but answers false.
    return row - 1 < kMaxRows - 1;
  }
  // An empty or invalid expression erases the stored equation when it came with Enter; otherwise
  // the old equation stays.
  if (enter) graph->SetEquationExpression(row - 1, ExprHandle());
  return false;
}

// The kind belongs to the graph object as a whole, so the row number plays no part here or in
// SetRowKind.
int32_t DiffEqDocument::RowKind(int32_t) { return GraphObject() ? GraphObject()->Kind() : -1; }

bool DiffEqDocument::SetRowKind(int32_t, int32_t value) {
  // An unchanged kind is not set again, which spares the graph object a needless switch; the
  // answer is true in either case.
  if (DiffEqGraphObject* graph = GraphObject(); graph && graph->Kind() != value) graph->SetKind(value);
  return true;
}

bool DiffEqDocument::IsRowEmpty(int32_t row) {
  // Row 0 counts as filled, while a missing graph object or set makes the other rows empty.
  if (row == 0) return false;
  DiffEqGraphObject* graph = GraphObject();
  if (!graph || !graph->CurrentSet() || row < 0) return true;
  const DiffEqEquation* e = graph->CurrentSet()->EquationAt(row - 1);
  // An expression that did not parse counts as empty, in the same way as a missing one.
  return !e || e->Expression().IsEmpty() || !e->Expression().IsValid();
}

int32_t DiffEqDocument::RowCount() {
  DiffEqGraphObject* graph = GraphObject();
  if (!graph || !graph->CurrentSet()) return 0;
  const int32_t n = graph->CurrentSet()->Count();
  // Equations beyond kMaxRows get no row, which also keeps CanAddRow false once the limit is
  // reached.
  return n < kMaxRows ? n : kMaxRows;
}

bool DiffEqDocument::CanAddRow() { return RowCount() < kMaxRows; }

// ---- the "IC" page ---------------------------------------------------------------------

DiffEqIcPage::DiffEqIcPage(DiffEqDocument* source) { BorrowFrom(source); }

DiffEqIcPage::~DiffEqIcPage() = default;

DiffEqPageModel* DiffEqIcPage::Document() {
  // When the source is no page model the page stands in for it, so the result is not null.
  auto* source = dynamic_cast<DiffEqPageModel*>(Source());
  return source ? source : this;
}

// Must follow the same order in which CreateRow adds the cells, or a value would be stored under
// another variable. Kind 1 outside phase mode maps cells 0 and 1 to columns 0 and 1; kind 2 shows
// no independent variable, so its cells 0 and 1 are columns 1 and 2.
int32_t DiffEqIcPage::CellColumn(int32_t cell) {
  DiffEqGraphObject* graph = GraphObject();
  DiffEqEquationSet* set = graph ? graph->CurrentSet() : nullptr;
  if (!set || cell < 0) return -1;
  const int32_t kind = set->Kind();
  const bool phase = set->IsPhaseMode();
  if (kind != 0) return cell + ((kind == 2 || phase) ? 1 : 0);
  // Kind 0: the cells show the independent variable (outside phase mode) and
  // then the selected and valid equations only; a cell stores into the
  // column of the equation it shows.
  int32_t c = 0;
  if (!phase) {
    if (cell == 0) return 0;
    c = 1;
  }
  for (int32_t i = 1; i <= set->Count(); ++i) {
    const DiffEqEquation* e = set->EquationAt(i - 1);
    if (!e || !e->IsValid()) continue;
    // The counter is compared before it is advanced. With equations 1 and 3 valid and no phase
    // mode, cell 1 gives column 1, cell 2 gives column 3 and cell 3 gives -1; in phase mode cells
    // 0 and 1 give columns 1 and 3.
    if (c++ == cell) return i;
  }
  return -1;
}

UiObject* DiffEqIcPage::CreateRow(const UiRect& parent, int32_t row) {
  DiffEqGraphObject* graph = GraphObject();
  DiffEqEquationSet* set = graph ? graph->CurrentSet() : nullptr;
  if (!set || row < 0) return nullptr;
  const bool phase = set->IsPhaseMode();
  if (row == 0) {
    // The independent variable has a row of its own in phase mode alone; otherwise row 0 does not
    // exist.
    if (!phase) return nullptr;
    const MbString v = set->IndependentName();
    // The first letter of the independent variable's name chooses between the "xmin"/"xmax" and
    // the "tmin"/"tmax" labels.
    const bool x = v.ByteLength() > 0 && v.Text()[0] == 'x';
    DiffEqSheetRow* r = NewRow(parent, 0);
    r->title = MbString("Independent");
    r->numberFlag = 0;
    r->RemoveCheckBox();
    r->AddCell(0, Concat(v, "0").Text(), "", DecimalToCellText(set->T0()).Text(), true, true);
    // Direction 1 leaves out the start and direction 2 the end. The cell numbers 1 and 2 stay
    // fixed even so, because SetValue tells the two limits apart by them; the row tolerates the
    // gap this leaves at index 1.
    if (graph->Direction() != 1)
      r->AddCell(1, x ? "xmin" : "tmin", "", DecimalToCellText(set->RangeStart()).Text(), true, true);
    if (graph->Direction() != 2)
      r->AddCell(2, x ? "xmax" : "tmax", "", DecimalToCellText(set->RangeEnd()).Text(), true, true);
    return r;
  }
  // Called with a null target for its return value alone: 0 and -1 leave the condition unticked
  // further down.
  const int32_t state = graph->GetValue(row - 1, 0, nullptr);
  DiffEqSheetRow* r = NewRow(parent, row);
  r->title = MbString("Initial Condition");
  r->numberFlag = 1;
  // Reads one column of this condition. An undefined number turns into an empty text, so a value
  // not yet entered shows as a blank cell.
  auto value = [&](int32_t column) {
    DecimalNumber d;
    graph->GetValue(row - 1, column, &d);
    return DecimalToCellText(d);
  };
  const int32_t kind = set->Kind();
  if (kind == 1) {
    r->AddCell(0, Concat(set->IndependentName(), "i").Text(), "", value(0).Text(), true, true);
    r->AddCell(1, Concat(set->DependentName(0), "i").Text(), "", value(1).Text(), true, true);
  } else if (kind == 2) {
    r->AddCell(0, Concat(set->DependentName(0), "i").Text(), "", value(1).Text(), true, true);
    r->AddCell(1, Concat(set->DependentName(1), "i").Text(), "", value(2).Text(), true, true);
  } else {
    // Here c numbers the cells shown and i the value columns. The two drift apart as soon as an
    // equation is skipped, and CellColumn undoes exactly this count.
    int32_t c = 0;
    if (!phase) r->AddCell(c++, Concat(set->IndependentName(), "i").Text(), "", value(0).Text(), true, true);
    for (int32_t i = 1; i <= set->Count(); ++i) {
      const DiffEqEquation* e = set->EquationAt(i - 1);
      if (!e || !e->IsValid()) continue;
      r->AddCell(c++, Concat(set->DependentName(i - 1), "i").Text(), "", value(i).Text(), true, true);
    }
  }
  // Comes after the cells, since a tick is refused while the first cell is empty.
  r->SetCheck(state != 0 && state != -1);
  return r;
}

void DiffEqIcPage::SetRowChecked(int32_t check, int32_t row) {
  DiffEqGraphObject* graph = GraphObject();
  // Row 0 holds the independent variable and has no state to switch.
  if (!graph || row < 1) return;
  graph->SetState(row - 1, check != 0);
}

bool DiffEqIcPage::ClearCell(int32_t row, int32_t cell) {
  DiffEqGraphObject* graph = GraphObject();
  if (!graph || row <= 0) return false;
  // A negative cell number stands for the whole condition, which is removed from the list. The
  // bound turns away the blank row after the last condition, which has nothing to remove.
  if (cell < 0) {
    if (row - 1 >= graph->Count()) return false;
    graph->Remove(row - 1);
    return true;
  }
  // One cell is cleared by storing an undefined number through SetValue, so clearing and typing
  // share one path, including the switching off of the condition.
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  SetValue(undefined, row, cell);
  return true;
}

bool DiffEqIcPage::SetCell(const ExprHandle& expression, int32_t row, int32_t cell, bool) {
  // An expression without a finite numeric value is dropped and the old value stays; the caller
  // gets true in both cases.
  const DecimalNumber number = expression.GetNumber();
  if (!number.IsSpecial()) SetValue(number, row, cell);
  return true;
}

void DiffEqIcPage::SetValue(const DecimalNumber& number, int32_t row, int32_t cell) {
  DiffEqGraphObject* graph = GraphObject();
  DiffEqEquationSet* set = graph ? graph->CurrentSet() : nullptr;
  if (!set || row < 0) return;
  if (row == 0) {
    // SetRange takes the three values together, so the current ones are read first and the edited
    // one is exchanged before all are written back.
    DecimalNumber t0 = set->T0(), a = set->RangeStart(), b = set->RangeEnd();
    if (cell == 0) t0 = number;
    else if (cell == 1) a = number;
    else if (cell == 2) b = number;
    else return;
    graph->SetRange(t0, a, b);
    return;
  }
  const int32_t column = CellColumn(cell);
  if (column < 0) return;
  // A negative answer means the value was not taken, and the state is then left alone.
  if (graph->SetValue(row - 1, column, number) < 0) return;
  // A condition that has just lost a value is switched off, so it does not stay selected while
  // incomplete.
  if (number.IsSpecial()) graph->SetState(row - 1, false);
}

int32_t DiffEqIcPage::RowStyle(int32_t row) {
  DiffEqGraphObject* graph = GraphObject();
  if (!graph || row < 1 || row - 1 >= graph->Count()) return 1;
  // There are two styles on this page: anything above 1 reads as 2, and SetRowStyle folds its
  // input in the same way.
  return graph->Style(row - 1) > 1 ? 2 : 1;
}

void DiffEqIcPage::SetRowStyle(int32_t row, int32_t style) {
  if (DiffEqGraphObject* graph = GraphObject(); graph && row >= 1)
    graph->SetStyle(row - 1, static_cast<uint8_t>(style > 1 ? 2 : 1));
}

bool DiffEqIcPage::IsRowEmpty(int32_t row) {
  if (row == 0) return false;
  DiffEqGraphObject* graph = GraphObject();
  if (!graph || !graph->CurrentSet() || row < 0 || row - 1 >= graph->Count()) return true;
  // Starts at column 1, so a condition that holds nothing but a value of the independent variable
  // still counts as empty.
  for (int32_t v = 1; v <= graph->CurrentSet()->Count(); ++v) {
    DecimalNumber d;
    graph->GetValue(row - 1, v, &d);
    if (!d.IsSpecial()) return false;
  }
  return true;
}

int32_t DiffEqIcPage::RowCount() {
  DiffEqGraphObject* graph = GraphObject();
  // Count first gives the list the current kind (another kind empties it).
  return graph ? graph->Count() : 0;
}

// ---- the "Graphs" page -------------------------------------------------------------------

DiffEqGraphsPage::DiffEqGraphsPage(DiffEqDocument* source) {
  // Borrowing comes first so that GraphObject() below can reach the source's graph object.
  BorrowFrom(source);
  // The list is fetched once and kept. The page does not own it, so the graph object has to
  // outlive the page.
  figures_ = GraphObject() ? &GraphObject()->Figures() : nullptr;
}

// Drops the pointer and nothing else; the figures stay with the graph object.
DiffEqGraphsPage::~DiffEqGraphsPage() { figures_ = nullptr; }

DiffEqPageModel* DiffEqGraphsPage::Document() {
  auto* source = dynamic_cast<DiffEqPageModel*>(Source());
  return source ? source : this;
}

GeoFigure* DiffEqGraphsPage::FigureAt(int32_t row) {
  // Callers take null to mean a row without a figure, which covers row 0 and negative rows as well
  // as a missing graph object.
  return GraphObject() && row >= 1 ? GraphObject()->Figure(row - 1) : nullptr;
}

void DiffEqGraphsPage::Redraw() {
  DiffEqGraphObject* graph = GraphObject();
  if (!graph) return;
  graph->Invalidate(true);
}

UiObject* DiffEqGraphsPage::CreateRow(const UiRect& parent, int32_t row) {
  if (row <= 0) return nullptr;
  const GeoFigure* figure = FigureAt(row);
  DiffEqSheetRow* r = FunctionCurveMakeRow(figure, parent, row);
  const int32_t type = figure ? static_cast<int32_t>(figure->TypeCode()) : kFunctionCurveY;
  r->title = MbString(FunctionCurveTypeName(type));
  r->numberFlag = 1;
  // The title was set after the cells had been laid out and needs height of its own, so the row is
  // measured again.
  r->Remeasure();
  return r;
}

void DiffEqGraphsPage::SetRowChecked(int32_t check, int32_t row) {
  GeoFigure* figure = FigureAt(row);
  // An unchanged tick returns early and avoids a redraw of the graph.
  if (!figure || figure->IsVisible() == (check != 0)) return;
  figure->SetAttributeBits(kGeoAttrVisible, check != 0);
  Redraw();
}

bool DiffEqGraphsPage::ClearCell(int32_t row, int32_t) {
  // Clearing any cell of the row removes the whole curve; the cell number is ignored.
  if (GeoFigure* figure = FigureAt(row); figure && figures_) figures_->Remove(figure);
  Redraw();
  return true;
}

bool DiffEqGraphsPage::SetCell(const ExprHandle& expression, int32_t row, int32_t cell, bool) {
  if (row == 0 || !figures_) return true;
  const MbString text = ExpressionText(expression);
  if (GeoFigure* figure = FigureAt(row)) {
    // Read from the old figure before it is replaced. A curve that was marked visible but not
    // usable comes back hidden after the edit, and the user has to tick it again.
    const bool shown = figure->IsVisible() && DiffEqGraphObject::FigureUsable(figure);
    GeoFigure* made = FunctionCurveSetCell(figure, text, cell);
    if (made) {
      made->SetAttributeBits(kGeoAttrVisible, shown);
      // The width is not among the four texts, so it is carried over by hand before Replace takes
      // the old figure out of the list.
      made->SetWidth(figure->Width());
      figures_->Replace(figure, made);
    }
  } else if (row - 1 == RowCount() && CanAddRow()) {
    // Only the row right after the last figure makes a new curve: with three figures that is row
    // 4. It starts as a hidden y curve, whichever cell was edited.
    FunctionCurveTexts texts;
    texts.text[0] = text;
    if (GeoFigure* made = FunctionCurveFromTexts(kFunctionCurveY, texts)) {
      made->SetAttributeBits(kGeoAttrVisible, false);
      // A list that refuses the figure does not take ownership, so it is freed here.
      if (!figures_->Add(made)) delete made;
    }
  }
  Redraw();
  return true;
}

int32_t DiffEqGraphsPage::RowKind(int32_t row) {
  const GeoFigure* figure = FigureAt(row);
  return figure ? static_cast<int32_t>(figure->TypeCode()) : kFunctionCurveY;
}

bool DiffEqGraphsPage::SetRowKind(int32_t row, int32_t value) {
  if (!figures_ || !IsCurveType(value) || row < 1) return false;
  GeoFigure* made = nullptr;
  if (GeoFigure* figure = FigureAt(row)) {
    // Choosing the type the row already has changes nothing and reports false.
    if (static_cast<int32_t>(figure->TypeCode()) == value) return false;
    FunctionCurveTexts texts;
    // The texts go over as they stand, without the default range that FunctionCurveChangeType
    // fills in; a y curve therefore hands on empty limits.
    FunctionCurveToTexts(figure, &texts);
    made = FunctionCurveFromTexts(value, texts);
    if (!made) return false;
    made->SetAttributeBits(kGeoAttrVisible, figure->IsVisible());
    made->SetWidth(figure->Width());
    figures_->Replace(figure, made);
  } else if (row - 1 == RowCount() && CanAddRow()) {
    // A type chosen on the row after the last figure creates an empty, hidden curve of that type,
    // ready for its expressions.
    made = FunctionCurveFromTexts(value, FunctionCurveTexts{});
    if (!made) return false;
    made->SetAttributeBits(kGeoAttrVisible, false);
    if (!figures_->Add(made)) {
      delete made;
      return false;
    }
  } else {
    return false;
  }
  Redraw();
  return true;
}

int32_t DiffEqGraphsPage::RowStyle(int32_t row) {
  const GeoFigure* figure = FigureAt(row);
  return figure && figure->Width() > 1 ? 2 : 1;
}

void DiffEqGraphsPage::SetRowStyle(int32_t row, int32_t style) {
  if (GeoFigure* figure = FigureAt(row)) {
    // The style number is used as the line width directly; RowStyle reads any width above 1 back
    // as style 2.
    figure->SetWidth(style);
    Redraw();
  }
}

bool DiffEqGraphsPage::IsRowEmpty(int32_t row) {
  if (row == 0) return false;
  const GeoFigure* figure = FigureAt(row);
  if (!figure) return true;
  FunctionCurveTexts texts;
  FunctionCurveToTexts(figure, &texts);
  // A parametric curve counts as empty when both expressions are missing. The limits are not
  // looked at, so a range alone does not make a row filled.
  if (figure->TypeCode() == static_cast<uint32_t>(kFunctionCurveParametric))
    return texts.text[0].ByteLength() == 0 && texts.text[1].ByteLength() == 0;
  return texts.text[0].ByteLength() == 0;
}

int32_t DiffEqGraphsPage::RowCount() { return figures_ ? figures_->Count() : 0; }

bool DiffEqGraphsPage::CanAddRow() { return RowCount() < kDiffEqMaxFigures; }

// ---- the function-curve texts --------------------------------------------------------------

const FunctionCurveCell* FunctionCurveCellTable(int32_t type) {
  // The position in a table is the index of the text, and the first member is the cell that shows
  // it, -1 for none. The two need not agree: a polar curve's minimum is text 2 but sits in cell 1.
  static const FunctionCurveCell kY[4] = {{0, 0, "y"}, {-1, 0, ""}, {-1, 0, ""}, {-1, 0, ""}};
  static const FunctionCurveCell kPolar[4] = {{0, 0, "r"}, {-1, 0, ""}, {1, 0, "\xED\x6Emin"}, {2, 0, "\xED\x6Emax"}};
  static const FunctionCurveCell kParametric[4] = {{0, 0, "xt"}, {1, 0, "yt"}, {2, 1725, "tmin"}, {3, 1726, "tmax"}};
  switch (type) {
    case kFunctionCurveY: return kY;
    case kFunctionCurvePolar: return kPolar;
    case kFunctionCurveParametric: return kParametric;
    default: return nullptr;
  }
}

MbString FunctionCurveCellLabel(const FunctionCurveCell& entry) {
  // A message number takes precedence over the literal label, so those labels follow the message
  // texts.
  return MbString(entry.message != 0 ? MsgGetText(entry.message) : entry.label);
}

const char* FunctionCurveTypeName(int32_t type) {
  switch (type) {
    case kFunctionCurvePolar: return "Polar";
    case kFunctionCurveParametric: return "Parametric";
    default: return "f(x)";
  }
}

MbString DecimalToCellText(const DecimalNumber& number) {
  if (number.IsSpecial()) return MbString("");
  return number.ToText();
}

int32_t FunctionCurveToTexts(const GeoFigure* figure, FunctionCurveTexts* texts) {
  if (!texts) return 1;
  *texts = FunctionCurveTexts{};
  if (!figure) return 1;
  switch (figure->TypeCode()) {
    // The type code decides the cast in each branch, so a code must go with its own figure class.
    case kFunctionCurveY: {
      const auto* y = static_cast<const GeoFunctionFigure*>(figure);
      texts->text[0] = ShownText(y->Function(), y->ExpressionText());
      return 0;
    }
    case kFunctionCurvePolar: {
      const auto* polar = static_cast<const GeoPolarFigure*>(figure);
      texts->text[0] = ShownText(polar->Function(), polar->ExpressionText());
      // The figure keeps its angles in radians and the texts use the engine's unit: in degrees a
      // maximum of 2 pi gives "360". FunctionCurveFromTexts converts the other way.
      const GeoRange theta = polar->ThetaRange();
      texts->text[2] = DecimalToCellText(ConvertAngle(theta.min, true));
      texts->text[3] = DecimalToCellText(ConvertAngle(theta.max, true));
      return 0;
    }
    case kFunctionCurveParametric: {
      const auto* parametric = static_cast<const GeoParametricFigure*>(figure);
      texts->text[0] = ShownText(parametric->XFunction(), parametric->XText());
      texts->text[1] = ShownText(parametric->YFunction(), parametric->YText());
      // The parameter is no angle to the sheet, so its limits are shown without conversion.
      const GeoRange t = parametric->ParamRange();
      texts->text[2] = DecimalToCellText(t.min);
      texts->text[3] = DecimalToCellText(t.max);
      return 0;
    }
    default: return 1;
  }
}

GeoFigure* FunctionCurveFromTexts(int32_t type, const FunctionCurveTexts& texts) {
  const DecimalNumber lower = ReadNumber(texts.text[2]);
  const DecimalNumber upper = ReadNumber(texts.text[3]);
  GeoRange range;
  switch (type) {
    case kFunctionCurveY: {
      MbString text = texts.text[0];
      if (text.ByteLength() > 0) {
        // A y curve stores the evaluated form of its expression if that is valid, and otherwise
        // the text as typed, so a wrong entry is not lost.
        const ExprHandle evaluated(text, 1);
        if (evaluated.IsValid()) text = evaluated.ToText();
      }
      // Without memory this gives null instead of throwing, which is why the callers test the
      // result.
      return new (std::nothrow) GeoFunctionFigure(text);
    }
    case kFunctionCurvePolar:
      // An undefined upper limit is handed on unchanged, and ConvertAngle does the same for the
      // lower one.
      range.Set(ConvertAngle(lower, false), upper.IsSpecial() ? upper : ConvertAngle(upper, false));
      return new (std::nothrow) GeoPolarFigure(texts.text[0], range);
    case kFunctionCurveParametric:
      range.Set(lower, upper);
      return new (std::nothrow) GeoParametricFigure(texts.text[0], texts.text[1], range);
    default: return nullptr;
  }
}

GeoFigure* FunctionCurveChangeType(const GeoFigure* figure, int32_t type) {
  // Null also means that the figure already has this type, not just that building failed.
  if (!figure || static_cast<int32_t>(figure->TypeCode()) == type) return nullptr;
  FunctionCurveTexts texts;
  FunctionCurveToTexts(figure, &texts);
  // The old range has no meaning for the new type, so it starts at 0. A polar curve gets one full
  // turn in the current unit, such as "360" in degrees, and a parametric curve runs to 1.
  texts.text[2] = MbString("0");
  if (type == kFunctionCurvePolar) {
    const int unit = StupGetEffectiveAngleUnitB();
    texts.text[3] = MbString(unit == 0 ? "360" : unit == 2 ? "400" : "6.2831852");
  } else if (type == kFunctionCurveParametric) {
    texts.text[3] = MbString("1");
  }
  return FunctionCurveFromTexts(type, texts);
}

GeoFigure* FunctionCurveSetCell(const GeoFigure* figure, const MbString& text, int32_t cell) {
  if (!figure || cell < 0) return nullptr;
  const int32_t type = static_cast<int32_t>(figure->TypeCode());
  const FunctionCurveCell* table = FunctionCurveCellTable(type);
  if (!table) return nullptr;
  FunctionCurveTexts texts;
  FunctionCurveToTexts(figure, &texts);
  // The cell number is looked up through the table because it differs from the text index: cell 2
  // of a polar curve changes text 3. A number no entry has leaves the texts as they were.
  for (int i = 0; i < 4; ++i)
    if (table[i].cell == cell) texts.text[i] = text;
  return FunctionCurveFromTexts(type, texts);
}

GeoFigure* FunctionCurveCopy(const GeoFigure* figure) {
  // Without a figure to copy the caller gets an empty y curve rather than null.
  if (!figure) return FunctionCurveFromTexts(kFunctionCurveY, FunctionCurveTexts{});
  FunctionCurveTexts texts;
  FunctionCurveToTexts(figure, &texts);
  GeoFigure* copy = FunctionCurveFromTexts(static_cast<int32_t>(figure->TypeCode()), texts);
  // Attributes such as visibility are not part of the texts and have to be copied separately.
  if (copy) copy->SetAttributes(figure->Attributes());
  return copy;
}

DiffEqSheetRow* FunctionCurveMakeRow(const GeoFigure* figure, const UiRect& parent, int32_t row) {
  const int32_t type = figure ? static_cast<int32_t>(figure->TypeCode()) : kFunctionCurveY;
  const FunctionCurveCell* table = FunctionCurveCellTable(type);
  FunctionCurveTexts texts;
  FunctionCurveToTexts(figure, &texts);
  DiffEqSheetRow* r = NewRow(parent, row);
  // Another figure type has no table; its row then shows a check box without cells.
  if (table)
    for (int i = 0; i < 4; ++i)
      if (table[i].cell >= 0)
        r->AddCell(table[i].cell, FunctionCurveCellLabel(table[i]).Text(), "", texts.text[i].Text(), true, false);
  // Done last, because the row refuses a tick until its first cell has text.
  r->SetCheck(figure && figure->IsVisible());
  return r;
}
