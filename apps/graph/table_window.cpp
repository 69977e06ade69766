// The function table's window: construction, the grid and its cursor, the cells, the
// messages, keys and commands, the links to the graph window, menus and tool bar.
#include "apps/graph/table_window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/sequence_table_window.h"
#include "apps/graph/store_data_dialog.h"
#include "apps/graph/summary_table_window.h"
#include "apps/graph/value_dialogs.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"
#include "ui/app_view.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_scroll_bar.h"
#include "ui/ui_string_field.h"

namespace {

constexpr uint16_t kSep = kUiMenuGroupBreak | kUiMenuSeparator;
constexpr uint16_t kOn = kUiMenuEnabled;
// Message type of a notification; the message's data holds its number, which TableWindow::Message
// tests.
constexpr uint16_t kNotification = 3841;
constexpr uint16_t kSignalPress = 8;
constexpr uint16_t kCellStyle = 0x20;
// CellText picks this instead of kCellStyle for a stored number that is not finite. SetCellStyle
// replaces one with the other.
constexpr uint16_t kErrorStyle = 0x40;
constexpr int kCellFont = 21;
constexpr int kFormulaFont = 18;
// A window lower than this does not compute its row count from the grid's height; Resize then uses
// five rows.
constexpr int kLayoutMinimumHeight = 119;
// LayoutGrid takes this off the grid's width before sharing the rest among the columns.
constexpr int kGridMargin = 23;

// ITEM is an enabled entry without a submenu; END's null text closes a list.
#define ITEM(text, id) {text, -1, id, kOn, nullptr}
#define END {nullptr, -1, 0, 0, nullptr}
// The menus in screen order: the bar left to right, each menu top to bottom.
const UiMenuLongItem kDiamond[] = {
    ITEM("Table to List", 3119), ITEM("ReTable", 3114), ITEM("Delete Table", 3113), ITEM("Link", 3009), END,
};
const UiMenuLongItem kGraph[] = {ITEM("G-Connect", 3109), ITEM("G-Plot", 3110), END};
const UiMenuLongItem kFact[] = {ITEM("Delete", 3118), ITEM("Insert", 3117), ITEM("Add", 3116), END};
const UiMenuLongItem kEdit[] = {
    ITEM("Cut", 1026), ITEM("Copy", 1027), ITEM("Paste", 1028), ITEM("Select All", 1030), {"", -1, 0, kSep, nullptr},
    ITEM("Clear All", 1914), END,
};
// The submenus are defined above because the bar stores their addresses.
const UiMenuLongItem kBar[] = {
    {"Edit", -1, 0, kOn, kEdit}, {"T-Fact", -1, 0, kOn, kFact}, {"Graph", -1, 0, kOn, kGraph},
    {"\xEE\x83", -1, 0, kOn, kDiamond}, END,
};
#undef ITEM
#undef END

// TableWindow::Message opens a window for 3109, 3110, 208 and 3005; 1905 has no case there and
// goes on to the base class.
const uint16_t kToolCommands[] = {3109, 3110, 208, 1905, 3005};

// Each control id owns sixteen consecutive message types, one per signal. Id 1203 with signal 8
// gives 128 + 19248 + 8 = 19384; the handlers reverse it by subtracting 128, dividing by 16 for
// the id and taking the remainder for the signal. Ids above 4087 would no longer fit in 16 bits.
uint16_t SignalType(uint16_t id, uint16_t signal) { return static_cast<uint16_t>(128 + id * 16 + signal); }

// Does nothing for a null or invisible object or without a screen, so callers may use it before
// the window is shown.
void RedrawObject(UiObject* object) {
  UiScreen* s = UiGetScreen();
  if (!s || !object || !(object->status & kUiVisible)) return;
  s->Invalidate(object->realRect);
  object->Draw();
}

bool IsGraphWindow(const AppWindow* w) { return w && w->type == GraphWindow::kNumber; }

// The keys that leave the table's cursor and its value alone (they start no value entry).
bool IsNeutralKey(uint16_t key) { return key == 13 || key == 27 || key == 8 || key == 600 || key >= 602; }

}  // namespace

// ---------------------------------------------------------------------------
// Cells

void TableFormatCell(const DecimalNumber& value, int width, char* out) {
  // Setup flag 0 selects the display format and flag 1 the number of digits. The out buffer must
  // hold 32 bytes, because the last line always writes out[31].
  const int format = StupGetFlag(0), digits = StupGetFlag(1);
  int mode = 3, count = digits;
  if (format == 1) {
    mode = 0;
    // Only this format limits the digits to the cell, keeping two characters free: with 6 digits
    // set and a width of 4, the count becomes 2.
    count = std::min(digits, width - 2);
  } else if (format == 2) {
    mode = 1;
  } else {
    mode = digits == 1 ? 2 : 3;
  }
  char text[kNumTextDigitsSize] = {};
  DecGetDisplayFormatter()(&value, width, mode, count, text);
  std::strncpy(out, text, 31);
  out[31] = '\0';
}

// ---------------------------------------------------------------------------
// TableGridView

TableGridView::TableGridView(const UiRect& rect, TableWindow* table) : UiWindow(rect, 0), table_(table) {
  // The three controls start with empty rectangles. PlaceBars gives them their real ones and uses
  // all three pointers, so it has to come last.
  UiScrollInfo info;
  info.minimum = 1;
  info.position = 1;
  horizontal_ = new UiHScrollBar(UiRect{}, info, kHorizontalId);
  vertical_ = new UiVScrollBar(UiRect{}, info, kVerticalId);
  formula_ = new UiTextButton(UiRect{}, "", kFormulaId, kUiCtlCopyText);
  formula_->SetFont(UiGetFont(kFormulaFont));
  Add(formula_, false);
  Add(horizontal_, false);
  Add(vertical_, false);
  PlaceBars();
}

TableGridView::~TableGridView() = default;

// Rectangles include their right and bottom edges, hence the corrections by one. The horizontal
// bar stops where the vertical one begins, which leaves the lower right corner to neither.
void TableGridView::PlaceBars() {
  const UiRect& c = realRect;
  formula_->Resize(UiRect::Of(c.left, c.top, c.right, c.top + kFormulaHeight - 1));
  horizontal_->Resize(UiRect::Of(c.left, c.bottom - kBarSize + 1, c.right - kBarSize, c.bottom));
  vertical_->Resize(UiRect::Of(c.right - kBarSize + 1, c.top + kFormulaHeight, c.right, c.bottom - kBarSize));
}

// The base class goes first because PlaceBars reads the new realRect. The cells are not moved
// here; MakeCells has to be called again to fit them to the new area.
void TableGridView::Resize(const UiRect& rect) {
  UiWindow::Resize(rect);
  PlaceBars();
}

UiRect TableGridView::CellArea() const {
  const UiRect& c = realRect;
  return UiRect::Of(c.left, c.top + kFormulaHeight, c.right - kBarSize, c.bottom - kBarSize);
}

// Row 0 is the header, so r may equal cellRows_. Anything outside gives null, which RefreshCells
// relies on when the cursor's cell is not in the grid.
UiTextButton* TableGridView::Cell(int s, int r) const {
  if (s < 0 || s >= cellColumns_ || r < 0 || r > cellRows_) return nullptr;
  return cells_[s][r];
}

void TableGridView::MakeCells(int columns, int rows, int cellWidth, int rowHeight, const uint16_t* labelIds) {
  // The old cells are removed with the old counts, so this loop must run before cellColumns_ and
  // cellRows_ change. Remove takes the cell out of the window first, and the delete follows here.
  for (int s = 0; s < cellColumns_; ++s)
    for (int r = 0; r <= cellRows_; ++r)
      if (cells_[s][r]) {
        Remove(cells_[s][r], false);
        delete cells_[s][r];
        cells_[s][r] = nullptr;
      }
  // The limits keep the indices into cells_ at 4 or less for columns and at 126 or less for rows,
  // with the header as row 0.
  cellColumns_ = std::clamp(columns, 0, 5);
  cellRows_ = std::clamp(rows, 0, 126);
  const UiRect area = CellArea();
  for (int s = 0; s < cellColumns_; ++s) {
    const int left = area.left + s * cellWidth;
    for (int r = 0; r <= cellRows_; ++r) {
      const int top = RowTop(area, r, rowHeight);
      const int bottom = r == 0 ? area.top + kHeaderHeight - 1 : top + rowHeight - 1;
      // All cells of a column share one id, unless labelIds names the first column's rows singly.
      // The id therefore does not tell the row, and HandleCommon finds a tapped cell by its
      // pointer.
      uint16_t id = r == 0 ? 0 : static_cast<uint16_t>(kFirstCellId + s);
      if (r > 0 && s == 0 && labelIds) id = labelIds[r - 1];
      // The cells under the header take the focus (the cursor cell shows inverted) and tell a
      // tap by signal 8, which moves the cursor there; the headers only name their columns.
      const uint16_t enabled = r == 0 ? 0 : kUiCtlEnabled;
      // Starting one pixel right of and below the cell's corner leaves room for the lines that
      // DrawGridLines draws along the left edges and under the header.
      auto* cell = new UiTextButton(UiRect::Of(left + 1, top + 1, left + cellWidth - 1, bottom), "", id,
                                    kCellStyle | kUiCtlCopyText | kUiFrameFilled | enabled);
      if (enabled) cell->signalMask |= 1u << kSignalPress;
      cell->SetFont(UiGetFont(kCellFont));
      // A word wider than its cell ("Undefined" in a narrow column) ends in the overflow mark;
      // the value line below shows the whole value.
      cell->SetFitText(true);
      cells_[s][r] = cell;
      Add(cell, false);
    }
  }
}

void TableGridView::SetCellStyle(UiTextButton* cell, uint16_t alignment) {
  if (!cell) return;
  // Only the enabled bit and the low five bits survive, so an earlier 0x20 or 0x40 is replaced and
  // not combined with the new alignment.
  cell->SetStyle(static_cast<uint16_t>((cell->style & (kUiCtlEnabled | 0x1F)) | alignment | kUiCtlCopyText));
}

// Row 1 begins one pixel below the line under the header, and each further row one row height
// lower; row 3 thus starts two row heights below row 1.
int TableGridView::RowTop(const UiRect& area, int r, int rowHeight) {
  return r == 0 ? area.top : area.top + kHeaderHeight + 1 + (r - 1) * rowHeight;
}

void TableGridView::SyncScrollBars() {
  // The sizes come from the cursor's copy, which GetTableSize fills, so that must have run since
  // the table last changed.
  const TableCursor& c = table_->cursor;
  UiScrollInfo h;
  h.minimum = 1;
  // A bar's maximum lies one past its last place: the function columns are 1 to columns - 1,
  // the rows 1 to rows, and a view at its end shows the last of them.
  h.maximum = static_cast<int16_t>(std::max(2, c.tableColumns));
  // The variable column stays in place and is not counted. With 4 table columns and 3 shown, the
  // maximum is 4 and the page 2, so the last position is 2 and shows function columns 2 and 3.
  h.page = static_cast<int16_t>(std::max(1, table_->shownColumns - 1));
  h.position = static_cast<int16_t>(c.firstColumn);
  horizontal_->SetInfo(h);
  UiScrollInfo v;
  v.minimum = 1;
  v.maximum = static_cast<int16_t>(std::max(2, c.tableRows + 1));
  v.page = static_cast<int16_t>(std::max(1, table_->shownRows));
  v.position = static_cast<int16_t>(c.firstRow);
  vertical_->SetInfo(v);
  RedrawObject(horizontal_);
  RedrawObject(vertical_);
}

void TableGridView::OnScroll() {
  TableCursor& c = table_->cursor;
  const int column = std::max<int>(1, horizontal_->Info().position);
  const int row = std::max<int>(1, vertical_->Info().position);
  // The cursor moves against the scroll and so stays on the same table row. From first row 1 and
  // cursor row 4, scrolling to row 3 gives cursor row 2, still table row 4. Scrolling to row 6
  // gives -1, which the clamp below turns into 1, the first visible row.
  c.row -= row - c.firstRow;
  // A cursor in the variable column ignores horizontal scrolling, since that column does not
  // scroll. Otherwise the column is kept at 2 or more, as 1 belongs to the variable.
  if (!c.onVariable) c.column -= column - c.firstColumn;
  c.firstRow = row;
  c.firstColumn = column;
  c.row = std::clamp<int>(c.row, 1, std::max(1, table_->shownRows));
  if (!c.onVariable) c.column = std::clamp<int>(c.column, 2, std::max(2, table_->shownColumns));
  table_->RefreshCells();
}

void TableGridView::DrawGridLines() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible) || cellColumns_ == 0) return;
  const UiRect area = CellArea();
  const int width = table_->cellWidth, height = table_->rowHeight;
  int filled = 0;
  // The vertical lines end below the last row that has a cell, or at the header line when there is
  // none.
  for (int r = 1; r <= cellRows_; ++r)
    if (cells_[0][r]) filled = r;
  const int bottom = filled == 0 ? area.top + kHeaderHeight : RowTop(area, filled + 1, height);
  const int right = area.left + cellColumns_ * width;
  const auto line = [&](int x0, int y0, int x1, int y1) { s->Line(this, x0, y0, x1, y1, Brush{1, 1, 0}, 1, kUiReplace); };
  line(area.left, area.top + kHeaderHeight, right, area.top + kHeaderHeight);
  for (int k = 0; k <= cellColumns_; ++k) line(area.left + k * width, area.top, area.left + k * width, bottom);
  line(area.left, bottom, area.left + width, bottom);
}

// The grid lines are not child objects, so they have to be drawn again after the base class has
// painted the window and its children.
void TableGridView::Draw() {
  UiWindow::Draw();
  DrawGridLines();
}

int16_t TableGridView::Message(UiMessage& m) {
  if (m.type == SignalType(kHorizontalId, kSignalPress) || m.type == SignalType(kVerticalId, kSignalPress)) {
    OnScroll();
    return 1;
  }
  // The range also contains the other signals of these ids, so the remainder must be checked as
  // well. Cell taps and type 11 go to the table, which owns the cursor and the functions.
  const bool cellSignal = m.type >= SignalType(kFirstCellId, kSignalPress) &&
                          m.type <= SignalType(1203, kSignalPress) && (m.type - 128) % 16 == kSignalPress;
  if (m.type == 11 || cellSignal) return table_->Message(m);
  // The table is made the focus before the base class handles the message, so that the input
  // already belongs to this window.
  if (m.type == 10) {
    AppFrame* frame = table_->Frame();
    if (frame && frame->Active() != table_) UiSetFocus(table_);
  }
  const int16_t result = UiWindow::Message(m);
  if (m.type == 17) DrawGridLines();
  return result;
}

// ---------------------------------------------------------------------------
// TableWindow: construction and layout

TableWindow::TableWindow(const UiRect& rect, AppFrame* frame, int32_t mode, uint8_t number)
    : AppModeWindow(rect, nullptr, nullptr, frame, number, mode) {
  valueLine = new UiStringField(UiRect{}, "", kValueLineId, UiStringField::kFramed | UiStringField::kCopyText, -1,
                                true);
  // The grid's constructor only stores this pointer and uses its own rectangle, so it does not
  // read the table window, which is still being constructed.
  grid = new TableGridView(UiRect{}, this);
  Add(valueLine, false);
  Add(grid, false);
  const UiRect& c = clientRect;
  valueLine->Resize(UiRect::Of(c.left, c.bottom - kValueLineHeight + 1, c.right, c.bottom));
  grid->Resize(UiRect::Of(c.left, c.top, c.right, c.bottom - kValueLineHeight));
  if (number != kNumber || mode != kFunctionMode) return;
  // Only the function table loads its table here; the others do in their constructors.
  if (McsTestAndClearAppChangeBit(kNumber)) McsDeleteVariable(tableFolder, tableName);
  // A stored table is taken over without computing it again. Setting lastBuildCommand to 3114
  // marks it as built, so a later command 3114 leaves it alone.
  if (TableExists()) {
    const int code = LoadItems();
    lastBuildCommand = 3114;
    // This has to come before the size check, because ColumnsPerItem works from items.
    items.derivatives = StupGetFlag(22) != 0 ? 1 : 0;
    int rows = 0, columns = 0;
    // The matrix must have one variable column plus the columns of every function: two functions
    // with one column each need exactly 3. A matrix of another shape does not belong to the loaded
    // functions and is deleted.
    if (code == 0 && (GetTableSize(&rows, &columns) != 0 || columns != 1 + ColumnsPerItem() * items.count)) {
      McsDeleteVariable(tableFolder, tableName);
      items.Clear();
      lastBuildCommand = 0;
    }
  }
  // Resize sets shownRows but rebuilds the cells only when the outer rectangle changes, so the
  // grid is built and filled explicitly afterwards.
  Resize(rect);
  RebuildGrid();
  RefreshCells();
}

TableWindow::~TableWindow() {
  items.Clear();
  // A change bit left set would make the next function table delete the stored matrix in its
  // constructor.
  McsTestAndClearAppChangeBit(kNumber);
  McsTestAndClearAppChangeBit(218);
}

// The table counts as existing when the dimensions of its matrix can be read. items may still list
// functions after the matrix is gone, so callers test both.
bool TableWindow::TableExists() const {
  uint32_t rows = 0, columns = 0;
  return McsGetMatrixDims(tableFolder, tableName, &rows, &columns) == kMcsOk;
}

void TableWindow::Resize(const UiRect& rect) {
  const UiRect old = realRect;
  AppModeWindow::Resize(rect);
  const UiRect& c = clientRect;
  if (valueLine) valueLine->Resize(UiRect::Of(c.left, c.bottom - kValueLineHeight + 1, c.right, c.bottom));
  if (grid) grid->Resize(UiRect::Of(c.left, c.top, c.right, c.bottom - kValueLineHeight));
  if (grid && realRect.Height() >= kLayoutMinimumHeight) {
    const int gridHeight = grid->realRect.Height();
    // Takes the scroll bar, the formula line and 14 more pixels off the height and counts whole
    // rows only, but at least one.
    shownRows = std::max(1, (gridHeight - TableGridView::kBarSize - TableGridView::kFormulaHeight - 14) / rowHeight);
  } else {
    shownRows = 5;
  }
  int rows = 0, columns = 0;
  GetTableSize(&rows, &columns);
  // When the view has grown past the table's end, it scrolls back and the cursor keeps its table
  // row. With 10 rows, 8 now shown, first row 6 and cursor row 2 (table row 7), the first row
  // becomes 3 and the cursor row 5, again table row 7.
  if (cursor.firstRow > 1 && rows - cursor.firstRow + 1 < shownRows) {
    if (rows < shownRows) {
      cursor.row += cursor.firstRow - 1;
      cursor.firstRow = 1;
    } else {
      const int first = rows - shownRows + 1;
      cursor.row += cursor.firstRow - first;
      cursor.firstRow = first;
    }
  }
  // Replacing all cells is needed only when the rectangle really changed.
  if (std::memcmp(&old, &realRect, sizeof old) != 0 && grid) {
    RebuildGrid();
    RefreshCells();
  }
}

// This also discards the cached table size; the callers here go on to RebuildGrid or RefreshCells,
// which fetch it again through GetTableSize.
void TableWindow::ResetCursor() { cursor = TableCursor{}; }

void TableWindow::LayoutGrid(int columns) {
  shownColumns = columns;
  const int width = grid ? grid->realRect.Width() : 160;
  // A grid 160 wide gives cells of 68, 45 or 34 pixels for 2, 3 or 4 columns. The text width below
  // shrinks with them, and TableFormatCell receives it.
  cellWidth = std::max(1, (width - kGridMargin) / shownColumns);
  cellTextWidth = static_cast<int16_t>(shownColumns == 2 ? 9 : shownColumns == 3 ? 6 : 4);
}

void TableWindow::RebuildGrid() {
  if (!grid) return;
  // Setup flag 6 holds 0 to 2, which gives two to four columns including the variable's.
  LayoutGrid(std::clamp<int>(StupGetFlag(6), 0, 2) + 2);
  int rows = 0, columns = 0;
  GetTableSize(&rows, &columns);
  // Only rows the table really has get cells: 7 rows from first row 4 give 4 cells per column,
  // even if 5 would fit. Without a table GetTableSize reports one row, which RefreshCells fills
  // with "Null".
  const int cellRows = std::clamp(rows - cursor.firstRow + 1, 0, static_cast<int>(shownRows));
  grid->MakeCells(shownColumns, cellRows, cellWidth, rowHeight, nullptr);
  // The value and formula lines are emptied here; RefreshCells fills them again for the cursor's
  // cell.
  ShowValue("");
  grid->FormulaLine()->SetText("");
  grid->SyncScrollBars();
}

void TableWindow::ShowValue(const char* text) {
  if (!valueLine) return;
  valueLine->SetText(text ? text : "");
  RedrawObject(valueLine);
}

// Code 0 means success and shows nothing, so a result can be passed in unchecked.
void TableWindow::ShowError(int code) {
  if (code) SysShowError(code, 0);
}

void TableWindow::Redraw() {
  RedrawObject(this);
  if (grid) grid->DrawGridLines();
}

// ---------------------------------------------------------------------------
// The operations of the function table

int TableWindow::LoadItems() { return TableLoadItems(&items); }

int TableWindow::ColumnsPerItem() const { return TableColumnsPerItem(items); }

// With two columns per function, columns 1 and 2 belong to item 0, and 3 and 4 to item 1. The
// variable column 0 also gives item 0.
int TableWindow::ItemOfColumn(int column) const { return column <= 0 ? 0 : (column - 1) / ColumnsPerItem(); }

int TableWindow::FirstColumnOfItem(int item) const { return item * ColumnsPerItem() + 1; }

void TableWindow::ColumnHeader(int column, char* out) const { TableColumnHeader(items, column, out); }

void TableWindow::ShowColumnFormula(int column) {
  char text[512];
  TableColumnFormula(items, column, text, sizeof text);
  if (grid) grid->FormulaLine()->SetText(text);
}

// A missing or empty matrix is reported as 1 row by 2 columns along with an error code, so that
// layout and cursor arithmetic still have a row and a function column to work with. Each call also
// refreshes the size kept in cursor.
int TableWindow::GetTableSize(int* rows, int* columns) {
  uint32_t r = 0, c = 0;
  int code = 0;
  if (McsGetMatrixDims(tableFolder, tableName, &r, &c) != kMcsOk || r == 0 || c == 0) {
    r = 1;
    c = 2;
    code = kTableMemory;
  }
  *rows = static_cast<int>(r);
  *columns = static_cast<int>(c);
  cursor.tableRows = *rows;
  cursor.tableColumns = *columns;
  return code;
}

void TableWindow::CellText(int row, int column, char* out, uint16_t* style) {
  *style = kCellStyle;
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  // The row counts from 1 and the column from 0 here, while McsGetMatrixElement takes both from 0
  // and TableGetCell both from 1. Type and size are checked so that a stored number that is not
  // finite can be told from an element that is no number.
  const bool number = McsGetMatrixElement(tableFolder, tableName, row - 1, column, &size, &address, &type) == kMcsOk &&
                      type == 1 && size == 12;
  const DecimalNumber v = TableGetCell(tableName, row, column + 1);
  if (number && !PlotFinite(v)) {
    std::strcpy(out, "Error");
    *style = kErrorStyle;
    return;
  }
  if (!PlotFinite(v)) {  // a stored expression: the undefined value
    std::strcpy(out, "Undefined");
    return;
  }
  TableFormatCell(v, cellTextWidth, out);
}

void TableWindow::RefreshCells() {
  if (!grid) return;
  int rows = 0, columns = 0;
  GetTableSize(&rows, &columns);
  // Both conditions are needed: functions without a matrix have no values, and a matrix without
  // functions has no headers or formulas.
  const bool table = items.count > 0 && TableExists();
  for (int s = 0; s < grid->CellColumns(); ++s) {
    const int c = TableColumnOf(s);
    char header[16] = {};
    if (c < columns || s == 0) ColumnHeader(c, header);
    if (UiTextButton* h = grid->Cell(s, 0)) h->SetText(header);
    for (int r = 1; r <= grid->CellRows(); ++r) {
      UiTextButton* cell = grid->Cell(s, r);
      if (!cell) continue;
      const int row = cursor.firstRow + r - 1;
      // "Null" stays in the cells when there is no table. With one, positions beyond its rows or
      // columns are left blank.
      char text[32] = "Null";
      uint16_t style = kCellStyle;
      if (table) {
        text[0] = '\0';
        if (c < columns && row <= rows) CellText(row, c, text, &style);
      }
      TableGridView::SetCellStyle(cell, style);
      cell->SetText(text);
    }
  }
  // The cursor's column counts the shown columns from 1, the grid from 0.
  const int s = cursor.onVariable ? 0 : cursor.column - 1;
  // The cursor cell takes the focus only from a window that owns the input: a drop lands while
  // the dragged text owns it, and must leave it there.
  UiTextButton* focus = grid->Cell(s, cursor.row);
  if (focus && IsActive() && !inactive) UiSetFocus(focus);
  if (table && CursorRow() <= rows) {
    const int c = CursorColumn();
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t type = 0;
    const bool number = McsGetMatrixElement(tableFolder, tableName, CursorRow() - 1, c, &size, &address, &type) ==
                            kMcsOk && type == 1;
    // The value line shows the number in full, not cut down to the cell's width as TableFormatCell
    // does.
    const DecimalNumber v = TableGetCell(tableName, CursorRow(), c + 1);
    char text[kNumTextSize] = {};
    if (PlotFinite(v)) BcdToTextStandard(&v, text);
    else std::strcpy(text, number ? "Error" : "Undefined");
    ShowValue(text);
    ShowColumnFormula(c);
  } else {
    ShowValue("");
    grid->FormulaLine()->SetText("");
  }
  grid->SyncScrollBars();
  Redraw();
  // Messages still queued for the grid are dropped, since the whole window has just been brought
  // up to date.
  if (MessageQueue* q = UiGetMessageQueue()) q->PurgeTarget(grid);
}

void TableWindow::MoveCursor(uint16_t key, int rows, int columns) {
  TableCursor& c = cursor;
  const int functionColumns = std::max(1, columns - 1);
  const int shownFunctions = std::max(1, shownColumns - 1);
  // The last row the cursor can reach without scrolling; it is less than shownRows when the table
  // ends inside the view.
  const int lastShownRow = std::clamp(rows - c.firstRow + 1, 1, static_cast<int>(shownRows));
  // At the last shown row the view scrolls and the cursor stays where it is: first row 1 and
  // cursor row 5 of 5 become first row 2 and cursor row 5.
  const auto rowDown = [&]() {
    if (c.row >= lastShownRow) ++c.firstRow;
    else ++c.row;
  };
  const auto rowUp = [&]() {
    if (c.row <= 1) {
      if (c.firstRow > 1) --c.firstRow;
    } else {
      --c.row;
    }
  };
  switch (key) {
    case 606: rowUp(); break;
    case 607:
      if (CursorRow() < rows) rowDown();
      break;
    case 608:
      // Left from the variable column wraps to the last function of the row above, and in row 1 it
      // does nothing. With 4 functions and 2 of them shown, the first column becomes 3 and the
      // cursor column 3, which is function 4.
      if (c.onVariable) {
        if (CursorRow() <= 1) break;
        c.onVariable = 0;
        c.firstColumn = std::max(1, functionColumns - shownFunctions + 1);
        c.column = functionColumns - c.firstColumn + 2;
        rowUp();
      } else if (c.column <= 2) {
        // At the first visible function the view scrolls left until function 1 is reached; only
        // then does the cursor enter the variable column.
        if (c.firstColumn <= 1) {
          c.onVariable = 1;
          c.column = 1;
        } else {
          --c.firstColumn;
        }
      } else {
        --c.column;
      }
      break;
    case 609: {
      // Right from the last function wraps to the variable column of the next row and scrolls back
      // to function 1. On the last row the cursor stays.
      const bool lastColumn = !c.onVariable && CursorColumn() >= functionColumns;
      if (lastColumn || (c.onVariable && columns <= 1)) {
        if (CursorRow() >= rows) break;
        c.onVariable = 1;
        c.column = 1;
        c.firstColumn = 1;
        rowDown();
      } else if (c.onVariable) {
        c.onVariable = 0;
        c.column = 2;
      } else if (c.column >= shownColumns) {
        ++c.firstColumn;
      } else {
        ++c.column;
      }
      break;
    }
    default: break;
  }
  // A cursor outside the view, for instance after fewer rows or columns are shown, is brought back
  // by scrolling, so it keeps its table cell. Cursor row 7 with 5 shown and first row 1 becomes
  // row 5 with first row 3, still table row 7.
  if (c.row > shownRows) {
    c.firstRow += c.row - shownRows;
    c.row = shownRows;
  }
  if (c.row < 1) {
    c.firstRow = std::max(1, c.firstRow + c.row - 1);
    c.row = 1;
  }
  if (c.column > shownColumns) {
    c.firstColumn += c.column - shownColumns;
    c.column = shownColumns;
  }
  if (c.column < 2 && !c.onVariable) {
    c.firstColumn = std::max(1, c.firstColumn - (2 - c.column));
    c.column = 2;
  }
  if (grid) grid->SyncScrollBars();
}

void TableWindow::AfterCursorMove() {
  // The grid holds no more rows than the table has below its first shown row.
  int rows = 0, columns = 0;
  GetTableSize(&rows, &columns);
  if (grid && std::clamp(rows - cursor.firstRow + 1, 0, static_cast<int>(shownRows)) != grid->CellRows()) {
    // The position is saved and put back, so the rebuild cannot shift the cursor that was just
    // moved.
    const int first = cursor.firstRow, row = cursor.row, column = cursor.column, fc = cursor.firstColumn,
              on = cursor.onVariable;
    RebuildGrid();
    cursor.firstRow = first;
    cursor.row = row;
    cursor.column = column;
    cursor.firstColumn = fc;
    cursor.onVariable = on;
  }
  RefreshCells();
}

int TableWindow::BuildTable() {
  // NotifyGraph delivers its message directly, so an active graph window has handled it before the
  // computation starts.
  NotifyGraph();
  return TableBuild(&items);
}

void TableWindow::ClearTable() {
  // The matrix goes first, so the rebuild and refresh below already find no table and show the
  // empty state. Most failed operations end here before their error is shown.
  McsDeleteVariable(tableFolder, tableName);
  items.Clear();
  ResetCursor();
  RebuildGrid();
  RefreshCells();
}

// ---------------------------------------------------------------------------
// Rows, lists and the graph

int TableWindow::EditRows(int command) {
  int moved = 0;
  // On success moved tells which way the cursor has to go; on failure the cursor is untouched and
  // the caller clears the table.
  const int code = TableEditRows(items, command, CursorRow(), &moved);
  if (code) return code;
  int rows = 0, columns = 0;
  GetTableSize(&rows, &columns);
  if (moved > 0) MoveCursor(607, rows, columns);
  if (moved < 0) {
    if (cursor.row > 1) --cursor.row;
    else if (cursor.firstRow > 1) --cursor.firstRow;
  }
  // A deletion can leave an empty line at the bottom. With 9 rows left, 5 shown and first row 6,
  // only 4 are filled, so the view scrolls back by one and the cursor moves down by one to keep
  // its table row.
  if (cursor.firstRow > 1 && rows - cursor.firstRow + 1 < shownRows) {
    --cursor.firstRow;
    ++cursor.row;
    cursor.row = std::min<int>(cursor.row, shownRows);
  }
  return 0;
}

int TableWindow::StoreColumnToList() {
  if (items.count == 0) return 0;
  // Each buffer holds eight characters and the terminator. Cancelling returns 0, like success, so
  // the caller shows no error.
  char folder[9] = {}, name[9] = {};
  if (GraphRunDialog(new StoreDataDialog(MsgGetText(89), folder, name, 10, false)) != StoreDataDialog::kOkId)
    return 0;
  return TableStoreColumnToList(tableName, CursorColumn() + 1, folder, name);
}

AppWindow* TableWindow::GraphInOtherPane() const {
  AppFrame* frame = Frame();
  AppWindow* other = frame ? frame->OtherPane(this) : nullptr;
  return IsGraphWindow(other) ? other : nullptr;
}

// Tells a graph in the other pane which function and row the cursor is on. The message is queued,
// so the graph handles it after the current key or tap. The end flag is 1 for key 27 and 0 for
// cursor moves and taps.
void TableWindow::PostCursorToGraph(int endFlag) {
  AppWindow* graph = GraphInOtherPane();
  MessageQueue* q = UiGetMessageQueue();
  if (!graph || !q) return;
  GraphTableLink link;
  link.item = static_cast<int16_t>(ItemOfColumn(CursorColumn()));
  link.row = CursorRow();
  link.end = static_cast<int16_t>(endFlag);
  UiMessage m;
  m.type = AppCommandSignal(3120);
  m.data = 3120;
  m.target = graph;
  m.source = this;
  GraphWriteTableLink(&m, link);
  q->Push(m);
}

// Unlike PostCursorToGraph, this calls the graph's Message at once, and only if the graph is the
// frame's active window.
void TableWindow::NotifyGraph() {
  AppFrame* frame = Frame();
  AppWindow* active = frame ? frame->Active() : nullptr;
  if (!IsGraphWindow(active)) return;
  UiMessage m;
  m.type = AppCommandSignal(3187);
  m.data = 3187;
  m.target = active;
  m.source = this;
  active->Message(m);
}

bool TableWindow::ConfirmDeleteTable() {
  SysMessageBox box;
  box.title = MsgGetText(123);
  box.text = MsgGetText(161);
  box.style = kSysBoxStyleConfirm;
  return SysShowMessageBox(box) == kSysBoxOk;
}

// The command runs from the queue after the current handler has returned; without a queue it is
// dropped.
void TableWindow::PostSelf(uint16_t command) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  m.type = AppCommandSignal(command);
  m.data = command;
  m.target = this;
  q->Push(m);
}

int TableWindow::BuildCommand() {
  int code = LoadItems();
  // With no functions there is nothing to compute, yet this counts as success: the grid shows its
  // empty state and lastBuildCommand is set to 3114.
  if (code == 0 && items.count > 0) code = BuildTable();
  if (code == 0) {
    ResetCursor();
    RebuildGrid();
    RefreshCells();
    lastBuildCommand = 3114;
    return 0;
  }
  ClearTable();
  ShowError(code);
  // Zero lets the next command 3114 try to build again.
  lastBuildCommand = 0;
  return code;
}

void TableWindow::AddTracedPoint(const UiMessage& m) {
  // Only a graph window may add points, and only to the function table; other senders are ignored.
  const auto* source = dynamic_cast<const AppWindow*>(m.source);
  if (!source || source->type != GraphWindow::kNumber || std::strcmp(tableName, kFunctionTable) != 0) return;
  // The traced function's flags come in the payload; the traced point in the trace variables.
  uint32_t flags = 0;
  std::memcpy(&flags, m.payload, sizeof flags);
  const bool parametric = (flags & kFnCurve) && (flags & kFnParametric);
  // The function's type decides which trace variable holds the point. The kFnOfY test comes first
  // and the parametric case before the plain curve, as both of those have kFnCurve set.
  const char* variable = (flags & kFnOfY) ? "\xE4\x31" : parametric ? "\xE4\x35"
                                                        : (flags & kFnCurve) ? "\xE4\x34" : "\xE4\x30";
  DecimalNumber x{};
  // If the variable cannot be read, the row is still added, with an undefined value.
  if (McsGetSystemNumber(variable, &x) != kMcsOk) BcdSetUndefined(&x);
  int row = 0;
  const int code = TableAppendPoint(&items, flags, x, &row);
  if (code) {
    ClearTable();
    ShowError(code);
    return;
  }
  lastBuildCommand = 3114;
  int rows = 0, columns = 0;
  GetTableSize(&rows, &columns);
  cursor.onVariable = 1;
  cursor.column = 1;
  // Scrolls just far enough to show the new row: row 8 with 5 shown and first row 1 gives first
  // row 4 and cursor row 5. This precedes RebuildGrid because the number of cells depends on
  // firstRow.
  if (row - cursor.firstRow + 1 > shownRows) cursor.firstRow = row - shownRows + 1;
  cursor.row = row - cursor.firstRow + 1;
  // Clears a pending change, so that the next SetActive does not react to what was recorded while
  // the point was added.
  McsTestAndClearAppChangeBit(kNumber);
  RebuildGrid();
  cursor.onVariable = 1;
  cursor.column = 1;
  cursor.row = row - cursor.firstRow + 1;
  RefreshCells();
}

void TableWindow::DropExpression() {
  MbString text;
  if (!GraphTakeDroppedText(this, &text)) return;
  MbString tokens;
  int error = 0;
  TokenTextString(&tokens, text, &error);
  // Text that cannot be tokenized is reported before anything is altered, so the existing table
  // stays.
  if (error) {
    ShowError(error);
    return;
  }
  // A dropped expression takes the type of the first function. In an empty table setup flag 31
  // chooses among types 3123 to 3126.
  uint32_t flags = items.count > 0 ? items.items[0]->flags
                                   : GraphTypeToFlags(3123 + std::clamp<int>(StupGetFlag(31), 0, 3));
  flags |= kFnOwnsTexts;
  if (items.count >= kTableDropLimit || (flags & 0x401) == 0x401) return;
  items.Add(new GraphFunction(flags, tokens.Text(), 0, 0));
  const int code = BuildTable();
  // A failed build removes the earlier functions too, not just the dropped one.
  if (code) {
    ClearTable();
    ShowError(code);
    return;
  }
  lastBuildCommand = 3114;
  ResetCursor();
  RebuildGrid();
  RefreshCells();
}

void TableWindow::EnterValue(uint16_t key) {
  // Requires at least one function; HandleKey checks this before calling.
  const uint32_t flags = items.items[0]->flags;
  const int prompt = (flags & kFnOfY) ? 158 : ((flags & kFnCurve) && !(flags & kFnParametric)) ? 776
                     : (flags & kFnCurve) ? 153 : 157;
  DecimalNumber v{};
  // The key that started the entry is handed to the dialog. Cancelling leaves the row as it was.
  if (GraphRunDialog(new ValueDialog(MsgGetText(86), MsgGetText(prompt), &v, key)) != ValueDialog::kOkId) return;
  if (const int code = TableComputeRow(items, CursorRow(), v)) {
    ClearTable();
    ShowError(code);
    return;
  }
  RefreshCells();
}

// Returns 1 when the key was used and -1 when Message should pass it to the base class.
int TableWindow::HandleKey(uint16_t key) {
  int rows = 0, columns = 0;
  GetTableSize(&rows, &columns);
  switch (key) {
    case 27: PostCursorToGraph(1); return 1;
    case 606:
    case 607:
    case 608:
    case 609:
      MoveCursor(key, rows, columns);
      AfterCursorMove();
      // After a move the graph is told the new position; key 602 sends the position without
      // moving. Nothing is sent from the variable column.
      [[fallthrough]];
    case 602:
      if (!cursor.onVariable && items.count > 0) PostCursorToGraph(0);
      return 1;
    default: break;
  }
  if (!IsNeutralKey(key) && cursor.onVariable && items.count > 0 && std::strcmp(tableName, kFunctionTable) == 0 &&
      TableExists()) {
    EnterValue(key);
    return 1;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Messages

int TableWindow::HandleCommon(UiMessage& m) {
  // A cell tapped: the cursor goes there.
  if (m.type > 128 && (m.type - 128) % 16 == kSignalPress) {
    const int id = (m.type - 128) / 16;
    if (id >= TableGridView::kFirstCellId && id <= TableGridView::kFirstCellId + 4 && grid) {
      // The cells of a column share an id, so the sender's address identifies the row. The first
      // column is the variable's and sets onVariable.
      for (int s = 0; s < grid->CellColumns(); ++s)
        for (int r = 1; r <= grid->CellRows(); ++r)
          if (grid->Cell(s, r) == m.source) {
            cursor.column = s + 1;
            cursor.row = r;
            cursor.onVariable = s == 0 ? 1 : 0;
          }
      if (!cursor.onVariable && items.count > 0) PostCursorToGraph(0);
      RefreshCells();
      return 1;
    }
    // A tap on the formula line copies its text to the value line, where it stays until the next
    // refresh puts the cursor's value back.
    if (id == TableGridView::kFormulaId && grid) {
      const char* text = grid->FormulaLine()->Text();
      if (text && *text) ShowValue(text);
      return 1;
    }
  }
  if (m.type == 16) {
    // The table may have been deleted while the window was inactive; its functions are then
    // dropped too. Returning -1 lets the base class handle the message as well.
    const bool was = inactive != 0;
    inactive = 0;
    if (was && items.count > 0 && !TableExists()) {
      items.Clear();
      ResetCursor();
      RebuildGrid();
    }
    if (was) RefreshCells();
    return -1;
  }
  if (m.type == 17) {
    inactive = 1;
    return -1;
  }
  return -1;
}

int16_t TableWindow::Message(UiMessage& m) {
  const int common = HandleCommon(m);
  if (common >= 0) return static_cast<int16_t>(common);
  // Text is accepted as a drop only while the window is inactive, and only by the function table.
  if (m.type == 11 && inactive && std::strcmp(tableName, kFunctionTable) == 0) {
    DropExpression();
    return 1;
  }
  if (m.type == kUiMsgCommand) {
    const int handled = HandleKey(m.data);
    if (handled >= 0) return static_cast<int16_t>(handled);
    return AppModeWindow::Message(m);
  }
  if (m.type == kNotification) {
    const uint16_t n = m.data;
    if (n == 1904 || n == 1907 || n == 1910 || n == 1911 || n == 1914) {
      if (n == 1907 || n == 1911) AppStatusBar::RefreshIfBar(StatusLine());
      AppFrame* frame = Frame();
      MessageQueue* q = UiGetMessageQueue();
      // Rebuilds only for the active window and only when nothing else is queued.
      if (frame && frame->Active() == this && (!q || q->PendingCount() == 0)) {
        // This must be zero before the posted 3114 arrives, because that command builds only then.
        lastBuildCommand = 0;
        PostSelf(3114);
        NotifyGraph();
      }
      return 1;
    }
    return AppModeWindow::Message(m);
  }
  if (m.type < 136 || (m.type - 136) % 16 != 0) return AppModeWindow::Message(m);
  // Undoes the type of signal 8: 49960 - 136 = 49824, divided by 16 gives command 3114.
  const uint16_t command = static_cast<uint16_t>((m.type - 136) / 16);
  switch (command) {
    case 3102: BuildCommand(); return 1;
    case 3114:
      NotifyGraph();
      // 3102 above always builds, while this command keeps a table that is already built.
      if (lastBuildCommand == 0) BuildCommand();
      return 1;
    case 3113:
      if (ConfirmDeleteTable()) ClearTable();
      return 1;
    case 1914:
      if (SysConfirmClearAll() == kSysBoxOk) ClearTable();
      return 1;
    case 3116:
    case 3117:
    case 3118:
      if (items.count > 0) {
        if (const int code = EditRows(command)) {
          ClearTable();
          ShowError(code);
          return 1;
        }
        RebuildGrid();
        RefreshCells();
      }
      return 1;
    case 3119:
      if (items.count > 0) ShowError(StoreColumnToList());
      return 1;
    case 3186: AddTracedPoint(m); return 1;
    case 3005:
    case 3109:
    case 3110:
    case 208:
    case 3010: AppOpenWindow(command, 0, 1); return 1;
    case 3009:
      // One function with number 0 is enough to refuse the command; with no functions it goes
      // ahead.
      for (int k = 0; k < items.count; ++k)
        if (items.items[k]->functionNumber == 0) return 1;
      AppOpenWindow(command, 0, 1);
      return 1;
    default: return AppModeWindow::Message(m);
  }
}

void TableWindow::SetActive() {
  AppModeWindow::SetActive();
  AppStatusBar::RefreshIfBar(StatusLine());
  // The matrix may have been deleted while another window was active, so the functions and the
  // cursor are reset before the refresh.
  if (items.count > 0 && !TableExists()) {
    items.Clear();
    ResetCursor();
  }
  RefreshCells();
  // The bit is tested first and so is cleared even when no table was built. The command is posted,
  // so it runs once activation is finished.
  if (McsTestAndClearAppChangeBit(kNumber) && lastBuildCommand != 0) PostSelf(static_cast<uint16_t>(lastBuildCommand));
}

void TableWindow::SetInactive() {
  AppModeWindow::SetInactive();
  // Changes recorded up to this point are discarded, so the next activation reacts only to those
  // made while the window was inactive.
  McsTestAndClearAppChangeBit(kNumber);
}

UiObject* TableWindow::CreateStatusLine() { return new AppStatusBar(0); }

void TableWindow::SetupStatusLine(UiObject* statusLine) {
  if (!AppStatusBar::RefreshIfBar(statusLine)) AppModeWindow::SetupStatusLine(statusLine);
}

ToolBar* TableWindow::CreateToolBar() {
  // The bar takes its rectangle from the frame, so a window without one gets no tool bar.
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  FillToolBar(bar);
  return bar;
}

void TableWindow::FillToolBar(ToolBar* bar) {
  GraphAddToolButtons(bar, kToolCommands);
}

const UiMenuLongItem* TableWindow::MenuItems() const { return kBar; }

// Maps the requested mode to a window class. Any mode not listed gives the plain table, and the
// requested number is not passed on to it.
AppWindow* TableWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow*) {
  if (mode == TableWindow::kSequenceMode) return new TableWindowAlt(rect, frame);
  if (mode == SummaryTableWindow::kNumber || mode == 3103) return new SummaryTableWindow(rect, frame);
  return new TableWindow(rect, frame);
}
