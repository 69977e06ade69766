// The summary table's window and the building of "summary".
#include "apps/graph/summary_table_window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/summary_points.h"
#include "cas/core/app_store.h"
#include "cas/core/stored_expr.h"
#include "numtext/mbtext.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/app_view.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_controls.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_string_field.h"

namespace {

// Builds the stored matrix "summary", shows it in a grid and links it to the graph and the
// function table. BuildSummary asks SummaryPoints for the points and the derivatives, then writes
// a label column followed by alternating interval and point columns; a logical column takes two
// stored ones, text first and number second. RefreshCells reads the matrix back, so what is shown
// comes from storage, while rangeFlag tells which columns are points. Messages and keys move the
// cursor, rebuild or clear the table, and send the x under the cursor to the graph. An empty
// function means that there is nothing to show, and a formula line starting with "y=" marks a
// function that was dropped on the window.
constexpr uint16_t kSep = kUiMenuGroupBreak | kUiMenuSeparator;
constexpr uint16_t kOn = kUiMenuEnabled;
constexpr uint16_t kNotification = 3841;
// Element types of the two halves of a cell: the text is stored as an expression, the value as a
// number. Readers test the type before they use the bytes.
constexpr uint8_t kExpressionElement = 18;
constexpr uint8_t kNumberElement = 1;
// Functions are numbered across sheets in blocks of 20, so with sheet index 2 the lines are 41 to
// 60.
constexpr int kSheetLines = 20;
constexpr char kMinus[] = "-";
constexpr char kPlus[] = "+";
// The arrows of the f(x) row.
constexpr char kDown[] = "\xEE\x6B";          // ↘
constexpr char kUp[] = "\xEE\x6A";            // ↗
constexpr char kDownConcave[] = "\xEE\x95";   // ↴
constexpr char kDownConvex[] = "\xEE\x96";    // ↳
constexpr char kUpConcave[] = "\xEE\x94";     // ↱
constexpr char kUpConvex[] = "\xEE\x97";      // ⤴
constexpr char kFlat[] = "\xEE\x65";          // →
constexpr char kEllipsis[] = "\xEE\x8F";
// The last label belongs to the bottom row in both layouts: without the second derivative the rows
// use entries 0, 1 and 3.
const char* const kLabels[4] = {"x", "f\xED\xE1(x)", "f\xED\xE2(x)", "f(x)"};

#define ITEM(text, id) {text, -1, id, kOn, nullptr}
#define END {nullptr, -1, 0, 0, nullptr}
// The menus in screen order: the bar left to right, each menu top to bottom.
const UiMenuLongItem kDiamond[] = {ITEM("ReTable", 3103), ITEM("Delete Table", 3113), ITEM("Link", 3011), END};
const UiMenuLongItem kGraph[] = {ITEM("G-Connect", 3097), ITEM("G-Plot", 3110), END};
const UiMenuLongItem kEdit[] = {
    ITEM("Cut", 1026), ITEM("Copy", 1027), ITEM("Paste", 1028), ITEM("Select All", 1030), {"", -1, 0, kSep, nullptr},
    ITEM("Clear All", 1914), END,
};
const UiMenuLongItem kBar[] = {
    {"Edit", -1, 0, kOn, kEdit}, {"Graph", -1, 0, kOn, kGraph}, {"\xEE\x83", -1, 0, kOn, kDiamond}, END,
};
#undef ITEM
#undef END

const uint16_t kToolCommands[] = {3097, 3110, 208, 1905, 3005};

// Fills the number half of cells that have no value, so that both halves exist for whoever reads
// the matrix.
DecimalNumber ErrorValue() {
  DecimalNumber d;
  BcdSetError(3, &d);
  return d;
}

bool Finite(const DecimalNumber& d) { return PlotFinite(d) && PlotExponent(d) < 998; }

// The sign of g at the sample (a retry at a + (b - a) / 3 when it is zero or no number):
// -1, +1 or 0 for none; 1 (a break) in *code.
int SignAt(const MbString& g, const DecimalNumber& a, const DecimalNumber& b, bool bounded, int* code) {
  // A derivative that is exactly "0" has no sign anywhere, so it is not evaluated.
  if (std::strcmp(g.Text(), "0") == 0) return 0;
  // Between 0 and 3 the samples are 1.5 and then 1; without bounds they are 0 and then 1/3. The
  // second try helps when the midpoint happens to be a zero. *code is written just on a break, so
  // two calls may share one variable.
  DecimalNumber sample = bounded ? PlotDiv(PlotAdd(a, b), PlotInt(2)) : PlotInt(0);
  for (int attempt = 0; attempt < 2; ++attempt) {
    DecimalNumber v{};
    const int c = EvalTextAtXCode(g.Text(), sample, &v);
    if (c == 1) {
      *code = 1;
      return 0;
    }
    if (c == 0 && PlotPositive(v)) return 1;
    if (c == 0 && PlotNegative(v)) return -1;
    sample = bounded ? PlotAdd(a, PlotDiv(PlotSub(b, a), PlotInt(3))) : PlotDiv(PlotInt(1), PlotInt(3));
  }
  return 0;
}

const char* Arrow(int first, int second, bool secondRow, const MbString& f1) {
  // No sign gives the flat arrow just when f′ is the constant 0; otherwise the sign could not be
  // found and the cell stays blank.
  if (first == 0) return std::strcmp(f1.Text(), "0") == 0 ? kFlat : "";
  // Without a second sign the plain rising or falling arrow is used, since nothing is known about
  // the curvature.
  if (!secondRow || second == 0) return first < 0 ? kDown : kUp;
  if (first < 0) return second < 0 ? kDownConcave : kDownConvex;
  return second < 0 ? kUpConcave : kUpConvex;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cells of "summary"

int SummarySetCell(int row, int column, const char* text, const DecimalNumber& number) {
  uint8_t* image = CasApiTextToString(text ? text : "");
  if (!image) return 4;
  const uint32_t size = CasStoredSizeWord(image);
  // The image is copied into a buffer of its own, so both writes below are independent of the
  // memory the conversion returned.
  std::vector<uint8_t> copy(image, image + size);
  // Logical column 2 goes to stored columns 4 and 5. A failure of either write gives 4 and may
  // leave the cell half written.
  if (McsSetMatrixElement("system", kSummaryTable, size, row, 2 * column, kExpressionElement, copy.data()) !=
          kMcsOk ||
      McsSetMatrixElement("system", kSummaryTable, 12, row, 2 * column + 1, kNumberElement, &number) != kMcsOk)
    return 4;
  return 0;
}

bool SummaryTableValid(int* rows, int* columns) {
  uint32_t r = 0, c = 0;
  // Cells come in pairs, so an odd column count cannot be a summary; three rows are x, f′ and f,
  // and a fourth adds f″. *rows and *columns are set on success alone.
  if (McsGetMatrixDims("system", kSummaryTable, &r, &c) != kMcsOk || c % 2 != 0 || r < 3 || r > 4) return false;
  for (uint32_t k = 0; k < r; ++k) {
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t type = 0;
    // The order of the tests matters: the type and the minimum size are checked before the size
    // word is read from the element, and that word must fit before the kind is looked at. Just the
    // label column is examined.
    if (McsGetMatrixElement("system", kSummaryTable, k, 0, &size, &address, &type) != kMcsOk ||
        type != kExpressionElement || size < 4 || CasStoredSizeWord(address) > size ||
        CasApiStoredKind(address) != 5)
      return false;
  }
  *rows = static_cast<int>(r);
  *columns = static_cast<int>(c / 2);
  return true;
}

bool SummaryCellText(int row, int column, int width, MbString* out, bool formatted) {
  *out = MbString();
  int rows = 0, columns = 0;
  // False means no table or a position beyond its end. A cell inside the table that cannot be read
  // still gives true, with an empty text or "Error".
  if (!SummaryTableValid(&rows, &columns) || row >= rows || column >= columns) return false;
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  if (formatted) {
    // TableGetCell counts from 1 and the storage calls count from 0, so both address the same
    // number: for column 1 that is 4 here and 3 below. The value is used after the type test has
    // passed.
    const DecimalNumber v = TableGetCell(kSummaryTable, row + 1, 2 * column + 2);
    if (McsGetMatrixElement("system", kSummaryTable, row, 2 * column + 1, &size, &address, &type) != kMcsOk ||
        type != kNumberElement) {
      *out = MbString("Error");
      return true;
    }
    if (!PlotFinite(v)) {
      *out = MbString("Error");
      return true;
    }
    char text[32];
    TableFormatCell(v, width, text);
    *out = MbString(text);
    return true;
  }
  if (McsGetMatrixElement("system", kSummaryTable, row, 2 * column, &size, &address, &type) != kMcsOk ||
      type != kExpressionElement || size < 4 || CasStoredSizeWord(address) > size)
    return true;
  std::vector<uint8_t> copy(address, address + size);
  if (CasApiStoredKind(copy.data()) != 5) return true;
  const char* text = CasApiStringToText(copy.data(), true);
  *out = MbString(text ? text : "");
  return true;
}

// ---------------------------------------------------------------------------
// The window

SummaryTableWindow::SummaryTableWindow(const UiRect& rect, AppFrame* frame)
    : TableWindow(rect, frame, kSummaryMode, kNumber) {
  std::strcpy(tableName, kSummaryTable);
  // A set change bit means the stored summary may no longer fit its functions, so it is deleted
  // before the validity test below can accept it.
  if (McsTestAndClearAppChangeBit(kNumber)) McsDeleteVariable(tableFolder, tableName);
  // Bit 2 stands for the f″ row and is tested throughout as (displayFlags & 2).
  displayFlags = StupGetFlag(10) == 1 ? 2 : 0;
  rangeFlag = ViewWindowGetItem0() != 0 ? 1 : 0;
  int rows = 0, columns = 0;
  if (SummaryTableValid(&rows, &columns)) LoadFunction();
  else McsDeleteVariable(tableFolder, tableName);
  Resize(rect);
  RebuildGrid();
  RefreshCells();
}

int SummaryTableWindow::LoadFunction() {
  // Emptied first, so a failed lookup leaves no older function behind.
  function = MbString();
  const int sheet = Graph2DGetItem0();
  for (int i = 1; i <= kSheetLines; ++i) {
    const char* body = nullptr;
    const char* yt = nullptr;
    GraphFuncAttr attr{};
    // The first checked line of the sheet decides. If its type is not y or a y inequality, the
    // search ends with an error instead of trying later lines.
    if (GraphFuncLookup(sheet * kSheetLines + i, &body, &yt, &attr) != 1 || attr.bytes[3] == 0) continue;
    uint16_t type = 0;
    std::memcpy(&type, attr.bytes, sizeof type);
    if (type != kGraphTypeY && type != kGraphTypeYGreater && type != kGraphTypeYLess &&
        type != kGraphTypeYGreaterEqual && type != kGraphTypeYLessEqual)
      return kTableFunctionType;
    DetokenTextString(&function, body);
    char name[kGraphFuncNameSize + 4] = {};
    GraphFuncName(name, type, sheet * kSheetLines + i);
    GraphFuncAppendRelation(name, type);
    // The formula line gets the function's name and relation, whereas a dropped function gets a
    // bare "y="; command 3114 tells the two apart by that prefix.
    if (Grid()) Grid()->FormulaLine()->SetText((std::string(name) + function.Text()).c_str());
    return 0;
  }
  return kTableNoItems;
}

int SummaryTableWindow::GetTableSize(int* rows, int* columns) {
  int r = 0, c = 0;
  int code = 0;
  if (!SummaryTableValid(&r, &c)) {
    // Without a valid table the size falls back to the label column alone, so the cursor still has
    // a grid to move in, and the code says that no table exists.
    r = Rows();
    c = 1;
    code = kTableMemory;
  }
  *rows = r;
  *columns = c;
  cursor.tableRows = r;
  cursor.tableColumns = c;
  return code;
}

void SummaryTableWindow::RebuildGrid() {
  if (!Grid()) return;
  LayoutGrid(4);
  // These are the ids that Message recognizes when a cell is pressed. With an empty function no
  // ids are passed to the grid.
  const uint16_t labels[4] = {1100, 1201, 1202, 1203};
  Grid()->MakeCells(4, Rows(), cellWidth, rowHeight, function.ByteLength() > 0 ? labels : nullptr);
  ShowValue("");
  Grid()->SyncScrollBars();
}

DecimalNumber SummaryTableWindow::ReadPointX(int column) const {
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  // The type is tested first, since a cell of another type has no number to return; the error
  // value stands in for it.
  if (McsGetMatrixElement("system", kSummaryTable, 0, 2 * column + 1, &size, &address, &type) != kMcsOk ||
      type != kNumberElement)
    return ErrorValue();
  return TableGetCell(kSummaryTable, 1, 2 * column + 2);
}

void SummaryTableWindow::RefreshCells() {
  if (!Grid()) return;
  int rows = 0, columns = 0;
  const bool table = GetTableSize(&rows, &columns) == 0;
  const bool second = (displayFlags & 2) != 0;
  for (int s = 0; s < Grid()->CellColumns(); ++s) {
    const int c = TableColumnOf(s);
    if (UiTextButton* h = Grid()->Cell(s, 0)) h->SetText("");
    for (int r = 1; r <= Grid()->CellRows(); ++r) {
      UiTextButton* cell = Grid()->Cell(s, r);
      if (!cell) continue;
      // The label rows: x, f′, f″ (when shown) and f.
      const int label = r == 1 ? 0 : r == 2 ? 1 : (second && r == 3) ? 2 : 3;
      if (s == 0) {
        TableGridView::SetCellStyle(cell, 0x40);
        cell->SetText(kLabels[label]);
        continue;
      }
      MbString text;
      uint16_t style = 0x20;
      if (table && c < columns) {
        // Points and intervals alternate after the label column. With rangeFlag 0 the points are
        // columns 1, 3, 5; with 1 an interval comes first and they are 2, 4, 6. Points show their
        // formatted number, intervals their sign or arrow text.
        const bool point = (c + rangeFlag) % 2 == 1;
        SummaryCellText(r - 1, c, cellTextWidth, &text, point);
        // "Error" is recognized by its first letter and takes the same style as the labels.
        if (point && text.Text()[0] == 'E') style = 0x40;
        if (!point) {
          std::string t = text.Text();
          style = MbStrCharCount(t.c_str()) == 1 ? 0x80 : 0x40;
          // For a width of 6, five characters are kept and the ellipsis makes the sixth. Whole
          // characters are copied, so a two-byte one is not split.
          if (MbStrCharCount(t.c_str()) > cellTextWidth) {
            std::string cut;
            for (const char* p = t.c_str(); *p && MbStrCharCount(cut.c_str()) < cellTextWidth - 1;) {
              const char* q = p;
              MbNextChar(&q);
              cut.append(p, q);
              p = q;
            }
            text = MbString((cut + kEllipsis).c_str());
          }
        }
      }
      TableGridView::SetCellStyle(cell, style);
      cell->SetText(text.Text());
    }
  }
  // The cursor counts columns and rows from 1 while the grid columns start at 0; the label column
  // is reached through onVariable.
  const int s = cursor.onVariable ? 0 : cursor.column - 1;
  if (UiTextButton* focus = Grid()->Cell(s, cursor.row))
    if (IsActive() && !inactive) UiSetFocus(focus);
  const int row = cursor.row - 1;
  const int label = row == 0 ? 0 : row == 1 ? 1 : (second && row == 2) ? 2 : 3;
  if (function.ByteLength() == 0) {
    ShowValue(kLabels[label]);
    Grid()->FormulaLine()->SetText("");
  } else if (cursor.onVariable) {
    const MbString& shown = label == 1 ? firstDerivative : label == 2 ? secondDerivative : function;
    ShowValue(label == 0 ? "x" : shown.Text());
  } else {
    MbString text;
    // The value line shows the exact stored text of the cell, where the grid shows a formatted
    // decimal.
    SummaryCellText(row, CursorColumn(), cellTextWidth, &text, false);
    ShowValue(text.Text());
  }
  Grid()->SyncScrollBars();
  Redraw();
}

int SummaryTableWindow::BuildTable() {
  int rows = 0, columns = 0;
  if (!SummaryTableValid(&rows, &columns)) return kTableNoItems;
  // Lists and shaded pairs are refused before the old function table is deleted, so a refusal
  // leaves that table as it was.
  for (int k = 0; k < items.count; ++k)
    if (items.items[k]->flags & (kFnList | kFnShadePair)) return kTableWrongType;
  const uint8_t saved = StupGetFlag(22);
  items.derivatives = saved != 0 ? 1 : 0;
  std::vector<DecimalNumber> xs;
  // Starts at the first point column and skips the intervals, matching the parity used in
  // RefreshCells.
  for (int c = 1 + rangeFlag; c < columns; c += 2) xs.push_back(ReadPointX(c));
  McsDeleteVariable("system", kFunctionTable);
  // One column for x, then a fixed number for each item. The derivatives setting must already be
  // in items, because it may change that number.
  const int width = 1 + TableColumnsPerItem(items) * items.count;
  if (xs.empty() ||
      McsCreateMatrix("system", kFunctionTable, 12, static_cast<uint32_t>(xs.size()), width, 1) != kMcsOk)
    return kTableMemory;
  for (size_t k = 0; k < xs.size(); ++k)
    if (const int code = TableComputeRow(items, static_cast<int>(k) + 1, xs[k])) {
      // A row that fails removes the whole table, so that a partly filled one is not left for the
      // plot.
      McsDeleteVariable("system", kFunctionTable);
      return code;
    }
  return 0;
}

int SummaryTableWindow::BuildSummary() {
  // Read at the start because the end of this method marks the window as defined, and the decision
  // to write it back depends on the earlier state.
  const bool undefinedWindow = ViewWindowGetItem0() != 0;
  ViewWindowRecord view{};
  ViewWindowRead(&view);
  if (!undefinedWindow && !PlotLess(view.values[0], view.values[1])) return 81;
  const bool second = (displayFlags & 2) != 0;
  SummaryPointsResult points;
  // The call may replace function, when it holds an arc length, and the members below change just
  // after it succeeds.
  if (const int code = SummaryPoints(&function, second, &points)) return code;
  rangeFlag = points.rangeFlag;
  firstDerivative = points.firstDerivative;
  secondDerivative = points.secondDerivative;
  const int n = static_cast<int>(points.points.size());
  // One label column, n points and the intervals between them, plus one at either end when
  // rangeFlag is 1. Two points give 4 columns without the outer intervals and 6 with them; no
  // points leave the label column.
  const int logical = std::max(1, 2 * n + 2 * rangeFlag);
  McsDeleteVariable("system", kSummaryTable);
  if (McsCreateMatrix("system", kSummaryTable, 12, Rows(), 2 * logical, kNumberElement) != kMcsOk) return kTableMemory;
  const int fRow = Rows() - 1;
  const DecimalNumber none = ErrorValue();
  // The labels are what SummaryTableValid checks, so they go in before the other cells. The bottom
  // row takes label 3 in either layout.
  for (int r = 0; r < Rows(); ++r)
    if (SummarySetCell(r, 0, kLabels[r == fRow ? 3 : r], none)) return kTableMemory;
  // Both lambdas write at this column and advance it once their cells are stored, so the order of
  // the calls is the order on screen.
  int column = 1;
  const MbString f = function;
  auto interval = [&](const DecimalNumber& a, const DecimalNumber& b, bool bounded) -> int {
    int code = 0;
    const int first = SignAt(firstDerivative, a, b, bounded, &code);
    const int secondSign = second ? SignAt(secondDerivative, a, b, bounded, &code) : 0;
    // Tested once after both signs: the second call does not reset a break that the first one
    // reported.
    if (code) return code;
    const DecimalNumber sample = bounded ? PlotDiv(PlotAdd(a, b), PlotInt(2)) : PlotInt(0);
    DecimalNumber fx{};
    const int c = EvalTextAtXCode(f.Text(), sample, &fx);
    if (c == 1) return 1;
    // The arrow needs a finite f at the sample, so an interval where f is undefined keeps its
    // signs but gets no arrow.
    const char* arrow = c == 0 && Finite(fx) ? Arrow(first, secondSign, second, firstDerivative) : "";
    // The x cell of an interval has an empty text, but its number is the midpoint, which the
    // cursor can send to the graph.
    if (SummarySetCell(0, column, "", sample) ||
        SummarySetCell(1, column, first < 0 ? kMinus : first > 0 ? kPlus : "", none) ||
        (second && SummarySetCell(2, column, secondSign < 0 ? kMinus : secondSign > 0 ? kPlus : "", none)) ||
        SummarySetCell(fRow, column, arrow, none))
      return kTableMemory;
    ++column;
    return 0;
  };
  auto point = [&](int k) -> int {
    if (SummarySetCell(0, column, points.points[k].c_str(), points.values[k])) return kTableMemory;
    const MbString* texts[3] = {&firstDerivative, second ? &secondDerivative : nullptr, &function};
    // The row advances for texts that exist, so without f″ the value of f lands directly below f′.
    int r = 1;
    for (const MbString* g : texts) {
      if (!g) continue;
      std::string result;
      const int code =
          SummaryEvaluate(std::string("simplify(") + g->Text() + "|x=(" + points.points[k] + "))", &result);
      if (code == 1) return 1;
      DecimalNumber v{};
      // A result without a decimal value, such as an undefined one, keeps its text while the
      // number half gets the error value.
      if (code != 0 || EvalTextToNumber(result.c_str(), &v, 0) != 0) v = none;
      if (SummarySetCell(r, column, code == 0 ? result.c_str() : "", v)) return kTableMemory;
      ++r;
    }
    ++column;
    return 0;
  };
  for (int k = 0; k < n; ++k) {
    if (k > 0 || rangeFlag) {
      // The first interval exists just with rangeFlag 1 and begins at the range's start. For
      // points p and q the columns run start to p, p, p to q, q, q to end.
      const DecimalNumber a = k > 0 ? points.values[k - 1] : points.start;
      if (const int code = interval(a, points.values[k], true)) return code;
    }
    if (const int code = point(k)) return code;
  }
  if (rangeFlag) {
    if (n > 0) {
      if (const int code = interval(points.values[n - 1], points.end, true)) return code;
    } else if (const int code = interval(PlotInt(0), PlotInt(0), false)) {
      return code;
    }
  }
  // With a list input and a defined view window, the window is left as the user set it. In the
  // other cases it is marked as defined and its y range is fitted to f.
  if (StupGetFlag(11) == 0 || undefinedWindow) {
    ViewWindowSetItem0(0);
    // With the range from the view window, the window keeps its own x range.
    const DecimalNumber xmin = rangeFlag ? points.start : view.values[0];
    const DecimalNumber xmax = rangeFlag ? points.end : view.values[1];
    if (const int code = ViewWindowFitToRange(xmin, xmax, function)) return code;
  }
  return 0;
}

int SummaryTableWindow::Build() {
  // Read again before the build, because the setting decides whether f″ is computed and stored.
  displayFlags = StupGetFlag(10) == 1 ? 2 : 0;
  const int code = BuildSummary();
  if (code) {
    // The table is cleared before the message appears, so no partly written summary stays on
    // screen behind it.
    ClearTable();
    ShowError(code);
    return code;
  }
  ResetCursor();
  RebuildGrid();
  RefreshCells();
  return 0;
}

void SummaryTableWindow::ClearTable() {
  McsDeleteVariable("system", kSummaryTable);
  // Emptying the function is what makes the two calls at the end draw an empty window: the grid
  // gets no cell ids and the formula line is blanked.
  function = MbString();
  firstDerivative = MbString();
  secondDerivative = MbString();
  ResetCursor();
  RebuildGrid();
  RefreshCells();
}

void SummaryTableWindow::PostCursorToGraph(int endFlag) {
  // The value is stored even when there is no graph in the other pane. With endFlag set it becomes
  // the error value in place of an x.
  graphPointValue = endFlag ? ErrorValue() : ReadPointX(CursorColumn());
  AppWindow* graph = GraphInOtherPane();
  MessageQueue* q = UiGetMessageQueue();
  if (!graph || !q) return;
  GraphTableLink link;
  link.end = static_cast<int16_t>(endFlag);
  UiMessage m;
  m.type = AppCommandSignal(3120);
  m.data = 3120;
  m.target = graph;
  m.source = this;
  // The link data is written into the message after its own fields are set and before it is
  // queued.
  GraphWriteTableLink(&m, link);
  q->Push(m);
}

int SummaryTableWindow::HandleKey(uint16_t key) {
  // With no function, key 608 is treated as 606.
  if (function.ByteLength() == 0 && key == 608) key = 606;
  int rows = 0, columns = 0;
  GetTableSize(&rows, &columns);
  switch (key) {
    case 27: PostCursorToGraph(1); return 1;
    case 606:
    case 607:
    case 608:
    case 609:
      // After the move the new cell is drawn and its x is sent to the graph, through the fall into
      // 602. On the label column there is no x, so nothing is sent.
      MoveCursor(key, rows, columns);
      RefreshCells();
      [[fallthrough]];
    case 602:
      if (!cursor.onVariable) PostCursorToGraph(0);
      return 1;
    default: return TableWindow::HandleKey(key);
  }
}

int16_t SummaryTableWindow::Message(UiMessage& m) {
  // A control's message carries its id as 128 + 16 * id + 8, so id 1100 arrives as 17736. Commands
  // further down use the same form, written as 136 + 16 * command, which is why the cell ids are
  // picked out first.
  if (m.type > 128 && (m.type - 128) % 16 == 8) {
    const int id = (m.type - 128) / 16;
    if ((id >= 1100 && id <= 1104) || (id >= 1201 && id <= 1203)) {
      // The pressed cell is found by comparing pointers with the sender, because the id names a
      // row of labels but not the column.
      for (int s = 0; Grid() && s < Grid()->CellColumns(); ++s)
        for (int r = 1; r <= Grid()->CellRows(); ++r)
          if (Grid()->Cell(s, r) == m.source) {
            cursor.column = s + 1;
            cursor.row = r;
            cursor.onVariable = s == 0 ? 1 : 0;
          }
      if (!cursor.onVariable) PostCursorToGraph(0);
      RefreshCells();
      return 1;
    }
  }
  if (m.type == 11 && inactive) {
    MbString text;
    if (GraphTakeDroppedText(this, &text)) {
      McsTestAndClearAppChangeBit(kNumber);
      // The focus first: activating a window whose function has no summary clears the
      // table and empties the function, which must not be the dropped one.
      UiSetFocus(this);
      function = text;
      if (Grid()) Grid()->FormulaLine()->SetText((std::string("y=") + function.Text()).c_str());
      Build();
    }
    return 1;
  }
  if (m.type == 16) {
    // The refresh runs while inactive is still set, so it does not move the focus during the
    // activation. A function without a valid summary is cleared away.
    if (inactive) {
      int rows = 0, columns = 0;
      if (SummaryTableValid(&rows, &columns) || function.ByteLength() == 0) RefreshCells();
      else ClearTable();
    }
    inactive = 0;
    return AppModeWindow::Message(m);
  }
  if (m.type == kUiMsgCommand) {
    const int handled = HandleKey(m.data);
    // A negative result from the key handling passes the message on to the base window.
    return handled >= 0 ? static_cast<int16_t>(handled) : AppModeWindow::Message(m);
  }
  if (m.type == kNotification) {
    const uint16_t n = m.data;
    if (n == 1904 || n == 1905 || n == 1907 || n == 1911) {
      if (n == 1911) AppStatusBar::RefreshIfBar(StatusLine());
      if (n == 1905 && (rangeFlag & displayFlags)) return 1;
      AppFrame* frame = Frame();
      MessageQueue* q = UiGetMessageQueue();
      int rows = 0, columns = 0;
      // A rebuild is posted just for the active window with a valid table, and not while other
      // messages are waiting. Posting lets the current notification finish before the table is
      // replaced.
      if (frame && frame->Active() == this && (!q || q->PendingCount() == 0) && SummaryTableValid(&rows, &columns)) {
        PostSelf(3114);
        NotifyGraph();
      }
      return 1;
    }
  }
  if (m.type >= 136 && (m.type - 136) % 16 == 0) {
    const uint16_t command = static_cast<uint16_t>((m.type - 136) / 16);
    int rows = 0, columns = 0;
    const bool table = SummaryTableValid(&rows, &columns);
    switch (command) {
      case 1914:
        if (SysConfirmClearAll() == kSysBoxOk) ClearTable();
        return 1;
      case 3011:
        if (!table) ShowError(16);
        else if (std::strncmp(Grid() ? Grid()->FormulaLine()->Text() ? Grid()->FormulaLine()->Text() : "" : "", "y=",
                              2) != 0)
          AppOpenWindow(3011, 0, 1);
        return 1;
      case 3097: AppOpenWindow(3097, 0, 1); return 1;
      case 3110:
        if (table) {
          StupSetFlag(31, 0);
          // LoadItems must run first, since BuildTable reads items; its rows are computed at the x
          // values of the summary's points.
          int code = LoadItems();
          if (code == 0) code = BuildTable();
          if (code) {
            ShowError(code);
            ClearTable();
            return 1;
          }
        } else {
          // Without a summary the function table is removed, so the plot window does not open on
          // the points of an earlier one.
          McsDeleteVariable("system", kFunctionTable);
        }
        AppOpenWindow(3110, 0, 1);
        return 1;
      case 3113:
        if (ConfirmDeleteTable()) ClearTable();
        return 1;
      case 3114:
        NotifyGraph();
        // A dropped function is rebuilt from its stored text, because LoadFunction would replace
        // it with the checked function of the sheet. Other functions fall through and are read
        // again.
        if (function.ByteLength() > 0 && Grid() && Grid()->FormulaLine()->Text() &&
            std::strncmp(Grid()->FormulaLine()->Text(), "y=", 2) == 0) {
          Build();
          return 1;
        }
        [[fallthrough]];
      case 3102:
      case 3103: {
        if (const int code = LoadFunction()) {
          // ClearTable comes before the message, as in Build, and it also empties the formula
          // line.
          ClearTable();
          ShowError(code);
          return 1;
        }
        Build();
        return 1;
      }
      default: break;
    }
  }
  return TableWindow::Message(m);
}

void SummaryTableWindow::SetActive() {
  AppModeWindow::SetActive();
  AppStatusBar::RefreshIfBar(StatusLine());
  int rows = 0, columns = 0;
  // An empty function counts as a consistent state and is just redrawn; a function without its
  // table would show a formula with no columns, so that is cleared.
  if (SummaryTableValid(&rows, &columns) || function.ByteLength() == 0) RefreshCells();
  else ClearTable();
}

void SummaryTableWindow::SetInactive() {
  AppModeWindow::SetInactive();
  // Clearing the bit on leaving means that the constructor drops the stored table just for changes
  // flagged after this moment.
  McsTestAndClearAppChangeBit(kNumber);
}

void SummaryTableWindow::FillToolBar(ToolBar* bar) {
  GraphAddToolButtons(bar, kToolCommands);
}

const UiMenuLongItem* SummaryTableWindow::MenuItems() const { return kBar; }
