// TableWindow: the function table (window 205, mode 205) with its grid of cells, cursor and
// value line, and TableGridView, the grid child that the sequence and summary tables share.
// The table lives in main memory ("FResult" here); the window shows and edits it.
#pragma once

#include <cstdint>

#include "apps/graph/table_compute.h"
#include "apps/main/window_classes.h"
#include "numtext/decimal.h"
#include "ui/ui_window.h"

class UiScrollBar;
class UiStringField;
class UiTextButton;
struct UiMenuLongItem;
class TableWindow;

// The cursor and the view of the grid: every field 1 at creation.
struct TableCursor {
  int32_t firstRow = 1;         // table row in the first grid row
  int32_t firstColumn = 1;      // function column in screen column 1
  int32_t column = 1;           // cursor screen column (1: the variable column)
  int32_t row = 1;              // cursor screen row
  int32_t tableRows = 1;        // as GetTableSize last read them
  int32_t tableColumns = 1;
  int32_t onVariable = 1;       // the cursor is on the variable column
};

class TableGridView : public UiWindow {
 public:
  static constexpr uint16_t kHorizontalId = 2051;
  static constexpr uint16_t kVerticalId = 2052;
  static constexpr uint16_t kFormulaId = 2700;
  static constexpr uint16_t kFirstCellId = 1100;
  static constexpr int kBarSize = 9;
  static constexpr int kFormulaHeight = 10;
  // The header row is taller than a cell row: a header's subscript (the n of a-n) keeps a blank
  // row above the rule under it, and the first row's figures one below it.
  static constexpr int kHeaderHeight = 11;

  TableGridView(const UiRect& rect, TableWindow* table);
  ~TableGridView() override;

  // Both scroll bars from the cursor fields.
  void SyncScrollBars();
  // The bars' positions taken as the new first column and row.
  void OnScroll();
  void DrawGridLines();
  void Draw() override;
  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;

  UiTextButton* FormulaLine() const { return formula_; }
  UiScrollBar* HorizontalBar() const { return horizontal_; }
  UiScrollBar* VerticalBar() const { return vertical_; }
  TableWindow* Table() const { return table_; }
  // The cell buttons: screen column s (0 the variable column), row r (0 the header).
  UiTextButton* Cell(int s, int r) const;
  int CellRows() const { return cellRows_; }
  int CellColumns() const { return cellColumns_; }
  // Destroys the cells and makes columns x (rows + 1) new ones (the header row first).
  void MakeCells(int columns, int rows, int cellWidth, int rowHeight, const uint16_t* labelIds);
  // A cell's text placed by alignment (the style's bits 0x20, 0x40 or 0x80); the cell keeps
  // its frame and whether it takes the focus.
  static void SetCellStyle(UiTextButton* cell, uint16_t alignment);
  // The top of cell row r (0 the header): the header at the area's top, its rule
  // kHeaderHeight below, the first row one further down.
  static int RowTop(const UiRect& area, int r, int rowHeight);
  // The rectangle of the cells (under the formula line, left of the vertical bar, above the
  // horizontal one).
  UiRect CellArea() const;

 private:
  void PlaceBars();

  UiScrollBar* horizontal_ = nullptr;
  UiScrollBar* vertical_ = nullptr;
  UiTextButton* formula_ = nullptr;
  TableWindow* table_;
  UiTextButton* cells_[5][128] = {};
  int cellColumns_ = 0;
  int cellRows_ = 0;
};

class TableWindow : public AppModeWindow {
 public:
  static constexpr uint8_t kNumber = 205;
  static constexpr int32_t kFunctionMode = 205;
  static constexpr int32_t kSequenceMode = 3003;
  static constexpr uint16_t kValueLineId = 2701;
  static constexpr int kValueLineHeight = 16;
  static constexpr int kRowHeight = 9;

  // The function table over rect in frame; number and mode name the derived tables (the
  // summary table builds through it with 218), load builds the items of an existing table.
  TableWindow(const UiRect& rect, AppFrame* frame, int32_t mode = kFunctionMode, uint8_t number = kNumber);
  ~TableWindow() override;

  // --- The thirteen operations the tables replace --------------------------
  virtual int LoadItems();
  virtual int ItemOfColumn(int column) const;
  virtual int FirstColumnOfItem(int item) const;
  virtual void ShowColumnFormula(int column);
  virtual void ColumnHeader(int column, char* out) const;
  virtual int ColumnsPerItem() const;
  virtual int GetTableSize(int* rows, int* columns);
  virtual void RefreshCells();
  virtual int BuildTable();
  virtual int HandleKey(uint16_t key);
  virtual void MoveCursor(uint16_t key, int rows, int columns);
  virtual void RebuildGrid();
  virtual void ClearTable();

  // --- Operations of the application window ------------------------------
  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void SetActive() override;
  void SetInactive() override;
  UiObject* CreateStatusLine() override;
  void SetupStatusLine(UiObject* statusLine) override;
  ToolBar* CreateToolBar() override;
  const UiMenuLongItem* MenuItems() const override;
  virtual void FillToolBar(ToolBar* bar);

  // --- Other operations ----------------------------------------------------
  int EditRows(int command);
  int StoreColumnToList();
  // Posts 3120 (item of the cursor column, table row, end flag) to a graph window in the
  // other pane.
  virtual void PostCursorToGraph(int endFlag);
  // Message 51128 with 3187 to the frame's active window when it is a graph window.
  void NotifyGraph();
  // The table column under screen column s.
  int TableColumnOf(int s) const { return s == 0 ? 0 : cursor.firstColumn + s - 1; }
  // The cursor's table row and column.
  int CursorRow() const { return cursor.firstRow + cursor.row - 1; }
  int CursorColumn() const { return cursor.onVariable ? 0 : TableColumnOf(cursor.column - 1); }
  // Cursor on row 1 and the variable column, the view at the start.
  void ResetCursor();
  void ShowValue(const char* text);
  void ShowError(int code);
  TableGridView* Grid() const { return grid; }
  UiStringField* ValueLine() const { return valueLine; }

  // --- Fields, in their order (the mode is the AppModeWindow's) ----------
  UiStringField* valueLine = nullptr;
  uint16_t displayFlags = 0;
  int32_t shownColumns = 2;
  int32_t shownRows = 5;
  int32_t cellWidth = 44;
  int32_t rowHeight = kRowHeight;
  TableCursor cursor;
  DecimalNumber graphPointValue{};
  int32_t lastBuildCommand = 0;
  TableGridView* grid = nullptr;
  TableItems items;
  char tableFolder[9] = "system";
  char tableName[9] = "FResult";
  int16_t cellTextWidth = 9;
  int32_t inactive = 1;

 protected:
  // Builds the table as command 3102 does: 0 on success.
  int BuildCommand();
  // The "Delete Table" confirmation: true when the user chose OK.
  bool ConfirmDeleteTable();
  void PostSelf(uint16_t command);
  // The common messages of the three tables; -1 for one that goes on.
  int HandleCommon(UiMessage& message);
  bool TableExists() const;
  // The frame's window in the other pane when it is a graph window, else null.
  AppWindow* GraphInOtherPane() const;
  void Redraw();
  // The cell of a table column and table row as the grid shows it (the text and the style
  // bits 0x40 for an error, 0x20 otherwise).
  void CellText(int row, int column, char* out, uint16_t* style);
  // The grid as it must be after a rebuild: shown columns from set-up flag 6.
  void LayoutGrid(int columns);
  void AfterCursorMove();

 private:
  void AddTracedPoint(const UiMessage& message);
  void DropExpression();
  void EnterValue(uint16_t key);
};

// Formats a finite number for a cell of width characters by set-up flags 0 and 1 through the
// decimal layer's display formatter; out at least 32 bytes.
void TableFormatCell(const DecimalNumber& value, int width, char* out);

// The maker of window 205 (modes 205 and 3003) and 218, registered by AppGraphInstall.
AppWindow* TableWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
